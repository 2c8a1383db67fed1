/*
 * Tests the day grid against the April 2004 month file and the deletion file. FillTimes spreads
 * the eight time cells of a sheet, and ReadDayGrid and WriteDayGrid move a day between the file
 * and a DayGrid. A cell that a write empties or drops is stamped in the deletion file until a
 * later write fills it again. LoadDay and SaveDay on a DaySheetState take the same path for one
 * sheet, and RecordSheetRemoval and HasDeletionRecord cover removed sheets; the stamps are the
 * fixture clock's time.
 */
#include "store/DayGrid.h"

#include "DiaryFixture.h"
#include "store/DeletionRecords.h"
#include "store/MonthFile.h"

namespace
{
class DayGridTest : public DiaryFixture
{
  protected:
    QString april() const { return dataPath(QStringLiteral("GlykodoData2004-04.dat")); }
    QString del() const { return dataPath(QStringLiteral("GlykodoADel.dat")); }
    // load reads a key from section 4 of the April file.
    QString load(const QString &key) const { return cIniFile(april()).Load(QStringLiteral("4"), key); }
    // record reads a key from the Deleted Items section of the deletion file.
    QString record(const QString &key) const
    {
        return cIniFile(del()).Load(QStringLiteral("Deleted Items"), key);
    }
};
} // namespace

TEST_F(DayGridTest, FillTimesDividesGapsHalfToEven)
{
    // With no time at all, the day splits into nine gaps of 160 minutes (24 h / 9), giving 02:40
    // to 21:20. A previous 22:00 puts all eight times between it and 23:59, and 1:30p reads as
    // 13:30. With amPm the filled times get an a or p, while the given 07:00 keeps its form.
    struct Case {
        const char *times;
        const char *previous;
        bool amPm;
        const char *expected;
    } cases[] = {
        // Only the first time given: the gaps are divided as if a ninth column stood at 23:59.
        {"07:00########", "", false, "07:00#09:05#11:10#13:20#15:25#17:35#19:40#21:50#"},
        {"07:00#######23:00#", "", false, "07:00#09:15#11:30#13:50#16:05#18:25#20:40#23:00#"},
        {"########", "", false, "02:40#05:20#08:00#10:40#13:20#16:00#18:40#21:20#"},
        {"#########", "22:00", false, "22:10#22:25#22:35#22:50#23:05#23:15#23:30#23:45#"},
        {"1:30p########", "", false, "13:30#14:45#16:05#17:25#18:45#20:00#21:20#22:40#"},
        {"07:00########", "", true, "07:00#9:05a#11:10a#1:20p#3:25p#5:35p#7:40p#9:50p#"},
    };
    for (const Case &c : cases) {
        ValueSettings().amPm = c.amPm;
        QString prev = QString::fromLatin1(c.previous);
        EXPECT_EQ(FillTimes(QString::fromLatin1(c.times), prev), QString::fromLatin1(c.expected)) << c.times;
        // prev is updated to the eighth time, ready for the next sheet.
        EXPECT_EQ(prev, SplitRow(QString::fromLatin1(c.expected))[7]);
    }
}

TEST_F(DayGridTest, ReadDayGridCountsUsedColumns)
{
    // 7-NS=1 gives the day a second sheet, so the grid has 16 columns. That sheet's ##130/80#
    // lands in column 10, its third cell.
    writeBytes(april(), crlf(QStringLiteral(
                            "[4]\n7-NS=1\n7=100#\n7-Zeiten=\n7-Bem=  Notiz  \n7-1-Blutdruck=##130/80#\n"
                            "7-1-Zeiten=#######23:00#\n")));
    DayGrid g;
    EXPECT_EQ(ReadDayGrid(QDate(2004, 4, 7), false, g), 11);
    EXPECT_EQ(g.columnCount(), 16);
    // The empty first-sheet times are filled. The second sheet keeps its one given time in column
    // 15 and leaves column 8 empty.
    EXPECT_EQ(g.cell(RowTimes, 0), QStringLiteral("03:00"));
    EXPECT_EQ(g.cell(RowTimes, 8), QString());
    EXPECT_EQ(g.cell(RowTimes, 15), QStringLiteral("23:00"));
    // The remark comes back trimmed.
    EXPECT_EQ(g.cell(RowRemark, 0), QStringLiteral("Notiz"));
    EXPECT_EQ(g.cell(RowPressure, 10), QStringLiteral("130/80"));

    writeBytes(april(), crlf(QStringLiteral("[4]\n7=#100#\n")));
    EXPECT_EQ(ReadDayGrid(QDate(2004, 4, 7), false, g), 2);
    EXPECT_EQ(ReadDayGrid(QDate(2004, 4, 7), true, g), 8);
    // A day without keys reads 0.
    EXPECT_EQ(ReadDayGrid(QDate(2004, 4, 8), false, g), 0);
}

