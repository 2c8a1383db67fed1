#pragma once
// The bolus proposal for one column: meal insulin from the BE factor plus a correction towards
// the middle of the target range. Arithmetic is done on exact decimals so that a value lying
// exactly on a rounding boundary (1,5 BE x 1,3 = 1,95) always rounds half up as on paper.
#include <QString>
#include <array>

namespace DaySheet
{

struct BolusInputs {
    int displaySeconds = 0;                // 0 = switched off
    QString formula = QStringLiteral("*"); // "*" units = BE x factor, "/" units = grams / ratio
    QString minDose = QStringLiteral("0.5");
    QString targetMin, targetMax; // profile page texts
    QString unit = QStringLiteral("mg/dl");
    std::array<QString, 3> factors;   // BE factors morning, midday, evening
    std::array<QString, 3> rules;     // correction rules morning, midday, evening
    QString glucose, be, bolus, time; // the column's cells and header time
};

struct BolusSuggestion {
    bool show = false;
    double target = 0, factor = 0, meal = 0, correction = 0, total = 0;
    // Texts for the frame, in the system's number format.
    QString caption, factorText, mealText, totalText, targetText;
};

BolusSuggestion SuggestBolus(const BolusInputs &in);

} // namespace DaySheet
