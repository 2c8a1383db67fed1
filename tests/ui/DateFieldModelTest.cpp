/*
 * Tests the date entry model behind a text field and the mask it is built on. DateMask is checked
 * for pattern, formatting, exact parsing and year width per locale. DateFieldModel, always built
 * from the German mask, is driven through setText, typing, stepping, backspace, clearing, paste
 * and finishEditing, and its text, caret and beep results are checked after each. Text that cannot
 * be repaired falls back to today, which FixedClock pins to 15 June 2005. A seeded random run then
 * checks bounds on text and caret for any sequence of operations, and the last test covers
 * KalenderWoche's week numbering.
 */
#include "ui/DateFieldModel.h"

#include "common/TestSeams.h"
#include "store/Clock.h"

#include <QLocale>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace
{
// Holding a ScopedClock pins today to 15 June 2005 for the life of the object; every "15.06.2005"
// in an expected result is this date.
struct FixedClock {
    ScopedClock clock{QDateTime(QDate(2005, 6, 15), QTime(10, 0))};
};

DateFieldModel german()
{
    // The mask is dd.mm.yyyy: ten characters with dots as separators.
    return DateFieldModel(DateMask::fromLocale(QLocale(QLocale::German, QLocale::Germany)));
}

// Types every character of `keys`; returns the number of refused (beeping) keys.
int typeAll(DateFieldModel &m, const QString &keys)
{
    int beeps = 0;
    for (QChar c : keys)
        beeps += m.typeChar(c).beep ? 1 : 0;
    return beeps;
}
} // namespace

TEST(DateMask, FollowsTheLocaleOrderAndSeparator)
{
    FixedClock clock;
    const struct {
        QLocale locale;
        const char *pattern;
        const char *formatted; // 12 January 2004
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "dd.mm.yyyy", "12.01.2004"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "mm/dd/yyyy", "01/12/2004"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/mm/yyyy", "12/01/2004"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), "yyyy-mm-dd", "2004-01-12"},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), "dd-mm-yyyy", "12-01-2004"},
    };
    for (const auto &c : cases) {
        const DateMask m = DateMask::fromLocale(c.locale);
        EXPECT_EQ(m.pattern(), QLatin1String(c.pattern)) << c.locale.name().toStdString();
        EXPECT_EQ(m.format(QDate(2004, 1, 12)), QLatin1String(c.formatted));
        EXPECT_EQ(m.parseExact(QLatin1String(c.formatted)), QDate(2004, 1, 12));
        // Every four-digit-year pattern is ten characters long.
        EXPECT_EQ(m.length(), 10);
    }
}

TEST(DateMask, TwoDigitYearMask)
{
    FixedClock clock;
    // false selects a two-digit year; with the clock in 2005 the same width maps 04 to 2004 but 97
    // to 1997.
    const DateMask m = DateMask::fromLocale(QLocale(QLocale::German, QLocale::Germany), false);
    EXPECT_EQ(m.pattern(), QStringLiteral("dd.mm.yy"));
    EXPECT_EQ(m.format(QDate(2004, 1, 12)), QStringLiteral("12.01.04"));
    EXPECT_EQ(m.parseExact(QStringLiteral("12.01.04")), QDate(2004, 1, 12));
    EXPECT_EQ(m.parseExact(QStringLiteral("12.01.97")), QDate(1997, 1, 12));
}

TEST(DateFieldModel, NewFieldsAndNormalising)
{
    FixedClock clock;
    DateFieldModel m = german();
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"12.01.2004", "12.01.2004"}, {"", ""},
        {"31.04.2004", "30.04.2004"},                               // day lowered until valid
        {"31.02.2004", "29.02.2004"},                               // leap year
        {"31.02.2005", "28.02.2005"}, {"29.02.1900", "28.02.1900"}, // century year not divisible by 400
        {"29.02.2000", "29.02.2000"}, {"15.13.2004", "15.12.2004"}, // month above 12
        {"15.00.2004", "15.01.2004"},                               // month below 1
        {"00.05.2004", "01.05.2004"}, // a zero day is repaired, never lowered below 1
        {"12-01-2004", "12.01.2004"}, // separators put back
        {"1.2.2004", "01.02.2004"},   // a valid date in short form
        {"2004-01-12", "12.01.2004"}, // year first
        {"12.01.04", "12.01.2004"},   {"12.1.2004xx", "15.06.2005"}, // other length: today
        {"abc", "15.06.2005"},        {"ab.cd.efgh", "15.06.2005"},  // nothing to repair: today
        {"12.01.0000", "15.06.2005"},                                // there is no year 0
        {"99.99.9999", "31.12.9999"},
    };
    for (const auto &c : cases) {
        m.setText(QString::fromUtf8(c.in));
        // setText normalises at once: an impossible day is lowered to the month's last, parts out
        // of range are clamped, and text that cannot be read or has another length becomes today.
        EXPECT_EQ(m.text(), QString::fromUtf8(c.out)) << "input " << c.in;
        // After setText the text is empty or a valid date, never half-typed.
        EXPECT_TRUE(m.text().isEmpty() || m.date().isValid()) << "input " << c.in;
    }
}

