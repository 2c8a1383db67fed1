// Column operations on in-memory day grids and sheet compression.
#include "daysheet/ColumnOperations.h"

#include <gtest/gtest.h>

using namespace DaySheet;

namespace
{
// A day with `used` columns; column c holds time "t<c>" and glucose "<100 + c>".
ColumnGrid makeDay(int used, int columns)
{
    ColumnGrid d;
    // Columns from used to the end stay empty; each sheet holds eight columns.
    d.grid.resize(columns);
    for (int c = 0; c < used; ++c) {
        // Times are two-digit hours, so their order matches the column order.
        d.grid.setCell(RowTimes, c, QStringLiteral("%1:00").arg(c % 24, 2, 10, QLatin1Char('0')));
        d.grid.setCell(RowGlucose, c, QString::number(100 + c));
    }
    d.used = used;
    return d;
}
QString glucose(const ColumnGrid &d, int c)
{
    return d.grid.cell(RowGlucose, c);
}
} // namespace

TEST(ColumnOperations, DeleteAcrossSheets)
{
    // Ten used columns of 16 fill two sheets. Deleting column 2 shifts columns 3 to 9 left across
    // the sheet boundary, and the last used column is cleared in every row.
    ColumnGrid d = makeDay(10, 16);
    DeleteColumn(d, 2);
    EXPECT_EQ(d.used, 9);
    EXPECT_EQ(glucose(d, 1), "101");
    EXPECT_EQ(glucose(d, 2), "103");
    EXPECT_EQ(glucose(d, 7), "108"); // first column of sheet 1 is now column 8 of sheet 0
    EXPECT_EQ(glucose(d, 8), "109");
    EXPECT_EQ(glucose(d, 9), "");
    EXPECT_EQ(d.grid.cell(RowTimes, 9), "");
    EXPECT_EQ((d.used - 1) / 8, 1); // "-NS" stays 1
}

TEST(ColumnOperations, DeleteEmptiesLastSheetAndKeepsItsRemark)
{
    // Column 8 is the only column of sheet 1, so deleting it leaves one sheet. That sheet's remark
    // at column 8 is joined to sheet 0's remark with "||", or replaces an empty one, and is then
    // cleared.
    struct Case {
        const char *first, *second, *expected;
    } cases[] = {
        {"Sport", "Pizza", "Sport||Pizza"},
        {"", "Pizza", "Pizza"},
        {"Sport", "", "Sport"},
    };
    for (const Case &c : cases) {
        ColumnGrid d = makeDay(9, 16);
        d.grid.setCell(RowRemark, 0, c.first);
        d.grid.setCell(RowRemark, 8, c.second);
        DeleteColumn(d, 8);
        EXPECT_EQ(d.used, 8);
        EXPECT_EQ((d.used - 1) / 8, 0);
        EXPECT_EQ(d.grid.cell(RowRemark, 0), QString(c.expected));
        EXPECT_EQ(d.grid.cell(RowRemark, 8), "");
    }
}

TEST(ColumnOperations, DeleteBeyondUsedRangeChangesNothing)
{
    // Column 6 lies past the five used columns; the whole grid is compared to prove nothing moved.
    ColumnGrid d = makeDay(5, 8);
    const DayGrid before = d.grid;
    DeleteColumn(d, 6);
    EXPECT_EQ(d.used, 5);
    EXPECT_TRUE(d.grid == before);
}

TEST(ColumnOperations, RemarksDoNotMove)
{
    // Remarks belong to sheets at columns 0 and 8 and stay put when columns are deleted or
    // inserted.
    ColumnGrid d = makeDay(12, 16);
    d.grid.setCell(RowRemark, 0, "A");
    d.grid.setCell(RowRemark, 8, "B");
    DeleteColumn(d, 0);
    EXPECT_EQ(d.grid.cell(RowRemark, 0), "A");
    EXPECT_EQ(d.grid.cell(RowRemark, 8), "B");
    InsertColumn(d, 0, 0);
    EXPECT_EQ(d.grid.cell(RowRemark, 0), "A");
    EXPECT_EQ(d.grid.cell(RowRemark, 8), "B");
}

