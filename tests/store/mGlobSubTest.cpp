/*
 * Exercises the value helpers, table by table: number and glucose parsing, unit conversion and
 * detection, rounding, boolean parsing, 12- and 24-hour times, cell arithmetic, captions, and
 * number and date text. LocaleGuard and SettingsGuard save the default QLocale and the global
 * value settings when a scope starts and put them back when it ends. That keeps a test that
 * switches locale, clock style or unit from changing the tests after it. Each table loop streams
 * its input after the assertion, so a failing row names itself.
 */
#include "store/mGlobSub.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace
{
struct LocaleGuard {
    // `old` is built in the initializer list, before `setDefault` runs in the body, so it holds
    // the previous default; nested guards unwind in reverse order and end on the outermost saved
    // locale.
    explicit LocaleGuard(QLocale l) : old(QLocale()) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(old); }
    QLocale old;
};
struct SettingsGuard {
    // `ValueSettings()` can be assigned to, as the destructor shows, so the copy taken here is
    // written back wholesale and every field a test changed is undone together.
    SettingsGuard() : old(ValueSettings()) {}
    ~SettingsGuard() { ValueSettings() = old; }
    GlobalValueSettings old;
};
// The expected strings depend on these locales' separators, for example "2,5" under German against
// "2.5" under US English.
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
} // namespace

