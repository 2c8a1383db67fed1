// glykodo-cli column (delete|insert|sort|compress) YYYY-MM-DD [--sheet S] [--column N]: the
// column operations of the day sheet, through the same routines as the page.
#include "Cli.h"
#include "daysheet/ColumnOperations.h"
#include "daysheet/DaySheetActions.h"
#include "store/DaySheetState.h"
#include "store/MonthFile.h"
#include "store/Profile.h"
#include "store/Settings.h"

#include <QDate>

namespace
{
// Returns -1 when text is not a whole number or lies outside [low, high]. Callers treat -1 as
// invalid because their ranges start at 0 or 1.
const char *const kUsage = "column (delete|insert|sort|compress) YYYY-MM-DD [--sheet S] [--column N]";

// A whole number in [low, high], or -1.
int numberIn(const QString &text, int low, int high)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= low && v <= high ? v : -1;
}

// Sets the message and gives the bad-use exit code 2.
int bad(CliContext &ctx, const QString &message)
{
    ctx.error = message;
    return 2;
}

int runColumn(CliContext &ctx)
{
    QString sheetText, columnText;
    // Options come out first, so exactly the operation and the date must remain.
    const bool hasSheet = ctx.args.contains(QStringLiteral("--sheet"));
    if (hasSheet && !CliTakeOption(ctx.args, QStringLiteral("--sheet"), sheetText))
        return bad(ctx, QStringLiteral("--sheet needs a sheet number (0 for the first sheet)"));
    const bool hasColumn = ctx.args.contains(QStringLiteral("--column"));
    if (hasColumn && !CliTakeOption(ctx.args, QStringLiteral("--column"), columnText))
        return bad(ctx, QStringLiteral("--column needs a column number from 1 to 8"));
    if (ctx.args.size() != 2)
        return bad(ctx, QStringLiteral("usage: ") + QLatin1String(kUsage));

    const QString op = ctx.args[0];
    static const QStringList kOps = {QStringLiteral("delete"), QStringLiteral("insert"),
                                     QStringLiteral("sort"), QStringLiteral("compress")};
    if (!kOps.contains(op))
        return bad(ctx,
                   QStringLiteral("unknown column operation: %1 (delete, insert, sort or compress)").arg(op));
    const QDate date = QDate::fromString(ctx.args[1], QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return bad(ctx, QStringLiteral("not a date: %1 (expected YYYY-MM-DD)").arg(ctx.args[1]));
    // Without --sheet, the first sheet, 0, is used.
    const int sheet = hasSheet ? numberIn(sheetText, 0, kMaxExtraSheets) : 0;
    if (sheet < 0)
        return bad(ctx, QStringLiteral("not a sheet: %1 (0 for the first sheet, up to %2)")
                            .arg(sheetText)
                            .arg(kMaxExtraSheets));
    // 0 means no column was given; the check below makes delete and insert require one.
    const int column = hasColumn ? numberIn(columnText, 1, kColumns) : 0;
    if (hasColumn && column < 0)
        return bad(ctx, QStringLiteral("not a column: %1 (1 to 8)").arg(columnText));
    const bool needsColumn = op == QLatin1String("delete") || op == QLatin1String("insert");
    if (needsColumn && !hasColumn)
        return bad(ctx, QStringLiteral("column %1 needs --column N (1 to 8)").arg(op));

    if (!CliSelectPatient(ctx))
        return 2;
    const MonthFileLocation loc = MonthFileOf(date);
    const DayRecord stored = ReadDayRecord(MonthFileReader(loc.path, loc.section), date.day());
    // The stored day must have the sheet. Sort skips this check because it works on the whole day.
    if (sheet > stored.extraSheets && op != QLatin1String("sort"))
        return bad(ctx, QStringLiteral("%1 has no sheet %2 (sheets 0 to %3)")
                            .arg(date.toString(Qt::ISODate))
                            .arg(sheet)
                            .arg(stored.extraSheets));

    // The profile gives the unit the sheet is shown in and the weight a save on the first of a
    // month records, as on the page.
    const ProfileData profile = ReadProfile(ProfilePathOf(Paths::DataDirectory()), false);
    bool ok = false;
    if (op == QLatin1String("compress")) {
        // Loads the sheet, compresses its rows and marks it changed so SaveDay writes it, with the
        // profile weight in the save options.
        DaySheetState state;
        state.date = date;
        state.sheet = sheet;
        LoadDay(state);
        DaySheet::CompressSheet(state.rows);
        state.markChanged();
        SaveDayOptions options;
        options.profileWeight = profile.weight;
        ok = SaveDay(state, options);
    } else {
        const DaySheet::ColumnOp kind = op == QLatin1String("delete")   ? DaySheet::ColumnOp::Delete
                                        : op == QLatin1String("insert") ? DaySheet::ColumnOp::Insert
                                                                        : DaySheet::ColumnOp::Sort;
        // Flat column index across sheets, e.g. with 8 columns per sheet, sheet 1 column 3 gives 1
        // * 8 + 3 - 1 = 10. Without --column, as for sort, column 1 is used.
        const int k = sheet * kColumns + qMax(column, 1) - 1;
        ok = DaySheet::ApplyColumnOperation(date, kind, k, sheet);
    }
    if (!ok) {
        // Failure of either path is exit 1, with the month file path in the message.
        ctx.error = QStringLiteral("could not write %1; the month file was left as it was").arg(loc.path);
        return 1;
    }
    return 0;
}

const CliCommand columnCommand(
    "column",
    "column (delete|insert|sort|compress) YYYY-MM-DD [--sheet S] [--column N]\n"
    "      rearrange the columns of a day as the day sheet does: delete, insert (an empty column\n"
    "      before N) and sort (by time) work on the whole day; compress closes the right-most\n"
    "      empty column of sheet S and saves the sheet. S counts from 0 (first sheet, default),\n"
    "      N from 1 to 8 within the sheet; delete and insert need --column. Exit 0 done, 1 the\n"
    "      month file could not be written (it is left as it was), 2 bad use",
    runColumn);
} // namespace
