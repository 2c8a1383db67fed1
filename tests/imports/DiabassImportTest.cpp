// DIABASS exchange files coming in: the folder, the listing with descriptions, the import of
// the worked records, and files that must be refused without touching the diary.
#include "ImportFixture.h"
#include "imports/Diabass.h"
#include "store/cIniFile.h"

namespace
{
// Runs DIABASS exchange files through the import, the file description, the listing of files
// waiting in the exchange folder, and the splitting of remarks into chunks. `section` builds one
// CRLF-separated INI section with fixed import headers and records numbered from 1; its `Entries`
// count is the record count unless a different text is given. Each test writes such a file under a
// time-stamped exchange name and reads back month keys through the fixture. It checks the cells
// written, the `Processed=-1` mark left in the file's `Glykodo` section, and the error message. On
// refused input, neither the month file nor the exchange file may change.
QByteArray section(const char *name, const QStringList &records, const char *entries = nullptr)
{
    QString s =
        QStringLiteral("[%1]\nImport From=Meter\nDate of Import=07042004\nTime of Import=1345\nEntries=%2\n")
            .arg(QLatin1String(name),
                 entries ? QString::fromLatin1(entries) : QString::number(records.size()));
    for (int i = 0; i < records.size(); ++i)
        s += QStringLiteral("%1=%2\n").arg(i + 1).arg(records[i]);
    return s.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toLatin1();
}
} // namespace

class DiabassImportTest : public ImportFixture
{
  protected:
    // The default name follows the date_time pattern of exchange files; the description test
    // passes another name so that two files do not share one path.
    QString exchange(const QByteArray &bytes, const QString &name = QStringLiteral("07042004_134510.00000"))
    {
        return file(name, bytes);
    }
    DiabassImportResult import(const QString &path)
    {
        return ImportDiabassFile(path, Paths::DataDirectory());
    }
};

// Each case starts from an empty data directory, so no row stored by an earlier case can leak into
// the next one's expected cells.
TEST_F(DiabassImportTest, WorkedRecordsBecomeTheseCells)
{
    struct Case {
        const char *name;
        QByteArray file;
        QVector<QPair<const char *, QString>> keys; // day 7 of April 2004
    };
    // Readings land in cells 2, 4, 6 and so on of a day row. A value of 52 with event field 8
    // gains one "-", 35 gains "--", and event 0 adds nothing. Records whose last field is 1, -1,
    // TRUE, WAHR or JA are skipped, while 0 and empty are kept, so 6 and 7 take cells 2 and 4. A
    // duplicate moment with an equal value collapses to one cell. For intakes, 3 units stays 3,
    // and 30 grams becomes 2,5 at the 12 grams per unit that 3 units against 36 grams implies.
    const QVector<Case> cases = {
        {"hypoglycaemia event", section("GLUCOSE", {"07042004|0730|52|8||x|0|0"}), {{"7", row({"", "52-"})}}},
        {"deep hypoglycaemia", section("GLUCOSE", {"07042004|0730|35|8||x|0|0"}), {{"7", row({"", "35--"})}}},
        {"no event", section("GLUCOSE", {"07042004|0730|52|0||x|0|0"}), {{"7", row({"", "52"})}}},
        {"skipped records",
         section("GLUCOSE",
                 {"07042004|0700|1|0|||0|1", "07042004|0710|2|0|||0|-1", "07042004|0720|3|0|||0|TRUE",
                  "07042004|0730|4|0|||0|WAHR", "07042004|0740|5|0|||0|JA", "07042004|0750|6|0|||0|0",
                  "07042004|0800|7|0|||0|"}),
         {{"7", row({"", "6", "", "7"})}}},
        {"same moment, different values",
         section("GLUCOSE", {"07042004|0730|100|0|||0|0", "07042004|0730|110|0|||0|0"}),
         {{"7", row({"", "100", "", "110"})}}},
        {"same moment, equal values",
         section("GLUCOSE", {"07042004|0730|100|0|||0|0", "07042004|0730|100|0|||0|0"}),
         {{"7", row({"", "100"})}}},
        {"pressure joins the glucose column",
         section("GLUCOSE", {"07042004|0730|100|0|||0|0"}) +
             section("PRESSURE", {"07042004|0730|130|85|0|0|0|||0"}),
         {{"7", row({"", "100"})}, {"7-Blutdruck", row({"", "130/85"})}}},
        {"systolic only",
         section("PRESSURE", {"07042004|0730|140||0|0|0|||0"}),
         {{"7-Blutdruck", row({"", "140/"})}}},
        {"insulin with either separator",
         section("INSULIN", {"07042004|0730|2.5|0|-1|A|0|||0", "07042004|2200||12,5|0|B|0|||0"}),
         {{"7-Bolus", row({"", "2.5"})}, {"7-Basis", row({"", "", "", "12,5"})}}},
        {"carbohydrates in exchange units",
         section("INTAKES", {"07042004|0730|3|36|||||||||||0", "07042004|1200||30|||||||||||0"}),
         {{"7-BE", row({"", "3", "", "2,5"})}}},
        {"hash in a field", section("GLUCOSE", {"07042004|0730|1#2|0|||0|0"}), {{"7", row({"", "1 2"})}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Paths::DataDirectory()).removeRecursively();
        const QString path = exchange(c.file);
        const DiabassImportResult r = import(path);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.message, QStringLiteral("All data was imported successfully."));
        for (const auto &[key, value] : c.keys)
            EXPECT_EQ(monthValue(QDate(2004, 4, 7), QString::fromLatin1(key)), value) << key;
        // After a successful import, the exchange file itself is marked as processed.
        EXPECT_EQ(ReadIniValue(path, QStringLiteral("Glykodo"), QStringLiteral("Processed")),
                  QStringLiteral("-1"));
        // No DIABASS record in these cases carries a remark, so the remark key must stay absent.
        EXPECT_EQ(monthValue(QDate(2004, 4, 7), QStringLiteral("7-Bem")), QString());
    }
}

