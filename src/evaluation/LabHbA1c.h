#pragma once
// Measured HbA1c from the lab values against what the diary says: for each lab result of a
// definition named like HbA1c or A1C, the estimated HbA1c and the GMI of the 90 days before
// the lab date and the differences. Results in mmol/mol are converted to %; other units are
// shown as stored, without a difference.
#include "evaluation/StatisticsProfile.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

// A definition name that means HbA1c ("HbA1c", "A1C", "HbA1c Labor", ...).
bool IstHbA1cName(const QString &name);
// % = 0.09148 * mmol/mol + 2.152.
double HbA1cProzentAusMmolMol(double mmolPerMol);

struct LaborHbA1c {
    QDate date;
    QString value;                 // as stored
    QString unit;                  // of the definition
    std::optional<double> percent; // % (converted from mmol/mol); empty for other units
};
// The stored HbA1c results (deleted ones skipped), oldest first.
QVector<LaborHbA1c> LaborHbA1cWerte(const QString &dataDirectory);

struct HbA1cVergleich {
    LaborHbA1c labor;
    int readings = 0;                   // readings of the 90 days
    std::optional<double> estimate;     // estimated HbA1c, %
    std::optional<double> gmi;          // %
    std::optional<double> diffEstimate; // lab - estimate, one decimal
    std::optional<double> diffGmi;      // lab - GMI
};
inline constexpr int kHbA1cVergleichTage = 90;
// One row per lab result; the diary period is the 90 days before the lab date.
QVector<HbA1cVergleich> HbA1cVergleichen(const StatProfil &profil, const QString &dataDirectory);
