/*
 * Tests the statistics engine from its smallest helpers up to whole runs. Covered are time-slot
 * texts and membership, glucose and cell parsing, the high threshold, mean, SD and HbA1c, and
 * per-sheet unit conversion. Further tests cover extra sheets, gap interpolation, period choice,
 * period sums, the first-date search and its cache, chart points and the report-day helpers. Last,
 * the fast cell readers and the one-pass table are checked against the general routines, and the
 * month-file reader against cIniFile. Most tests write a TestDiary, run StatistikBerechnen through
 * run(), and check fields of Statistikergebnis or StatistikDaten.
 */
#include "evaluation/StatisticsEngine.h"

#include "StatTestHelpers.h"
#include "common/TestSeams.h"
#include "evaluation/DiaryMonthReader.h"
#include "store/Clock.h"
#include "store/Profile.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <cmath>
#include <gtest/gtest.h>
#include <utility>

namespace
{

// The seven slot starts; SlotRanges adds an eighth, all-day text.
const std::array<QString, 7> kDefaultStarts = {"06:00", "09:00", "11:00", "14:00", "17:00", "20:00", "23:00"};

// The text of a handheld file after its marker.
QByteArray utf16Le(const QString &text)
{
    // Writes each UTF-16 code unit low byte first, with no byte-order mark; callers put the file's
    // marker in front.
    QByteArray b;
    for (QChar ch : text) {
        b.append(char(ch.unicode() & 0xFF));
        b.append(char(ch.unicode() >> 8));
    }
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Time slots

TEST(StatSlots, DefaultSlotTextsEndOneMinuteBeforeTheNextStart)
{
    // Each slot ends one minute before the next start, and the last one wraps round to the first
    // start. Index 7 covers the whole day.
    const QStringList s = SlotRanges(kDefaultStarts);
    ASSERT_EQ(s.size(), 8);
    EXPECT_EQ(s[0], "06:00-08:59");
    EXPECT_EQ(s[5], "20:00-22:59");
    EXPECT_EQ(s[6], "23:00-05:59");
    EXPECT_EQ(s[7], "00:00-23:59");
    EXPECT_TRUE(StatZeitfensterAus(s[7]).allDay);
}

// Both ends of a slot are inclusive, and a slot whose end lies before its start runs across
// midnight. The a and p suffixes give 12-hour times, so 11:00a-1:59p covers 13:30 but not 14:00.
TEST(StatSlots, TimesInsideAndOutside)
{
    struct Case {
        const char *slot;
        const char *time;
        bool inside;
    } cases[] = {
        {"23:00-05:59", "23:00", true},   {"23:00-05:59", "00:00", true},  {"23:00-05:59", "05:59", true},
        {"23:00-05:59", "06:00", false},  {"23:00-05:59", "22:59", false}, {"06:00-08:59", "06:00", true},
        {"06:00-08:59", "08:59", true},   {"06:00-08:59", "09:00", false}, {"11:00a-1:59p", "13:30", true},
        {"11:00a-1:59p", "14:00", false}, {"00:00-23:59", "17:13", true},
    };
    for (const Case &c : cases) {
        const StatZeitfenster z = StatZeitfensterAus(QString::fromUtf8(c.slot));
        EXPECT_EQ(z.contains(QString::fromLatin1(c.time)), c.inside) << c.slot << " " << c.time;
    }
}

// The times are 22:59, 23:00, 02:00, 05:59 and 06:00. The night slot takes 110, 120 and 130 from
// the middle three, while 06:00 is the first minute of slot 0. A single-slot run does not print
// HbA1c.
TEST(StatSlots, NightSlotCountsAcrossMidnightAndSixBelongsToBreakfast)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "100#110#120#130#140#", "22:59#23:00#02:00#05:59#06:00#");
    diary.write();
    StatistikEingabe in = testInput(d, d);
    const QStringList slotTexts = SlotRanges(kDefaultStarts);
    in.slotIndex = 6;
    in.slotText = slotTexts[6];
    RunResult night = run(diary, in);
    EXPECT_EQ(night.r.StatAnzahl, 3);
    EXPECT_EQ(night.r.StatNiedrigster, 110);
    EXPECT_EQ(night.r.StatHoechster, 130);
    EXPECT_FALSE(night.data.printHbA1c);
    in.slotIndex = 0;
    in.slotText = slotTexts[0];
    RunResult breakfast = run(diary, in);
    EXPECT_EQ(breakfast.r.StatAnzahl, 1);
    EXPECT_EQ(breakfast.r.StatHoechster, 140);
}

// The second time cell is empty, so its reading takes defaultTimes[1], 07:00, which lies inside
// slot 0 (06:00–08:59).
TEST(StatSlots, EmptyTimeCellTakesTheColumnsDefaultTime)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    // Column 2's time is missing: its default is 07:00, inside "Vor Frühstück".
    diary.day(d, "#150#", "03:00##10:00#13:00#16:00#18:00#20:00#22:00#");
    diary.write();
    StatistikEingabe in = testInput(d, d);
    in.slotIndex = 0;
    in.slotText = SlotRanges(kDefaultStarts)[0];
    EXPECT_EQ(run(diary, in).r.StatAnzahl, 1);
}

// ---------------------------------------------------------------------------------------------
// Cells, hypo marks, classes