TEST_F(DiabassImportTest, GramsSettingTurnsUnitsIntoGrams)
{
    // With the "/" formula, units turn into grams at the same ratio: 36 grams stays 36, and 2.5
    // units becomes 2.5 × 12 = 30.
    Settings().bolusFormula = QStringLiteral("/");
    ASSERT_TRUE(import(exchange(section(
                           "INTAKES", {"07042004|0730|3|36|||||||||||0", "07042004|1200|2.5||||||||||||0"})))
                    .ok);
    EXPECT_EQ(monthValue(QDate(2004, 4, 7), QStringLiteral("7-BE")), row({"", "36", "", "30"}));
}

TEST_F(DiabassImportTest, TenEntriesMakeASecondSheetAndStoredRowsStay)
{
    // The stored BE row must survive because the file has no intakes. The stored glucose value 999
    // must be replaced.
    writeBytes(monthPath(2004, 4), crlf(QStringLiteral("[4]\n7-BE=#5#######\n7=#999#######\n")));
    QStringList records;
    for (int h = 1; h <= 10; ++h)
        records
            << QStringLiteral("07042004|%1|%2|0|||0|0").arg(h * 100, 4, 10, QLatin1Char('0')).arg(100 + h);
    // Ten readings overflow the eight cells of one sheet. The first eight fill sheet "7", and
    // readings 9 and 10 go to cells 2 and 4 of sheet "7-1". The count key "7-NS" becomes 1, and
    // the day still counts once.
    const DiabassImportResult r = import(exchange(section("GLUCOSE", records)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.days, 1);
    const QDate d(2004, 4, 7);
    EXPECT_EQ(monthValue(d, QStringLiteral("7")),
              row({"101", "102", "103", "104", "105", "106", "107", "108"}));
    EXPECT_EQ(monthValue(d, QStringLiteral("7-1")), row({"", "109", "", "110"}));
    EXPECT_EQ(monthValue(d, QStringLiteral("7-NS")), QStringLiteral("1"));
    EXPECT_EQ(monthValue(d, QStringLiteral("7-BE")), row({"", "5"})); // not touched
    // The new sheet gets its own update stamp, which matches the fixed stamp this fixture uses.
    EXPECT_EQ(monthValue(d, QStringLiteral("7-1-LastUpd")), QStringLiteral("2004.04.07 13:45:10"));
}

TEST_F(DiabassImportTest, BadFilesFailBeforeAnythingIsWritten)
{
    struct Case {
        const char *name;
        QByteArray file;
        const char *part;
    };
    // Each file is refused as a whole even when valid records come first, as in the seven-digit
    // case. The message quotes the offending field, with a hash shown as a space.
    const QVector<Case> cases = {
        {"seven-digit date", section("GLUCOSE", {"07042004|0700|1|0|||0|0", "0704200|0730|2|0|||0|0"}),
         "0704200"},
        {"impossible date", section("GLUCOSE", {"31042004|0730|2|0|||0|0"}), "31042004"},
        {"bad time", section("PRESSURE", {"07042004|2460|130|85|0|0|0|||0"}), "2460"},
        {"date with a hash", section("INSULIN", {"0704#004|0730|2|0|0|A|0|||0"}), "0704 004"},
    };
    writeBytes(monthPath(2004, 4), crlf(QStringLiteral("[4]\n7=#1#######\n")));
    const QByteArray before = readBytes(monthPath(2004, 4));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = exchange(c.file);
        const QByteArray fileBefore = readBytes(path);
        const DiabassImportResult r = import(path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.startsWith(
            QStringLiteral("The following error occurred while importing Diabass data: ")));
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("\r\nImport canceled.")));
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.part))) << r.message.toStdString();
        // Both the month file and the exchange file must be byte-identical afterwards, so a
        // refused file is not marked processed and can be offered again.
        EXPECT_EQ(readBytes(monthPath(2004, 4)), before);
        EXPECT_EQ(readBytes(path), fileBefore);
    }
    {
        // A failing write must also leave the exchange file without its processed mark.
        ScopedWriteFailure disk;
        const QString path = exchange(section("GLUCOSE", {"07042004|0730|2|0|||0|0"}));
        EXPECT_FALSE(import(path).ok);
        EXPECT_EQ(ReadIniValue(path, QStringLiteral("Glykodo"), QStringLiteral("Processed")), QString());
    }
    EXPECT_EQ(readBytes(monthPath(2004, 4)), before);
}