TEST(ValueRoutines, NumericValueReadsTheLeadingNumber)
{
    const struct {
        const char *in;
        double out;
    } cases[] = {{"5,5", 5},     {"120-", 120},    {"139/89", 139}, {"", 0},       {"  42abc", 42},
                 {"1 2 3", 123}, {"-7.25", -7.25}, {"1e3", 1000},   {"1e", 1},     {"abc", 0},
                 {"1e999", 0},   {".5", 0.5},      {"+3", 3},       {"1.2.3", 1.2}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NumericValue(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(ValueRoutines, ParseNumberTakesCommaOrPoint)
{
    const struct {
        const char *in;
        float out;
    } cases[] = {{"7,5", 7.5f},   {"7.5", 7.5f},   {"12", 12},      {"0,05", 0.05f}, {"", 0},
                 {"1,05", 1.05f}, {"-1,5", -1.5f}, {"-0,5", -0.5f}, {"3,", 3},       {"2.5.1", 2.5f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(ParseNumber(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(ValueRoutines, ParseGlucoseHonoursHypoMarksAndUnit)
{
    SettingsGuard g;
    // The hypo marks "-" and "--" map to fixed values that depend on the profile unit: 55 and 40
    // in mg/dl, 3.1 and 2.2 in mmol/l. A number with a trailing minus keeps the number, "6,1" is
    // not converted even under mg/dl, and text gives 0.
    ValueSettings().profileUnit = QStringLiteral("mg/dl");
    EXPECT_DOUBLE_EQ(ParseGlucose("-"), 55);
    EXPECT_DOUBLE_EQ(ParseGlucose("--"), 40);
    EXPECT_DOUBLE_EQ(ParseGlucose("52-"), 52);
    EXPECT_DOUBLE_EQ(ParseGlucose("6,1"), 6.1);
    EXPECT_DOUBLE_EQ(ParseGlucose("abc"), 0);
    ValueSettings().profileUnit = QStringLiteral("mmol/l");
    EXPECT_DOUBLE_EQ(ParseGlucose("-"), 3.1);
    EXPECT_DOUBLE_EQ(ParseGlucose("--"), 2.2);
}

TEST(ValueRoutines, ConvertGlucoseRoundsPerDirection)
{
    SettingsGuard g;
    // With the setting off, only the last argument decides whether to convert. Worked: 5.5 with
    // "mg/dl" first gives 99, and 120 the other way gives 6.7, a whole number in one direction and
    // one decimal in the other. An unknown unit ("xx") leaves 7 as it is.
    ValueSettings().convertUnits = false;
    EXPECT_FLOAT_EQ(ConvertGlucose(5.5, "mg/dl", "mmol/l", true), 99);
    EXPECT_FLOAT_EQ(ConvertGlucose(120, "mmol/l", "mg/dl", true), 6.7f);
    EXPECT_FLOAT_EQ(ConvertGlucose(100, "mg/dl", "mg/dl", true), 100);
    EXPECT_FLOAT_EQ(ConvertGlucose(5.5, "mg/dl", "mmol/l", false), 5.5f); // setting off: unchanged
    EXPECT_FLOAT_EQ(ConvertGlucose(120, "mmol/l", "mg/dl", false), 120);
    // With the setting on, conversion happens even when the last argument is false.
    ValueSettings().convertUnits = true;
    EXPECT_FLOAT_EQ(ConvertGlucose(5.5, "mg/dl", "mmol/l", false), 99);
    EXPECT_FLOAT_EQ(ConvertGlucose(7, "xx", "mmol/l", true), 7);
}

TEST(ValueRoutines, DetectUnitAndRounding)
{
    // A single 36 in the list is enough for mg/dl, while 35 alone stays mmol/l.
    EXPECT_EQ(DetectUnit({"5,5", "7", ""}), "mmol/l");
    EXPECT_EQ(DetectUnit({"5,5", "36", ""}), "mg/dl");
    EXPECT_EQ(DetectUnit({"35"}), "mmol/l");
    EXPECT_DOUBLE_EQ(RoundHalfUp(2.45, 1), 2.5);
    // Halves go toward positive infinity, so -2.5 rounds to -2, not -3.
    EXPECT_DOUBLE_EQ(RoundHalfUp(-2.5, 0), -2);
    EXPECT_DOUBLE_EQ(RoundHalfUp(99.09, 0), 99);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

TEST(ValueRoutines, ParseBool)
{
    // German words and any nonzero number count as true, and "TRUE" matches whatever its case;
    // English "YES" does not.
    for (const char *t : {"Wahr", "ja", "2", "-1", "TRUE", "1"})
        EXPECT_TRUE(ParseBool(t)) << t;
    for (const char *f : {"YES", "", "0", "nein", "False"})
        EXPECT_FALSE(ParseBool(f)) << f;
}

TEST(ValueRoutines, TimesOnBothClocks)
{
    SettingsGuard g;
    const struct {
        const char *in, *out;
    } to24[] = {{"1:30p", "13:30"}, {"12:15p", "12:15"}, {"9", "09:00"},     {"7:05a", "07:05"},
                {"07:00", "07:00"}, {"0:20a", "00:20"},  {"12:00a", "12:00"}};
    for (const auto &c : to24)
        EXPECT_EQ(To24h(c.in), c.out) << c.in;

    // With the 12-hour clock, hour 0 is kept as "0:20a" rather than becoming 12. The round flag
    // moves minutes to a multiple of five: 13:07 gives 1:05p.
    ValueSettings().amPm = true;
    const struct {
        const char *in;
        bool round;
        const char *out;
    } ampm[] = {{"13:07", false, "1:07p"}, {"00:20", false, "0:20a"}, {"12:00", false, "12:00a"},
                {"13:07", true, "1:05p"},  {"7:00a", false, "7:00a"}, {"1:00p", false, "1:00p"}};
    for (const auto &c : ampm)
        EXPECT_EQ(FormatTime(c.in, c.round), c.out) << c.in;
    EXPECT_EQ(OneMinuteBefore("1:00p"), "12:59a"); // 12 without mark is midday

    // Back on 24 hours, FormatTime drops the marks and pads both parts: "0730" gives 07:30 and
    // "7:5" gives 07:05. OneMinuteBefore wraps 00:00 to 23:59.
    ValueSettings().amPm = false;
    const struct {
        const char *in, *out;
    } h24[] = {{"1:30p", "13:30"}, {"12:30p", "12:30"}, {"0730", "07:30"}, {"7:5", "07:05"}};
    for (const auto &c : h24)
        EXPECT_EQ(FormatTime(c.in, false), c.out) << c.in;
    EXPECT_EQ(OneMinuteBefore("00:00"), "23:59");
    EXPECT_EQ(OneMinuteBefore("10:00"), "09:59");
    // Worked: "1:30p" is 13*60+30 = 810, while "12:10p" gives 12*60+10 = 730 because 12 with "p"
    // is not shifted.
    EXPECT_EQ(MinutesOf("1:30p"), 13 * 60 + 30);
    EXPECT_EQ(MinutesOf("07:05"), 425);
    EXPECT_EQ(MinutesOf("12:10p"), 730);
}

TEST(ValueRoutines, EvaluateCellInBothLocales)
{
    {
        LocaleGuard l(kGerman);
        // "+" sums, and "-" between two numbers gives their midpoint (2 and 3 give 2.5, written
        // with the locale's decimal mark). A trailing operator or ">" falls back to the number,
        // and "4*4" comes back exactly as typed.
        EXPECT_EQ(EvaluateCell("2+1"), "3");
        EXPECT_EQ(EvaluateCell("2-3"), "2,5");
        EXPECT_EQ(EvaluateCell("4*"), "4");
        EXPECT_EQ(EvaluateCell("3>"), "3");
        EXPECT_EQ(EvaluateCell("4*4"), "4*4");
        EXPECT_EQ(EvaluateCell("1,5+1,5"), "3");
    }
    {
        LocaleGuard l(kEnglish);
        EXPECT_EQ(EvaluateCell("2-3"), "2.5");
    }
}

TEST(ValueRoutines, CaptionsStampsAndNumbers)
{
    SettingsGuard g;
    LocaleGuard l(kGerman);
    ValueSettings().amPm = false;
    // The caption layout follows the clock setting, not only the locale: day before month on 24
    // hours, month first with a two-digit day on the 12-hour clock.
    EXPECT_EQ(DayCaption(QDate(2004, 4, 7)), QString::fromUtf8("Mittwoch, 7.April 04"));
    ValueSettings().amPm = true;
    EXPECT_EQ(DayCaption(QDate(2004, 4, 7)), QString::fromUtf8("Mittwoch, April 07, 04"));
    // Stamps use the fixed pattern yyyy.MM.dd with an optional hh:mm:ss, whatever the locale;
    // StampToShortDate reorders such a stamp into the German short form.
    EXPECT_EQ(FormatTimeStamp(QDateTime(QDate(2004, 4, 7), QTime(13, 45, 10)), true), "2004.04.07 13:45:10");
    EXPECT_EQ(FormatTimeStamp(QDateTime(QDate(2004, 4, 7), QTime(13, 45, 10)), false), "2004.04.07");
    EXPECT_EQ(StampToShortDate("2004.04.07"), "07.04.2004");
    EXPECT_EQ(FormatNumberGrouped(1234567.891, 2), "1.234.567,89");
    // Worked: -1234.5 at zero places gives -1.235, so the half goes away from zero. -0.001 at two
    // places shows "0,00" without a minus sign.
    EXPECT_EQ(FormatNumberGrouped(-1234.5, 0), "-1.235");
    EXPECT_EQ(FormatNumberGrouped(-0.001, 2), "0,00");
    EXPECT_EQ(NumberText(7.5), "7,5");
    {
        LocaleGuard e(kEnglish);
        EXPECT_EQ(FormatNumberGrouped(1234567.891, 2), "1,234,567.89");
        EXPECT_EQ(NumberText(7.5), "7.5");
        EXPECT_EQ(ShortDateText(QDate(2004, 4, 7)), "4/7/2004");
    }
}

// Short dates must stay numeric whatever the locale writes in its own short form; C spells
// the month out, so it falls back to ISO.
TEST(ValueRoutines, ShortDateTextIsNumericInEveryLocale)
{
    const struct {
        QLocale locale;
        const char *expected;
    } cases[] = {
        {QLocale::c(), "2004-04-07"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "4/7/2004"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "07/04/2004"},
        {QLocale(QLocale::German, QLocale::Germany), "07.04.2004"},
    };
    for (const auto &c : cases) {
        LocaleGuard l(c.locale);
        EXPECT_EQ(ShortDateText(QDate(2004, 4, 7)), QString::fromLatin1(c.expected))
            << c.locale.name().toStdString();
    }
    // An invalid date gives an empty string rather than a formatted one.
    EXPECT_EQ(ShortDateText(QDate()), QString());
}

TEST(ValueRoutines, DecimalCharAndSplitFields)
{
    SettingsGuard g;
    // The configured character replaces either mark; an empty setting leaves the text untouched.
    ValueSettings().decimalChar = QStringLiteral(",");
    EXPECT_EQ(ApplyDecimalChar("7.5"), "7,5");
    ValueSettings().decimalChar = QStringLiteral(".");
    EXPECT_EQ(ApplyDecimalChar("7,5"), "7.5");
    ValueSettings().decimalChar.clear();
    EXPECT_EQ(ApplyDecimalChar("7,5"), "7,5");

    // '#' separates fields and only a final empty piece after the last '#' is dropped. Worked:
    // "########" splits into 9 empty pieces and yields 8, and "120##95######" has 8 separators, 9
    // pieces and yields 8.
    EXPECT_EQ(SplitFields("a#b#"), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitFields("########").size(), 8);
    EXPECT_EQ(SplitFields("abc"), (QStringList{"abc"}));
    EXPECT_TRUE(SplitFields("").isEmpty());
    EXPECT_EQ(SplitFields("120##95######").size(), 8);
}
