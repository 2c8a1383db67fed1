#pragma once
// Period options shared by the commands that run the statistics (stats, chart, diagnose).
#include "evaluation/StatisticsRun.h"

#include <QDate>
#include <QString>
#include <QStringList>

// "2w", "4w", "6w", "2m", "3m" or "all".
bool CliParsePeriod(const QString &text, StatZeitraum &z);
// A date written YYYY-MM-DD; anything else is an invalid date.
QDate CliParseIsoDay(const QString &text);

// Takes "--period P" or "--from D --to D" out of `args` into `a`. False with `error` when
// neither or both forms are given or the period is unknown; the dates are checked by the run.
bool CliTakeStatPeriod(QStringList &args, StatAuftrag &a, const QString &command, QString &error);
