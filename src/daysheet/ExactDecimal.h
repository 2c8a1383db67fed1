#pragma once
// Exact decimal arithmetic for the dose and range values the user types: "1,95" stays 195/100,
// so rounding half up on a boundary gives what paper arithmetic gives.
#include <QString>

namespace DaySheet
{

// A rational number num/den with den > 0.
struct Decimal {
    __int128 num = 0;
    __int128 den = 1;
};

// Reads a text like ParseNumber ("," or "."; a leading sign applies to the fraction too).
// Magnitudes are clamped to 100000 and fractions to six digits, so no operation below can
// overflow: far beyond any dose, reading or factor.
Decimal ParseExact(const QString &text);
Decimal Add(Decimal a, Decimal b);
Decimal Sub(Decimal a, Decimal b);
Decimal Mul(Decimal a, Decimal b);
Decimal Div(Decimal a, Decimal b); // b must not be zero
int Compare(Decimal a, Decimal b);
bool IsZero(Decimal a);
Decimal Negate(Decimal a);
// Half up (towards +infinity on a tie) to `decimals` places (0..6).
Decimal RoundHalfUpExact(Decimal a, int decimals);
double ToDouble(Decimal a);

} // namespace DaySheet
