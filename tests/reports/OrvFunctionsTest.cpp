// Function chain, width limits, number and date patterns.
#include "reports/OrvFunctions.h"

#include <gtest/gtest.h>

using namespace OrvFunctions;

// Table-driven checks of the OrvFunctions helpers that shape a placeholder's value. They cover the
// $-separated function chain, the output width a chain fixes, the leading-number reader, and
// locale-aware number and date patterns. A row whose ok is false expects Apply to fail, and its
// output is then not compared. The chain rows show these rules: names ignore case, and unknown
// names and empty links are skipped. A fill narrower than the value, an empty fill character, a
// negative position or too large a fill or result makes the whole chain fail.
TEST(OrvFunctionsTest, ChainResults)
{
    struct Row {
        QString value, format;
        bool ok;
        QString out;
    };
    // LFILL(1000000~0) is accepted but LFILL(99999999~0) is not, so fill widths have an upper
    // bound. LFILL(5abc~xyz) reads the width 5 and uses only the first fill character. SUBSTRING
    // counts from 0 and is cut at the end of the value. RECORDCOUNT ignores the value and returns
    // the record number passed to Apply.
    const Row rows[] = {
        {"abc", "", true, "abc"},
        {"abc", "UPPER", true, "ABC"},
        {"ÄBC", "LOWER", true, "äbc"},
        {"  a b  ", "LTRIM", true, "a b  "},
        {"  a b  ", "RTRIM", true, "  a b"},
        {"  a b  ", "TRIM", true, "a b"},
        {"\ta ", "TRIM", true, "\ta"},
        {"42", "LFILL(5~0)", true, "00042"},
        {"42", "RFILL(5~.~)", true, "42..."},
        {"42", "LFILL(2~0)", true, "42"},
        {"42", "LFILL(1~0)", false, ""},
        {"42", "LFILL(5~)", false, ""},
        {"42", "LFILL(-1~0)", false, ""},
        {"42", "LFILL(99999999~0)", false, ""},
        {"42", "LFILL(1000000~0)", true, QString(999998, '0') + "42"},
        {"42", "LFILL(5abc~xyz)", true, "xxx42"},
        {"abc", "LEFT(2)", true, "ab"},
        {"abc", "LEFT(9)", true, "abc"},
        {"abc", "RIGHT(2)", true, "bc"},
        {"abc", "LEFT(-1)", false, ""},
        {"abc", "RIGHT(-2)", false, ""},
        {"abc", "LEFT()", true, ""},
        {"ABCD", "SUBSTRING(1~2)", true, "BC"},
        {"ABCD", "SUBSTRING(3~9)", true, "D"},
        {"ABCD", "SUBSTRING(9~2)", true, ""},
        {"ABCD", "SUBSTRING(-5~-1)", false, ""},
        {"ABCD", "SUBSTRING(1~-1)", false, ""},
        {"a.b.c", "REPLACE(.~, )", true, "a, b, c"},
        {"aAa", "REPLACE(a~x)", true, "xAx"},
        {"abc", "REPLACE(~x)", true, "abc"},
        {QString(10000, 'a'), "REPLACE(a~" + QString(150, 'b') + ")", false, ""},
        {"abc", "UPPER$LEFT(2)", true, "AB"},
        {"abc", "LEFT(2)$UPPER$RFILL(4~*)", true, "AB**"},
        {"abc", "upper$Left(1)", true, "A"},
        {"abc", "NOSUCH$UPPER", true, "ABC"},
        {"abc", "UPPER$$LEFT(1)", true, "A"},
        {"abc", "LEFT(2]", true, "ab"},
        {"5", "RECORDCOUNT", true, "7"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE((r.value.left(20) + " / " + r.format.left(30)).toStdString());
        QString out;
        // The third argument, 7, is the record number that RECORDCOUNT returns.
        EXPECT_EQ(Apply(r.value, r.format, 7, out), r.ok);
        if (r.ok) {
            EXPECT_EQ(out, r.out);
        }
    }
}

TEST(OrvFunctionsTest, WidthLimits)
{
    struct Row {
        QString format;
        qint64 width;
    };
    // A chain's width comes from its last step that sets one: LFILL(5~0)$LEFT(3) gives 3. A chain
    // without such a step gives 0, and so does SUBSTRING given only a start.
    const Row rows[] = {{"", 0},
                        {"UPPER", 0},
                        {"LFILL(5~0)", 5},
                        {"LFILL(5~0)$LEFT(3)", 3},
                        {"RIGHT(8)$SUBSTRING(1~4)", 4},
                        {"SUBSTRING(1)", 0},
                        {"RFILL(12~ )$UPPER", 12},
                        {"left(2)", 2}};
    for (const Row &r : rows)
        EXPECT_EQ(WidthLimit(r.format), r.width) << r.format.toStdString();
}

TEST(OrvFunctionsTest, LeadingNumberReading)
{
    // Halves go to the even neighbour, so 2.5 reads as 2 and 3.5 as 4. 1e3 reads as 1 because an
    // exponent is not taken. A too-long run of digits is capped at 10^15.
    const std::pair<QString, qint64> rows[] = {
        {"12", 12}, {" 12abc", 12}, {"-3", -3}, {"abc", 0}, {"", 0},
        {"2.5", 2}, {"3.5", 4},     {"+7", 7},  {"1e3", 1}, {"99999999999999999999", 1000000000000000}};
    for (const auto &[text, n] : rows)
        EXPECT_EQ(LeadingNumber(text), n) << text.toStdString();
}

TEST(OrvFunctionsTest, NumberPatterns)
{
    struct Row {
        const char *locale;
        QString value, pattern, out;
    };
    // # and 0 mark digits, and the locale supplies the separators. Halves round away from zero:
    // 2,5 with 0 gives 3 and -2,5 gives -3. -0,01 shown with 0.0 loses its sign. Sections split by
    // ; give the negative and zero forms. Quoted or backslashed text is copied as it is. 99,96
    // with 0.0 rounds up to 100,0.
    const Row rows[] = {
        {"de_DE", "3,14159", "0.00", "3,14"},
        {"de_DE", "2,5", "0", "3"},
        {"de_DE", "0,15", "0.0", "0,2"},
        {"de_DE", "-2,5", "0", "-3"},
        {"de_DE", "1234567,891", "#,##0.00", "1.234.567,89"},
        {"de_DE", "5", "#.##", "5"},
        {"de_DE", "5,5", "#.##", "5,5"},
        {"de_DE", "0,5", "#.00", ",50"},
        {"de_DE", "7", "000", "007"},
        {"de_DE", "0,256", "0.0%", "25,6%"},
        {"de_DE", "-0,01", "0.0", "0,0"},
        {"de_DE", "-4", "0;(0)", "(4)"},
        {"de_DE", "0", "0.0;-0.0;\"null\"", "null"},
        {"de_DE", "120", "0\" mg/dl\"", "120 mg/dl"},
        {"de_DE", "6,7", "\\~0.0", "~6,7"},
        {"de_DE", "5,5", ".00", "5,50"},
        {"de_DE", "12345", "00-000", "12-345"},
        {"de_DE", "99,96", "0.0", "100,0"},
        {"en_US", "1234.5", "#,##0.00", "1,234.50"},
        {"en_US", "1234.5", "", "1234.5"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE((r.value + " " + r.pattern).toStdString());
        const QLocale locale(QString::fromLatin1(r.locale));
        double v = 0;
        // Each row's value must parse in its locale before its formatting is compared.
        ASSERT_TRUE(ParseNumber(r.value, locale, v));
        EXPECT_EQ(FormatNumber(v, r.pattern, locale), r.out);
    }
    double v = 0;
    EXPECT_FALSE(ParseNumber("abc", QLocale("de_DE"), v));
    EXPECT_FALSE(ParseNumber("", QLocale("de_DE"), v));
    // inf is not accepted as a number.
    EXPECT_FALSE(ParseNumber("inf", QLocale("en_US"), v));
    EXPECT_TRUE(ParseNumber(" 12 ", QLocale("de_DE"), v));
}

TEST(OrvFunctionsTest, FormatNumViaChainUsesDefaultLocale)
{
    QString out;
    // Apply takes no locale, so it formats with the default one, which gives German separators in
    // this test run.
    ASSERT_TRUE(Apply("1234,5", "FORMATNUM(#,##0.00)", 0, out));
    EXPECT_EQ(out, "1.234,50");
    // An empty value stays empty instead of being formatted as a number.
    ASSERT_TRUE(Apply("", "FORMATNUM(0.0)", 0, out));
    EXPECT_EQ(out, "");
}

TEST(OrvFunctionsTest, DatePatterns)
{
    const QLocale de("de_DE");
    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9));
    // m after h means minutes, otherwise months, and n is always minutes. Quoted and backslashed
    // letters are copied as they are, and upper-case patterns work the same way. A single y gives
    // the day of the year: 31 + 29 + 5 = 65 for this moment.
    const std::pair<QString, QString> rows[] = {
        {"d.m.yy", "5.3.24"},
        {"dd.mm.yyyy", "05.03.2024"},
        {"ddd, dd. mmm", "Di., 05. März"},
        {"dddd, d. mmmm yyyy", "Dienstag, 5. März 2024"},
        {"hh:nn:ss", "07:08:09"},
        {"h:n:s", "7:8:9"},
        {"hh:mm", "07:08"},
        {"yyyy-mm-dd\"T\"hh:nn", "2024-03-05T07:08"},
        {"\\d\\m d", "dm 5"},
        {"DD.MM.YYYY", "05.03.2024"},
        {"y", "65"},
    };
    for (const auto &[pattern, out] : rows)
        EXPECT_EQ(FormatDate(moment, pattern, de), out) << pattern.toStdString();
}

