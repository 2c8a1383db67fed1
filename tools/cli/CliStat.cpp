/*
 * Reads the period options of the statistics commands into a StatAuftrag. CliParsePeriod maps the
 * short names to StatZeitraum values and CliParseIsoDay reads a strict YYYY-MM-DD day.
 * CliTakeStatPeriod removes the options from the argument list and fills in either the named
 * period or Von with the two days.
 */
#include "CliStat.h"

#include "Cli.h"

#include <QPair>
#include <QRegularExpression>

bool CliParsePeriod(const QString &text, StatZeitraum &z)
{
    static const QPair<const char *, StatZeitraum> names[] = {
        {"2w", StatZeitraum::Wochen2}, {"4w", StatZeitraum::Wochen4}, {"6w", StatZeitraum::Wochen6},
        {"2m", StatZeitraum::Monate2}, {"3m", StatZeitraum::Monate3}, {"all", StatZeitraum::AlleWerte},
    };
    for (const auto &n : names)
        if (text == QLatin1String(n.first)) {
            z = n.second;
            return true;
        }
    return false;
}

QDate CliParseIsoDay(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern demands four, two and two digits before Qt parses. A day that does not exist in
    // the calendar still comes back invalid.
    return iso.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
}

bool CliTakeStatPeriod(QStringList &args, StatAuftrag &a, const QString &command, QString &error)
{
    QString period, from, to;
    const bool hasPeriod = CliTakeOption(args, QStringLiteral("--period"), period);
    const bool hasFrom = CliTakeOption(args, QStringLiteral("--from"), from);
    const bool hasTo = CliTakeOption(args, QStringLiteral("--to"), to);
    // Fails when --period is mixed with --from or --to, when nothing is given, or when only one of
    // --from and --to is given.
    if (hasPeriod == (hasFrom || hasTo) || (!hasPeriod && !(hasFrom && hasTo))) {
        error = QStringLiteral("%1 needs either --period or --from and --to").arg(command);
        return false;
    }
    if (hasPeriod && !CliParsePeriod(period, a.zeitraum)) {
        error = QStringLiteral("--period must be one of 2w, 4w, 6w, 2m, 3m, all");
        return false;
    }
    if (!hasPeriod) {
        a.zeitraum = StatZeitraum::Von;
        // Invalid days are stored as they are; the statistics run rejects them.
        a.von = CliParseIsoDay(from);
        a.bis = CliParseIsoDay(to);
    }
    return true;
}
