#pragma once
// Column operations of the day sheet on in-memory grids: delete, insert and sort columns of a
// whole day (all sheets), and compress the sheet on screen.
#include "store/DayGrid.h"
#include "store/DaySheetState.h"

#include <array>

namespace DaySheet
{

// A day as ReadDayGrid gives it: the remark of sheet s is row 7 of column s x 8 and never
// moves with the columns; `used` is the last column with a value in rows 1..6, plus one.
struct ColumnGrid {
    DayGrid grid;
    int used = 0;
};

// Column k (0-based across sheets) removed; later columns move left. A remark of a sheet that
// became empty joins the previous sheet's remark after "||". A column beyond the used range
// is already empty: nothing changes.
void DeleteColumn(ColumnGrid &grid, int k);
// An empty column at k; later columns move right. When the column is not on the day's last
// used sheet, its BE cell gets "-" so that sheet keeps eight used columns.
void InsertColumn(ColumnGrid &grid, int k, int currentSheet);
// Columns in time order (empty time = "00:00"); remarks stay with their sheet.
void SortColumns(ColumnGrid &grid);

// The right-most column without any value closes up: every later column takes its right-hand
// neighbour's values and time; column 8 becomes empty but keeps its time. False when no
// column of the sheet is empty.
bool CompressSheet(std::array<DayRow, kDataRows> &rows);

// The six value texts of one column joined (glucose .. blood pressure).
QString ColumnValues(const std::array<DayRow, kDataRows> &rows, int column);

} // namespace DaySheet
