#pragma once
// The function chain of a placeholder ("[X$UPPER$LEFT(2)]"), its width limit, and the number
// and date patterns of FORMATNUM and FORMATDAT. QtCore only; no parser state.
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace OrvFunctions
{

// Longest value a fill or replace may produce. A wider result counts as a failed value, so a
// template cannot make the engine allocate without bound.
inline constexpr qsizetype kMaxValueLength = 1000000;

// Applies the chain `formatPart` to `value`. Returns false when a function cannot be computed
// (fill wider than allowed or narrower than the value, empty fill character, negative position
// or length); `out` is then undefined.
bool Apply(const QString &value, const QString &formatPart, qint64 recordNumber, QString &out);

// Smallest width named in the chain (first argument of LFILL, RFILL, LEFT, RIGHT; second of
// SUBSTRING); 0 for an empty chain or one without widths.
qint64 WidthLimit(const QString &formatPart);

// Leading-number reading of an argument: spaces, sign, digits, decimals; anything after the
// number is ignored, no number gives 0. Rounded to a whole number, halves to even.
qint64 LeadingNumber(const QString &text);

bool ParseNumber(const QString &text, const QLocale &locale, double &value);
QString FormatNumber(double value, const QString &pattern, const QLocale &locale);

bool ParseDate(const QString &text, const QLocale &locale, QDateTime &value);
QString FormatDate(const QDateTime &value, const QString &pattern, const QLocale &locale);

// The system's general date: short date with four-digit year and the time with seconds.
QString GeneralDate(const QDateTime &value, const QLocale &locale);

} // namespace OrvFunctions
