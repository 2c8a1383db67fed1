/*
 * Implements the day-sheet operations that write to the month file or locate program files.
 * RemoveEmptyLastSheet edits the sheet count and remark keys directly in the month file, recording
 * the removal first. ApplyColumnOperation reads the whole day into a ColumnGrid, lets the
 * ColumnOperations functions change it, and writes it back. The path helpers resolve each file
 * name case-insensitively in the program folder and return the first candidate that exists.
 */
#include "daysheet/DaySheetActions.h"

#include "daysheet/ColumnOperations.h"
#include "daysheet/DaySheetRules.h"
#include "store/DayGrid.h"
#include "store/DeletionRecords.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/StoredText.h"
#include "store/cIniFile.h"

#include <QFileInfo>

namespace DaySheet
{

bool RemoveEmptyLastSheet(const DaySheetState &state)
{
    // Sheet 0 is never removed, and that case counts as success.
    if (state.sheet <= 0)
        return true;
    const MonthFileLocation loc = MonthFileOf(state.date);
    cIniFile file(loc.path);
    const int day = state.date.day();
    // The new count never drops below zero.
    const int newCount = qMax(0, state.extraSheets - 1);
    // The removal is recorded before the file changes.
    RecordSheetRemoval(state, true);
    try {
        file.Save(loc.section, loc.dayKey + QStringLiteral("-NS"), QString::number(newCount));
        const QString removed = MultiLineForStore(state.remark);
        if (!removed.trimmed().isEmpty()) {
            // The remark is appended to the previous sheet's remark key, and the removed sheet's
            // own remark key is then emptied.
            const QString prevKey = SheetBaseKey(day, state.sheet - 1) + QStringLiteral("-Bem");
            const QString prev = file.Load(loc.section, prevKey);
            file.Save(loc.section, prevKey, AppendRemovedSheetRemark(prev, removed));
            file.Save(loc.section, SheetBaseKey(day, state.sheet) + QStringLiteral("-Bem"), QString());
        }
    } catch (const IniError &) {
        return false;
    }
    // The store does not report failed writes: confirm the count really landed.
    return cIniFile(loc.path).Load(loc.section, loc.dayKey + QStringLiteral("-NS")) ==
           QString::number(newCount);
}

bool ApplyColumnOperation(const QDate &date, ColumnOp op, int k, int currentSheet)
{
    ColumnGrid d;
    // ReadDayGrid returns the used-column count that the column operations work from.
    d.used = ReadDayGrid(date, false, d.grid);
    switch (op) {
    case ColumnOp::Delete:
        DeleteColumn(d, k);
        break;
    case ColumnOp::Insert:
        InsertColumn(d, k, currentSheet);
        break;
    case ColumnOp::Sort:
        SortColumns(d);
        break;
    }
    // The whole day is written back with the updated count, even when the operation changed
    // nothing.
    return WriteDayGrid(date, d.grid, d.used);
}

QString HelpDocumentPath(const QString &folder, const QString &language)
{
    const bool german = language.compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0;
    QStringList candidates;
    if (german)
        candidates << QStringLiteral("Glykodo.pdf");
    // Example: language "fr" tries GlykodoFR.pdf, then GlykodoEN.pdf, then QuickStartEn.doc. "DE"
    // also tries Glykodo.pdf first and QuickStartDe.doc before the English guide.
    candidates << QStringLiteral("Glykodo") + language.toUpper() + QStringLiteral(".pdf")
               << QStringLiteral("GlykodoEN.pdf");
    if (german)
        candidates << QStringLiteral("QuickStartDe.doc");
    candidates << QStringLiteral("QuickStartEn.doc");
    for (const QString &name : candidates) {
        const QString path = Paths::ResolveCaseInsensitive(folder, name);
        if (QFileInfo::exists(path))
            return path;
    }
    // When nothing exists, the fallback path is returned even though no such file is there.
    return folder + QStringLiteral("Glykodo.pdf");
}

QString NutritionProgramPath(const QString &folder)
{
    const QString bin = Paths::ResolveCaseInsensitive(folder, QStringLiteral("Bin"));
    // "Bin/" is searched before the program folder, and each folder is tried with both file names.
    for (const QString &dir : {bin + u'/', folder})
        for (const QString &name : {QStringLiteral("GlykodoG"), QStringLiteral("GlykodoG.exe")}) {
            const QFileInfo fi(Paths::ResolveCaseInsensitive(dir, name));
            // A match counts only when it is an executable regular file, and its absolute path is
            // returned.
            if (fi.isFile() && fi.isExecutable())
                return fi.absoluteFilePath();
        }
    return QString();
}

bool NutritionDatabaseExists(const QString &folder)
{
    const QString dir = Paths::ResolveCaseInsensitive(folder, QStringLiteral("nutrition"));
    // The "nutrition" folder and the file inside it are both matched case-insensitively.
    return QFileInfo::exists(Paths::ResolveCaseInsensitive(dir + u'/', QStringLiteral("nutrition.dat")));
}

} // namespace DaySheet