TEST(ColumnOperations, InsertPushesIntoNextSheet)
{
    // Inserting at 3 shifts columns 3 to 9 right by one, so glucose "107" moves from column 7 to
    // 8. used grows to 11.
    ColumnGrid d = makeDay(10, 16);
    InsertColumn(d, 3, 0);
    EXPECT_EQ(d.used, 11);
    EXPECT_EQ(glucose(d, 2), "102");
    EXPECT_EQ(glucose(d, 3), "");
    EXPECT_EQ(d.grid.cell(RowBE, 3), "-"); // keeps sheet 0 counting eight columns
    EXPECT_EQ(d.grid.cell(RowTimes, 3), "");
    EXPECT_EQ(glucose(d, 4), "103");
    EXPECT_EQ(glucose(d, 8), "107"); // old column 8 moved to sheet 1
    EXPECT_EQ(glucose(d, 10), "109");
}

TEST(ColumnOperations, InsertOnLastSheetNeedsNoPlaceholder)
{
    // With a single sheet, the inserted column stays fully empty and old column 4 ends at 5.
    ColumnGrid d = makeDay(5, 8);
    InsertColumn(d, 1, 0);
    EXPECT_EQ(d.used, 6);
    EXPECT_EQ(d.grid.cell(RowBE, 1), "");
    EXPECT_EQ(glucose(d, 5), "104");
}

TEST(ColumnOperations, SortByTime)
{
    ColumnGrid d;
    d.grid.resize(8);
    // "1:30p" sorts as 13:30, between 10:00 and 22:00, and the empty time sorts first.
    const char *times[] = {"10:00", "07:00", "22:00", "", "1:30p"};
    for (int c = 0; c < 5; ++c) {
        d.grid.setCell(RowTimes, c, times[c]);
        d.grid.setCell(RowGlucose, c, QString::number(c));
        d.grid.setCell(RowBE, c, QString::number(c * 10));
    }
    d.grid.setCell(RowRemark, 0, "stays");
    d.used = 5;
    // Glucose and BE move with their time, while the remark at column 0 stays.
    SortColumns(d);
    const char *sorted[] = {"", "07:00", "10:00", "1:30p", "22:00"};
    const char *values[] = {"3", "1", "0", "4", "2"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(d.grid.cell(RowTimes, c), QString(sorted[c])) << c;
        EXPECT_EQ(glucose(d, c), QString(values[c])) << c;
        EXPECT_EQ(d.grid.cell(RowBE, c), QString::number(QString(values[c]).toInt() * 10)) << c;
    }
    EXPECT_EQ(d.grid.cell(RowRemark, 0), "stays");
}

TEST(CompressSheet, ClosesTheRightMostGap)
{
    struct Case {
        // A column counts as filled when it holds a value; every column has a time. The rightmost
        // gap is closed by shifting the columns to its right one step left, e.g. "01111111"
        // becomes "11111110". A full sheet reports false.
        const char *filled; // '1' = column holds a value
        bool moved;
        const char *after;
    } cases[] = {
        {"11111001", true, "11111010"}, {"10000001", true, "10000010"}, {"11111111", false, "11111111"},
        {"11111110", true, "11111110"}, {"01111111", true, "11111110"},
    };
    for (const Case &c : cases) {
        std::array<DayRow, kDataRows> rows;
        for (int col = 0; col < 8; ++col) {
            rows[RowTimes][col] = QStringLiteral("%1:00").arg(10 + col);
            if (c.filled[col] == '1')
                rows[RowBE][col] = QString::number(col + 1);
        }
        EXPECT_EQ(CompressSheet(rows), c.moved) << c.filled;
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(!rows[RowBE][col].isEmpty(), c.after[col] == '1') << c.filled << " column " << col;
        EXPECT_EQ(rows[RowTimes][7], "17:00") << "column 8 keeps its time";
    }
    // Values and time travel together.
    std::array<DayRow, kDataRows> rows;
    for (int col = 0; col < 8; ++col)
        rows[RowTimes][col] = QStringLiteral("%1:00").arg(10 + col);
    // The gap is columns 1 to 6; only column 7 lies right of the rightmost gap at 6, so it alone
    // moves, and column 0 is untouched.
    rows[RowGlucose][0] = "120";
    rows[RowPressure][7] = "120/80";
    rows[RowGlucose][7] = "150";
    ASSERT_TRUE(CompressSheet(rows));
    EXPECT_EQ(rows[RowGlucose][6], "150");
    EXPECT_EQ(rows[RowPressure][6], "120/80");
    // The time is copied with the values; the emptied column 7 loses its values but keeps "17:00",
    // as the first loop checks.
    EXPECT_EQ(rows[RowTimes][6], "17:00");
    EXPECT_EQ(rows[RowGlucose][7], "");
    EXPECT_EQ(rows[RowPressure][7], "");
}