TEST(DateFieldModel, TypingDigits)
{
    FixedClock clock;
    const struct {
        const char *start; // text before typing ("" = empty field)
        int caret;
        const char *keys;
        const char *result;
        int beeps;
        int caretAfter;
    } cases[] = {
        {"", 0, "12012004", "12.01.2004", 0, 0},    // built left to right, caret wraps at the end
        {"", 0, "1201", "12.01.", 0, 6},            // separator appended when reached
        {"15.06.2005", 0, "4", "15.06.2005", 1, 0}, // day cannot start with 4
        {"15.06.2005", 0, "3", "30.06.2005", 0, 1}, // 35 -> 30
        {"31.06.2005", 1, "5", "05.06.2005", 0, 3}, // 35 typed at the second place -> 05
        {"15.06.2005", 0, "0", "05.06.2005", 0, 1},
        {"05.06.2005", 1, "0", "10.06.2005", 0, 3}, // day 00 typed at the second place -> 10
        {"15.06.2005", 0, "05", "05.06.2005", 0, 3},
        {"15.06.2005", 3, "2", "15.06.2005", 1, 3}, // month cannot start with 2
        {"15.06.2005", 3, "1", "15.12.2005", 0, 4}, // 16 typed at the first place -> 12
        {"15.10.2005", 4, "3", "15.03.2005", 0, 6}, // 13 typed at the second place -> 03
        {"15.10.2005", 4, "0", "15.10.2005", 0, 6},
        {"15.01.2005", 3, "0", "15.01.2005", 0, 4}, // 01 stays
        {"15.06.2005", 3, "0", "15.06.2005", 0, 4},
        {"15.06.2005", 2, "1", "15.12.2005", 0, 4}, // on a separator: the digit goes into the month
        {"15.06.2005", 9, "7", "15.06.2007", 0, 0}, // last place: caret back to the start
        {"15.06.2005", 0, "x", "15.06.2005", 1, 0}, // letters refused
        {"15.06.2005", 2, ".", "15.06.2005", 0, 3}, // separator key steps over the separator
    };
    // Each case starts a fresh model. For example 15.06.2005 with caret 0 and key 3 gives day 35,
    // repaired to 30, and the caret moves to 1; a refused key counts one beep and leaves text and
    // caret alone.
    for (const auto &c : cases) {
        DateFieldModel m = german();
        m.setText(QString::fromUtf8(c.start));
        m.setCaret(c.caret);
        const int beeps = typeAll(m, QString::fromUtf8(c.keys));
        EXPECT_EQ(m.text(), QString::fromUtf8(c.result)) << c.start << " @" << c.caret << " keys " << c.keys;
        EXPECT_EQ(beeps, c.beeps) << c.start << " @" << c.caret << " keys " << c.keys;
        EXPECT_EQ(m.caret(), c.caretAfter) << c.start << " @" << c.caret << " keys " << c.keys;
    }
}

