#include "CliStat.h"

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
    return iso.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
}