TEST(OrvFunctionsTest, DateValuesAreRecognised)
{
    const QLocale de("de_DE");
    struct Row {
        QString text;
        bool ok;
        QDateTime value;
    };
    // A two-digit year of 24 becomes 2024 and one of 85 becomes 1985. A time alone is placed on
    // the base day given in its row. An impossible day such as 31.02 is rejected.
    const Row rows[] = {
        {"05.03.2024", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"5.3.24", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"5.3.85", true, QDateTime(QDate(1985, 3, 5), QTime(0, 0))},
        {"05.03.2024 13:45", true, QDateTime(QDate(2024, 3, 5), QTime(13, 45))},
        {"2024-03-05", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024.03.05 13:45:10", true, QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10))},
        {"13:45", true, QDateTime(QDate(1899, 12, 30), QTime(13, 45))},
        {"31.02.2024", false, {}},
        {"hallo", false, {}},
        {"", false, {}},
    };
    for (const Row &r : rows) {
        QDateTime v;
        EXPECT_EQ(ParseDate(r.text, de, v), r.ok) << r.text.toStdString();
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text.toStdString();
        }
    }
    QString out;
    ASSERT_TRUE(Apply("05.03.2024", "FORMATDAT(dddd)", 0, out));
    EXPECT_EQ(out, "Dienstag");
    // Text that is not a date passes FORMATDAT unchanged, and the chain still succeeds.
    ASSERT_TRUE(Apply("kein Datum", "FORMATDAT(dd)", 0, out));
    EXPECT_EQ(out, "kein Datum");
}