TEST(StatCells, GlucoseCellValues)
{
    // "-" and "--" stand for fixed low values per unit, and a number with a trailing "-" or "--"
    // keeps its number. Text, empty cells, 1e308 and 1e400 give 0, while "5,5,5" reads as 5.5.
    struct Case {
        const char *cell;
        const char *unit;
        double value;
    } cases[] = {
        {"-", "mg/dl", 55},    {"--", "mg/dl", 40},     {"-", "mmol/l", 3.1},   {"--", "mmol/l", 2.2},
        {"45-", "mg/dl", 45},  {"52--", "mg/dl", 52},   {"6,1", "mmol/l", 6.1}, {"abc", "mg/dl", 0},
        {"1e308", "mg/dl", 0}, {"5,5,5", "mg/dl", 5.5}, {"", "mg/dl", 0},       {"0", "mg/dl", 0},
        {"1e400", "mg/dl", 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(StatGlucoseWert(QString::fromLatin1(c.cell), QString::fromLatin1(c.unit)), c.value, 1e-4)
            << c.cell << " " << c.unit;
}

// Zero-valued cells do not count, which leaves 120, 55, 45, 40 and 5.5, with mean 265.5 / 5 =
// 53.1. The SD uses n − 1: the squared deviations add to 6982.2, / 4 = 1745.55, root 41.78. "-"
// and "45-" count in StatHyposLeicht and "--" in StatHyposSchwer. Four values lie below 80 (class
// 0), and 120 is in class 1.
TEST(StatCells, GarbageRowGivesDefinedFiguresAndHypoCounts)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "120#-#45-#--#abc#1e308#5,5,5#0#");
    diary.write();
    RunResult res = run(diary, testInput(d, d));
    ASSERT_TRUE(res.values);
    EXPECT_EQ(res.r.StatAnzahl, 5); // 120, 55, 45, 40, 5.5
    EXPECT_EQ(res.r.StatHyposLeicht, 2);
    EXPECT_EQ(res.r.StatHyposSchwer, 1);
    EXPECT_DOUBLE_EQ(res.r.StatNiedrigster, 5.5);
    EXPECT_EQ(res.r.StatHoechster, 120);
    EXPECT_DOUBLE_EQ(res.r.StatMittelwert, 53.1);
    EXPECT_NEAR(res.r.StatStabw, 41.7798, 1e-3);
    EXPECT_DOUBLE_EQ(res.r.StatHbA1c, 4.3); // (53.1 + 100) / 36 = 4.25
    EXPECT_EQ(res.data.klassen[0], 4);
    EXPECT_EQ(res.data.klassen[1], 1);
    EXPECT_EQ(res.data.klassen[2] + res.data.klassen[3], 0);
}

// Classes split at the target bounds 80 and 160 and at the high limit 200. A value equal to a
// bound goes to the class above it.
TEST(StatCells, ClassBoundsBelongToTheUpperClass)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "79#80#159#160#199#200#");
    diary.write();
    RunResult res = run(diary, testInput(d, d));
    EXPECT_EQ(res.data.klassen[0], 1);
    EXPECT_EQ(res.data.klassen[1], 2);
    EXPECT_EQ(res.data.klassen[2], 2);
    EXPECT_EQ(res.data.klassen[3], 1);
}

// In mg/dl the expected values fit 50 × round((limit + 60) / 50), with halves rounded to even: 160
// gives 220 / 50 = 4.4 → 4 → 200.
TEST(StatCells, HighThresholdFollowsTheTargetRange)
{
    EXPECT_EQ(StatGrenzwertHoch(160, "mg/dl"), 200);
    EXPECT_EQ(StatGrenzwertHoch(200, "mg/dl"), 250); // (260 / 50 = 5.2) -> 5 * 50
    EXPECT_EQ(StatGrenzwertHoch(215, "mg/dl"), 300); // 5.5 rounds to even 6
    EXPECT_EQ(StatGrenzwertHoch(8.9, "mmol/l"), 11);
    EXPECT_EQ(StatGrenzwertHoch(13.5, "mmol/l"), 12); // 4.5 rounds to even 4
}

// ---------------------------------------------------------------------------------------------
// Mean, deviation, HbA1c, units

TEST(StatFigures, SingleReadingHasNoDeviationAndEqualReadingsNoNaN)
{
    // One reading gives SD 0 rather than a division by n − 1 = 0. Seven equal non-integral
    // readings check that rounding in the variance still leaves a number near 0, not NaN.
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "126#");
    diary.day(d.addDays(1), "120,3#120,3#120,3#120,3#120,3#120,3#120,3#");
    diary.write();
    RunResult one = run(diary, testInput(d, d));
    EXPECT_EQ(one.r.StatStabw, 0);
    EXPECT_DOUBLE_EQ(one.r.StatHbA1c, 6.3); // (126 + 100) / 36
    RunResult same = run(diary, testInput(d.addDays(1), d.addDays(1)));
    EXPECT_FALSE(std::isnan(same.r.StatStabw));
    EXPECT_NEAR(same.r.StatStabw, 0, 1e-6);
}

// A sheet counts as mmol/l when every reading is 35 or lower. With convertUnits it is converted to
// the profile unit and the extremes are rounded: 6.1 × 18.0182 = 109.9 → 110 in mg/dl, and 5.5 /
// 18.0182 = 0.305 → 0.3 in mmol/l. Without conversion values stay as stored, whatever the unit.
TEST(StatFigures, UnitConversionPerSheet)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "6,1#7,2#");            // all 35 or lower: mmol/l
    diary.day(d.addDays(1), "120#5,5#"); // one above 35: the whole sheet is mg/dl
    diary.write();
    struct Case {
        const char *unit;
        bool convert;
        int day;
        double low, high;
    } cases[] = {
        {"mg/dl", true, 0, 110, 130},  // 6.1 * 18.0182 = 109.9; 7.2 * 18.0182 = 129.7
        {"mg/dl", false, 0, 6.1, 7.2}, // shown as stored
        {"mg/dl", true, 1, 5.5, 120},  // mixed row stays mg/dl
        {"mmol/l", true, 1, 0.3, 6.7}, // 5.5 / 18.0182, 120 / 18.0182
        {"mmol/l", false, 1, 5.5, 120},
    };
    for (const Case &c : cases) {
        StatistikEingabe in = testInput(d.addDays(c.day), d.addDays(c.day));
        in.unit = QString::fromLatin1(c.unit);
        in.convertUnits = c.convert;
        RunResult res = run(diary, in);
        EXPECT_NEAR(res.r.StatNiedrigster, c.low, 1e-4) << c.unit << c.convert << c.day;
        EXPECT_NEAR(res.r.StatHoechster, c.high, 1e-4) << c.unit << c.convert << c.day;
    }
}

