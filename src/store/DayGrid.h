#pragma once
// The day grid: all sheets of one day as 8 rows by 8 columns per sheet (columns 0..7 are the
// first sheet, 8..15 the second, ...). Rows: 0 times, 1 glucose, 2 acetone, 3 BE, 4 bolus,
// 5 basal, 6 blood pressure, 7 remark (only in each sheet's first column).
// Used by the column operations, the reports and the meter merge: read a day with ReadDayGrid,
// change cells, write it back with WriteDayGrid (which records the emptied cells for the
// handheld merge by comparing with what is on disk).
#include "store/DaySheetState.h"

#include <QDate>
#include <QString>
#include <QVector>

class DayGrid
{
  public:
    explicit DayGrid(int columns = kColumns) { resize(columns); }
    int columnCount() const { return int(m_columns.size()); }
    // Grows or shrinks to whole columns; new cells are empty.
    void resize(int columns);
    // Reading outside the grid gives an empty cell; writing outside grows it.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &value);
    bool operator==(const DayGrid &o) const { return m_columns == o.m_columns; }

  private:
    QVector<std::array<QString, 8>> m_columns; // per column: rows 0..7
};

// Reads all sheets of a day from the current data directory's month file. Times rows that are
// stored empty read as the default times (single empty cells stay empty). Returns the last
// used column (rows 1..6 non-empty) plus one; with `full` at least 8.
int ReadDayGrid(const QDate &date, bool full, DayGrid &grid);

// Writes the whole day from `grid`, `usedColumns` = number of used columns (8 per sheet):
// every sheet up to (usedColumns-1)/8, plus an empty further sheet when the count is a
// multiple of 8, "-NS", a stamp per sheet, and the deletion records against the day as it is
// on disk. Returns false when the file could not be written; does nothing (returns true) while
// a meter import runs in test mode.
bool WriteDayGrid(const QDate &date, const DayGrid &grid, int usedColumns);

// Meter import test mode: while on, WriteDayGrid changes no file.
void SetDayGridTestMode(bool on);
bool DayGridTestMode();

// Fills the empty cells of eight times ("t1#t2#...#t8#") from `previous` ("hh:mm" or empty):
// the gap up to the next given time (or 23:59) is divided evenly, halves to even, each filled
// time shown rounded down to 5 minutes in the current clock mode. Given times come back as
// 24-hour "hh:mm". `previous` becomes the last slot.
QString FillTimes(const QString &times, QString &previous);
