/*
 * Implements rational arithmetic on 128-bit integers. Each operation cross-multiplies, then
 * reduces by the greatest common divisor, so results stay in lowest terms with a positive
 * denominator. ParseExact turns typed text into such a value, and RoundHalfUpExact rounds one to a
 * fixed number of decimals.
 */
#include "daysheet/ExactDecimal.h"

#include "store/mGlobSub.h"

#include <algorithm>
#include <cmath>

namespace DaySheet
{

namespace
{
using i128 = __int128;

i128 gcd128(i128 a, i128 b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    // Returning 1 for gcd(0, 0) keeps norm from dividing by zero; a zero such as 0/5 becomes 0/1.
    return a == 0 ? 1 : a;
}
Decimal norm(Decimal d)
{
    // Moves the sign into the numerator, which Div needs when the divisor is negative.
    if (d.den < 0) {
        d.den = -d.den;
        d.num = -d.num;
    }
    const i128 g = gcd128(d.num, d.den);
    return {d.num / g, d.den / g};
}
i128 floorDiv(i128 a, i128 b)
{
    i128 q = a / b;
    // Integer division truncates toward zero, so the quotient is lowered when a nonzero remainder
    // has mixed signs: floorDiv(-3, 2) gives -1, then -2.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

Decimal Add(Decimal a, Decimal b)
{
    return norm({a.num * b.den + b.num * a.den, a.den * b.den});
}
Decimal Sub(Decimal a, Decimal b)
{
    return norm({a.num * b.den - b.num * a.den, a.den * b.den});
}
Decimal Mul(Decimal a, Decimal b)
{
    return norm({a.num * b.num, a.den * b.den});
}
Decimal Div(Decimal a, Decimal b)
{
    return norm({a.num * b.den, a.den * b.num});
}
int Compare(Decimal a, Decimal b)
{
    const i128 l = a.num * b.den, r = b.num * a.den;
    return l < r ? -1 : l > r ? 1 : 0;
}
bool IsZero(Decimal a)
{
    return a.num == 0;
}
Decimal Negate(Decimal a)
{
    return {-a.num, a.den};
}
double ToDouble(Decimal a)
{
    return double(a.num) / double(a.den);
}

Decimal RoundHalfUpExact(Decimal a, int decimals)
{
    i128 scale = 1;
    // Decimals are clamped to 0..6.
    for (int i = 0; i < std::clamp(decimals, 0, 6); ++i)
        scale *= 10;
    // floor(a * scale + 1/2) / scale
    const i128 q = floorDiv(2 * a.num * scale + a.den, 2 * a.den);
    return norm({q, scale});
}

Decimal ParseExact(const QString &text)
{
    constexpr double kLimit = 100000;
    QString sep;
    if (text.contains(u'.'))
        sep = QStringLiteral(".");
    else if (text.contains(u','))
        sep = QStringLiteral(",");
    const QString intText = sep.isEmpty() ? text : text.left(text.indexOf(sep));
    const double iv = NumericValue(intText);
    if (!std::isfinite(iv) || std::fabs(iv) >= kLimit)
        return Decimal{iv < 0 ? -i128(kLimit) : i128(kLimit), 1};
    if (iv != std::trunc(iv)) { // exponent forms such as "1E-1"
        const double v = std::clamp(double(ParseNumber(text)), -kLimit, kLimit);
        return norm({i128(std::llround(v * 1e6)), 1000000});
    }
    Decimal r{i128(iv), 1};
    if (!sep.isEmpty()) {
        const qsizetype at = text.indexOf(sep) + 1;
        qsizetype end = at;
        // Reads at most six fraction digits and stops at the first non-digit.
        while (end < text.size() && text.at(end).isDigit() && end - at < 6)
            ++end;
        if (end > at) {
            i128 den = 1;
            for (qsizetype i = at; i < end; ++i)
                den *= 10;
            const Decimal frac = norm({i128(text.mid(at, end - at).toLongLong()), den});
            // The sign of the integer part applies to the whole value ("-0,5" counts as -0.5).
            const bool negative = iv < 0 || intText.trimmed().startsWith(u'-');
            r = negative ? Sub(r, frac) : Add(r, frac);
        }
    }
    return r;
}

} // namespace DaySheet
