#pragma once
// Day-sheet operations that touch the month file beyond SaveDay: removing an empty last
// sheet, the column operations over the whole day, and the files the page opens or starts.
#include "store/DaySheetState.h"

#include <QDate>
#include <QString>

namespace DaySheet
{

// The day's last sheet is empty and the user steps back from it: "-NS" drops by one, the
// removal is recorded for the handheld merge, and the sheet's remark (if any) is appended to
// the previous sheet's remark. False when the month file could not be written.
bool RemoveEmptyLastSheet(const DaySheetState &state);

enum class ColumnOp { Delete, Insert, Sort };
// Reads the whole day, applies the operation at column index k (0-based across sheets) and
// writes the day back with its deletion records. False when the file could not be written.
bool ApplyColumnOperation(const QDate &date, ColumnOp op, int k, int currentSheet);

// The help document F1 opens: the first that exists of Glykodo.pdf (German only),
// Glykodo<lang>.pdf, GlykodoEN.pdf, QuickStartDe.doc (German only), QuickStartEn.doc; else
// Glykodo.pdf. `programFolder` ends with "/".
QString HelpDocumentPath(const QString &programFolder, const QString &language);

// The nutrition program: "Bin/GlykodoG" below the program folder, else "GlykodoG" in it
// (either with or without ".exe"); empty when none exists.
QString NutritionProgramPath(const QString &programFolder);
bool NutritionDatabaseExists(const QString &programFolder);

} // namespace DaySheet
