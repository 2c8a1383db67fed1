// glykodo-cli day YYYY-MM-DD [--json]: one day as the day sheet shows it, every sheet.
#include "Cli.h"
#include "pump/BasalProfiles.h"
#include "store/DaySheetState.h"
#include "store/MonthFile.h"
#include "store/Settings.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
const char *const kRowKeys[kDataRows] = {"Zeiten", "BZ", "Aceton", "BE", "Bolus", "Basis", "Blutdruck"};

// Copies the row's cells in order into a JSON array; empty cells stay empty strings here, while
// the text output shows them as a dot.
QJsonArray rowJson(const DayRow &row)
{
    QJsonArray a;
    for (const QString &c : row)
        a.append(c);
    return a;
}

// Exit 2 on a wrong argument count, a date that does not parse or no selected patient; otherwise
// exit 0 with either the text block or the indented JSON in ctx.out.
int runDay(CliContext &ctx)
{
    // The flag is taken before the count check, so the check expects only the date to be left.
    const bool json = CliTakeFlag(ctx.args, QStringLiteral("--json"));
    if (ctx.args.size() != 1) {
        ctx.error = QStringLiteral("usage: day YYYY-MM-DD [--json]");
        return 2;
    }
    // The format needs a four-digit year and two-digit month and day, so "2024-2-5" fails, and an
    // impossible day such as 2024-02-30 fails isValid too.
    const QDate date = QDate::fromString(ctx.args[0], QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        ctx.error = QStringLiteral("not a date: %1 (expected YYYY-MM-DD)").arg(ctx.args[0]);
        return 2;
    }
    if (!CliSelectPatient(ctx))
        return 2;
    const MonthFileLocation loc = MonthFileOf(date);
    // The stored record from the month file is used only for each sheet's LastUpd stamp and the
    // day's weight; the rows come from LoadDay.
    const DayRecord stored = ReadDayRecord(MonthFileReader(loc.path, loc.section), date.day());

    // In pump mode the basal row is shown as the sheet shows it, its marker reported apart.
    LoadDayOptions lo;
    lo.pumpMode = PumpeAktiv(Paths::DataDirectory());
    // This first LoadDay runs before any sheet index is set and only learns extraSheets; sheets
    // counts the first sheet plus the extra ones, so extraSheets 2 gives sheets 0, 1 and 2.
    DaySheetState state;
    state.date = date;
    LoadDay(state, lo);
    const int sheets = state.extraSheets + 1;
    QJsonArray sheetList;
    QString text =
        QStringLiteral("%1  file %2  sheets %3\n").arg(date.toString(Qt::ISODate), loc.path).arg(sheets);
    for (int s = 0; s < sheets; ++s) {
        state.sheet = s;
        LoadDay(state, lo);
        // A sheet the stored record does not hold gets an empty stamp instead of an out-of-range
        // read.
        const QString stamp = s < stored.sheets.size() ? stored.sheets[s].lastUpd : QString();
        QJsonObject o;
        o.insert(QStringLiteral("sheet"), s);
        text += QStringLiteral("sheet %1\n").arg(s);
        for (int r = 0; r < kDataRows; ++r) {
            o.insert(QLatin1String(kRowKeys[r]), rowJson(state.rows[r]));
            // Empty cells print as a dot so each row keeps its column count when the line is split
            // on spaces.
            QStringList cells;
            for (const QString &c : state.rows[r])
                cells << (c.isEmpty() ? QStringLiteral(".") : c);
            // The width -10 left-aligns the label in ten characters, so the cells of all rows
            // start in the same column.
            text += QStringLiteral("  %1 %2\n")
                        .arg(QLatin1String(kRowKeys[r]), -10)
                        .arg(cells.join(QLatin1Char(' ')));
        }
        o.insert(QStringLiteral("Bem"), state.remark);
        o.insert(QStringLiteral("LastUpd"), stamp);
        if (lo.pumpMode) {
            // Profile and column are reported only when both are set, otherwise both keys are 0;
            // the column is counted from 1, so an internal column 0 shows as 1.
            const bool marked = state.basalProfile != 0 && state.basalProfileColumn >= 0;
            o.insert(QStringLiteral("TagesprofilID"), marked ? state.basalProfile : 0);
            o.insert(QStringLiteral("TagesprofilSpalte"), marked ? state.basalProfileColumn + 1 : 0);
        }
        // Line breaks in the remark become " / " so each sheet keeps a single Bem line; the JSON
        // keeps the remark unchanged.
        text += QStringLiteral("  %1 %2\n  %3 %4\n")
                    .arg(QStringLiteral("Bem"), -10)
                    .arg(QString(state.remark).replace(QLatin1Char('\n'), QLatin1String(" / ")))
                    .arg(QStringLiteral("LastUpd"), -10)
                    .arg(stamp);
        sheetList.append(o);
    }
    text += QStringLiteral("Gew %1\n").arg(stored.weight);
    if (json) {
        QJsonObject root;
        root.insert(QStringLiteral("date"), date.toString(Qt::ISODate));
        // NS is extraSheets from the last LoadDay, one less than the number of sheets listed.
        root.insert(QStringLiteral("NS"), state.extraSheets);
        root.insert(QStringLiteral("sheets"), sheetList);
        root.insert(QStringLiteral("Gew"), stored.weight);
        ctx.out = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
    } else {
        ctx.out = text;
    }
    return 0;
}

const CliCommand dayCommand("day", "day YYYY-MM-DD [--json]   print one day of the diary, every sheet",
                            runDay);
} // namespace
