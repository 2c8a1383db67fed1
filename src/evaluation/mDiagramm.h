#pragma once
// The charts of the statistics page and the reports. Builders turn a statistics run into plain
// chart data (axis, ticks, limit lines, points in drawing order, pie classes, basal steps);
// drawers paint that data on a Canvas. The page, the zoom window, printed reports and the
// command line all go through these functions, so what they show is the same data.
#include "evaluation/Canvas.h"
#include "evaluation/StatisticsEngine.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

struct StatProfil;

// fbyGraf values (2 is the statistics table, no chart) and the basal profile of the reports.
enum class DiagrammArt {
    Kuchen = 0,
    Verteilung = 1,
    Tabelle = 2,
    Verlauf = 3,
    VerlaufSchattiert = 4,
    Zielbereiche = 5, // time in the consensus ranges
    Agp = 6,          // ambulatory glucose profile
    Basalprofil = 7
};
bool IstDiagramm(int fbyGraf);           // 0, 1, 3, 4, 5, 6
inline constexpr int kLetzteAnsicht = 6; // highest fbyGraf

// Profile and settings values the charts read.
struct DiagrammOptionen {
    QString unit = QStringLiteral("mg/dl");
    double grafikMin = 50; // LimitsGrafikMin
    double grafikMax = 200;
    double zielVon = 80;
    double zielBis = 160;
    bool yAchseDynamisch = false;   // "VariableYAchse"
    bool zielbereichZeigen = false; // "ZielbereichMarkieren"
    bool amPm = false;              // 12-hour times
    bool pieOld = false;            // "PieOld"
    bool sortOld = false;           // "SortOld"
    int basalColor = 3;             // "Basal-Color", palette index 1..15
    bool basalNumVals = true;       // "Basal-NumVals"
    bool showHbA1c = true;          // "ShowA1C" (the hover text of the bottom strip)
};
// From the profile values of a run and the program's settings.
DiagrammOptionen DiagrammOptionenLesen(const StatProfil &p);

// The 16 console colours (QBColor 0..15).
CanvasColor QBColor(int index);
// Colour of class 0..3 in the pie (KlassenFarben).
CanvasColor KlassenFarbe(int klasse);

struct DiagrammTick {
    double value = 0;
    double y = 0;
    QString label;
};

struct DiagrammGrenzlinie {
    QString kind; // "min", "max", "targetLow", "targetHigh"
    double value = 0;
    double y = 0;
    CanvasColor rgb = 0;
};

// Hover record of one drawn point (Datenpunkt). The texts are made when the mouse is over it.
struct Datenpunkt {
    double x = 0;
    double y = 0;
    double value = 0; // rounded to one decimal, as drawn
    int dayIndex = 0;
    short minutes = 0; // minutes of the day
};

struct KuchenKlasse {
    int count = 0;
    int angle = 0;   // degrees of the wedge
    int percent = 0; // what the label shows
    QString label;   // "33%"
    CanvasColor rgb = 0;
    int legendX = 0, legendY = 0; // centre of the legend dot
};

// One band of the ranges bar, lowest band first.
struct BandBalken {
    long long count = 0;
    int tenths = 0; // shown percentage in tenths of a percent
    CanvasColor rgb = 0;
    double y1 = 0, y2 = 0; // top and bottom of its part of the bar
};

// One quarter hour of the AGP in the chart's unit; `offen`: too few readings, not drawn.
struct AgpPunkt {
    int minute = 0;
    int n = 0;
    bool offen = true;
    double p5 = 0, p25 = 0, p50 = 0, p75 = 0, p95 = 0;
    double x = 0; // centre of the quarter hour
    double y5 = 0, y25 = 0, y50 = 0, y75 = 0, y95 = 0;
};

struct BasalSegment {
    int hour = 0;
    double rate = 0;
    QString text; // the rate as given
    double x1 = 0, x2 = 0, y = 0;
};

struct DiagrammDaten {
    DiagrammArt art = DiagrammArt::Kuchen;
    int W = 0, H = 0; // twips
    QString unit;
    QDate from, to;
    int N = 0; // day span: to - from
    bool werteVorhanden = false;
    QString vonText, bisText; // the date fields' texts (course charts)
    bool amPm = false;

    // Point charts
    double axisMax = 0;
    QList<DiagrammTick> ticks;
    QList<DiagrammGrenzlinie> grenzlinien;
    std::vector<Datenpunkt> punkte; // drawing order

    // Pie
    bool pieOld = false;
    double cx = 0, cy = 0, r = 0;
    int ringRadius = 0, ringPenPx = 1; // the white ring that rounds the pie
    KuchenKlasse klassen[4];

