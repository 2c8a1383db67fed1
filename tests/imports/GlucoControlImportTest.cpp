// The GlucoControl import: rows of CONTROLES as one column each, the insulin types, and the
// database reader over a real Jet file and over files that are not databases.
#include "ImportFixture.h"
#include "imports/GlucoControlMdb.h"

namespace
{
// Feeds GlucoControl data to the import in memory and checks the cells, the insulin choice, the
// remark and the refusal of files that are not databases. `at` builds moments in April 2004. `run`
// confirms every question and answers the insulin prompt with the given choice, recording the
// types offered and checking the unused flag is off. Rows are ordered by time, and each takes its
// own glucose column at cells 2, 4, 6. A ninth row of a day opens a further sheet.
QDateTime at(int day, int h, int m)
{
    return QDateTime(QDate(2004, 4, day), QTime(h, m));
}
} // namespace

class GlucoControlImportTest : public ImportFixture
{
  protected:
    ImportOutcome run(const GlucoControlData &data, InsulinChoice choice)
    {
        ImportCallbacks cb;
        cb.confirm = [](qint64) { return true; };
        // The chooser must report success so that the import continues with the choice copied into
        // `c`.
        cb.chooseInsulin = [&](const QVector<InsulinType> &types, InsulinChoice &c, bool otus) {
            EXPECT_FALSE(otus);
            offeredTypes = types;
            c = choice;
            return true;
        };
        return ImportGlucoControlData(data, Paths::DataDirectory(), cb);
    }
};

TEST_F(GlucoControlImportTest, EveryRowIsAColumnOfItsOwn)
{
    GlucoControlData data;
    data.tiposInsulina = {{QStringLiteral("2"), QStringLiteral("Lantus")},
                          {QStringLiteral("1"), QStringLiteral("Actrapid")}};
    // The row with no date is counted among the four records but fills no day. The two 07:00 rows
    // keep separate columns, 120 before 125, and the 12:00 row comes third at cell 6.
    data.controles = {
        {at(5, 12, 0), QStringLiteral("140.0"), QString(), QStringLiteral("10"), QStringLiteral("2")},
        {QDateTime(), QStringLiteral("77"), QString(), QString(), QString()},
        {at(5, 7, 0), QStringLiteral("120"), QStringLiteral("first\r\nsecond #1"), QStringLiteral("6"),
         QStringLiteral("1")},
        {at(5, 7, 0), QStringLiteral("125"), QString(), QStringLiteral("0"), QStringLiteral("1")},
    };
    // Index 0 of the name-sorted list, Actrapid (type 1), becomes bolus, and index 1, Lantus (type
    // 2), becomes basal. So 6 units go to Bolus, 10 units go to Basis, and the 0 dose writes
    // nothing.
    const ImportOutcome o = run(data, {{0}, {1}}); // sorted by name: Actrapid, Lantus
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.message,
              QStringLiteral("All GlucoControl data was imported successfully. Welcome to Glykodo! :-)"));
    EXPECT_EQ(o.records, 4);
    EXPECT_EQ(o.days, 1);
    ASSERT_EQ(offeredTypes.size(), 2);
    EXPECT_EQ(offeredTypes[0].name, QStringLiteral("Actrapid"));
    const QDate d(2004, 4, 5);
    EXPECT_EQ(monthValue(d, QStringLiteral("5")), row({"", "120", "", "125", "", "140"}));
    EXPECT_EQ(monthValue(d, QStringLiteral("5-Bolus")), row({"", "6"}));
    EXPECT_EQ(monthValue(d, QStringLiteral("5-Basis")), row({"", "", "", "", "", "10"}));
    // CRLF in a remark is stored as "||", and "#" becomes a space.
    EXPECT_EQ(monthValue(d, QStringLiteral("5-Bem")), QStringLiteral("first||second  1"));
}

TEST_F(GlucoControlImportTest, ANinthRowOfADayStartsASheetWithItsOwnRemark)
{
    GlucoControlData data;
    for (int h = 1; h <= 9; ++h)
        data.controles.append({at(6, h, 0), QString::number(100 + h),
                               h == 9 ? QStringLiteral("late") : QString(), QString(), QString()});
    const ImportOutcome o = run(data, {});
    ASSERT_TRUE(o.ok);
    const QDate d(2004, 4, 6);
    // The ninth row moves to cell 2 of sheet "6-1". Its remark belongs to that sheet, so the first
    // sheet's remark key stays empty.
    EXPECT_EQ(monthValue(d, QStringLiteral("6-1")), row({"", "109"}));
    EXPECT_EQ(monthValue(d, QStringLiteral("6-NS")), QStringLiteral("1"));
    EXPECT_EQ(monthValue(d, QStringLiteral("6-1-Bem")), QStringLiteral("late"));
    EXPECT_EQ(monthValue(d, QStringLiteral("6-Bem")), QString());
    // Without insulin values, the offered types list stays empty.
    EXPECT_TRUE(offeredTypes.isEmpty());
}

TEST_F(GlucoControlImportTest, NoRowsIsACancelledImport)
{
    const ImportOutcome o = run({}, {});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, QStringLiteral("Import was canceled."));
}

TEST_F(GlucoControlImportTest, FilesThatAreNotDatabasesAreRefusedBeforeTheLibrary)
{
    // Each input is rejected by the file check with the open-error prefix, including a file that
    // carries only the database signature. No month file may be created.
    const QVector<QPair<const char *, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"text", QByteArray("DAY;TIME\r\n")},
        {"garbage", QByteArray(8192, '\x5a')},
        {"signature only", QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(12, '\0')},
        {"signature and empty pages", QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(8192, '\0')},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        const ImportOutcome o =
            ImportGlucoControl(file(QStringLiteral("GlucoControl.mdb"), bytes), Paths::DataDirectory(), {});
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.message.startsWith(
            QStringLiteral("Could not open GlucoControl database. The following error occurred: ")))
            << o.message.toStdString();
    }
    EXPECT_FALSE(QFile::exists(monthPath(2004, 4)));
}
