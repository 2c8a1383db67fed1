// The CSV import: collection by date and time, the layout of the columns over the sheet, the
// keys it writes, and its answers to untidy and broken files.
#include "ImportFixture.h"
#include "imports/ImportDays.h"
#include "imports/cImportCSV.h"
#include "languages/mLanguageText.h"

namespace
{
// Runs CSV files through the text import and checks the month keys written, the rounding, the date
// parsing, the reader itself, and the refusal of bad input. `csv` turns LF into CRLF so that
// literals stay readable. The cases show the collection rules. Values of different kinds within
// ten minutes share a column. A second bolus within that time joins with "+", and later readings
// take new columns. Up to three readings use cells 2, 4, 6, while more use consecutive cells. Past
// eight, a further sheet starts, with its count key and its own stamp.
QByteArray csv(const char *text)
{
    return QByteArray(text).replace("\n", "\r\n");
}
} // namespace

class ImportCsvTest : public ImportFixture
{
};

TEST_F(ImportCsvTest, WorkedExamplesGiveTheseRows)
{
    struct Case {
        const char *name;
        const char *stored; // month file before, "" for none
        const char *csv;
        QVector<QPair<const char *, QString>> keys;
    };
    // An imported day empties the stored glucose row to eight separators, while a stored empty BE
    // key stays empty. A single pressure value gains "/", and "130 / 85" loses its spaces. BE
    // values are rounded to one decimal with a comma, and remarks join with spaces, a hash shown
    // as a space. A row with an impossible date is skipped, and the rest still imports.
    const QVector<Case> cases = {
        {"values 10 minutes apart share a column",
         "",
         "DAY;TIME;BG_LEVEL;BOLUS\n05.04.2004;07:00;120;\n05.04.2004;07:10;;4\n",
         {{"5", row({"", "120"})}, {"5-Bolus", row({"", "4"})}}},
        {"a second bolus joins with +, a third starts a column",
         "",
         "DAY;TIME;BOLUS\n05.04.2004;07:00;4\n05.04.2004;07:05;2\n05.04.2004;07:10;3\n",
         {{"5-Bolus", row({"", "4+2", "", "3"})}}},
        {"three readings in cells 2, 4 and 6",
         "",
         "DAY;TIME;BG_LEVEL\n05.04.2004;07:00;100\n05.04.2004;12:00;110\n05.04.2004;18:00;120\n",
         {{"5", row({"", "100", "", "110", "", "120"})}, {"5-NS", ""}}},
        {"six readings in cells 2 to 7",
         "",
         "DAY;TIME;BG_LEVEL\n5.4.2004;06:00;1\n5.4.2004;08:00;2\n5.4.2004;10:00;3\n5.4.2004;12:00;4\n"
         "5.4.2004;14:00;5\n5.4.2004;16:00;6\n",
         {{"5", row({"", "1", "2", "3", "4", "5", "6"})}}},
        {"nine readings make a second sheet",
         "",
         "DAY;TIME;BG_LEVEL\n2004-04-05;01:00;1\n2004-04-05;02:00;2\n2004-04-05;03:00;3\n2004-04-05;04:00;4\n"
         "2004-04-05;05:00;5\n2004-04-05;06:00;6\n2004-04-05;07:00;7\n2004-04-05;08:00;8\n2004-04-05;09:00;"
         "9\n",
         {{"5", row({"1", "2", "3", "4", "5", "6", "7", "8"})},
          {"5-Zeiten", row({"01:00", "02:00", "03:00", "04:00", "05:00", "06:00", "07:00", "08:00"})},
          {"5-1", row({"", "9"})},
          {"5-NS", "1"},
          {"5-LastUpd", "2004.04.07 13:45:10"},
          {"5-1-LastUpd", "2004.04.07 13:45:10"}}},
        {"a stored glucose row is emptied, a stored BE row of an empty key stays",
         "[4]\n5=#200#######\n5-BE=\n",
         "DAY;TIME;BOLUS\n05.04.2004;07:00;4\n",
         {{"5", "########"}, {"5-BE", ""}, {"5-Bolus", row({"", "4"})}}},
        {"pressure, acetone, BE and remarks",
         "",
         "DAY;TIME;BLOODPRESSURE;KETONE;CH_BE_KHE;REMARK\n05.04.2004;07:00;140;+;4.5;tired\n"
         "05.04.2004;09:00;130 / 85;;2,25;a#b\n05.04.2004;12:00;;;4+2;\n",
         {{"5-Blutdruck", row({"", "140/", "", "130/85"})},
          {"5-Aceton", row({"", "+"})},
          {"5-BE", row({"", "4,5", "", "2,3", "", "4+2"})},
          {"5-Bem", "tired a b"}}},
        {"a row with an invalid day is skipped",
         "",
         "DAY;TIME;BG_LEVEL\n31.04.2004;07:00;100\n05.04.2004;07:00;90\n",
         {{"5", row({"", "90"})}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh data directory, then writes its stored month file if one
        // is given.
        QDir(Paths::DataDirectory()).removeRecursively();
        QDir().mkpath(Paths::DataDirectory());
        if (*c.stored)
            writeBytes(monthPath(2004, 4), crlf(QString::fromUtf8(c.stored)));
        const ImportOutcome o = importText(file(QStringLiteral("a.csv"), csv(c.csv)));
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(o.message, QStringLiteral("All data was imported successfully."));
        for (const auto &[key, value] : c.keys)
            EXPECT_EQ(monthValue(QDate(2004, 4, 5), QString::fromLatin1(key)), value) << key;
    }
}

TEST_F(ImportCsvTest, CountsRecordsAndWrittenDays)
{
    // The blank line is not a record, but "not a day" is, giving 4. The fixture's `asked` counter
    // sees the same 4, and only the two valid dates count as written days.
    const ImportOutcome o = importText(
        file(QStringLiteral("a.csv"), csv("DAY;TIME;BG_LEVEL\n\n05.04.2004;07:00;1\nnot a day;07:00;2\n"
                                          "06.04.2004;07:00;3\n06.04.2004;08:00;4\n")));
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.records, 4);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(o.days, 2);
}

TEST_F(ImportCsvTest, UntidyFilesImportLikeTheCleanOne)
{
    const QString clean = QStringLiteral("DAY;TIME;BG_LEVEL;REMARK\n05.04.2004;07:00;120;Müde\n");
    struct Variant {
        const char *name;
        QByteArray bytes;
    };
    const QByteArray utf8 = clean.toUtf8();
    // All variants must yield the same month file as the first one. Line-end styles, a BOM, blank
    // leading lines, header case, padding and a trailing separator are all tolerated, and cp1252
    // bytes decode back to "Müde".
    const QVector<Variant> variants = {
        {"CR LF", QByteArray(utf8).replace("\n", "\r\n")},
        {"LF", utf8},
        {"CR", QByteArray(utf8).replace("\n", "\r")},
        {"byte-order mark", "\xEF\xBB\xBF" + utf8},
        {"blank leading lines", "\r\n  \r\n" + utf8},
        {"padded header",
         QByteArray(utf8).replace("DAY;TIME;BG_LEVEL;REMARK", "  day ; Time ;BG_LEVEL ; REMARK;")},
        {"cp1252", CodePage::encode(clean)},
    };
    QByteArray expected;
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.name);
        QDir(Paths::DataDirectory()).removeRecursively();
        const ImportOutcome o = importText(file(QStringLiteral("a.csv"), v.bytes));
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(o.records, 1);
        const QByteArray month = readBytes(monthPath(2004, 4));
        if (expected.isEmpty())
            expected = month;
        EXPECT_EQ(month, expected);
    }
    EXPECT_EQ(monthValue(QDate(2004, 4, 5), QStringLiteral("5-Bem")), QStringLiteral("Müde"));
}

