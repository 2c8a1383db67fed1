#pragma once
// Rules of the day sheet that do not depend on widgets: glucose bands and colours, entry
// normalisation and checks, sheet buttons, time stamping of a glucose entry, keyboard moves.
#include "store/DaySheetState.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace DaySheet
{

inline constexpr int kBands = 7;

// Rows of the current cell: 1 times, 2 glucose, 3 acetone, 4 BE, 5 bolus, 6 basal, 7 pressure.
enum CellRow : int { CellTimes = 1, CellGlucose, CellAcetone, CellBE, CellBolus, CellBasal, CellPressure };

// ---- Glucose bands -------------------------------------------------------------------------
struct GlucoseBands {
    std::array<QString, 6> text;   // G1..G6 as shown beside the chart
    std::array<double, 6> value{}; // the same as numbers
    QString unitLabel;             // "mg/dl" or "mmol/l"
};
// Thresholds from the profile's target range (texts as typed) and unit.
GlucoseBands SetGlucoseBands(const QString &targetMin, const QString &targetMax, const QString &unit);
// Band 1..7 of a glucose cell text, 0 when the cell counts as empty.
int GlucoseBandOf(const QString &cellText, const GlucoseBands &bands);
int GlucoseBandOfValue(double value, const GlucoseBands &bands);

// ---- Colours -------------------------------------------------------------------------------
// Cell colour as 0xRRGGBB. Scheme 0 ("blau"): every cell light blue; otherwise by range.
quint32 BandColour(int colourScheme, int band);

// ---- Entry rules ---------------------------------------------------------------------------
// Bolus and basal fields on leaving: a non-digit last character becomes the "*" mark.
QString NormaliseInsulinEntry(const QString &text, bool pumpMode = false);
// BE field on leaving: a leading "," or "." gets a "0" in front.
QString NormaliseBEEntry(const QString &text);
// A plain number with "," or "." as decimal separator (no marks, sums or letters).
bool IsNumberText(const QString &text);
// Cells are stored between "#" separators on one line: strip what would break the row.
QString CleanCellText(const QString &text);
bool HasRowBreakingChars(const QString &text);

enum class EntryCheck { Ok, Empty, Invalid, TooHigh };
// A glucose entry: a number with at most one decimal separator, optionally followed by "-" or
// "--", or a lone "-" / "--". Values above the largest plausible reading are refused.
EntryCheck CheckGlucoseEntry(const QString &text, const QString &unit);
// Largest glucose value accepted, as shown in the message.
QString MaxGlucoseText(const QString &unit);

// Blood pressure: "120-80", "120 / 80", "120--80" all become "120/80"; empty stays empty.
// Returns nullopt when the text is not two whole numbers.
std::optional<QString> NormalisePressureEntry(const QString &text);

// A typed column time ("7", "0730", "7:30", "7:30p", ...). Returns the time in "HH:MM"
// 24-hour form, or nullopt for texts like "25:99" or "ab".
std::optional<QString> ParseTimeEntry(const QString &text);

// The month file keeps at most 9999 characters of a remark, with each line break stored as
// "||". Returns the longest leading part of `remark` that fits (the whole text when it fits).
inline constexpr int kMaxStoredRemark = 9999;
QString FitRemark(const QString &remark);

// Middle of the target range for an empty glucose box (0 decimals mg/dl, 1 decimal mmol/l).
QString GlucosePrefill(const QString &targetMin, const QString &targetMax, const QString &unit);
// Committing an untouched pre-filled box records nothing.
bool IsUntouchedPrefill(bool prefilled, const QString &boxText, const QString &prefill);

// ---- Time stamping of a glucose entry ------------------------------------------------------
enum class StampAction { None, Set, Ask };
StampAction DecideTimeStamp(const QString &columnTime, const QString &nowTime, bool always);

// ---- Sheet state ---------------------------------------------------------------------------
// Per column the six value texts (glucose, acetone, BE, bolus, basal, pressure) joined.
int ColumnFillState(const std::array<QString, kColumns> &joinedColumns);
struct SheetButtons {
    bool previous = false;
    bool next = false;
    bool compress = false;
};
SheetButtons ShowSheetButtons(int currentSheet, int furtherSheets, int fillState, bool eighthColumnHasValue);
// Remark of a removed last sheet appended to the previous sheet's remark.
QString AppendRemovedSheetRemark(const QString &previous, const QString &removed);

// ---- Keyboard ------------------------------------------------------------------------------
enum class Direction { Down, Up, Left, Right };
struct Cell {
    int column = 1;
    int row = CellGlucose;
    bool operator==(const Cell &) const = default;
};
std::optional<Cell> MoveCellTarget(Cell from, Direction d, bool acetoneVisible);
// Left leaves a field at caret 0; right at the end or with the whole text selected.
bool ArrowLeavesField(Direction d, int caret, int textLength, bool wholeTextSelected);

// ---- Insulin tooltip -----------------------------------------------------------------------
// 1 when the field refers to the first insulin (ends with a digit), 2 for the "*" mark, 0 empty.
int InsulinIndexOf(const QString &text);

} // namespace DaySheet