// HbA1c is (mean in mg/dl + 100) / 36, rounded to one decimal. A mmol/l mean is first multiplied
// by 18.0182, so both paths give 6.28 → 6.3.
TEST(StatFigures, HbA1cFromMmolMean)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "7#7#");
    diary.write();
    StatistikEingabe in = testInput(d, d);
    in.unit = "mmol/l";
    RunResult res = run(diary, in);
    EXPECT_DOUBLE_EQ(res.r.StatMittelwert, 7);
    EXPECT_DOUBLE_EQ(res.r.StatHbA1c, 6.3); // 7 * 18.0182 = 126.1 -> 226.1 / 36 = 6.28
    in.convertUnits = true;                 // converted mean 126 -> 6.28
    EXPECT_DOUBLE_EQ(run(diary, in).r.StatHbA1c, 6.3);
}

// A run without readings returns false. It zeroes SD, day count and hypo counts but leaves the
// mean as it was.
TEST(StatFigures, NoReadingKeepsEarlierFiguresButResetsTheRest)
{
    TestDiary diary;
    diary.write();
    const QDate d(2024, 3, 10);
    StatistikDaten data;
    Statistikergebnis r;
    r.StatMittelwert = 99;
    r.StatStabw = 5;
    r.StatTage = 15;
    r.StatHyposLeicht = 2;
    DiaryMonthReader reader(diary.dir);
    EXPECT_FALSE(StatistikBerechnen(testInput(d, d), reader, r, data));
    EXPECT_FALSE(data.werteVorhanden);
    EXPECT_EQ(r.StatMittelwert, 99);
    EXPECT_EQ(r.StatStabw, 0);
    EXPECT_EQ(r.StatTage, 0);
    EXPECT_EQ(r.StatHyposLeicht, 0);
}

// ---------------------------------------------------------------------------------------------
// Sheets, "-NS", missing days

TEST(StatWalk, FurtherSheetsAndAbsurdSheetCounts)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "100#");
    diary.set(d, "-NS", "2");
    // A suffix starting with "sheet" becomes -1, -2 … after the day number, the key of that
    // sheet's readings.
    diary.set(d, "sheet-1", "110#");
    diary.set(d, "sheet-2", "120#");
    diary.set(d, "sheet-3", "999#"); // beyond -NS: not read
    const QDate e = d.addDays(1);
    diary.day(e, "130#");
    diary.set(e, "-NS", "2147483647999");
    diary.set(e, "sheet-1", "140#");
    const QDate f = d.addDays(2);
    diary.day(f, "150#");
    diary.set(f, "-NS", "-5");
    diary.set(f, "sheet-1", "160#"); // negative -NS: only the first sheet
    const QDate g = d.addDays(3);
    diary.day(g, "170#");
    diary.set(g, "-NS", "1e308");
    diary.set(g, "sheet-1", "180#");
    diary.write();
    // The last two days of the period have no entry at all.
    RunResult res = run(diary, testInput(d, d.addDays(5))); // two days without any entry
    EXPECT_EQ(res.r.StatAnzahl, 8);
    EXPECT_EQ(res.r.StatHoechster, 180);
}

// Keys are found in lower and upper case, and months without a file read as empty. Slot 0 takes
// the main sheet's 100 at 08:00, not sheet 1's 200 at 09:00.
TEST(StatWalk, KeysIgnoreCaseAndMissingMonthFilesReadEmpty)
{
    TestDiary diary;
    diary.writeRaw(2024, 3,
                   "[3]\r\n10=100#\r\n10-zeiten=08:00#\r\n10-ns=1\r\n10-1=200#\r\n10-1-ZEITEN=09:00#\r\n");
    StatistikEingabe in = testInput(QDate(2023, 1, 1), QDate(2024, 12, 31));
    in.slotIndex = 0;
    in.slotText = "06:00-08:59";
    RunResult res = run(diary, in);
    EXPECT_EQ(res.r.StatAnzahl, 1);
    EXPECT_EQ(res.r.StatHoechster, 100);
}

// ---------------------------------------------------------------------------------------------
// Gap interpolation (both worked examples, direct and through the walk)

TEST(StatInterpolation, WorkedExamplesAndEdges)
{
    struct Reading {
        int hour;
        double value, bolus;
    };
    struct Case {
        const char *name;
        int action;
        std::vector<Reading> readings;
        std::vector<double> expected;
    } cases[] = {
        {"07:00 and 13:00, no bolus", 2, {{7, 100, 0}, {13, 160, 0}}, {110, 120, 130, 140, 150}},
        {"gap of exactly 3 hours", 2, {{7, 100, 0}, {10, 160, 0}}, {}},
        {"22:00 with bolus to 07:00",
         4,
         {{22, 250, 4}, {7, 120, 0}},
         {224, 198, 172, 146, 120, 120, 120, 120}},
        {"rising pair ignores the bolus", 4, {{7, 100, 6}, {12, 200, 0}}, {120, 140, 160, 180}},
        {"ramp longer than the gap", 4, {{22, 250, 4}, {2, 120, 0}}, {224, 198, 172, 146, 120}},
        {"a reading at midnight still links",
         2,
         {{20, 100, 0}, {0, 100, 0}, {7, 170, 0}},
         {100, 100, 100, 110, 120, 130, 140, 150, 160}},
    };
    for (const Case &c : cases) {
        // The constructor takes the action time in hours, and setTrace records each added value in
        // order.
        LueckenInterpolation gaps(c.action);
        std::vector<double> trace;
        gaps.setTrace(&trace);
        // Hours wrap: a reading at 0 after one at 20 is four hours later, so hours 21, 22 and 23
        // get 100 each.
        for (const Reading &r : c.readings)
            gaps.add(r.hour, r.value, r.bolus);
        ASSERT_EQ(trace.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < trace.size(); ++i)
            EXPECT_NEAR(trace[i], c.expected[i], 1e-9) << c.name << " #" << i;
        // count() is the number of added values.
        EXPECT_EQ(gaps.count(), int(c.expected.size()));
    }
}