TEST_F(ImportCsvTest, RecordsAreOrderedByTheTwentyFourHourTime)
{
    // With the AM/PM setting, "1:00p" parses as 13:00, so 7:00a sorts first although it comes
    // later in the file.
    ValueSettings().amPm = true;
    const ImportOutcome o = importText(
        file(QStringLiteral("a.csv"), csv("DAY;TIME;BG_LEVEL\n05.04.2004;1:00p;130\n05.04.2004;7:00a;70\n")));
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(monthValue(QDate(2004, 4, 5), QStringLiteral("5")), row({"", "70", "", "130"}));
    const DayRow times = SplitRow(monthValue(QDate(2004, 4, 5), QStringLiteral("5-Zeiten")));
    EXPECT_EQ(times[1], QStringLiteral("07:00"));
    EXPECT_EQ(times[3], QStringLiteral("13:00"));
}

TEST_F(ImportCsvTest, FurtherSheetsKeepTheirStampRemarkAndSheetCount)
{
    // The stored sheet count 3 is kept even though this import needs only one extra sheet. The
    // lowercase key "5-be" is replaced in place by "5-BE".
    writeBytes(monthPath(2004, 4), crlf(QStringLiteral("[4]\n5-NS=3\n5-be=9#\n")));
    QByteArray text = "DAY;TIME;BG_LEVEL;CH_BE_KHE\n";
    for (int h = 1; h <= 9; ++h)
        text += QStringLiteral("05.04.2004;%1:00;%1;1\n").arg(h, 2, 10, QLatin1Char('0')).toUtf8();
    ASSERT_TRUE(importText(file(QStringLiteral("a.csv"), csv(text.constData()))).ok);
    EXPECT_EQ(monthValue(QDate(2004, 4, 5), QStringLiteral("5-NS")), QStringLiteral("3"));
    EXPECT_EQ(monthValue(QDate(2004, 4, 5), QStringLiteral("5-1-LastUpd")),
              QStringLiteral("2004.04.07 13:45:10"));
    const QString stored = QString::fromLatin1(readBytes(monthPath(2004, 4)));
    EXPECT_TRUE(stored.contains(QStringLiteral("\r\n5-BE=1#1#1#1#1#1#1#1#\r\n")));
    EXPECT_FALSE(stored.contains(QStringLiteral("5-be=")));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("[4]\r\n5-NS=3\r\n5-BE=")));
    // New keys follow one another in the program's order.
    const QStringList order = {
        "5-Zeiten=", "5=", "5-LastUpd=", "5-1-Zeiten=", "5-1=", "5-1-BE=", "5-1-LastUpd="};
    qsizetype last = -1;
    for (const QString &k : order) {
        const qsizetype at = stored.indexOf(QStringLiteral("\r\n") + k);
        EXPECT_GT(at, last) << k.toStdString();
        last = at;
    }
}