TEST_F(DiabassImportTest, HugeEntryCountsOnlyReadThePresentKeys)
{
    // The header claims nearly a billion entries, but the import reads only the key that exists
    // and counts one entry.
    const DiabassImportResult r =
        import(exchange(section("GLUCOSE", {"07042004|0730|120|0|||0|0"}, "999999999")));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.entries, 1);
}

TEST_F(DiabassImportTest, DescriptionFollowsTheSections)
{
    // The description subtracts skips from entries, so 5 − 1 gives BZ:4, and reads the header keys
    // regardless of the case of "Import from".
    const QString path = exchange("[GLUCOSE]\r\nEntries=5\r\nNUMSKIPS=1\r\nDate of Import=07042004\r\n"
                                  "Time of Import=1345\r\nImport from=Meter\r\n");
    cIniFile f(path);
    EXPECT_EQ(DescribeDiabassFile(f),
              QStringLiteral("07.04.2004 13:45   Meter   BZ:4, BD:-, IN:-, MZ:-, SP:-, KG:-, Labor:-"));
    cIniFile empty(exchange("", QStringLiteral("x.00001")));
    // A file with no sections still gets a description: that fixed date, empty time and source,
    // and "-" for every kind.
    EXPECT_EQ(DescribeDiabassFile(empty),
              QStringLiteral("30.12.1899       BZ:-, BD:-, IN:-, MZ:-, SP:-, KG:-, Labor:-"));
}

