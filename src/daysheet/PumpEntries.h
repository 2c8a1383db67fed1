#pragma once
// Pump mode of the day sheet: what choosing in the basal and bolus pick lists does to the
// sheet, the one basal-profile marker a day carries, the dual / delayed bolus panel and the
// automatic insertion of the weekday's profile on today's sheet. QtCore only; the page and
// glykodo-cli both go through these.
#include "pump/BasalProfiles.h"
#include "store/DaySheetState.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace PumpEntries
{
// The basal entry chosen for column `column` (1..8). `entered` is what the entry enters (a
// profile's Sum found by ID, a code, or an accepted temporary rate's total); `id` the profile
// (0 for a code). A profile empties the box that carried the day's former profile, since a day
// carries one profile; a code over the profile's own column removes the marker.
void ChooseBasal(DaySheetState &state, int column, int id, const QString &entered);

// The entry of the basal list to preselect for a column: the profile entry of the day's marker
// in the marker's column, else the code entry equal to the box text; -1 when none.
int BasalPreselection(const QVector<BasalListEntry> &list, const DaySheetState &state, int column);

enum class BolusKind { Dual = 0, Delayed = 1 };
// "Dualbolus" when the box holds "+", "Verzögerter Bolus" when it ends in ">", else none.
std::optional<BolusKind> BolusPreselection(const QString &boxText);
// The two entries of the bolus list (language texts 579, 580).
QStringList BolusListTexts();

// The bolus cell the panel writes: "2+3>" or "3>". Only a numeric delayed amount and an empty
// or numeric normal amount (ignored for a delayed bolus alone) are accepted.
std::optional<QString> BolusCellText(BolusKind kind, const QString &normal, const QString &delayed);
// The remark with "; " (when it had text) and text 578 for the time and the delay appended.
// Line breaks and "#" of the delay are dropped: the remark is one stored value.
QString RemarkWithDelayedBolus(const QString &remark, const QString &timeText, const QString &delay);

// The automatic insertion of the weekday's basal profile.
struct InsertResult {
    bool inserted = false;
    QString text;   // what went into the first basal box
    int id = 0;     // the profile marked
    QString reason; // why nothing happened
};
// Decides and, when it applies, writes into the state (first basal box, marker in column 1).
// `state` holds the loaded sheet of `state.date`; `anySheetMarked` tells whether a sheet of
// the day already carries a marker.
InsertResult ApplyAutoInsert(DaySheetState &state, const PumpFile &pump, bool settingOn, const QDate &today,
                             bool anySheetMarked);
// True when a basal cell of any sheet of the day, as stored, carries a profile marker.
bool DayHasProfileMarker(const QDate &date, const QString &dataDirectory);
} // namespace PumpEntries