// Day one's 250 at 22:00 with bolus 4 and day two's 120 at 07:00 form the falling worked case:
// eight values adding up to 1220. The mean becomes (250 + 120 + 1220) / 10 = 159 and HbA1c (159 +
// 100) / 36 = 7.2. Count, extremes, SD and classes stay those of the two readings.
TEST(StatInterpolation, EntersMeanAndHbA1cOnly)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "###250#", "03:00#07:00#10:00#22:00#", "###4#");
    diary.day(d.addDays(1), "#120#", "03:00#07:00#");
    diary.write();
    StatistikEingabe in = testInput(d, d.addDays(1));
    in.bolusActionHours = 4;
    RunResult plain = run(diary, in);
    EXPECT_DOUBLE_EQ(plain.r.StatMittelwert, 185);
    in.interpolate = true;
    RunResult gaps = run(diary, in);
    EXPECT_TRUE(gaps.data.interpolated);
    EXPECT_EQ(gaps.data.interpolatedValues, 8);
    EXPECT_EQ(gaps.r.StatAnzahl, 2);
    EXPECT_EQ(gaps.r.StatNiedrigster, 120);
    EXPECT_EQ(gaps.r.StatHoechster, 250);
    EXPECT_DOUBLE_EQ(gaps.r.StatMittelwert, 159); // (370 + 1220) / 10
    EXPECT_DOUBLE_EQ(gaps.r.StatHbA1c, 7.2);      // 259 / 36
    EXPECT_DOUBLE_EQ(gaps.r.StatStabw, plain.r.StatStabw);
    EXPECT_EQ(gaps.data.klassen[3], plain.data.klassen[3]);

    // Not in effect for a single slot or without an action time.
    in.slotIndex = 3;
    in.slotText = "00:00-23:58";
    EXPECT_FALSE(run(diary, in).data.interpolated);
    in.slotIndex = kSlotAlleZeiten;
    in.slotText = "00:00-23:59";
    in.bolusActionHours = 0;
    EXPECT_FALSE(run(diary, in).data.interpolated);
}

// 1:00p is 13:00 and 7:00p is 19:00, so five full hours lie strictly between them.
TEST(StatInterpolation, AmPmTimesUseTheirTrueHour)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    // 1:00p and 7:00p are six hours apart: five values between them.
    diary.day(d, "100#160#", "1:00p#7:00p#");
    diary.write();
    StatistikEingabe in = testInput(d, d);
    in.bolusActionHours = 2;
    in.interpolate = true;
    EXPECT_EQ(run(diary, in).data.interpolatedValues, 5);
}

// ---------------------------------------------------------------------------------------------
// Periods

TEST(StatPeriod, FixedPeriodsEndTodayAndSpanLengthPlusOneDays)
{
    const QDate today(2024, 3, 20);
    struct Case {
        StatZeitraum z;
        int days;
    } cases[] = {{StatZeitraum::Wochen2, 15},
                 {StatZeitraum::Wochen4, 31},
                 {StatZeitraum::Wochen6, 46},
                 {StatZeitraum::Monate2, 61},
                 {StatZeitraum::Monate3, 91}};
    for (const Case &c : cases) {
        const StatPeriode p = StatPeriodeBestimmen(c.z, today, {}, {}, {});
        EXPECT_EQ(p.end, today);
        EXPECT_EQ(p.tage(), c.days);
        EXPECT_EQ(p.fehlerText, 0);
    }
}

// Rejected input sets fehlerText: 23 when Von is missing, also when both are, and 24 when only bis
// is. A Von after bis puts the start as far before bis as Von was after it: 10 days, giving 29
// February.
TEST(StatPeriod, FreePeriodRules)
{
    const QDate today(2024, 3, 20);
    struct Case {
        QDate von, bis;
        int error;
        QDate start, end;
    } cases[] = {
        {{2024, 3, 1}, {2024, 3, 10}, 0, {2024, 3, 1}, {2024, 3, 10}},
        {{2024, 3, 20}, {2024, 3, 10}, 0, {2024, 2, 29}, {2024, 3, 10}}, // "Von" after "bis"
        {{2024, 3, 10}, {2024, 3, 10}, 0, {2024, 3, 10}, {2024, 3, 10}}, // 0 days: one day
        {{}, {2024, 3, 10}, 23, {}, {}},
        {{2024, 3, 10}, {}, 24, {}, {}},
        {{}, {}, 23, {}, {}},
    };
    for (const Case &c : cases) {
        const StatPeriode p = StatPeriodeBestimmen(StatZeitraum::Von, today, c.von, c.bis, {});
        EXPECT_EQ(p.fehlerText, c.error);
        if (!c.error) {
            EXPECT_EQ(p.start, c.start);
            EXPECT_EQ(p.end, c.end);
        }
    }
}

// The period starts on today − 14, so that day is in and today − 15 is out.
TEST(StatPeriod, TwoWeeksCoverFifteenDays)
{
    TestDiary diary;
    const QDate today(2024, 3, 20);
    diary.day(today.addDays(-14), "100#");
    diary.day(today.addDays(-15), "300#");
    diary.write();
    const StatPeriode p = StatPeriodeBestimmen(StatZeitraum::Wochen2, today, {}, {}, {});
    RunResult res = run(diary, testInput(p.start, p.end));
    EXPECT_EQ(res.r.StatAnzahl, 1);
    EXPECT_EQ(res.r.StatHoechster, 100);
}

// A 30-year span is walked; an invalid start gives no values.
TEST(StatPeriod, ThirtyYearsAndNoStartAreDefined)
{
    TestDiary diary;
    diary.day(QDate(2000, 6, 1), "100#");
    diary.write();
    RunResult longRun = run(diary, testInput(QDate(1994, 1, 1), QDate(2024, 1, 1)));
    EXPECT_EQ(longRun.r.StatAnzahl, 1);
    RunResult none = run(diary, testInput(QDate(), QDate(2024, 1, 1)));
    EXPECT_FALSE(none.values);
}

