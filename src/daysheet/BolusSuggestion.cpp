/*
 * Computes the bolus proposal for one day-sheet column from texts alone. Cells and profile values
 * are parsed into exact decimals, and the rounding and comparisons run on those decimals. The
 * result is converted to doubles and display texts only at the end. SuggestBolus returns a
 * default, hidden result whenever a rule declines, so callers only need to test `show`.
 */
#include "daysheet/BolusSuggestion.h"

#include "daysheet/DaySheetRules.h"
#include "daysheet/DayTexts.h"
#include "daysheet/ExactDecimal.h"
#include "store/mGlobSub.h"

namespace DaySheet
{

namespace
{
// Rounds to one decimal place, half up, on the exact value. Example: 1,95 becomes 2,0.
Decimal roundTenth(Decimal d)
{
    return RoundHalfUpExact(d, 1);
}

// Formats through double only for display; every decision is made on the exact Decimal before
// this.
QString numberText(Decimal d)
{
    return NumberText(ToDouble(d));
}
} // namespace

BolusSuggestion SuggestBolus(const BolusInputs &in)
{
    BolusSuggestion out;
    // A display time of zero or less switches the feature off before any cell is read.
    if (in.displaySeconds <= 0)
        return out;

    // A BE cell that is not a number counts as zero BE rather than blocking the suggestion, so a
    // pure correction can still be proposed.
    const Decimal be = IsNumberText(in.be) ? ParseExact(in.be.trimmed()) : Decimal{};
    // The bolus cell is evaluated before it is parsed, so an entry that evaluates to a positive
    // number also counts as an existing dose.
    const QString bolusCell = EvaluateCell(in.bolus.trimmed());
    const Decimal bolus = IsNumberText(bolusCell) ? ParseExact(bolusCell.trimmed()) : Decimal{};
    if (Compare(bolus, Decimal{}) > 0)
        return out; // a dose is already recorded

    // The target is the middle of the profile range. Example: min "80" and max "160" give 120.
    const Decimal target = Div(Add(ParseExact(in.targetMin), ParseExact(in.targetMax)), Decimal{2, 1});
    QString g = in.glucose.trimmed();
    while (g.endsWith(u'-'))
        g.chop(1); // hypoglycaemia mark; a lone "-" or "--" becomes empty and reads 0
    const Decimal glucose = ParseExact(g);
    // A reading or target of zero or less gives no suggestion, including an empty glucose cell or
    // an empty profile range.
    if (Compare(glucose, Decimal{}) <= 0 || Compare(target, Decimal{}) <= 0)
        return out;
    // No suggestion when the reading, passed through ConvertGlucose, comes to 65 or less.
    if (ConvertGlucose(ToDouble(glucose), QStringLiteral("mg/dl"), in.unit, true) <= 65.0f)
        return out;

    const QString t = To24h(in.time);
    // The time is compared as 24-hour text, so "12:30" selects index 1 (midday) and "15:01"
    // selects index 2 (evening). The factor and the rule for that part of the day are then read.
    const int part = t <= QLatin1String("11:00") ? 0 : t <= QLatin1String("15:00") ? 1 : 2;
    const Decimal factor = ParseExact(in.factors[part]);
    const Decimal rule = ParseExact(in.rules[part]);

    Decimal meal;
    // With "/", the BE value is divided by the factor, and a zero factor gives a meal dose of 0
    // instead of a division. With any other formula, the BE value is multiplied by the factor.
    // Example: 1,5 × 1,3 = 1,95, which rounds to 2,0.
    if (in.formula == QLatin1String("/"))
        meal = IsZero(factor) ? Decimal{} : roundTenth(Div(be, factor));
    else
        meal = roundTenth(Mul(be, factor));
    // The correction is (glucose − target) / rule, rounded to a tenth. It can be negative.
    // Example: (200 − 120) / 40 = 2,0. A rule of zero or less gives no correction.
    const Decimal correction =
        Compare(rule, Decimal{}) > 0 ? roundTenth(Div(Sub(glucose, target), rule)) : Decimal{};

    // Without BE, a correction below the minimum dose is not worth proposing.
    if (Compare(be, Decimal{}) <= 0 && Compare(correction, ParseExact(in.minDose)) < 0)
        return out;
    // For the multiplying formula, a BE value above this limit declines the suggestion. The
    // dividing formula has no such limit.
    if (in.formula != QLatin1String("/") && Compare(be, Decimal{20, 1}) > 0)
        return out;
    const Decimal total = Add(meal, correction);
    // A total above this limit is never proposed.
    if (Compare(total, Decimal{30, 1}) > 0)
        return out;

    out.show = true;
    out.target = ToDouble(target);
    out.factor = ToDouble(factor);
    out.meal = ToDouble(meal);
    out.correction = ToDouble(correction);
    out.total = ToDouble(total);
    // A positive correction is shown as "+ x". Zero and negative corrections take the other branch
    // and show as "- |x|".
    const QString corr = Compare(correction, Decimal{}) > 0
                             ? QStringLiteral("+ ") + numberText(correction)
                             : QStringLiteral("- ") + numberText(Negate(correction));
    out.caption = DayLanguageText(DayText::BolusCaption, in.time);
    out.factorText = DayLanguageText(DayText::BolusFactor, numberText(factor));
    out.mealText = DayLanguageText(DayText::BolusMeal, numberText(meal), corr);
    out.totalText = DayLanguageText(DayText::BolusTotal, numberText(total));
    out.targetText = DayLanguageText(DayText::BolusTarget, numberText(target));
    return out;
}

} // namespace DaySheet