TEST(DateFieldModel, SteppingThePartUnderTheCaret)
{
    FixedClock clock;
    const struct {
        const char *start;
        int caret;
        int delta;
        const char *result;
    } cases[] = {
        {"31.01.2004", 0, 1, "01.02.2004"},
        {"31.01.2004", 3, 1, "29.02.2004"}, // end of month kept inside February
        {"31.01.2005", 4, 1, "28.02.2005"},
        {"31.03.2004", 5, -1, "29.02.2004"},
        {"29.02.2004", 6, 1, "28.02.2005"},
        {"29.02.2004", 10, -1, "28.02.2003"},
        {"01.01.2004", 1, -1, "31.12.2003"},
        {"15.12.2004", 2, 1, "16.12.2004"}, // caret right after the day still steps the day
    };
    for (const auto &c : cases) {
        DateFieldModel m = german();
        m.setText(QString::fromUtf8(c.start));
        m.setCaret(c.caret);
        // The caret picks the part: 0 to 2 the day, 3 to 5 the month, 6 onwards the year. Stepping
        // the day crosses month and year (01.01.2004 − 1 is 31.12.2003); stepping month or year
        // keeps the day inside the new month (29.02.2004 + 1 year is 28.02.2005).
        const auto r = m.step(c.delta);
        EXPECT_EQ(m.text(), QString::fromUtf8(c.result)) << c.start << " @" << c.caret;
        EXPECT_TRUE(r.changed);
        EXPECT_EQ(m.caret(), c.caret) << "caret stays where it was";
    }

    DateFieldModel m = german();
    m.setText(QString());
    EXPECT_FALSE(m.step(1).changed) << "an empty field does not step";
    // Unlike typing, setText keeps no half-typed date: "12.0" becomes today.
    m.setText(QStringLiteral("12.0"));
    EXPECT_EQ(m.text(), QStringLiteral("15.06.2005"));
    m.setText(QStringLiteral("31.12.9999"));
    m.setCaret(0);
    // 31.12.9999 is the upper bound: one more day beeps and leaves the text.
    const auto r = m.step(1);
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(m.text(), QStringLiteral("31.12.9999"));
}

TEST(DateFieldModel, DeleteBackspaceAndHalfTypedDates)
{
    FixedClock clock;
    DateFieldModel m = german();
    m.setText(QStringLiteral("12.01.2004"));
    EXPECT_TRUE(m.clear().changed);
    EXPECT_EQ(m.text(), QString());
    EXPECT_FALSE(m.date().isValid());

    // Four digits leave "12.01." with the second separator already appended, and no date yet.
    typeAll(m, QStringLiteral("1201"));
    EXPECT_EQ(m.text(), QStringLiteral("12.01."));
    EXPECT_FALSE(m.date().isValid()) << "half-typed dates have no value";
    // Backspace removes the trailing separator together with the digit before it.
    m.backspace();
    EXPECT_EQ(m.text(), QStringLiteral("12.0"));
    typeAll(m, QStringLiteral("22004"));
    EXPECT_EQ(m.text(), QStringLiteral("12.02.2004"));

    // Leaving a half-typed or impossible date repairs it.
    m.clear();
    typeAll(m, QStringLiteral("310220"));
    EXPECT_EQ(m.text(), QStringLiteral("31.02.20"));
    // finishEditing reports a change; "31.02.20" is not lowered into February but replaced by
    // today.
    EXPECT_TRUE(m.finishEditing());
    EXPECT_EQ(m.text(), QStringLiteral("15.06.2005"));
    m.setCaret(0);
    // Typing over today's text at caret 0 gives 31.02.2005, which stays invalid until
    // finishEditing lowers the day to 28.
    typeAll(m, QStringLiteral("3102"));
    EXPECT_EQ(m.text(), QStringLiteral("31.02.2005"));
    EXPECT_FALSE(m.date().isValid());
    m.finishEditing();
    EXPECT_EQ(m.text(), QStringLiteral("28.02.2005"));
}

