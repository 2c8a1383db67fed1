#pragma once
// The one-page report for the doctor (A4 PDF, more pages for the day list): patient, period,
// the ranges bar with targets, GMI, CV, mean, SD, estimated and latest lab HbA1c, the AGP,
// daily BE and insulin averages, the last 14 days' curves, then the day list. Drawn through
// the charts' Canvas code on a QPdfWriter, so text stays text and fonts are embedded.
#include "evaluation/StatisticsEngine.h"
#include "evaluation/StatisticsProfile.h"

#include <QString>
#include <functional>

class QPaintDevice;
class QPainter;

struct ArztberichtAuftrag {
    StatProfil profil;
    StatistikEingabe eingabe; // period and unit; slot and chart type are set by the report
    QString dataDirectory;
    QString patient; // empty: the profile's name
};

// Computes and draws the report on a painter whose device is an A4 page at 96 dpi; `newPage`
// starts the next page. Returns the number of pages drawn.
int ArztberichtZeichnen(const ArztberichtAuftrag &a, QPainter &painter, const std::function<bool()> &newPage);

// Writes the report as a PDF file (whole or not at all). False with `error` when it failed;
// `pages` receives the page count.
bool ArztberichtSchreiben(const ArztberichtAuftrag &a, const QString &path, QString *error,
                          int *pages = nullptr);
