#pragma once
// The glucose calculator's arithmetic: one whole-blood glucose value in mg/dl from which the
// six figures (whole blood and plasma in mg/dl and mmol/l, HbA1c from whole blood and plasma)
// are derived, and back from any one of them.
#include <QString>

namespace GlucoseCalculator
{
enum Field { WholeMgdl, WholeMmol, PlasmaMgdl, PlasmaMmol, HbA1cWhole, HbA1cPlasma, FieldCount };
inline constexpr double kPlasmaFactor = 1.12;
// v (whole blood, mg/dl) from the text typed into `field` (either decimal separator; empty = 0).
double valueFrom(Field field, const QString &text);
// The text `field` shows for v: rounded half up (mg/dl whole numbers, others one decimal), in
// the system's number format.
QString textFor(Field field, double v);
} // namespace GlucoseCalculator
