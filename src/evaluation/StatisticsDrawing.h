#pragma once
// DrawStatistiken: one run of the statistics and its picture (table, text lines, "Keine Werte!"),
// the same code for the page, the zoom window and printed reports.
#include "evaluation/Canvas.h"
#include "evaluation/StatisticsEngine.h"
#include "evaluation/mDiagramm.h"

class DiaryMonthReader;

// Glucose, insulin and other figures as the table and text lines show them.
QString StatZahl(double value, int decimals);

// What a chart needs besides the run: profile and settings values and the date texts.
struct DiagrammKontext {
    DiagrammOptionen optionen;
    QString vonText, bisText;
};

// Computes and draws into `canvas`; returns the run data (werteVorhanden false: "Keine Werte!").
// `chart` receives the chart drawn (hover list, class colours; art and size only for the table).
StatistikDaten DrawStatistiken(Canvas &canvas, const StatistikEingabe &in, DiaryMonthReader &reader,
                               Statistikergebnis &r, const DiagrammKontext &kontext = {},
                               DiagrammDaten *chart = nullptr);

// Draws a computed run (used again when the picture changes size); returns the chart drawn.
DiagrammDaten ZeichneStatistiken(Canvas &canvas, const StatistikEingabe &in, const StatistikDaten &data,
                                 const Statistikergebnis &r, const DiagrammKontext &kontext = {});
// The chart data of a computed run for a picture of W x H twips (no drawing).
DiagrammDaten StatistikDiagramm(int W, int H, const StatistikEingabe &in, const StatistikDaten &data,
                                const DiagrammKontext &kontext);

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

// The "Zielbereiche" view: the ranges bar beside each band's share and target, the sums of the
// low and high bands, GMI, CV and readings a day.
void ZeichneZielbereiche(Canvas &canvas, const StatistikEingabe &in, const Statistikergebnis &r,
                         const DiagrammDaten &chart);
// Its rows, top to bottom. `band` -1: a figure row (sums, GMI, ...).
struct ZielbereichZeile {
    int band = -1;
    QString label;
    QString value;
    QString target; // empty: no consensus target
    bool met = true;
    bool indent = false; // the sums and notes
};
QList<ZielbereichZeile> ZielbereichZeilen(const StatistikEingabe &in, const Statistikergebnis &r);

// The table's rows as label/value/colour, for tests and exports.
struct StatTabellenzeile {
    QString label;
    QString value;
    CanvasColor color = kCanvasBlack;
};
QList<StatTabellenzeile> StatistikTabellenzeilen(const StatistikEingabe &in, const Statistikergebnis &r);
