#pragma once
// One statistics request as the page and the command line make it: the choices are checked
// (action time for the interpolation, "Von"/"bis" dates), the period is resolved and the
// engine's input is assembled. The JSON form of the result serves the command line.
#include "evaluation/StatisticsEngine.h"
#include "evaluation/StatisticsProfile.h"

#include <QJsonObject>

struct StatAuftrag {
    StatZeitraum zeitraum = StatZeitraum::Wochen2;
    QDate von, bis; // the date fields (invalid: empty or not a date)
    int slotIndex = kSlotAlleZeiten;
    bool interpolate = false;
    int chartType = 2;
};

struct StatVorbereitung {
    int fehlerText = 0;                  // 23 / 24: stop without a run
    bool interpolationAbgelehnt = false; // text 22: no bolus insulin with an action time
    StatistikEingabe eingabe;
};

StatVorbereitung StatistikVorbereiten(const StatProfil &profil, const StatAuftrag &auftrag,
                                      const QDate &heute, const QString &dataDirectory);

// The result record with the table figures, the period and whether any reading was counted.
QJsonObject StatistikJson(const StatistikEingabe &in, const Statistikergebnis &r, bool werteVorhanden);

// Computes like the table view (figures and period sums) without drawing.
bool StatistikMitTabellenwerten(const StatistikEingabe &in, const QString &dataDirectory,
                                Statistikergebnis &r, StatistikDaten &data);