TEST_F(DayGridTest, EightColumnsWriteAnEmptyFurtherSheet)
{
    DayGrid g(8);
    for (int c = 0; c < 8; ++c) {
        g.setCell(RowTimes, c, QStringLiteral("%1:00").arg(c + 10));
        g.setCell(RowGlucose, c, QString::number(100 + c));
    }
    g.setCell(RowRemark, 0, QStringLiteral(" voll "));
    ASSERT_TRUE(WriteDayGrid(QDate(2004, 4, 7), g, 8));
    // Eight columns fit one sheet, so NS is 0, yet the 7-1 keys are still written, with default
    // times and empty values.
    EXPECT_EQ(load(QStringLiteral("7-NS")), QStringLiteral("0"));
    EXPECT_EQ(load(QStringLiteral("7")), QStringLiteral("100#101#102#103#104#105#106#107#"));
    EXPECT_EQ(load(QStringLiteral("7-Bem")), QStringLiteral("voll"));
    EXPECT_EQ(load(QStringLiteral("7-1-Zeiten")),
              QStringLiteral("02:40#05:20#08:00#10:40#13:20#16:00#18:40#21:20#"));
    EXPECT_EQ(load(QStringLiteral("7-1-Aceton")), QStringLiteral("########"));
    EXPECT_EQ(load(QStringLiteral("7-1-Bem")), QString());
    // The empty remark is still written as a key line ending in CRLF.
    EXPECT_TRUE(readBytes(april()).contains("\r\n7-1-Bem=\r\n"));
    EXPECT_EQ(load(QStringLiteral("7-1-LastUpd")), QStringLiteral("2004.04.07 13:45:10"));
    // The BE key is spelled as the grid writer spells it.
    EXPECT_TRUE(readBytes(april()).contains("\r\n7-Be=########\r\n"));
}

TEST_F(DayGridTest, WriterRecordsEmptiedAndDroppedCells)
{
    writeBytes(april(), crlf(QStringLiteral("[4]\n15=100#110#120#130#\n15-Bolus=###4#\n")));
    // Column 1 emptied; the grid shrinks to 3 columns so column 3 is dropped.
    DayGrid g;
    ASSERT_EQ(ReadDayGrid(QDate(2004, 4, 15), false, g), 4);
    g.setCell(RowGlucose, 1, QString());
    ASSERT_TRUE(WriteDayGrid(QDate(2004, 4, 15), g, 3));
    // Three columns are written and then padded with empty cells to eight: 100, an empty cell, 120
    // and five more empty cells.
    EXPECT_EQ(load(QStringLiteral("15")), QStringLiteral("100##120######"));
    // Keys read date-sheet-row-column. Row 2 is glucose, and row 5 held the bolus 4 in column 3.
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-2-1")), QStringLiteral("2004.04.07 13:45:10"));
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-2-3")), QStringLiteral("2004.04.07 13:45:10"));
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-5-3")), QStringLiteral("2004.04.07 13:45:10"));
    // Unchanged cells get no record.
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-2-0")), QString());
    // A dropped cell that never held a value is no deletion: a record for it would remove what
    // the handheld entered there.
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-3-3")), QString());
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-2-5")), QString());
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-5-6")), QString());

    // Typing the value again clears its record.
    ReadDayGrid(QDate(2004, 4, 15), false, g);
    g.setCell(RowGlucose, 1, QStringLiteral("111"));
    ASSERT_TRUE(WriteDayGrid(QDate(2004, 4, 15), g, 3));
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-2-1")), QString());
    // The key stays in the file with an empty value rather than being removed.
    EXPECT_TRUE(readBytes(del()).contains("2004.04.15-0-2-1=\r\n"));
}