TEST_F(ImportCsvTest, NumbersAreRoundedAndWrittenInTheSystemFormat)
{
    // Halves round away from zero at one decimal: 2,25 gives 2,3 and -1.25 gives -1,3. A trailing
    // ",0" is dropped, and 0,04 becomes 0. Sums, starred values, text and empty input pass through
    // unchanged.
    const QVector<QPair<QString, QString>> cases = {
        {"4.5", "4,5"}, {"2,25", "2,3"}, {"2.35", "2,4"}, {"1.15", "1,2"}, {"40.0", "40"},    {"7", "7"},
        {"0,04", "0"},  {"4+2", "4+2"},  {"12*", "12*"},  {"", ""},        {"-1.25", "-1,3"}, {"abc", "abc"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(RoundedImportNumber(in), out) << in.toStdString();
}

TEST_F(ImportCsvTest, DaysAreRealCalendarDates)
{
    // Day and month may drop a leading zero in the dotted form but not in the ISO form. Two-digit
    // years, slashes and dates that do not exist are rejected.
    const QVector<QPair<QString, QDate>> cases = {
        {"05.04.2004", QDate(2004, 4, 5)},
        {"5.4.2004", QDate(2004, 4, 5)},
        {"2004-04-05", QDate(2004, 4, 5)},
        {"29.02.2004", QDate(2004, 2, 29)},
        {"29.02.2005", QDate()},
        {"31.04.2004", QDate()},
        {"2004-4-5", QDate()},
        {"05/04/2004", QDate()},
        {"05.04.04", QDate()},
        {"", QDate()},
        {"x", QDate()},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ParseImportDay(in), out) << in.toStdString();
}

TEST_F(ImportCsvTest, FilesThatCannotBeImportedChangeNothing)
{
    const QString text553 = GetLanguageText(
        553, QStringLiteral("DAY;TIME;\r\n\r\n"),
        QStringLiteral("DAY;TIME;KETONE;BG_LEVEL;CH_BE_KHE;BOLUS;BASAL;BLOODPRESSURE;REMARK"));
    const QString canceled = QStringLiteral("Import was canceled.");
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919) % 256);
    struct Case {
        const char *name;
        QByteArray bytes;
        QString message; // exact, or a part when `part`
        bool part;
        bool canceled;
    };
    // Without both DAY and TIME as whole column names, the result is the language text 553 and not
    // a cancel. A header with no rows counts as canceled. An overlong line yields a message naming
    // the 64 KB limit.
    const QVector<Case> cases = {
        {"no DAY", csv("TIME;BG_LEVEL\n05.04.2004;1\n"), text553, false, false},
        {"no TIME", csv("DAY;BG_LEVEL\n05.04.2004;1\n"), text553, false, false},
        {"names only containing DAY and TIME", csv("BIRTHDAY;TIMESTAMP\n05.04.2004;1\n"), text553, false,
         false},
        {"empty file", "", text553, false, false},
        {"binary garbage", garbage, text553, false, false},
        {"header only", csv("DAY;TIME;BG_LEVEL\n\n"), canceled, false, true},
        {"a line over 64 KB", "DAY;TIME;REMARK\r\n05.04.2004;07:00;" + QByteArray(70 * 1024, 'x'), "64 KB",
         true, false},
    };
    writeBytes(monthPath(2004, 4), crlf(QStringLiteral("[4]\n5=#1#######\n")));
    const QByteArray before = readBytes(monthPath(2004, 4));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportOutcome o = importText(file(QStringLiteral("bad.csv"), c.bytes));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.canceled, c.canceled);
        if (c.part)
            EXPECT_TRUE(o.message.contains(c.message)) << o.message.toStdString();
        else
            EXPECT_EQ(o.message, c.message);
        // The month file must stay byte-identical after every refusal.
        EXPECT_EQ(readBytes(monthPath(2004, 4)), before);
    }
    const ImportOutcome missing = importText(tmp.path() + QStringLiteral("/none.csv"));
    EXPECT_FALSE(missing.ok);
    // A missing path gives its own message containing this phrase.
    EXPECT_TRUE(missing.message.contains(QStringLiteral("nicht gefunden"))) << missing.message.toStdString();
}

