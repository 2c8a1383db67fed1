/*
 * Column edits of the day sheet, done on in-memory grids before they are written back. The three
 * grid helpers move only rows RowTimes..RowPressure, so the remark row of each sheet stays in
 * place. DeleteColumn, InsertColumn and SortColumns work on the whole day through ColumnGrid.used.
 * CompressSheet and ColumnValues work on the eight columns of the sheet on screen.
 */
#include "daysheet/ColumnOperations.h"

#include "store/mGlobSub.h"

namespace DaySheet
{

namespace
{
void copyData(DayGrid &g, int to, int from)
{
    for (int r = RowTimes; r <= RowPressure; ++r)
        g.setCell(r, to, g.cell(r, from));
}
void clearData(DayGrid &g, int column)
{
    for (int r = RowTimes; r <= RowPressure; ++r)
        g.setCell(r, column, QString());
}
void swapData(DayGrid &g, int a, int b)
{
    for (int r = RowTimes; r <= RowPressure; ++r) {
        const QString t = g.cell(r, a);
        g.setCell(r, a, g.cell(r, b));
        g.setCell(r, b, t);
    }
}
// An empty time sorts first as "00:00". Other times go through To24h so that morning and afternoon
// entries compare correctly as text.
QString sortTime(const DayGrid &g, int column)
{
    const QString t = g.cell(RowTimes, column).trimmed();
    return t.isEmpty() ? QStringLiteral("00:00") : To24h(t);
}
} // namespace

void DeleteColumn(ColumnGrid &d, int k)
{
    // A column beyond the used range is already empty; lowering the count would drop the
    // last used column instead.
    if (k < 0 || k >= d.used)
        return;
    DayGrid &g = d.grid;
    // Column `used` is read as the source of the last shift and then cleared, so the old last
    // column does not stay duplicated.
    for (int c = k; c < d.used; ++c)
        copyData(g, c, c + 1);
    clearData(g, d.used);
    d.used -= 1;
    const int n = d.used;
    // Example: with 17 used columns, deleting one leaves 16. Sheet 2 (column 16) is now empty, so
    // its remark joins the remark at column 8.
    if (n >= 8 && n % 8 == 0) {
        // The day's last sheet is now empty: keep its remark on the sheet before.
        const QString removed = g.cell(RowRemark, n).trimmed();
        if (!removed.isEmpty()) {
            const QString prev = g.cell(RowRemark, n - 8).trimmed();
            g.setCell(RowRemark, n - 8, prev.isEmpty() ? removed : prev + QStringLiteral("||") + removed);
            g.setCell(RowRemark, n, QString());
        }
    }
}

void InsertColumn(ColumnGrid &d, int k, int currentSheet)
{
    // Before an unused column nothing would move: the day stays as it is.
    if (k < 0 || k >= d.used)
        return;
    DayGrid &g = d.grid;
    // The shift writes into column `used`, so the grid is enlarged before copying when it is too
    // small.
    if (g.columnCount() < d.used + 2)
        g.resize(d.used + 2);
    for (int c = d.used; c > k; --c)
        copyData(g, c, c - 1);
    clearData(g, k);
    // Example: with 12 used columns, used / 8 = 1. Inserting on sheet 0 marks the new column's BE
    // with "-" because sheet 1 still follows.
    if (currentSheet < d.used / 8)
        g.setCell(RowBE, k, QStringLiteral("-"));
    d.used += 1;
}

void SortColumns(ColumnGrid &d)
{
    // A pairwise exchange sort over the used columns, with O(n²) comparisons. Equal times never
    // swap.
    for (int i = 0; i < d.used; ++i)
        for (int j = i + 1; j < d.used; ++j)
            if (sortTime(d.grid, i) > sortTime(d.grid, j))
                swapData(d.grid, i, j);
}

QString ColumnValues(const std::array<DayRow, kDataRows> &rows, int column)
{
    QString s;
    // Only the value rows are joined, not the time, so a column that has just a time counts as
    // empty.
    for (int r = RowGlucose; r <= RowPressure; ++r)
        s += rows[r][column];
    return s;
}

bool CompressSheet(std::array<DayRow, kDataRows> &rows)
{
    int empty = -1;
    // The search runs from the right and stops at the first empty column found, so the right-most
    // empty column is the one removed.
    for (int c = kColumns - 1; c >= 0 && empty < 0; --c)
        if (ColumnValues(rows, c).trimmed().isEmpty())
            empty = c;
    if (empty < 0)
        return false;
    for (int c = empty; c < kColumns - 1; ++c)
        for (int r = RowTimes; r <= RowPressure; ++r)
            rows[r][c] = rows[r][c + 1];
    // The time row is not cleared, so the last column keeps the time it already had.
    for (int r = RowGlucose; r <= RowPressure; ++r)
        rows[r][kColumns - 1].clear();
    return true;
}

} // namespace DaySheet
