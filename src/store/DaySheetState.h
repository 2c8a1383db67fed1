#pragma once
// The state of the day sheet that the month-file routines fill and read: which day and sheet
// is shown, the rows as shown and as loaded (the loaded copy feeds the deletion records the
// handheld merge needs), the change flag and the pump's basal-profile marker.
// The day-sheet page owns one instance and binds its controls to it.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>

// Eight cells of one row, in column order.
using DayRow = std::array<QString, 8>;

// Grid rows of a sheet; also the index into DaySheetState::rows.
// Deletion records number these rows one higher (times = 1 ... blood pressure = 7, remark = 8).
enum DayRowIndex {
    RowTimes = 0,
    RowGlucose = 1,
    RowAcetone = 2,
    RowBE = 3,
    RowBolus = 4,
    RowBasal = 5,
    RowPressure = 6,
    RowRemark = 7, // grid only: the remark sits in the sheet's first column
};
inline constexpr int kDataRows = 7; // times .. blood pressure
inline constexpr int kColumns = 8;  // columns per sheet
// Upper bound for the further sheets of one day; a damaged "-NS" never makes us allocate more.
inline constexpr int kMaxExtraSheets = 99;

class DaySheetState
{
  public:
    QDate date;          // the day on screen
    int sheet = 0;       // 0 = first sheet
    int extraSheets = 0; // the day's "-NS"

    // Rows as shown: times are the header captions (never empty after LoadDay), glucose the
    // shown captions (converted when the automatic unit conversion is on).
    std::array<DayRow, kDataRows> rows;
    QString remark; // line breaks as "\n"

    // As loaded (for the deletion records); refreshed by LoadDay and by each record operation.
    std::array<DayRow, kDataRows> loadedRows;
    QString loadedRemark;

    // Pump mode: basal-profile number and the column (0..7) that carried it; -1 = none.
    int basalProfile = 0;
    int basalProfileColumn = -1;

    // Column default times (each "hh:mm" or AM/PM form); set from DefaultTimes() by LoadDay
    // when empty.
    DayRow defaultTimes;

    bool changed() const { return m_changed; }
    QDateTime changeTime() const { return m_changeTime; }
    // Every edit sets the flag and records the moment; loading and saving clear it.
    void markChanged();
    void clearChanged();

    // Base key of the shown sheet: "7" or "7-1".
    QString baseKey() const;

  private:
    bool m_changed = false;
    QDateTime m_changeTime;
};