TEST_F(ImportCsvTest, CancelledQuestionAndFailedWriteLeaveTheMonthFile)
{
    writeBytes(monthPath(2004, 4), crlf(QStringLiteral("[4]\n5=#1#######\n")));
    const QByteArray before = readBytes(monthPath(2004, 4));
    const QString path = file(QStringLiteral("a.csv"), csv("DAY;TIME;BG_LEVEL\n05.04.2004;07:00;120\n"));
    ImportCallbacks no;
    // Declining the confirmation cancels the import with the same text as a file with no rows.
    no.confirm = [](qint64) { return false; };
    const ImportOutcome c = ImportTextFile(path, Paths::DataDirectory(), no);
    EXPECT_TRUE(c.canceled);
    EXPECT_EQ(c.message, QStringLiteral("Import was canceled."));
    {
        // While writes fail, the import reports the CSV error prefix and the cancel suffix. The
        // month file must still match its earlier bytes.
        ScopedWriteFailure disk;
        const ImportOutcome o = importText(path);
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(
            o.message.startsWith(QStringLiteral("The following error occurred while importing CSV data: ")));
        EXPECT_TRUE(o.message.endsWith(QStringLiteral("\r\nImport canceled.")));
    }
    EXPECT_EQ(readBytes(monthPath(2004, 4)), before);
}

TEST_F(ImportCsvTest, ReaderDeliversFieldsByNumberNameAndLetter)
{
    cImportCSV r;
    // The header's trailing separator adds no column, and a short last line is still a record.
    ASSERT_TRUE(r.OpenFileCsv(file(QStringLiteral("r.csv"), csv("Day;TIME;Day;\n1;2;3;\n4;5\n")), QString(),
                              true, QStringLiteral(";"), false));
    EXPECT_EQ(r.Recordcount(), 2);
    EXPECT_EQ(r.GetValue(QStringLiteral("day")),
              QStringLiteral("1")); // a repeated name keeps its first column
    // Numeric access counts from 1, so 3 is the third column. The letter "B" means column 2, and a
    // number past the line gives an empty value.
    EXPECT_EQ(r.GetValue(3), QStringLiteral("3"));
    EXPECT_EQ(r.GetValue(QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(r.GetValue(4), QString());
    EXPECT_FALSE(r.Eof());
    r.MoveNext();
    EXPECT_EQ(r.GetValue(QStringLiteral("TIME")), QStringLiteral("5"));
    EXPECT_FALSE(r.Eof()); // the last line is still a record
    r.MoveNext();
    EXPECT_TRUE(r.Eof());

    cImportCSV q;
    // With the other flag settings and a comma separator, after one MoveNext the line splits at
    // commas outside quotes, and the quotes are removed.
    ASSERT_TRUE(q.OpenFileCsv(file(QStringLiteral("q.txt"), csv("\"a\",\"b,c\",\"d\"\n")), QString(), false,
                              QStringLiteral(","), true));
    q.MoveNext();
    EXPECT_EQ(q.Fields(), QStringList({"a", "b,c", "d"}));
}
