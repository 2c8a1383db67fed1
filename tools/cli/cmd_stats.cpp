// glykodo-cli stats: the figures of the statistics table for a period and a time slot.
#include "Cli.h"
#include "CliStat.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsRun.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"

#include <QJsonDocument>
#include <cstdio>

namespace
{

// Prints the statistics table figures for a period and slot. The stats lambda takes its flags and
// options from a copy of the arguments, rejects leftovers and conflicting ranges, selects the
// patient and prepares the statistics input. StatistikMitTabellenwerten then computes the result.
// The result goes out as compact JSON from StatistikJson, or as text from plainText, which writes
// a date header and one label/value line per table row.
QString plainText(const StatistikEingabe &in, const Statistikergebnis &r, bool values)
{
    // An invalid start is printed as "-".
    QString s = QStringLiteral("%1 - %2\n")
                    .arg(in.start.isValid() ? in.start.toString(Qt::ISODate) : QStringLiteral("-"),
                         in.end.toString(Qt::ISODate));
    // When there are no table values, a fixed language text is printed in place of the rows.
    if (!values)
        return s + GetLanguageText(97);
    for (const StatTabellenzeile &row : StatistikTabellenzeilen(in, r))
        s += row.label + QLatin1Char(' ') + row.value + QLatin1Char('\n');
    return s;
}

const CliCommand statsCommand(
    "stats",
    "stats (--period 2w|4w|6w|2m|3m|all | --from YYYY-MM-DD --to YYYY-MM-DD) [--slot 0..7] [--interpolate] "
    "[--json]",
    [](CliContext &ctx) {
        // A copy, so that anything the Take calls leave behind can be reported as unexpected.
        QStringList args = ctx.args;
        const bool json = CliTakeFlag(args, QStringLiteral("--json"));
        StatAuftrag a;
        a.interpolate = CliTakeFlag(args, QStringLiteral("--interpolate"));
        QString period, from, to, slot;
        const bool hasPeriod = CliTakeOption(args, QStringLiteral("--period"), period);
        const bool hasFrom = CliTakeOption(args, QStringLiteral("--from"), from);
        const bool hasTo = CliTakeOption(args, QStringLiteral("--to"), to);
        if (CliTakeOption(args, QStringLiteral("--slot"), slot)) {
            bool ok = false;
            a.slotIndex = slot.toInt(&ok);
            if (!ok || a.slotIndex < 0 || a.slotIndex > 7) {
                ctx.error = QStringLiteral("--slot needs a number from 0 to 7");
                return 2;
            }
        }
        if (!args.isEmpty()) {
            ctx.error = QStringLiteral("stats: unexpected argument %1").arg(args.first());
            return 2;
        }
        // Rejects both --period and --from/--to together, and rejects neither.
        if (hasPeriod == (hasFrom || hasTo)) {
            ctx.error = QStringLiteral("stats needs either --period or --from and --to");
            return 2;
        }
        if (hasPeriod && !CliParsePeriod(period, a.zeitraum)) {
            ctx.error = QStringLiteral("--period must be one of 2w, 4w, 6w, 2m, 3m, all");
            return 2;
        }
        if (!hasPeriod) {
            a.zeitraum = StatZeitraum::Von;
            a.von = CliParseIsoDay(from);
            a.bis = CliParseIsoDay(to);
        }
        if (!CliSelectPatient(ctx))
            return 2;

        const QString dir = Paths::DataDirectory();
        const StatProfil profil = StatProfilLesen(dir);
        const StatVorbereitung v = StatistikVorbereiten(profil, a, Clock::today(), dir);
        if (v.fehlerText) {
            ctx.error = GetLanguageText(v.fehlerText);
            return 2;
        }
        // A refused interpolation only prints a warning to stderr, and the command goes on.
        if (v.interpolationAbgelehnt)
            std::fprintf(stderr, "%s\n", GetLanguageText(22).toLocal8Bit().constData());
        Statistikergebnis r;
        StatistikDaten data;
        // values tells both outputs whether table rows exist.
        const bool values = StatistikMitTabellenwerten(v.eingabe, dir, r, data);
        ctx.out = json
                      ? QString::fromUtf8(
                            QJsonDocument(StatistikJson(v.eingabe, r, values)).toJson(QJsonDocument::Compact))
                      : plainText(v.eingabe, r, values);
        return 0;
    });

} // namespace