// ---------------------------------------------------------------------------------------------
// Period sums

TEST(StatSums, TableFiguresWithAndWithoutPump)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "100#");
    diary.set(d, "-BE", "2+3#4-6#1,5*#>#");
    diary.set(d, "-Bolus", "4#2*#2+3>#");
    diary.set(d, "-Basis", "12:2#KW#3*#KW#AW#");
    diary.set(d.addDays(1), "-Bolus", "0#");
    diary.write();
    struct Case {
        bool pump;
        double weight;
        double basal, insulinKG;
        int kw;
    } cases[] = {
        {true, 70, 12, 0.3, 2},  // (12 + 9) / 1 day / 70 kg
        {false, 70, 12, 0.3, 0}, // codes read as 0 without the pump
        {true, 0, 12, -1, 2},
    };
    for (const Case &c : cases) {
        StatistikEingabe in = testInput(d, d.addDays(1));
        in.pumpActive = c.pump;
        in.weight = c.weight;
        Statistikergebnis r;
        DiaryMonthReader reader(diary.dir);
        TabellenwerteBerechnen(in, reader, r);
        EXPECT_EQ(r.StatTage, 2);
        EXPECT_DOUBLE_EQ(r.StatSummeBE, 11.5);
        EXPECT_DOUBLE_EQ(r.StatSummeBolus, 9);
        EXPECT_DOUBLE_EQ(r.StatSummeBolus2, 2);
        EXPECT_DOUBLE_EQ(r.StatSummeBasal, c.basal);
        EXPECT_DOUBLE_EQ(r.StatSummeBasal2, 3);
        EXPECT_DOUBLE_EQ(r.StatInsulinKG, c.insulinKG);
        EXPECT_EQ(r.PumpenEreignisse.count("KW"), c.kw);
        EXPECT_EQ(r.PumpenEreignisse.count("AW"), c.pump ? 1 : 0);
    }
}

// A day with no insulin gives 0 per kg, and an overlarge BE cell still leaves a finite sum.
TEST(StatSums, NoInsulinDayGivesZeroPerKgAndNoDivision)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "100#");
    diary.set(d, "-BE", "1e308#abc#--#");
    diary.write();
    StatistikEingabe in = testInput(d, d);
    in.weight = 80;
    Statistikergebnis r;
    DiaryMonthReader reader(diary.dir);
    TabellenwerteBerechnen(in, reader, r);
    EXPECT_EQ(r.StatInsulinKG, 0);
    EXPECT_TRUE(std::isfinite(r.StatSummeBE));
}

// ---------------------------------------------------------------------------------------------
// First date

TEST(StatFirstDate, StopsAfterMoreThanHundredEmptyDays)
{
    const QDate today(2024, 3, 20);
    const QDate recent(2024, 3, 1);
    struct Case {
        int olderGap; // days between `recent` and an older reading
        QDate expected;
    } cases[] = {{101, recent.addDays(-106)}, {102, recent}};
    for (const Case &c : cases) {
        TestDiary diary;
        diary.day(recent, "100#");
        diary.day(recent.addDays(-c.olderGap), "100#");
        diary.day(recent.addDays(-c.olderGap - 5), "100#");
        diary.day(recent.addDays(-50), "########"); // an empty row is no data
        diary.write();
        DiaryMonthReader reader(diary.dir);
        EXPECT_EQ(ErstesDatumSuchen(reader, today), c.expected) << c.olderGap;
    }
}

// fErstesDatum keeps one result per data folder. With false it only reports what is kept, so
// before any search folder a gets an invalid date. Later diary changes are not seen until
// fErstesDatumVergessen is called. The test calls it at both ends so that no cached date passes
// between tests. A folder without readings gives an invalid date.
TEST(StatFirstDate, CachedPerDataDirectory)
{
    fErstesDatumVergessen();
    ScopedClock clock(QDate(2024, 3, 20));
    TestDiary a, b;
    a.day(QDate(2024, 3, 1), "100#");
    a.write();
    b.day(QDate(2024, 2, 1), "100#");
    b.write();
    EXPECT_FALSE(fErstesDatum(a.dir, false).isValid());
    EXPECT_EQ(fErstesDatum(a.dir, true), QDate(2024, 3, 1));
    EXPECT_EQ(fErstesDatum(b.dir, true), QDate(2024, 2, 1));
    a.day(QDate(2024, 2, 20), "100#");
    a.write();
    EXPECT_EQ(fErstesDatum(a.dir, true), QDate(2024, 3, 1)); // kept for the run
    TestDiary empty;
    empty.write();
    EXPECT_FALSE(fErstesDatum(empty.dir, true).isValid());
    fErstesDatumVergessen();
}

// ---------------------------------------------------------------------------------------------
// Chart data points and the report day functions

TEST(StatPoints, DayIndexTimeAndValueText)
{
    // StatDatenpunkteTexte puts an empty entry first, then one text per point. Each text is a
    // three-digit day index counted back from the period end (the end day is 1), the time, a blank
    // and the value as stored. With chartType 3 the 01:00 reading after 23:00 moves to the next
    // day, index 0. chartType 0 collects no points.
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d.addDays(-1), "6,1#", "08:00#");
    diary.day(d, "250#120#", "23:00#01:00#");
    diary.write();
    StatistikEingabe in = testInput(d.addDays(-1), d);
    in.chartType = 1;
    const QStringList dist = StatDatenpunkteTexte(run(diary, in).data);
    ASSERT_EQ(dist.size(), 4);
    EXPECT_EQ(dist[0], "");
    EXPECT_EQ(dist[1], "00208:00 6,1");
    EXPECT_EQ(dist[2], "00123:00 250");
    EXPECT_EQ(dist[3], "00101:00 120");
    in.chartType = 3; // course: the reading after midnight belongs to the next day
    EXPECT_EQ(StatDatenpunkteTexte(run(diary, in).data)[3], "00001:00 120");
    in.chartType = 0;
    EXPECT_TRUE(run(diary, in).data.punkte.empty());
}