TEST(DateFieldModel, Paste)
{
    FixedClock clock;
    const struct {
        const char *start;
        int selStart;
        int selLength;
        const char *clip;
        const char *result;
        bool beep;
    } cases[] = {
        {"15.06.2005", 0, 10, "12.01.2004", "12.01.2004", false},
        {"15.06.2005", 0, 10, "2004-01-12", "12.01.2004", false}, // another order, whole field
        {"15.06.2005", 0, 10, " 12.01.2004\n", "12.01.2004", false},
        {"", 0, 0, "1.2.04", "01.02.2004", false},
        {"15.06.2005", 0, 10, "31.02.2004", "29.02.2004", false}, // normalised
        {"15.06.2005", 6, 0, "2004", "15.06.2004", false},        // overwrite at the caret
        {"15.06.2005", 0, 0, "07", "07.06.2005", false},
        {"15.06.2005", 3, 2, "13", "15.12.2005", false},  // over the selection, then repaired
        {"15.06.2005", 8, 0, "2004", "15.06.2005", true}, // would run past the end
        {"15.06.2005", 0, 0, "1-06", "15.06.2005", true}, // destroys a separator
        {"15.06.2005", 0, 0, "ab", "15.06.2005", true},   // letters
        {"15.06.2005", 0, 10, "hello world", "15.06.2005", true},
        {"", 0, 0, "12", "12", false}, // partial date, like typing
        {"15.06.2005", 0, 0, "", "15.06.2005", false},
    };
    for (const auto &c : cases) {
        DateFieldModel m = german();
        m.setText(QString::fromUtf8(c.start));
        // A clip is taken either as a whole date, which is then normalised, or as characters
        // overwriting the field in place; otherwise it beeps and the text stays, as for 2004 at
        // caret 8, which would run past the tenth character.
        m.setSelection(c.selStart, c.selLength);
        const auto r =
            m.paste(QString::fromUtf8(c.clip).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
        EXPECT_EQ(m.text(), QString::fromUtf8(c.result)) << c.start << " clip " << c.clip;
        EXPECT_EQ(r.beep, c.beep) << c.start << " clip " << c.clip;
    }
}

TEST(DateFieldModel, AnyInputEndsValidOrEmpty)
{
    FixedClock clock;
    // The fixed seed 4711 makes the 3000 rounds repeat the same operations on every run.
    QRandomGenerator rng(4711);
    // Digits, the separators of several locales, whitespace, letters and non-ASCII characters.
    const QString alphabet = QStringLiteral("0123456789../-+ aZ\n\t\u00e4\u20ac");
    for (int round = 0; round < 3000; ++round) {
        DateFieldModel m = german();
        m.setText(round % 3 == 0 ? QString() : QStringLiteral("15.06.2005"));
        const int ops = rng.bounded(1, 25);
        for (int k = 0; k < ops; ++k) {
            QString junk;
            // Every fiftieth round uses clips of up to 5000 characters instead of 14.
            const int len = rng.bounded(0, round % 50 == 0 ? 5000 : 14);
            for (int i = 0; i < len; ++i)
                junk += alphabet.at(rng.bounded(alphabet.size()));
            // Start and length reach negative and beyond-the-end values, which the model must cope
            // with.
            m.setSelection(rng.bounded(-2, 13), rng.bounded(-3, 13));
            switch (rng.bounded(6)) {
            case 0:
                m.setText(junk);
                break;
            case 1:
                m.paste(junk);
                break;
            case 2:
                if (!junk.isEmpty())
                    m.typeChar(junk.at(0));
                break;
            case 3:
                m.step(rng.bounded(2) ? 1 : -1);
                break;
            case 4:
                m.backspace();
                break;
            default:
                m.moveRight(false, true);
                break;
            }
            // After every operation, however malformed, the text stays within ten characters and
            // the caret inside it.
            ASSERT_LE(m.text().size(), 10);
            ASSERT_GE(m.caret(), 0);
            ASSERT_LE(m.caret(), m.text().size());
        }
        // Leaving the field must then turn whatever remains into a valid date or empty text.
        m.finishEditing();
        ASSERT_TRUE(m.text().isEmpty() || m.date().isValid()) << m.text().toStdString();
    }
}

// Weeks start on Monday and week 1 is the one holding 1 January, so a year can reach week 53: 1
// January 2007 is a Monday, and 31 December 2007, exactly 52 weeks later, falls in week 53.
TEST(KalenderWoche, WeekOneHoldsTheFirstOfJanuary)
{
    const struct {
        QDate date;
        int week;
    } cases[] = {
        {QDate(2004, 1, 12), 3},                         // 1 January 2004 is a Thursday
        {QDate(2004, 1, 1), 1},  {QDate(2004, 1, 4), 1}, // Sunday, still week 1
        {QDate(2004, 1, 5), 2},                          // the first Monday starts week 2
        {QDate(2005, 1, 1), 1},                          // Saturday: week 1 here, week 53 in ISO
        {QDate(2005, 1, 3), 2},  {QDate(2007, 12, 31), 53}, {QDate(2000, 12, 31), 53},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KalenderWoche(c.date), c.week) << c.date.toString(Qt::ISODate).toStdString();
}
