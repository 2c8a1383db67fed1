#pragma once
// DrawStatistiken: one run of the statistics and its picture (table, text lines, "Keine Werte!"),
// the same code for the page, the zoom window and printed reports.
#include "evaluation/Canvas.h"
#include "evaluation/StatisticsEngine.h"

#include <functional>

class DiaryMonthReader;

// The charts (pie, distribution, course) draw through this hook; without one the picture is
// cleared and only the text lines are printed.
using StatChartHook = std::function<void(Canvas &, const StatistikEingabe &, const StatistikDaten &,
                                         const Statistikergebnis &)>;
void SetStatChartHook(StatChartHook hook);
bool HasStatChartHook();

// Glucose, insulin and other figures as the table and text lines show them.
QString StatZahl(double value, int decimals);

// Computes and draws into `canvas`; returns the run data (werteVorhanden false: "Keine Werte!").
StatistikDaten DrawStatistiken(Canvas &canvas, const StatistikEingabe &in, DiaryMonthReader &reader,
                               Statistikergebnis &r);

// Draws a computed run (used again when the picture changes size).
void ZeichneStatistiken(Canvas &canvas, const StatistikEingabe &in, const StatistikDaten &data,
                        const Statistikergebnis &r);

// The table view: computes the period sums and StatTage into `r`, then draws.
void DrawStatistikTabelle(Canvas &canvas, const StatistikEingabe &in, DiaryMonthReader &reader,
                          Statistikergebnis &r);
// Draws the table of already computed figures.
void ZeichneStatistikTabelle(Canvas &canvas, const StatistikEingabe &in, const Statistikergebnis &r);
// One row: label left, value right-aligned, dotted leader between; returns the next row's top.
int DruckeTabellenzeile(Canvas &canvas, int y, const QString &label, const QString &value, bool tight);

// The two text lines printed over the charts (lowest/highest at the top, count/mean/HbA1c at
// the bottom).
void DrawStatistikTextzeilen(Canvas &canvas, const StatistikEingabe &in, const Statistikergebnis &r,
                             bool printHbA1c);
// A text centred on the picture ("Keine Werte!", "Nicht aktuell!").
void DrawZentrierterText(Canvas &canvas, const QString &text, bool clearFirst);

// The table's rows as label/value/colour, for tests and exports.
struct StatTabellenzeile {
    QString label;
    QString value;
    CanvasColor color = kCanvasBlack;
};
QList<StatTabellenzeile> StatistikTabellenzeilen(const StatistikEingabe &in, const Statistikergebnis &r);
