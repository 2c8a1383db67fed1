// DIABASS exchange files going out: the records of the worked examples, the file layout and
// name, the registry cases, and a round trip through the import.
#include "ImportFixture.h"
#include "imports/Diabass.h"

namespace
{
// The lines of one section's records ("1=..."), in order.
QStringList records(const QString &text, const QString &section)
{
    // Records are taken only between the wanted section's header and the next header.
    QStringList out;
    bool in = false;
    for (const QString &l : text.split(QStringLiteral("\r\n"))) {
        // Every "[" line switches the state, so a later section ends the wanted one. Header fields
        // such as "Entries=" do not start with a digit, and "0=" is the column line, so neither is
        // counted as a record.
        if (l.startsWith(QLatin1Char('[')))
            in = l == QLatin1Char('[') + section + QLatin1Char(']');
        else if (in && !l.isEmpty() && l[0].isDigit() && !l.startsWith(QLatin1String("0=")))
            out << l;
    }
    return out;
}
} // namespace

// Each test writes April 2004 data into the fixture's data folder and exports it at the fixture
// time 07.04.2004 13:45:10.
class DiabassExportTest : public ImportFixture
{
  protected:
    // Each call replaces the whole April month file, so earlier days from an earlier call do not
    // survive.
    void day(const char *lines)
    {
        writeBytes(monthPath(2004, 4), crlf(QStringLiteral("[4]\n") + QString::fromUtf8(lines)));
    }
    // By default the range is the single day 7 April, with Actrapid as bolus and Lantus as basal.
    DiabassExportRequest request(int fromDay = 7, int toDay = 7)
    {
        DiabassExportRequest r;
        r.dataDirectory = Paths::DataDirectory();
        r.from = QDate(2004, 4, fromDay);
        r.to = QDate(2004, 4, toDay);
        r.bolusName = QStringLiteral("Actrapid");
        r.basalName = QStringLiteral("Lantus");
        return r;
    }
};

TEST_F(DiabassExportTest, OneDayGivesThisFile)
{
    // The day holds four columns. Glucose 0 at 12:00 is dropped and "52-" goes out as 52 with
    // EVENT 8. The remarks "early||late" are joined as "early. late" on the first reading.
    day("7-Zeiten=07:00#12:00#18:00#22:00#####\n7=52-#0#140##\n7-Blutdruck=139/89#140###\n"
        "7-Bolus=1,5#2+1###\n7-Basis=#10:2#12*#8#\n7-BE=2,5####\n7-Bem=early||late\n");
    DiabassExportRequest r = request();
    r.bolusActionHours = 2;
    // The second argument becomes the Import ID (4), and Entries counts each section's records.
    // Pressure 140 with no second value leaves DIA empty. Bolus "2+1" is summed to 3. For basal,
    // "10:2" gives 10, "12*" is dropped and 8 stays. BE 2,5 becomes "2.5" with 30 grams, which is
    // 12 grams per unit.
    const QString expected = QStringLiteral(
        "[GLUCOSE]\r\nImport From=Glykodo\r\nImport ID=4\r\nImport Type=13\r\nDate of Import=07042004\r\n"
        "Time of Import=1345\r\nEntries=2\r\nFrom=07042004\r\nUntil=07042004\r\nNUMSKIPS=0\r\n"
        "0=DDMMYYYY|HHMM|BG|EVENT|EVENT_DESC|COMMENT|CONTROL|SKIP\r\n"
        "1=07042004|0700|52|8||early. late|0|0\r\n2=07042004|1800|140|0|||0|0\r\n\r\n"
        "[PRESSURE]\r\nImport From=Glykodo\r\nImport ID=4\r\nImport Type=13\r\nDate of Import=07042004\r\n"
        "Time of Import=1345\r\nEntries=2\r\nFrom=07042004\r\nUntil=07042004\r\nNUMSKIPS=0\r\n"
        "0=DDMMYYYY|HHMM|SYS|DIA|PULSE|MAP|EVENT|EVENT_DESC|COMMENT|SKIP\r\n"
        "1=07042004|0700|139|89|0|0|0|||0\r\n2=07042004|1200|140||0|0|0|||0\r\n\r\n"
        "[INSULIN]\r\nImport From=Glykodo\r\nImport ID=4\r\nImport Type=13\r\nDate of Import=07042004\r\n"
        "Time of Import=1345\r\nEntries=4\r\nFrom=07042004\r\nUntil=07042004\r\nNUMSKIPS=0\r\n"
        "0=DDMMYYYY|HHMM|I1|I2|RAPID|TYPE|EVENT|EVENT_DESC|COMMENT|SKIP\r\n"
        "1=07042004|0700|1,5|0|-1|Actrapid|0|||0\r\n2=07042004|1200|3|0|-1|Actrapid|0|||0\r\n"
        "3=07042004|1200||10|0|Lantus|0|||0\r\n4=07042004|2200||8|0|Lantus|0|||0\r\n\r\n"
        "[INTAKES]\r\nImport From=Glykodo\r\nImport ID=4\r\nImport Type=13\r\nDate of Import=07042004\r\n"
        "Time of Import=1345\r\nEntries=1\r\nFrom=07042004\r\nUntil=07042004\r\nNUMSKIPS=0\r\n"
        "0=DDMMYYYY|HHMM|BU|CARBO|FAT|PROTEIN|WATER|CHOL|FIBRES|KCAL|DESC|EVENT|EVENT_DESC|COMMENT|SKIP\r\n"
        "1=07042004|0700|2.5|30||||||||0|||0\r\n\r\n");
    EXPECT_EQ(DiabassExportText(r, 4), expected);
    // A range with no data gives an export holding only CR LF.
    EXPECT_EQ(DiabassExportText(request(1, 6), 1), QStringLiteral("\r\n"));
}

