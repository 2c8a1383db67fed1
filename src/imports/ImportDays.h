#pragma once
// Imported readings on their way into the month files: records of one time column, their
// collection by date and time, the walk that lays them out as day sheets of eight columns, and
// the day writer that stores those sheets (one atomic rewrite per month file).
#include "store/DaySheetState.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <array>

// Fields of a collected record.
enum ImportField {
    FieldDate = 0,
    FieldTime = 1,
    FieldGlucose = 2,
    FieldKetone = 3,
    FieldBE = 4,
    FieldBolus = 5,
    FieldBasal = 6,
    FieldSystolic = 7,
    FieldDiastolic = 8,
    FieldRemark = 9,
};

struct ImportRecord {
    QDate date;
    std::array<QString, 10> f; // FieldDate "dd.mm.yyyy" .. FieldRemark
    QString joined() const;    // the fields joined by TAB
};

// Collects values into records: a value joins the first record of its date whose time is less
// than the tolerance away and whose field can take it (empty; a bolus without "+" becomes
// "old+new"; remarks join any record of the date), else it starts a new record.
class ImportCollector
{
  public:
    explicit ImportCollector(int toleranceMinutes = 15) : m_tolerance(toleranceMinutes) {}
    void collect(const QDate &date, const QString &time, const QString &value, int field);
    // One record of its own (no merging by time).
    ImportRecord &append(const QDate &date, const QString &time);
    const QVector<ImportRecord> &records() const { return m_records; }
    // Sorted by date, then the 24-hour time, then the record's text.
    QVector<ImportRecord> sorted() const;

  private:
    int m_tolerance;
    QVector<ImportRecord> m_records;
    QHash<QDate, QVector<int>> m_byDate;
};

// The tolerance setting "Import"/"Compress_Minutes" (default 15, bounded to 5..60).
int CompressMinutes();

// One day sheet as an import writes it: up to eight columns in order.
struct ImportSheet {
    QDate date;
    int sheet = 0;
    int columns = 0;
    std::array<DayRow, kDataRows> rows; // columns 0..columns-1 used, not spread yet
    QStringList remarks;                // the records' non-empty remarks
};

// The walk over sorted records: a new sheet at every new date (sheet 0) and after eight columns
// of one date (next sheet).
QVector<ImportSheet> BuildImportSheets(const QVector<ImportRecord> &sorted);

// Spreads n used columns over the eight cells: 8 fill all, 5..7 start at the second cell, 1..4
// take every second cell from the second on.
DayRow SpreadColumns(const DayRow &used, int n);

struct ImportWriteResult {
    bool ok = true;
    int days = 0; // distinct dates written
    QString error;
};

enum class ImportWriteMode {
    Files,  // empty rows cleared where the file holds values; remarks written
    Diabass // empty rows left alone; no remark
};
// Writes the sheets (sorted by date) into the month files of the data directory: one atomic
// rewrite per month file. Each sheet gets its own "-LastUpd"; "-NS" never goes down.
ImportWriteResult WriteImportSheets(const QVector<ImportSheet> &sheets, const QString &dataDirectory,
                                    ImportWriteMode mode);

// A field as read from an outside file: "#" (the cell separator) becomes a blank, line breaks
// and surrounding blanks are dropped.
QString CleanImportField(const QString &text);
// "4.5" / "2,25" read with either separator and rounded half up to one decimal, written as the
// system writes numbers; other texts ("4+2", "12*") unchanged.
QString RoundedImportNumber(const QString &text);
// A date "dd.mm.yyyy", "d.m.yyyy" or "yyyy-mm-dd" that names a real day; invalid otherwise.
QDate ParseImportDay(const QString &text);
