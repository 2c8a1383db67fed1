/*
 * Converts between the six calculator fields through one pivot value, whole-blood mg/dl. valueFrom
 * turns typed text into it and textFor turns it back, so one edited field can refresh the other
 * five. Example: plasma 112 mg/dl gives 112 / 1.12 = 100, and an HbA1c (whole) of 7.0 gives 7 * 36
 * - 100 = 152.
 */
#include "profile/GlucoseCalculator.h"

#include "store/mGlobSub.h"

namespace GlucoseCalculator
{

double valueFrom(Field field, const QString &text)
{
    const double x = ParseNumber(text);
    switch (field) {
    case WholeMgdl:
        return x;
    case WholeMmol:
        return x * kGlucoseFactor;
    case PlasmaMgdl:
        return x / kPlasmaFactor;
    case PlasmaMmol:
        return x * kGlucoseFactor / kPlasmaFactor;
    case HbA1cWhole:
        return x * 36 - 100;
    case HbA1cPlasma:
        return x / kPlasmaFactor * 36 - 100;
    default:
        return 0;
    }
}

QString textFor(Field field, double v)
{
    switch (field) {
    case WholeMgdl:
        return NumberText(RoundHalfUp(v, 0));
    case WholeMmol:
        return NumberText(RoundHalfUp(v / kGlucoseFactor, 1));
    case PlasmaMgdl:
        return NumberText(RoundHalfUp(v * kPlasmaFactor, 0));
    case PlasmaMmol:
        return NumberText(RoundHalfUp(v * kPlasmaFactor / kGlucoseFactor, 1));
    case HbA1cWhole:
        // This is the inverse of valueFrom: 152 gives (152 + 100) / 36 = 7.0.
        return NumberText(RoundHalfUp((v + 100) / 36, 1));
    case HbA1cPlasma:
        return NumberText(RoundHalfUp((v + 100) / 36 * kPlasmaFactor, 1));
    default:
        return {};
    }
}

} // namespace GlucoseCalculator
