#pragma once
// The one source of "now" for all model code, so tests can pin the date and time.
#include <QDate>
#include <QDateTime>

namespace Clock
{
QDateTime now();
QDate today();
// Tests: fix the clock at this moment (an invalid value returns to the real clock).
void setFixed(const QDateTime &moment);
} // namespace Clock