TEST_F(DiabassExportTest, WorkedExamplesGiveTheseRecords)
{
    // Each case writes one day and sets the action hours, the bolus formula and the time slot. It
    // then compares the records of one section.
    struct Case {
        const char *name;
        const char *day;
        int actionHours;
        const char *formula;
        const char *slot;
        const char *section;
        QStringList expected;
    };
    // Action hours 2 mark the bolus RAPID -1, and 5 marks it 0. With "*", BE "2+1" gives 3 units
    // and 36 grams. With "/", 36 is taken as grams and gives 3 units. The slot "23:00-05:59" keeps
    // the 23:00 and 05:59 readings and drops 06:00. Sheet 1 comes before the main sheet, and the
    // main sheet's reading, which has no time, goes out at 0300.
    const QVector<Case> cases = {
        {"rapid insulin",
         "7-Zeiten=07:00#######\n7-Bolus=4#######\n",
         2,
         "*",
         "00:00-23:59",
         "INSULIN",
         {"1=07042004|0700|4|0|-1|Actrapid|0|||0"}},
        {"slow insulin",
         "7-Zeiten=07:00#######\n7-Bolus=4#######\n",
         5,
         "*",
         "00:00-23:59",
         "INSULIN",
         {"1=07042004|0700|4|0|0|Actrapid|0|||0"}},
        {"exchange units",
         "7-Zeiten=07:00#######\n7-BE=2+1#######\n",
         0,
         "*",
         "00:00-23:59",
         "INTAKES",
         {"1=07042004|0700|3|36||||||||0|||0"}},
        {"grams",
         "7-Zeiten=07:00#######\n7-BE=36#######\n",
         0,
         "/",
         "00:00-23:59",
         "INTAKES",
         {"1=07042004|0700|3|36||||||||0|||0"}},
        {"night slot",
         "7-Zeiten=23:00#05:59#06:00#####\n7=100#101#102#####\n",
         0,
         "*",
         "23:00-05:59",
         "GLUCOSE",
         {"1=07042004|2300|100|0|||0|0", "2=07042004|0559|101|0|||0|0"}},
        {"further sheets first, each remark with the next reading",
         "7-NS=1\n7=100########\n7-Bem=a\n7-1-Zeiten=20:00#######\n7-1=200#######\n7-1-Bem=b\n",
         0,
         "*",
         "00:00-23:59",
         "GLUCOSE",
         {"1=07042004|2000|200|0||b|0|0", "2=07042004|0300|100|0||a|0|0"}},
    };
    // SCOPED_TRACE names the failing case, and day() overwrites the previous case's file.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        day(c.day);
        DiabassExportRequest r = request();
        r.bolusActionHours = c.actionHours;
        r.bolusFormula = QString::fromLatin1(c.formula);
        r.slotText = QString::fromLatin1(c.slot);
        EXPECT_EQ(records(DiabassExportText(r, 1), QString::fromLatin1(c.section)), c.expected);
    }
}

TEST_F(DiabassExportTest, ALongRemarkGoesOutInOnePiece)
{
    // The remark is 300 characters: 120 "a", one space and 179 "b".
    const QString remark = QString(120, QLatin1Char('a')) + QLatin1Char(' ') + QString(179, QLatin1Char('b'));
    day(("7-Zeiten=07:00#######\n7=100#######\n7-Bem=" + remark + "\n").toUtf8().constData());
    // Only the 120 "a" before the space go out, all in one record.
    EXPECT_EQ(
        records(DiabassExportText(request(), 1), QStringLiteral("GLUCOSE")),
        QStringList{QStringLiteral("1=07042004|0700|100|0||%1|0|0").arg(QString(120, QLatin1Char('a')))});
}