TEST_F(DiabassImportTest, OnlyWaitingRegularExchangeFilesAreOffered)
{
    // Without a registered folder, the exchange creates its own folder under the program folder
    // and registers it under the standard key. The registry file lives inside the test's temporary
    // directory.
    const DiabassExchange x = PrepareDiabassExchange();
    EXPECT_TRUE(x.ownFolder);
    EXPECT_EQ(x.folder, Paths::ProgramFolder() + QStringLiteral("Diabass/"));
    EXPECT_EQ(ReadRegistryValue(QString::fromLatin1(kDiabassStdKey), QStringLiteral("ImportDir")), x.folder);
    EXPECT_TRUE(QFileInfo(RegistryFile()).path().startsWith(tmp.path()));

    const QByteArray glucose = section("GLUCOSE", {"07042004|0730|120|0|||0|0"});
    writeBytes(x.folder + QStringLiteral("07042004_134510.00000"), glucose);
    writeBytes(x.folder + QStringLiteral("07042004_134511.00000"), glucose + "[Glykodo]\r\nProcessed=-1\r\n");
    writeBytes(x.folder + QStringLiteral("readme.txt"), glucose);
    writeBytes(tmp.path() + QStringLiteral("/elsewhere/07042004_134512.00000"), glucose);
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/elsewhere/07042004_134512.00000"),
                            x.folder + QStringLiteral("07042004_134513.00000")));
    QDir().mkpath(x.folder + QStringLiteral("07042004_134514.00000"));
    writeBytes(x.folder + QStringLiteral("zz.12"), glucose);

    // Only the unprocessed regular file with an exchange-style name, and "zz.12", are offered.
    // Position is the entry's index in the whole listing, so skipped entries still advance it.
    const QVector<DiabassOffer> offers = DiabassFilesToOffer(x.folder, QString());
    ASSERT_EQ(offers.size(), 2);
    EXPECT_EQ(offers[0].position, 0);
    EXPECT_EQ(offers[0].path, x.folder + QStringLiteral("07042004_134510.00000"));
    EXPECT_EQ(offers[0].description,
              QStringLiteral("07.04.2004 13:45   Meter   BZ:1, BD:-, IN:-, MZ:-, SP:-, KG:-, Labor:-"));
    EXPECT_EQ(offers[1].position, 5); // the processed file, the link, the folder and readme.txt count
    QString offered;
    // Adding the uppercased path to the offered list hides the file, so the match on that list
    // ignores case.
    AddOffered(offered, offers[0].path.toUpper());
    EXPECT_EQ(DiabassFilesToOffer(x.folder, offered).size(), 1);

    // A registered folder that exists is used as it is.
    QDir().mkpath(tmp.path() + QStringLiteral("/pro"));
    WriteRegistryValue(QString::fromLatin1(kDiabassProKey), QStringLiteral("ImportDir"),
                       tmp.path() + QStringLiteral("/pro"));
    const DiabassExchange pro = PrepareDiabassExchange();
    EXPECT_FALSE(pro.ownFolder);
    // A trailing slash is appended to the registered folder.
    EXPECT_EQ(pro.folder, tmp.path() + QStringLiteral("/pro/"));
}

TEST(DiabassRemarkTest, ChunksEndAtBreakCharacters)
{
    struct Case {
        QString text;
        int limit;
        QString chunk, rest;
    };
    // Chunks are trimmed. CRLF and "||" become ". ", and a single "|" becomes a space. A cut falls
    // after the last space or comma within the limit, or right after a character such as "(", or
    // at the limit itself when none is found.
    const QVector<Case> cases = {
        {"  short  ", 10, "short", ""},       {"one\r\ntwo||three|four", 40, "one. two. three four", ""},
        {"abc def ghi", 8, "abc def", "ghi"}, {"abc,def", 5, "abc,", "def"},
        {"abcdefghij", 4, "abcd", "efghij"},  {"a(bc) d", 3, "a(", "bc) d"},
    };
    for (const Case &c : cases) {
        QString t = c.text;
        EXPECT_EQ(TakeRemarkChunk(t, c.limit), c.chunk) << c.text.toStdString();
        EXPECT_EQ(t, c.rest) << c.text.toStdString();
    }
    QString long300 = QString(120, QLatin1Char('a')) + QLatin1Char(' ') + QString(179, QLatin1Char('b'));
    // The only space is at position 120, so even a 230-character limit cuts there. The space
    // itself is dropped.
    const QString first = TakeRemarkChunk(long300, 230);
    EXPECT_EQ(first, QString(120, QLatin1Char('a')));
    EXPECT_EQ(long300, QString(179, QLatin1Char('b')));
}