TEST(StatPoints, EveryReadingWhateverThePeriodsLength)
{
    // The points are stored with room for one sheet a day: periods with fewer days than
    // readings, reversed periods and centuries with a single reading all keep every point.
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "100#101#102#103#104#105#106#107#");
    diary.set(d, "-NS", "1");
    diary.set(d, "sheet-1", "110#111#112#113#");
    diary.write();
    struct Case {
        QDate start, end;
        size_t points;
        int firstDayIndex;
    } cases[] = {
        {d, d, 12, 1},
        {d.addDays(1), d, 0, 0},
        {d.addYears(-300), d.addYears(20), 12, int(d.daysTo(d.addYears(20))) + 1},
    };
    for (const Case &c : cases) {
        StatistikEingabe in = testInput(c.start, c.end);
        in.chartType = 1;
        const RunResult res = run(diary, in);
        ASSERT_EQ(res.data.punkte.size(), c.points) << qPrintable(c.start.toString(Qt::ISODate));
        if (c.points == 0)
            continue;
        // The first day index is the number of days from the reading's day to the period end, plus
        // one. The last point is sheet 1's final reading, 113, read after the main sheet.
        EXPECT_EQ(res.data.punkte.front().dayIndex, c.firstDayIndex);
        EXPECT_EQ(res.data.punkte.back().value, 113);
        // A capacity of at most twice the size shows that the storage grows with the readings, not
        // with a span of over three centuries.
        EXPECT_LE(res.data.punkte.capacity(), 2 * res.data.punkte.size());
    }
}

// Row 0 holds times, 1 glucose, 3 BE, 4 bolus and 5 basal, and starred entries go to the second
// sums: BE 2 + 3,5 = 5.5, bolus 4 and 2*, basal 12 and 1*. A day is empty when it holds only
// times, # and blanks; text in the last row makes it not empty.
TEST(StatReportDay, SumsAndEmptiness)
{
    const QStringList rows = {"07:00#", "120#", "", "2#3,5#", "4#2*#", "12#1*#", "", ""};
    const Tagessummen t = fTagessummen(rows);
    EXPECT_DOUBLE_EQ(t.be, 5.5);
    EXPECT_DOUBLE_EQ(t.bolus1, 4);
    EXPECT_DOUBLE_EQ(t.bolus2, 2);
    EXPECT_DOUBLE_EQ(t.basal1, 12);
    EXPECT_DOUBLE_EQ(t.basal2, 1);
    EXPECT_FALSE(fTagIstLeer(rows));
    EXPECT_TRUE(fTagIstLeer({"07:00#08:00#", "########", " # #", "", "", "", "", ""}));
    EXPECT_FALSE(fTagIstLeer({"", "", "", "", "", "", "", "Arzttermin"}));
}

// ---------------------------------------------------------------------------------------------
// The quick cell readers and the one-pass table walk give the program's own results

TEST(StatFastPaths, CellsReadLikeTheValueRoutines)
{
    const char *cells[] = {"120", "6,1", "6.1", "7,25", "0,05", "120-", "45--", "12*", "1,5*", "2+3", "4-6",
                           " 120", "12abc", "abc", "", "999999", "3,1234567891", "12:2", "1e3",
                           // Characters beyond ASCII (a blank, letters, a control) take the routines' path.
                           "120\xA0",
                           "\xA0"
                           "120",
                           "12\xE4", "6,1\x80"};
    // Every cell must give the same value through the fast reader as through ParseGlucose, or
    // through EvaluateCell plus ParseNumber. "-" and "--" are skipped for glucose because the
    // statistics reader gives them fixed low values.
    for (const char *c : cells) {
        const QString t = QString::fromLatin1(c);
        if (t != "-" && t != "--") {
            EXPECT_EQ(StatGlucoseWert(t, "mg/dl"), ParseGlucose(t)) << c;
        }
        EXPECT_EQ(StatZellenWert(t), double(ParseNumber(EvaluateCell(t)))) << c;
    }
    // Nothing a diary can hold; such cells do not count.
    EXPECT_EQ(StatGlucoseWert("1234567890", "mg/dl"), 0);
    EXPECT_EQ(StatZellenWert("1234567890"), 0);
}

// StatistikTabelleBerechnen must match StatistikBerechnen followed by TabellenwerteBerechnen, over
// 40 days mixing hypo marks, units, interpolation, pump codes and stars. StatTage is 46 because it
// counts every day of the period. AW appears on the eight days where i % 5 is 0.
TEST(StatFastPaths, OnePassTableEqualsTwoPasses)
{
    TestDiary diary;
    const QDate d(2024, 3, 1);
    for (int i = 0; i < 40; ++i) {
        const QDate day = d.addDays(i);
        diary.day(day, QStringLiteral("%1#%2-#--#6,%3#").arg(80 + i).arg(50 + i % 7).arg(i % 10),
                  "06:00#09:30#14:00#23:15#", i % 3 ? "4#2*##1#" : "");
        diary.set(day, "-BE", "2+3#4-6#1,5*#");
        diary.set(day, "-Basis", i % 5 ? "12:2#KW#3*#" : "AW#");
    }
    diary.write();
    StatistikEingabe in = testInput(d, d.addDays(45));
    in.pumpActive = true;
    in.weight = 72.5;
    in.interpolate = true;
    in.bolusActionHours = 3;
    in.convertUnits = true;
    DiaryMonthReader reader(diary.dir);
    Statistikergebnis one, two;
    StatistikDaten a, b;
    ASSERT_TRUE(StatistikTabelleBerechnen(in, reader, one, a));
    ASSERT_TRUE(StatistikBerechnen(in, reader, two, b));
    TabellenwerteBerechnen(in, reader, two);
    EXPECT_EQ(one.StatAnzahl, two.StatAnzahl);
    EXPECT_EQ(one.StatHbA1c, two.StatHbA1c);
    EXPECT_EQ(one.StatSummeBE, two.StatSummeBE);
    EXPECT_EQ(one.StatSummeBasal, two.StatSummeBasal);
    EXPECT_EQ(one.StatInsulinKG, two.StatInsulinKG);
    EXPECT_EQ(one.StatTage, 46);
    EXPECT_TRUE(one.PumpenEreignisse == two.PumpenEreignisse);
    EXPECT_EQ(one.PumpenEreignisse.count("AW"), 8);
}

