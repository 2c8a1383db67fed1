#pragma once
// The profile and settings values a statistics run needs, read from a patient's data
// directory and the program's settings, so the page and the command line start from the same
// figures.
#include "evaluation/StatisticsEngine.h"

#include <QString>
#include <QStringList>

struct StatProfil {
    QString unit = QStringLiteral("mg/dl");
    double zielVon = 50;
    double zielBis = 150;
    int bolusActionHours = 0; // action time of the selected bolus insulin (0: none selected)
    QString bolusName;        // selected bolus insulin
    bool bolus2Named = false;
    bool basal2Named = false;
    double weight = 0;
    double limitHbA1c = 7;
    double limitInsulinKG = 1;
    double chartMin = 50; // limit lines of the charts (LimitsGrafikMin / LimitsGrafikMax)
    double chartMax = 200;
    QStringList slotTexts;   // the eight slot texts ("06:00-08:59" ... "00:00-23:59")
    bool pumpActive = false; // a weekday has a basal profile in the pump file
    // Settings
    bool convertUnits = false;
    bool showHbA1c = true;
    QStringList defaultTimes;
};

// Reads "GlykodoProfile.dat" and "GlykodoPump.dat" of the data directory and the settings.
StatProfil StatProfilLesen(const QString &dataDirectory);

// A run's input from the profile and the page's choices.
StatistikEingabe StatEingabeAus(const StatProfil &p, const StatPeriode &period, int slotIndex,
                                bool interpolate, int chartType);
