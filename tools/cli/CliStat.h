#pragma once
// Period options shared by the commands that run the statistics (stats, chart, diagnose).
#include "evaluation/StatisticsRun.h"

#include <QDate>
#include <QString>

// "2w", "4w", "6w", "2m", "3m" or "all".
bool CliParsePeriod(const QString &text, StatZeitraum &z);
// A date written YYYY-MM-DD; anything else is an invalid date.
QDate CliParseIsoDay(const QString &text);