// Every value the reader finds must equal what cIniFile loads from the same file, whatever the
// blanks, letter case, repeats and stray lines. Days 7, 8 and 9 of April share one file read, and
// the missing May file does not raise filesRead.
TEST(StatReader, ReadsWhatTheIniStoreReads)
{
    TestDiary diary;
    // Blanks around keys and values, letter case, a repeated key and a repeated section, quotes,
    // a key with a leading zero, a line without "=", other sections and lines before any section.
    diary.writeRaw(2024, 4,
                   "7=ignored before any section\r\n[3]\r\n7=other month\r\n[4]\r\n 7 = 120##95###### \r\n"
                   "7-ZEITEN=\"07:00#08:00#\"\r\n7=200#\r\n07=300#\r\nno equals sign\r\n7-1-bolus=4#\n"
                   "7-ns=1\r\n[4]\r\n8=999#\r\n");
    DiaryMonthReader reader(diary.dir);
    cIniFile ini(diary.dir + DiaryMonthReader::monthFileName(2024, 4));
    const DiaryDay &day = reader.day(QDate(2024, 4, 7));
    EXPECT_EQ(day.main.glucose.toString(), ini.Load("4", "7"));
    EXPECT_EQ(day.main.times.toString(), ini.Load("4", "7-Zeiten"));
    EXPECT_EQ(day.sheet(1).bolus.toString(), ini.Load("4", "7-1-Bolus"));
    EXPECT_EQ(day.nsText.toString(), ini.Load("4", "7-NS"));
    EXPECT_EQ(day.sheetCount(), 1);
    EXPECT_EQ(reader.day(QDate(2024, 4, 8)).main.glucose.toString(), ini.Load("4", "8"));
    EXPECT_EQ(reader.filesRead(), 1);
    reader.day(QDate(2024, 4, 9));
    reader.day(QDate(2024, 5, 1)); // missing file: read as empty, not retried
    reader.day(QDate(2024, 5, 2));
    EXPECT_EQ(reader.filesRead(), 1);

    // A handheld (UTF-16) copy of the same month reads the same.
    const QByteArray bytes = "@@@" + utf16Le(QStringLiteral("[4]\r\n7=120##95######\r\n7-NS=0\r\n"));
    TestDiary handheld;
    handheld.writeRaw(2024, 4, bytes);
    DiaryMonthReader hr(handheld.dir);
    EXPECT_EQ(hr.day(QDate(2024, 4, 7)).main.glucose.toString(), "120##95######");
}

TEST(StatReader, OtherCharactersReadAsTheIniStoreReadsThem)
{
    // Month files beyond plain ASCII: cp1252 bytes from 0x80 on (NBSP is a blank, 0x85 "..."
    // is not), and handheld UTF-16 files in their four marker forms with other characters
    // inside the values and a key whose letter case folds onto ASCII.
    const auto handheld = [](const QByteArray &marker, const QString &text) {
        // Builds a handheld file body: the given marker followed by the text in UTF-16LE.
        return marker + utf16Le(text);
    };
    // The three @ written in UTF-16LE.
    const QByteArray wideMarker("@\0@\0@\0", 6);
    struct Case {
        QByteArray bytes; // "%1" stands for the month
        QString glucose, bolus, sheet1;
    } cases[] = {
        {"[%1]\r\n7=\xA0"
         "120#\x80#95\xA0\r\n7-Bolus=4#\xE4*#\r\n7-NS=1\r\n7-1=\x85"
         "80#\r\n",
         QString::fromUtf8("120#\u20AC#95"), QString::fromUtf8("4#\u00E4*#"),
         QString::fromUtf8("\u2026"
                           "80#")},
        {"[%1]\r\n7-Bem=Gr\xFC\xDF"
         "e\r\n7=110#\r\n",
         "110#", "", ""},
        {handheld("@@@", QString::fromUtf8("[%1]\r\n7=130#\u20AC#\u2003#\r\n7-Bolus=2#\u00A0#\r\n")),
         QString::fromUtf8("130#\u20AC#\u2003#"), QString::fromUtf8("2#\u00A0#"), ""},
        {handheld("x@@@", QString::fromUtf8("[%1]\n7=140#\u4E2D#\n7-NS=2\n7-1-ZEITEN=08:00#\n7-1=90#\n")),
         QString::fromUtf8("140#\u4E2D#"), "", "90#"},
        {wideMarker + handheld("", QString::fromUtf8("[%1]\r\n7=150#\u0085#\"x\"\r\n")),
         QString::fromUtf8("150#\u0085#\"x\""), "", ""},
        {"\xFF\xFE" + wideMarker + handheld("", QString::fromUtf8("[%1]\r\n7=160#\r\n7-Bolu\u017F=5#\r\n")),
         "160#", "5#", ""},
    };
    TestDiary diary;
    const int n = int(std::size(cases));
    for (int i = 0; i < n; ++i) {
        const int month = i + 1;
        QByteArray bytes = cases[i].bytes;
        // The placeholder is replaced in its UTF-16 form for handheld files and in its byte form
        // for the others.
        bytes.replace(handheld("", "%1"), handheld("", QString::number(month)));
        bytes.replace("%1", QByteArray::number(month));
        diary.writeRaw(2024, month, bytes);
    }
    // One reader forwards, across a month without file, and back: no month keeps another's values.
    DiaryMonthReader reader(diary.dir);
    // Month 7 has no file, so walking back re-reads month 6, since the reader keeps only the last
    // month read. That is 6 reads out and 6 back, 2n in all.
    const QList<int> order = {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1};
    for (int month : order) {
        const DiaryDay &day = reader.day(QDate(2024, month, 7));
        if (month > n) {
            EXPECT_TRUE(day.main.glucose.isEmpty());
            EXPECT_TRUE(day.main.bolus.isEmpty());
            continue;
        }
        const Case &c = cases[month - 1];
        cIniFile ini(diary.dir + DiaryMonthReader::monthFileName(2024, month));
        const QString section = QString::number(month);
        EXPECT_EQ(day.main.glucose.toString(), c.glucose) << month;
        EXPECT_EQ(day.main.glucose.toString(), ini.Load(section, "7")) << month;
        EXPECT_EQ(day.main.bolus.toString(), c.bolus) << month;
        EXPECT_EQ(day.main.bolus.toString(), ini.Load(section, "7-Bolus")) << month;
        EXPECT_EQ(day.sheet(1).glucose.toString(), c.sheet1) << month;
        EXPECT_EQ(day.sheet(1).glucose.toString(), ini.Load(section, "7-1")) << month;
        EXPECT_EQ(day.nsText.toString(), ini.Load(section, "7-NS")) << month;
        EXPECT_EQ(day.sheetCount(), c.sheet1.isEmpty() ? 0 : 1) << month;
    }
    // Each month was read again on the way back (the reader holds one month at a time).
    EXPECT_EQ(reader.filesRead(), 2 * n);
}

