/*
 * Holds a day's sheets as a grid of strings, one column per slot and one row per kind of value,
 * and moves it between the month file and memory. ReadDayGrid reads the day's record and lays out
 * each sheet in eight columns, putting default times where a sheet's times row is wholly empty.
 * WriteDayGrid first rereads the day as stored. It then builds one batch of key writes: filled-in
 * times, value rows, remark and stamp per sheet, plus "-NS". It compares each cell with the stored
 * one to record or clear deletions, and saves the deletion file only after the month file is
 * written. The test-mode flag is one file-level global shared by all callers.
 */
#include "store/DayGrid.h"

#include "store/Clock.h"
#include "store/DeletionRecords.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/StoredText.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace
{
bool g_testMode = false;

QString hhmm(long minutes)
{
    // Clamped to 0..1439, then zero-padded: 605 gives "10:05", -3 gives "00:00".
    minutes = qBound(0L, minutes, 23L * 60 + 59);
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Indexed by row; the glucose row has no suffix, so its key is the base key itself.
const char *const kRowSuffix[7] = {"-Zeiten", "", "-Aceton", "-Be", "-Bolus", "-Basis", "-Blutdruck"};
} // namespace

void DayGrid::resize(int columns)
{
    m_columns.resize(qMax(0, columns));
}

QString DayGrid::cell(int row, int column) const
{
    if (row < 0 || row > RowRemark || column < 0 || column >= m_columns.size())
        return {};
    return m_columns[column][row];
}

void DayGrid::setCell(int row, int column, const QString &value)
{
    // Out-of-range rows and negative columns are ignored; only columns past the end grow the grid.
    if (row < 0 || row > RowRemark || column < 0)
        return;
    if (column >= m_columns.size())
        m_columns.resize(column + 1);
    m_columns[column][row] = value;
}

void SetDayGridTestMode(bool on)
{
    g_testMode = on;
}
bool DayGridTestMode()
{
    return g_testMode;
}

QString FillTimes(const QString &times, QString &previous)
{
    const DayRow in = SplitRow(times);
    // a holds the latest time in minutes, starting at previous or at midnight when previous is
    // empty.
    long a = previous.trimmed().isEmpty() ? 0 : MinutesOf(To24h(previous.trimmed()));
    DayRow out;
    for (int i = 0; i < kColumns; ++i) {
        if (!in[i].trimmed().isEmpty()) {
            out[i] = To24h(in[i].trimmed());
            a = MinutesOf(out[i]);
            continue;
        }
        int j = i + 1;
        while (j < kColumns && in[j].trimmed().isEmpty())
            ++j;
        // j is the next given time, or 23:59 when none follows.
        const long target = j < kColumns ? MinutesOf(To24h(in[j].trimmed())) : 23L * 60 + 59;
        // The gap from a to j spans j-i+1 steps and this slot takes one of them; later empty slots
        // recompute from the new a. Example: a=480 (8:00) and a given 9:00 at i+1 give 60/2=30, so
        // 8:30.
        const double step = double(target - a) / double(j - i + 1);
        // a keeps the minute from before FormatTime, so the next step starts from the unformatted
        // value.
        a = qBound(0L, a + long(RoundHalfEven(step)), 23L * 60 + 59);
        out[i] = FormatTime(hhmm(a), true);
    }
    previous = out[kColumns - 1];
    return JoinRow(out);
}

int ReadDayGrid(const QDate &date, bool full, DayGrid &grid)
{
    const MonthFileLocation loc = MonthFileOf(date);
    const MonthFileReader r(loc.path, loc.section);
    const DayRecord rec = ReadDayRecord(r, date.day());
    const DayRow defaults = DefaultTimes();
    // One column block per sheet: one extra sheet gives 16 columns.
    grid = DayGrid((rec.extraSheets + 1) * kColumns);
    int last = -1;
    for (int s = 0; s <= rec.extraSheets; ++s) {
        const SheetRecord &sh = rec.sheets[s];
        // Only a times row that is wholly empty gets the defaults; single empty cells stay empty.
        const bool noTimes = RowIsEmpty(sh.rows[RowTimes]);
        for (int j = 0; j < kColumns; ++j) {
            const int col = s * kColumns + j;
            grid.setCell(RowTimes, col, noTimes ? defaults[j] : sh.rows[RowTimes][j]);
            for (int row = RowGlucose; row <= RowPressure; ++row) {
                grid.setCell(row, col, sh.rows[row][j]);
                if (!sh.rows[row][j].isEmpty())
                    last = qMax(last, col);
            }
        }
        grid.setCell(RowRemark, s * kColumns, sh.remark.trimmed());
    }
    const int used = last + 1;
    // A last value in column 2 gives 3; with full it gives 8. An empty day gives 0, or 8 with
    // full.
    return full && used < kColumns ? kColumns : used;
}

bool WriteDayGrid(const QDate &date, const DayGrid &grid, int usedColumns)
{
    if (g_testMode)
        return true;
    // At most 100 sheets, i.e. 800 columns.
    const int q = qBound(0, usedColumns, (kMaxExtraSheets + 1) * kColumns);
    const MonthFileLocation loc = MonthFileOf(date);
    // What is on disk now is the loaded grid the deletion records compare with.
    DayGrid loaded;
    // The state on disk before this write is what the deletion records are compared against.
    ReadDayGrid(date, false, loaded);
    const int loadedColumns = loaded.columnCount();
    const QString stamp = FormatTimeStamp(Clock::now(), true);
    const QDateTime now = Clock::now();
    DeletionFile deletions(Paths::DataDirectory());
    const int day = date.day();

    // Remarks as stored, per written sheet. A sheet's remark stays even when the sheet has no
    // values; the remark of a sheet the day no longer keeps joins the last kept sheet's remark,
    // so no remark is dropped with its sheet.
    const int ns = q > 0 ? (q - 1) / kColumns : 0;
    // Sized for the write loop, which goes to q/kColumns; that is one sheet past ns when q is a
    // multiple of 8, and that entry stays empty.
    QVector<QString> remarks(q / kColumns + 1);
    for (int k = 0; k <= ns; ++k)
        remarks[k] = MultiLineForStore(grid.cell(RowRemark, k * kColumns).trimmed());
    // Remarks of sheets past ns are appended with "||", e.g. sheet 1 "y" with dropped sheet 2 "x"
    // gives "y||x".
    for (int c = (ns + 1) * kColumns; c < grid.columnCount(); c += kColumns) {
        const QString dropped = MultiLineForStore(grid.cell(RowRemark, c).trimmed());
        if (!dropped.isEmpty())
            remarks[ns] = remarks[ns].isEmpty() ? dropped : remarks[ns] + QStringLiteral("||") + dropped;
    }

    KeyWrites writes;
    for (int k = 0; k <= q / kColumns; ++k) {
        const QString base = SheetBaseKey(day, k);
        // Cells are single-line values; the remark keeps its line breaks as "||".
        auto cellAt = [&](int row, int j) {
            const int t = k * kColumns + j;
            // Columns at or past q write as empty.
            return t < q ? SingleLineForStore(grid.cell(row, t)) : QString();
        };
        DayRow times;
        for (int j = 0; j < kColumns; ++j)
            times[j] = cellAt(RowTimes, j);
        // Each sheet's times are filled from midnight, because prev starts empty.
        QString prev;
        writes.append({base + QString::fromLatin1(kRowSuffix[0]), FillTimes(JoinRow(times), prev)});
        for (int row = RowGlucose; row <= RowPressure; ++row) {
            DayRow cells;
            for (int j = 0; j < kColumns; ++j)
                cells[j] = cellAt(row, j);
            writes.append({base + QString::fromLatin1(kRowSuffix[row]), JoinRow(cells)});
        }
        writes.append({base + QStringLiteral("-Bem"), remarks[k]});
        for (int row = RowTimes; row <= RowPressure; ++row) {
            for (int j = 0; j < kColumns; ++j) {
                const int t = k * kColumns + j;
                // Deletion records number rows one higher than the grid.
                const QString key = DeletionKey(date, k, row + 1, j);
                const bool inLoaded = t < loadedColumns;
                const bool inNew = t < q;
                if (inLoaded && !inNew) {
                    // Only a value that was there can have been deleted.
                    if (!loaded.cell(row, t).isEmpty())
                        deletions.record(key, now);
                } else if (inLoaded && inNew) {
                    const bool newEmpty = cellAt(row, j).isEmpty();
                    const bool oldEmpty = loaded.cell(row, t).isEmpty();
                    if (newEmpty && !oldEmpty)
                        deletions.record(key, now);
                    else if (!newEmpty && oldEmpty)
                        deletions.clear(key);
                } else if (inNew) {
                    // A column that is new beyond the loaded day clears any old record, whether or
                    // not it now has a value.
                    deletions.clear(key);
                }
            }
        }
        writes.append({base + QStringLiteral("-LastUpd"), stamp});
    }
    writes.append({QString::number(day) + QStringLiteral("-NS"), QString::number(ns)});
    if (q % kColumns == 0)
        writes.append({SheetBaseKey(day, ns + 1) + QStringLiteral("-Bem"), QString()});

    // When the month file is not written, the deletion records are not saved either, so they keep
    // matching the file.
    if (!WriteKeysOnce(loc.path, loc.section, writes))
        return false;
    deletions.save();
    return true;
}