    // Ranges bar
    BandBalken baender[5];
    bool sensorDaten = false;
    double barX1 = 0, barX2 = 0, barTop = 0, barBottom = 0;

    // AGP (axis, ticks and limit lines as the point charts)
    std::vector<AgpPunkt> agp;
    double zielVon = 0, zielBis = 0, yZielVon = 0, yZielBis = 0;

    // Basal profile
    QList<BasalSegment> segmente;
    CanvasColor basalRgb = 0;
    bool basalNumVals = true;
    int basalLeft = 240, basalTop = 80, basalRight = 0, basalBottom = 240;
};

// Chart geometry (twips).
double fWertZuY(int H, double axisMax, double value);
double fUhrzeitZuX(int W, int minutes);
double fTagUhrzeitZuX(int W, int N, int k, int minutes);

// Pie angles and percentages from the class counts (remainder rules included).
void KuchenWinkel(const int counts[4], bool correctPercent, int angles[4], int percents[4]);
// Axis maximum for the largest value (ticks start at one step).
double YAchseMaximum(double largest, const QString &unit, bool dynamisch);

// Orders the points newest first: day index ascending, time descending within a day.
void SortiereDatenpunkte(std::vector<StatDatenpunkt> &punkte, bool sortOld);

// Builds the data of a statistics chart of W x H twips. `vonText`/`bisText` are the date texts
// the course charts print.
DiagrammDaten BaueDiagramm(DiagrammArt art, int W, int H, const StatistikEingabe &in,
                           const StatistikDaten &data, const DiagrammOptionen &opt,
                           const QString &vonText = QString(), const QString &bisText = QString());
// The 24 hourly rates of a basal profile; unreadable or missing rates are 0.
DiagrammDaten BaueBasalprofil(int W, int H, const QStringList &rates, const DiagrammOptionen &opt);

// Drawers.
void DrawKuchen(Canvas &c, const DiagrammDaten &d);
void DrawKuchenAlt(Canvas &c, const DiagrammDaten &d);
void DrawVerteilung(Canvas &c, const DiagrammDaten &d);
void DrawVerlauf(Canvas &c, const DiagrammDaten &d);
void DrawVerlaufSchattiert(Canvas &c, const DiagrammDaten &d);
void DrawBasalprofil(Canvas &c, const DiagrammDaten &d);
// The ranges bar alone (the view adds the figures, see StatisticsDrawing.h).
void DrawZielbereichBalken(Canvas &c, const DiagrammDaten &d);
void DrawAgp(Canvas &c, const DiagrammDaten &d);
// The drawer that belongs to the data.
void ZeichneDiagramm(Canvas &c, const DiagrammDaten &d);

// Hover. Point charts: the first record less than 95 twips away in x and y (-1: none).
int DatenpunktBei(const DiagrammDaten &d, double x, double y);
// "Mittwoch, 14.April 21, 10:05 \n152 mg/dl"
QString DatenpunktText(const DiagrammDaten &d, const Datenpunkt &p);
// Pie: the class under the mouse by its legend dot or its wedge (-1: none).
int KuchenKlasseBei(const DiagrammDaten &d, double x, double y);

// AGP: the quarter hour under the mouse when it has figures (-1: none), and its text.
int AgpBinBei(const DiagrammDaten &d, double x, double y);
QString AgpBinText(const DiagrammDaten &d, const AgpPunkt &p);

struct DiagrammHover {
    QString kind; // "strip", "pie", "point", "none"
    QString text;
    int punkt = -1;
};
// What the page shows for the mouse at (x, y); `zoom`: the zoom window (points only).
DiagrammHover DiagrammHoverBei(const DiagrammDaten &d, const Statistikergebnis &r, bool showHbA1c, double x,
                               double y, bool zoom = false);
// Text 118 and, without "ShowA1C", the HbA1c in brackets.
QString HbA1cHinweis(const Statistikergebnis &r, bool showHbA1c);

// The chart data in the command line's JSON form (`name` is the chart name given).
QJsonObject DiagrammJson(const DiagrammDaten &d, const QString &name);
// "#RRGGBB"
QString FarbText(CanvasColor c);

// Colour of consensus band 0..4 (very low .. very high).
CanvasColor BandFarbe(int band);
// Name of band 0..4 and its bounds in the unit ("Sehr niedrig", "< 54").
QString BandName(int band);
QString BandGrenzen(int band, const QString &unit);
// A percentage in tenths as shown ("16,7 %").
QString ProzentText(int tenths);
// Texts of the AGP legend and the zoom window captions of the two views.
QString AnsichtTitel(int fbyGraf);