TEST(StatReader, HandheldFilesKeepBlanksQuotesAndLineEndsAsTheIniStoreDoes)
{
    // Handheld files are not read by the desktop rules: a key must start its line and end at
    // "=", values keep blanks and quotes and end at the next CR LF (else CR, else LF), headers
    // are not trimmed. Each case is one month file, in the four marker forms in turn.
    const QByteArray markers[] = {"@@@", "x@@@", QByteArray("@\0@\0@\0", 6),
                                  QByteArray("\xFF\xFE@\0@\0@\0", 8)};
    const QString longValue = QString("1#").repeated(5000);
    struct Case {
        QString text;
        QString glucose, times, bolus, ns, sheet1;
        int sheets;
    } cases[] = {
        // Blanks around "=" and around the value, a quoted value.
        {"[4]\r\n7 = 120#\r\n7= 130# \r\n7-Zeiten=\"08:00#\"\r\n", " 130# ", "\"08:00#\"", "", "", "", 0},
        // Keys after blanks are no keys: sheet 1 has none, sheet 2 is the highest.
        {"[4]\r\n 7=100#\r\n 7-Bolus=3#\r\n7-Bolus=4#\r\n7-NS=5\r\n 7-1=90#\r\n\t7-2=95#\r\n7-2=96#\r\n "
         "7-3=97#\r\n",
         "", "", "4#", "5", "", 2},
        // A lone CR stays inside a value, but the section's last value ends at it.
        {"[4]\r\n7=120#\r95#\r\n7-Bolus=3#\r4#\r\n[5]\r\n7=1#\r\n", "120#\r95#", "", "3#", "", "", 0},
        // LF line ends: a value runs on to the next CR LF; without any, to the LF or the end.
        {"[4]\n7=120#\n7-Bolus=4#\r\n7-NS=1\n7-1=90#", "120#\n7-Bolus=4#", "", "4#", "1", "90#", 1},
        // No CR LF at all: a lone CR ends the value before the LF does.
        {"[4]\n7=120#\r95#\n7-Zeiten=08:00#\n", "120#", "08:00#", "", "", "", 0},
        // Repeated keys in any letter case: the first wins, also when it is empty or blank.
        {"[4]\r\n7 =110#\r\n7-bolus=\r\n7=  "
         "\r\n7=120#\r\n7-BOLUS=4#\r\n7-zeiten=08:00#\r\n7-Zeiten=09:00#\r\n",
         "  ", "08:00#", "", "", "", 0},
        // Headers are lines from "[" to "]" with the name untrimmed; the first section of the
        // name is read, up to the next header.
        {"[4] \r\n7=100#\r\n[ "
         "4]\r\n7=101#\r\n[4]\r\n7-Zeiten=08:00#\r\n[4]x\r\n7=120#\r\n[4]\r\n7-Bolus=4#\r\n[5]\r\n"
         "7-NS=1\r\n",
         "120#", "08:00#", "", "", "", 0},
        // Neither a value nor the section is cut short.
        {"[4]\r\n7=" + longValue + "\r\n7-Bolus=4#\r\n", longValue, "", "4#", "", "", 0},
    };
    TestDiary diary;
    for (int i = 0; i < int(std::size(cases)); ++i)
        diary.writeRaw(2001 + i, 4, markers[i % 4] + utf16Le(cases[i].text));
    DiaryMonthReader reader(diary.dir);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        const DiaryDay &day = reader.day(QDate(2001 + i, 4, 7));
        cIniFile ini(diary.dir + DiaryMonthReader::monthFileName(2001 + i, 4));
        // Each field is compared with its expected text and with cIniFile's value for the same
        // key.
        const std::pair<DiaryText, QString> read[] = {{day.main.glucose, "7"},
                                                      {day.main.times, "7-Zeiten"},
                                                      {day.main.bolus, "7-Bolus"},
                                                      {day.nsText, "7-NS"},
                                                      {day.sheet(1).glucose, "7-1"}};
        const QString expected[] = {c.glucose, c.times, c.bolus, c.ns, c.sheet1};
        for (int k = 0; k < int(std::size(read)); ++k) {
            EXPECT_EQ(read[k].first.toString(), expected[k]) << i << " " << read[k].second.toStdString();
            EXPECT_EQ(read[k].first.toString(), ini.Load("4", read[k].second))
                << i << " " << read[k].second.toStdString();
        }
        EXPECT_EQ(day.sheetCount(), c.sheets) << i;
    }
}