TEST_F(DayGridTest, TestModeChangesNoFile)
{
    DayGrid g(8);
    g.setCell(RowGlucose, 0, QStringLiteral("100"));
    SetDayGridTestMode(true);
    // Test mode reports success without creating the month file.
    EXPECT_TRUE(WriteDayGrid(QDate(2004, 4, 7), g, 1));
    SetDayGridTestMode(false);
    EXPECT_FALSE(QFile::exists(april()));
    EXPECT_TRUE(WriteDayGrid(QDate(2004, 4, 7), g, 1));
    EXPECT_TRUE(QFile::exists(april()));
}

TEST_F(DayGridTest, DeletionKeysFollowTheFileFormat)
{
    struct Case {
        int sheet, row, column;
        const char *key;
    } cases[] = {{0, 2, 3, "2004.04.15-0-2-3"},
                 {1, 8, 0, "2004.04.15-1-8-0"},
                 {0, 9, 0, "2004.04.15-0-9-0"},
                 {12, 7, 7, "2004.04.15-12-7-7"}};
    // A sheet number above 9 is written in full, as 12.
    for (const Case &c : cases)
        EXPECT_EQ(DeletionKey(QDate(2004, 4, 15), c.sheet, c.row, c.column), QString::fromLatin1(c.key));
}

TEST_F(DayGridTest, DaySheetSaveRecordsAndClearsDeletions)
{
    DaySheetState s;
    s.date = QDate(2004, 4, 15);
    LoadDay(s);
    s.rows[RowGlucose][0] = QStringLiteral("120");
    s.remark = QStringLiteral("Notiz");
    ASSERT_TRUE(SaveDay(s));
    // A save that only adds values leaves no deletion file.
    EXPECT_FALSE(QFile::exists(del()));

    LoadDay(s);
    s.rows[RowGlucose][0].clear();
    s.remark.clear();
    ASSERT_TRUE(SaveDay(s));
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-2-0")), QStringLiteral("2004.04.07 13:45:10"));
    // Row 8 is the remark, and clearing it is recorded just like a grid cell.
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-8-0")), QStringLiteral("2004.04.07 13:45:10"));
    // The loaded value stays: a later save records the deletion again, later.
    clock.set(QDateTime(QDate(2004, 4, 7), QTime(14, 0)));
    ASSERT_TRUE(SaveDay(s));
    // The stamp moves to the new clock time.
    EXPECT_EQ(record(QStringLiteral("2004.04.15-0-2-0")), QStringLiteral("2004.04.07 14:00:00"));

    s.rows[RowGlucose][0] = QStringLiteral("95");
    ASSERT_TRUE(SaveDay(s));
    EXPECT_FALSE(HasDeletionRecord(QStringLiteral("PC"), QDate(2004, 4, 15), 0, 2, 0));
    // Typing the glucose again clears its record, and the remark record stays.
    EXPECT_TRUE(HasDeletionRecord(QStringLiteral("PC"), QDate(2004, 4, 15), 0, 8, 0));
}

TEST_F(DayGridTest, SheetRemovalRecordIsClearedBySavingADayWithSheets)
{
    DaySheetState s;
    s.date = QDate(2004, 4, 15);
    s.sheet = 1;
    LoadDay(s);
    RecordSheetRemoval(s, true);
    // A removal is recorded under sheet 0, row 9.
    EXPECT_TRUE(HasDeletionRecord(QStringLiteral("PC"), QDate(2004, 4, 15), 0, 9, 0));
    ASSERT_TRUE(SaveDay(s));
    EXPECT_FALSE(HasDeletionRecord(QStringLiteral("PC"), QDate(2004, 4, 15), 0, 9, 0));

    Paths::SetHandheldFolder(QString());
    // With no handheld folder set, the PPC query finds no record.
    EXPECT_FALSE(HasDeletionRecord(QStringLiteral("PPC"), QDate(2004, 4, 15), 0, 9, 0));
}
