#pragma once
// Month files: one INI file per calendar month and patient, "GlykodoData<yyyy>-<MM>.dat" in
// the data directory, one section named by the month number ("4"), and per day and sheet the
// keys <base>, <base>-Zeiten, -Aceton, -BE, -Bolus, -Basis, -Blutdruck, -Bem, -Gew, -LastUpd
// (<base> = "7" for the first sheet, "7-1" for the second), plus <day>-NS, the number of
// further sheets. Rows hold eight cells, each followed by "#".
//
// Readers for other parts of the program:
//   - the day sheet:  LoadDay / SaveDay over a DaySheetState (this header);
//   - column operations, reports, meter merge: ReadDayGrid / WriteDayGrid (DayGrid.h);
//   - statistics and bulk readers: ReadMonthDays, which parses one month file once and returns
//     every day with all its sheets.
#include "store/DaySheetState.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

struct MonthFileLocation {
    QString path;    // data directory + "GlykodoData2004-04.dat"
    QString section; // month without leading zero: "4"
    QString dayKey;  // day without leading zero: "7"
};

// The month file of a date in the current data directory (Paths::DataDirectory()).
MonthFileLocation MonthFileOf(const QDate &date);
// The same in a given data directory (with or without trailing "/").
MonthFileLocation MonthFileOf(const QDate &date, const QString &dataDirectory);

// "7" for sheet 0, "7-2" for sheet 2.
QString SheetBaseKey(int day, int sheet);

// One trailing "#" removed, split at "#", cut or padded to eight cells; empty text: 8 empty.
DayRow SplitRow(const QString &value);
// Each cell followed by "#" (always eight "#").
QString JoinRow(const DayRow &cells);
// As SaveDay writes a data row: all cells empty gives an empty value, else JoinRow.
QString RowValue(const DayRow &cells);
bool RowIsEmpty(const DayRow &cells);

// The system's default column times: "Default-Uhrzeiten" where set, else the built-in
// 03:00 07:00 10:00 13:00 16:00 18:00 20:00 22:00 (AM/PM mode: 3:00a ... 10:00p).
DayRow DefaultTimes();

// Sheet count "-NS" as stored: not a number or negative gives 0; a value above
// kMaxExtraSheets is taken as the highest sheet that really has keys (at most the bound).
int ExtraSheetsOf(const QString &storedValue, const QStringList &sectionKeys, int day);

// One month file's section, read once. Keys are looked up without case. Desktop files follow
// the INI store's reading rules; handheld (UTF-16) files are decoded whole, without the
// store's 10000-character section window, so no day of a long month is lost.
class MonthFileReader
{
  public:
    MonthFileReader() = default;
    MonthFileReader(const QString &path, const QString &section) { open(path, section); }
    // False when the file does not exist (reads then give empty values).
    bool open(const QString &path, const QString &section);
    QString value(const QString &key) const { return m_values.value(key.toLower()); }
    // The same for a key already in lower case.
    QString lowerValue(const QString &lowerKey) const { return m_values.value(lowerKey); }
    const QStringList &keys() const { return m_keys; }
    bool isHandheld() const { return m_handheld; }

  private:
    QHash<QString, QString> m_values; // lower-case key -> value
    QStringList m_keys;               // in file order
    bool m_handheld = false;
};

// One sheet of a day as stored (no defaults filled, no unit conversion).
struct SheetRecord {
    std::array<DayRow, kDataRows> rows; // RowTimes .. RowPressure
    QString remark;                     // "||" already turned into "\n"
    QString lastUpd;
};
struct DayRecord {
    int day = 0;
    int extraSheets = 0;
    QVector<SheetRecord> sheets; // extraSheets + 1 entries
    QString weight;              // "<day>-Gew" as typed
};

// Every day 1..31 of a month file that has at least one key, in day order.
QVector<DayRecord> ReadMonthDays(const QString &path, int month);
QVector<DayRecord> ReadMonthDays(int year, int month, const QString &dataDirectory);
// One day (empty record when the day has no keys).
DayRecord ReadDayRecord(const MonthFileReader &reader, int day);

struct LoadDayOptions {
    bool pumpMode = false; // basal cells may carry ":<profile>"
};

// Reads the state's current sheet of its current date (state.date, state.sheet) into the
// state: rows, remark, header times (defaults and FillTimes applied), extraSheets, the basal
// profile marker; the loaded copy for the deletion records; clears the change flag.
// Glucose cells convert into the profile unit when ValueSettings().convertUnits is on.
void LoadDay(DaySheetState &state, const LoadDayOptions &options = {});

struct SaveDayOptions {
    QDateTime changeTime;       // invalid: now
    bool skipTimeStamp = false; // do not write "-LastUpd"
    bool pumpMode = false;
    QString profileWeight; // written as "<day>-Gew" on the first of a month when > 0
};

// Writes the state's current sheet into the month file in one atomic rewrite, after the
// deletion-record comparison. Returns false when the file could not be written (the state then
// keeps its change flag so nothing typed is lost); clears the change flag on success.
bool SaveDay(DaySheetState &state, const SaveDayOptions &options = {});

// Ordered key writes into one section.
using KeyWrites = QVector<QPair<QString, QString>>;
// Writes the keys in order through the INI store (same placement as single writes) in one
// atomic rewrite; a handheld file becomes a desktop file at its first write. True when the
// file afterwards holds every value (false on a failed write: nothing may count as saved).
bool WriteKeysOnce(const QString &path, const QString &section, const KeyWrites &writes);
// The same over several sections (a profile save).
struct SectionKeyWrite {
    QString section, key, value;
};
bool WriteKeysOnce(const QString &path, const QVector<SectionKeyWrite> &writes);

// Writes "<day>-Gew" and "<day>-LastUpd" (now) into the day's month file: the weight history
// that a changed profile weight leaves.
bool WriteWeightHistory(const QDate &day, const QString &weightText, const QString &dataDirectory);