TEST_F(DiabassExportTest, FileNamesFolderChoiceAndNoOverwrite)
{
    day("7-Zeiten=07:00#######\n7=100#######\n");
    DiabassExportRequest r = request();
    // No folder registered anywhere.
    DiabassExportResult none = ExportToDiabass(r);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.textId, 544);

    const QString pro = tmp.path() + QStringLiteral("/pro");
    QDir().mkpath(pro);
    WriteRegistryValue(QString::fromLatin1(kDiabassProKey), QStringLiteral("ImportDir"), pro);
    EXPECT_EQ(ExportToDiabass(r).textId, 545);
    WriteRegistryValue(QString::fromLatin1(kDiabassProKey), QStringLiteral("CurrentPatientID"),
                       QStringLiteral("12"));
    const DiabassExportResult first = ExportToDiabass(r);
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    // The patient ID 12 becomes the zero-padded extension 00012 after the clock's date and time.
    EXPECT_EQ(first.path, pro + QStringLiteral("/07042004_134510.00012"));
    EXPECT_EQ(first.message, QStringLiteral("Diabass-Export abgeschlossen."));

    // The same second again: the next second's name after one wait.
    const QByteArray firstBytes = readBytes(first.path);
    int waits = 0;
    // The name for 13:45:10 already exists, so the export waits once. The fixture clock moving to
    // 13:45:11 yields a free name.
    r.waitNextSecond = [&] {
        ++waits;
        clock.set(QDateTime(QDate(2004, 4, 7), QTime(13, 45, 11)));
    };
    const DiabassExportResult second = ExportToDiabass(r);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(second.path, pro + QStringLiteral("/07042004_134511.00012"));
    // A clock that does not move: two waits, then the error; nothing is replaced.
    waits = 0;
    // The clock stays at 13:45:11, whose name is taken. After two waits the export gives up,
    // leaves both files untouched, and the folder still holds exactly two.
    r.waitNextSecond = [&] { ++waits; };
    const DiabassExportResult third = ExportToDiabass(r);
    EXPECT_FALSE(third.ok);
    EXPECT_EQ(waits, 2);
    EXPECT_TRUE(third.message.startsWith(
        QStringLiteral("The following error occurred while exporting data to Diabass: ")));
    EXPECT_EQ(readBytes(first.path), firstBytes);
    EXPECT_EQ(QDir(pro).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // An out folder takes patient 0.
    r.outDir = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(r.outDir);
    const DiabassExportResult out = ExportToDiabass(r);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.path.endsWith(QStringLiteral("/out/07042004_134511.00000")));
}

TEST_F(DiabassExportTest, RoundTripKeepsTheValues)
{
    // Day 5 fills all eight columns and day 9 fills three, so eleven columns carry values.
    day("5-Zeiten=06:00#08:00#10:00#12:00#14:00#16:00#18:00#20:00#\n5=100#110#120#52#140#150#160#170#\n"
        "5-Blutdruck=120/80#####130/85##\n5-Bolus=4#####6#2,5#\n5-Basis=10#######\n5-BE=3####2,5###\n"
        "9-Zeiten=07:00#12:00#19:00#####\n9=90#95#99#####\n9-Bolus=#3######\n");
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    DiabassExportRequest r = request(1, 30);
    r.outDir = out;
    const DiabassExportResult e = ExportToDiabass(r);
    ASSERT_TRUE(e.ok) << e.message.toStdString();

    // The values per date and time, numbers compared as numbers.
    const auto values = [](const QString &dir) {
        QStringList all;
        for (const DayRecord &d : ReadMonthDays(2004, 4, dir))
            for (const SheetRecord &s : d.sheets)
                for (int k = 0; k < kColumns; ++k) {
                    QString line;
                    for (int row : {RowGlucose, RowPressure, RowBolus, RowBasal, RowBE}) {
                        const QString &c = s.rows[row][k];
                        line += QLatin1Char('|') +
                                (row == RowPressure || c.isEmpty() ? c : NumberText(ParseNumber(c)));
                    }
                    if (line != QStringLiteral("|||||"))
                        all << QStringLiteral("%1 %2%3").arg(d.day).arg(To24h(s.rows[RowTimes][k]), line);
                }
        all.sort();
        return all;
    };
    const QStringList before = values(Paths::DataDirectory());
    const QString empty = tmp.path() + QStringLiteral("/empty/");
    QDir().mkpath(empty);
    // Importing into an empty folder means only the exported file's content is read back.
    const DiabassImportResult i = ImportDiabassFile(e.path, empty);
    ASSERT_TRUE(i.ok) << i.message.toStdString();
    EXPECT_EQ(values(empty), before);
    // The count of 11 is 8 columns from day 5 plus 3 from day 9.
    EXPECT_EQ(before.size(), 11);
}
