/*
 * Turns statistics into chart geometry and draws it. BaueDiagramm and BaueBasalprofil compute a
 * DiagrammDaten with every coordinate already in twips: pie wedges, sorted points with axis ticks
 * and limit lines, the consensus band bar, the AGP percentiles per quarter hour, or 24 basal
 * segments. ZeichneDiagramm dispatches on the chart type to a Draw function that only paints from
 * those data. The same DiagrammDaten serves the hover lookups and DiagrammJson, so drawing, hover
 * and export agree on positions. The plot spans x 360 to W−120 and y 180 to H−360, and fWertZuY
 * and fUhrzeitZuX map values and times into it.
 */
#include "evaluation/mDiagramm.h"

#include "evaluation/GlucoseRanges.h"
#include "evaluation/KonsensTexte.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsProfile.h"
#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

const QString kMgdl = QStringLiteral("mg/dl");

// AGP colours: two blues and a dark median line, apart in brightness for grey prints.
constexpr CanvasColor kAgpAussen = CanvasRgb(200, 216, 240);
constexpr CanvasColor kAgpInnen = CanvasRgb(120, 155, 215);
constexpr CanvasColor kAgpMedian = CanvasRgb(0, 40, 110);

inline bool isMgdl(const QString &unit)
{
    // An exact string match; any other unit takes the non-mg/dl branches, with axis 22 and step 3.
    return unit == kMgdl;
}

// Coordinates in the command line's form: twips to 0.01.
double hundredths(double v)
{
    // NaN and infinities become 0 so the JSON stays numeric; for example, 123.456 becomes 123.46.
    if (!std::isfinite(v))
        return 0;
    return std::round(v * 100.0) / 100.0;
}

// Whole number nearest to tenths / 10, halves to even (integers only, no binary fractions).
long long nearestFromTenths(long long tenths)
{
    // Callers pass non-negative tenths. For example, 25 gives q = 2, rem = 5, and even q stays 2.
    // 35 gives 4 because 3 is odd. 26 gives 3.
    long long q = tenths / 10;
    const long long rem = tenths % 10;
    if (rem > 5 || (rem == 5 && (q % 2) != 0))
        ++q;
    return q;
}

long long tenthsOf(double v)
{
    // Rounds half up to whole tenths, for example 12.34 gives floor(123.9) = 123.
    return (long long)std::floor(v * 10.0 + 0.5);
}

QString setting(const char *key, const QString &def = QString())
{
    return ReadSetting(QString(), QStringLiteral("Einstellungen"), QLatin1String(key), def);
}

// Keeps coordinates of absurd values (rates of 1e30, periods of centuries) in a range a
// painter can handle; what lies that far outside is not visible anyway.
double bounded(double v, int extent)
{
    // The limit is ten times the extent, so W = 6000 allows ±60000. An extent of 0 or less counts
    // as 1.
    const double lim = 10.0 * std::max(extent, 1);
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -lim, lim);
}

// A single-precision number as the decimal it was typed as (0.8f is 0.8, not 0.800000011920929).
double decimalOf(float f)
{
    // to_chars writes the shortest text that reads back as the same float, and strtod reads that
    // text as a double.
    if (!std::isfinite(f))
        return 0;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
}

bool isCourse(DiagrammArt a)
{
    return a == DiagrammArt::Verlauf || a == DiagrammArt::VerlaufSchattiert;
}

// Pie geometry: the border of the square around the centre is walked clockwise from 12 o'clock,
// the angle growing linearly along each side.
QPointF borderPoint(double cx, double cy, double r, double a)
{
    // The square's perimeter carries 45 angle units per half side, with y growing downward. a = 0
    // is the top centre, 90 the right centre, 180 the bottom centre and 270 the left centre.
    if (a <= 45)
        return {cx + r * a / 45.0, cy - r};
    if (a <= 135)
        return {cx + r, cy + r * (a - 90) / 45.0};
    if (a <= 225)
        return {cx - r * (a - 180) / 45.0, cy + r};
    if (a <= 315)
        return {cx - r, cy - r * (a - 270) / 45.0};
    return {cx + r * (a - 360) / 45.0, cy - r};
}

double squareAngle(double dx, double dy)
{
    // Inverse of borderPoint. It finds the side the direction hits and the angle along it. For
    // example, dx = r, dy = 0 gives 90. dx = −r/2, dy = −r gives 337.5, and borderPoint(337.5)
    // lands at (cx − r/2, cy − r).
    const double ax = std::fabs(dx), ay = std::fabs(dy);
    if (ax == 0 && ay == 0)
        return 0;
    if (dy < 0 && ax <= ay)
        return dx >= 0 ? 45.0 * dx / ay : 360.0 + 45.0 * dx / ay;
    if (dx > 0 && ay < ax)
        return 90.0 + 45.0 * dy / ax;
    if (dy > 0 && ax <= ay)
        return 180.0 - 45.0 * dx / ay;
    return 270.0 - 45.0 * dy / ax;
}

QList<QPointF> wedge(double cx, double cy, double r, double from, double to)
{
    // The polygon runs centre, start point, then every square corner strictly between from and to,
    // then the end point. For example, from 30 to 100 includes the corner at 45.
    QList<QPointF> pts;
    pts << QPointF(cx, cy) << borderPoint(cx, cy, r, from);
    for (double corner : {45.0, 135.0, 225.0, 315.0})
        if (corner > from && corner < to)
            pts << borderPoint(cx, cy, r, corner);
    pts << borderPoint(cx, cy, r, to);
    return pts;
}

QString hourLabelDistribution(int h, bool amPm)
{
    // In 12-hour mode only 2 and 14 carry am/pm; other hours show 1 to 12, so 16 gives "4".
    if (!amPm)
        return QString::asprintf("%02d", h);
    if (h == 2)
        return QStringLiteral("2am");
    if (h == 14)
        return QStringLiteral("2pm");
    return QString::number(h > 12 ? h - 12 : h);
}

QString hourLabelBasal(int h, bool amPm)
{
    // Called for hours 0 to 23; in 12-hour mode, 0 gives "0".
    if (!amPm)
        return QString::asprintf("%02d", h);
    if (h == 2)
        return QStringLiteral("2am");
    if (h == 14)
        return QStringLiteral("2pm");
    return QString::number(h > 12 ? h - 12 : h);
}

// A value as the charts write it: whole when it has no tenths, else one decimal.
QString shortValue(double v)
{
    // 7.04 rounds to 7.0 and prints as "7". 7.25 rounds to 7.3 and prints with one decimal.
    const double t = RoundHalfUp(v, 1);
    const bool whole = tenthsOf(t) % 10 == 0;
    return ApplyDecimalChar(StatZahl(t, whole ? 0 : 1));
}

void frame(Canvas &c, const DiagrammDaten &d, bool clearFirst)
{
    // The font is set here because the axis labels drawn after frame() rely on it.
    c.setFont(QStringLiteral("Small Fonts"), 7);
    if (clearFirst)
        c.clear();
    c.setForeColor(kCanvasBlack);
    c.setDrawWidth(2);
    // The x axis runs along the plot's bottom at H−360, and the y axis runs from there up to y =
    // 180.
    c.line(360, d.H - 360, d.W - 120, d.H - 360);
    c.line(360, d.H - 360, 360, 180);
    c.setDrawWidth(1);
}

void yAxis(Canvas &c, const DiagrammDaten &d)
{
    c.setForeColor(kCanvasBlack);
    c.setDrawWidth(1);
    // Labels are right-aligned to x = 285 and centred on their tick. The unit is printed at the
    // top left.
    const int th = c.textHeight(QStringLiteral("0"));
    for (const DiagrammTick &t : d.ticks) {
        const int y = int(std::lround(t.y));
        c.line(315, y, 405, y);
        c.printText(285 - c.textWidth(t.label), y - th / 2, t.label);
    }
    c.printText(0, 180, d.unit);
}

void limitLines(Canvas &c, const DiagrammDaten &d)
{
    c.setDrawWidth(1);
    // Each limit line crosses the full plot width in its own colour. The colour is reset to black
    // afterwards.
    for (const DiagrammGrenzlinie &g : d.grenzlinien) {
        c.setForeColor(g.rgb);
        const int y = int(std::lround(g.y));
        c.line(360, y, d.W - 120, y);
    }
    c.setForeColor(kCanvasBlack);
}

void courseAxis(Canvas &c, const DiagrammDaten &d)
{
    const int axis = d.H - 360;
    c.setForeColor(kCanvasBlack);
    c.setDrawWidth(1);
    // k counts days back from the newest, so k = N is the leftmost day. Each day gets a tick at
    // noon, and every seventh day a longer one.
    for (int k = d.N; k >= 0; --k) {
        const bool week = k % 7 == 0;
        const int x = int(std::lround(fTagUhrzeitZuX(d.W, d.N, k, 720)));
        const int len = week ? 45 : 30;
        c.line(x, axis - len, x, axis + len);
    }
    // The start text begins at the left edge (day N, minute 0). The end text is right-aligned to
    // the last minute of day 0.
    c.printText(int(std::lround(fTagUhrzeitZuX(d.W, d.N, d.N, 0))), axis + 60, d.vonText);
    c.printText(int(std::lround(fTagUhrzeitZuX(d.W, d.N, 0, 1439))) - c.textWidth(d.bisText), axis + 60,
                d.bisText);
}

void hourAxis(Canvas &c, const DiagrammDaten &d)
{
    const int axis = d.H - 360;
    // Odd hours get short ticks. Even hours get long ticks with a centred label, and a "t" marks
    // the axis end.
    for (int h = 1; h <= 23; ++h) {
        const int x = int(std::lround(fUhrzeitZuX(d.W, h * 60)));
        if (h % 2) {
            c.line(x, axis - 30, x, axis + 30);
        } else {
            c.line(x, axis - 45, x, axis + 45);
            const QString label = hourLabelDistribution(h, d.amPm);
            c.printText(x - c.textWidth(label) / 2, axis + 60, label);
        }
    }
    c.printText(d.W - 120, axis + 60, QStringLiteral("t"));
}

// Axis maximum and ticks of the point charts and the AGP.
void achse(DiagrammDaten &d, double largest, bool dynamisch)
{
    // Ticks run from 50 in steps of 50 for mg/dl, or from 2 in steps of 3 otherwise, stopping one
    // step below the top. For example, axisMax 400 gives ticks 50 to 350.
    d.axisMax = YAchseMaximum(largest, d.unit, dynamisch);
    const bool mg = isMgdl(d.unit);
    const int step = mg ? 50 : 3;
    for (int v = mg ? 50 : 2; v <= d.axisMax - step; v += step)
        d.ticks.append({double(v), fWertZuY(d.H, d.axisMax, v), QString::number(v)});
}

// The bar stands at the left; its parts in proportion to the shown percentages, very high on
// top as the consensus report draws it.
void baueZielbereiche(DiagrammDaten &d, const StatistikDaten &data)
{
    // Each band's height is span × tenths / 1000, stacked upward from barBottom. The last band's
    // top is pinned to barTop, so rounding leaves no gap. The bar is 10% of W clamped to 300 to
    // 1200, so W = 6000 gives 600.
    std::array<long long, kGlukoseBaender> counts{};
    std::copy(std::begin(data.baender), std::end(data.baender), counts.begin());
    const std::array<int, kGlukoseBaender> tenths = BandZehntel(counts);
    d.sensorDaten = data.sensorDaten;
    d.barX1 = 240;
    d.barX2 = d.barX1 + std::clamp(d.W * 0.1, 300.0, 1200.0);
    d.barTop = std::min(d.H * 0.14, 900.0);
    // Keeps the bar at least 15 tall on very small pictures.
    d.barBottom = std::max(d.barTop + 15, d.H - 240.0);
    double y = d.barBottom;
    const double span = d.barBottom - d.barTop;
    for (int b = 0; b < kGlukoseBaender; ++b) {
        BandBalken &k = d.baender[b];
        k.count = counts[size_t(b)];
        k.tenths = tenths[size_t(b)];
        k.rgb = BandFarbe(b);
        k.y2 = y;
        y -= span * k.tenths / 1000.0;
        k.y1 = b == kGlukoseBaender - 1 ? d.barTop : y;
    }
}

void baueAgp(DiagrammDaten &d, const StatistikDaten &data, const DiagrammOptionen &opt)
{
    // The axis is sized to the highest 95th percentile among quarter hours that have figures.
    const std::array<AgpBin, kAgpBins> bins = AgpBerechnen(data.punkte);
    double largest = 0;
    for (const AgpBin &b : bins)
        if (!b.offen)
            largest = std::max(largest, b.p95);
    achse(d, largest, opt.yAchseDynamisch);
    const int H = d.H;
    d.zielVon = opt.zielVon;
    d.zielBis = opt.zielBis;
    d.yZielVon = bounded(fWertZuY(H, d.axisMax, std::min(opt.zielVon, d.axisMax)), H);
    d.yZielBis = bounded(fWertZuY(H, d.axisMax, std::min(opt.zielBis, d.axisMax)), H);
    d.agp.reserve(bins.size());
    for (const AgpBin &b : bins) {
        AgpPunkt p;
        p.minute = b.minute;
        p.n = b.n;
        p.offen = b.offen;
        // Shifted by half a quarter hour (7.5 minutes) so each point sits at the centre of its
        // bin.
        p.x = fUhrzeitZuX(d.W, b.minute) + (d.W - 480) / 1440.0 * 7.5;
        if (!b.offen) {
            p.p5 = b.p5;
            p.p25 = b.p25;
            p.p50 = b.p50;
            p.p75 = b.p75;
            p.p95 = b.p95;
            // Percentiles above the axis top are drawn at the top edge.
            auto yOf = [&](double v) { return bounded(fWertZuY(H, d.axisMax, std::min(v, d.axisMax)), H); };
            p.y5 = yOf(b.p5);
            p.y25 = yOf(b.p25);
            p.y50 = yOf(b.p50);
            p.y75 = yOf(b.p75);
            p.y95 = yOf(b.p95);
        }
        d.agp.push_back(p);
    }
}

} // namespace

bool IstDiagramm(int fbyGraf)
{
    // View 2 is not a chart; 0, 1 and 3 up to kLetzteAnsicht are.
    return fbyGraf == 0 || fbyGraf == 1 || (fbyGraf >= 3 && fbyGraf <= kLetzteAnsicht);
}

CanvasColor QBColor(int index)
{
    static const CanvasColor table[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                          0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                          0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    // An index outside the range is clamped, so −1 uses entry 0 and 20 uses entry 15.
    return table[std::clamp(index, 0, 15)];
}

CanvasColor KlassenFarbe(int klasse)
{
    static const CanvasColor table[4] = {CanvasRgb(255, 255, 128), CanvasRgb(128, 255, 128),
                                         CanvasRgb(255, 192, 128), CanvasRgb(255, 128, 128)};
    return table[std::clamp(klasse, 0, 3)];
}

QString FarbText(CanvasColor c)
{
    // The low 24 bits are written as six upper-case hex digits, so 0xFF gives "#0000FF".
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

DiagrammOptionen DiagrammOptionenLesen(const StatProfil &p)
{
    DiagrammOptionen o;
    o.unit = p.unit;
    o.grafikMin = p.chartMin;
    o.grafikMax = p.chartMax;
    o.zielVon = p.zielVon;
    o.zielBis = p.zielBis;
    o.yAchseDynamisch = Settings().variableYAxis;
    o.zielbereichZeigen = Settings().markTargetRange;
    o.amPm = ValueSettings().amPm;
    o.showHbA1c = p.showHbA1c;
    o.pieOld = ParseBool(setting("PieOld"));
    o.sortOld = ParseBool(setting("SortOld"));
    // A missing or out-of-range colour falls back to 3. The numeric values are shown unless the
    // setting says otherwise.
    const long long color = WholeNumber(setting("Basal-Color", QStringLiteral("3")));
    o.basalColor = color >= 1 && color <= 15 ? int(color) : 3;
    o.basalNumVals = ParseBool(setting("Basal-NumVals", QStringLiteral("1")));
    return o;
}

double fWertZuY(int H, double axisMax, double value)
{
    // A zero, negative or NaN axis puts every value on the x axis. Otherwise, with H = 4000 and
    // axisMax = 400, the value 200 maps to 3640 − 3460/400 × 200 = 1910.
    if (!(axisMax > 0))
        return H - 360;
    return H - 360 - (H - 540) / axisMax * value;
}

double fUhrzeitZuX(int W, int minutes)
{
    // With W = 6000, minute 720 maps to 360 + 5520/2 = 3120.
    return 360 + (W - 480) / 1440.0 * minutes;
}

double fTagUhrzeitZuX(int W, int N, int k, int minutes)
{
    // Day k takes slot N − k of N + 1 equal slots. With N = 0 this reduces to fUhrzeitZuX.
    return 360 + (W - 480) / ((N + 1) * 1440.0) * (double(N - k) * 1440.0 + minutes);
}

void KuchenWinkel(const int counts[4], bool correctPercent, int angles[4], int percents[4])
{
    // Negative counts count as 0. When all are zero, every angle and percent stays 0.
    long long total = 0;
    for (int j = 0; j < 4; ++j)
        total += std::max(counts[j], 0);
    for (int j = 0; j < 4; ++j) {
        angles[j] = 0;
        percents[j] = 0;
    }
    if (total <= 0)
        return;
    // Angles round half to even and percents half up. For counts {1,1,1,4}, the angles are 51, 51,
    // 51, 206 (sum 359), and the percents are 14, 14, 14, 57 (sum 99). The remainders handled
    // below then bring these to an angle of 52 for class 1 and 58 % for class 3.
    int sumA = 0, sumP = 0, largest = 0;
    for (int j = 0; j < 4; ++j) {
        const long long cnt = std::max(counts[j], 0);
        angles[j] = int(RoundHalfEven(double(cnt) * 360.0 / double(total)));
        percents[j] = int(std::floor(double(cnt) * 100.0 / double(total) + 0.5));
        sumA += angles[j];
        sumP += percents[j];
        // A strict comparison, so on a tie the earlier class stays the largest.
        if (cnt > std::max(counts[largest], 0))
            largest = j;
    }
    // The rounding remainder goes to the target range when it can take it; otherwise to the
    // largest class, so no empty class gets a wedge and no angle turns negative.
    const int rem = 360 - sumA;
    if (counts[1] > 0 && angles[1] + rem >= 0)
        angles[1] += rem;
    else
        angles[largest] += rem;
    // The missing percent goes to the class with the largest percent, the earlier one on a tie.
    if (correctPercent) {
        int big = 0;
        for (int j = 1; j < 4; ++j)
            if (percents[j] > percents[big])
                big = j;
        percents[big] += 100 - sumP;
    }
}

double YAchseMaximum(double largest, const QString &unit, bool dynamisch)
{
    // The value is fixed at 400 or 22 unless dynamic. When dynamic, the largest value plus 49 (or
    // 2.9) is rounded, floored to the step, and then kept between one step and the fixed maximum.
    const bool mg = isMgdl(unit);
    double axis = mg ? 400 : 22;
    if (!dynamisch)
        return axis;
    const int step = mg ? 50 : 3;
    // For example, 212.3 mg/dl gives 2123 + 490 = 2613 tenths, which rounds to 261 and floors to
    // 250. 380 gives 429, then 400. 0 gives 49, then 0, then raised to 50. In the other unit, 8.4
    // gives 113 tenths, which rounds to 11 and floors to 9.
    const long long t = std::max(0LL, tenthsOf(std::isfinite(largest) ? std::min(largest, 1e12) : 0));
    const long long q = nearestFromTenths(t + (mg ? 490 : 29));
    long long m = q / step * step;
    m = std::max<long long>(m, step);
    if (double(m) < axis)
        axis = double(m);
    return axis;
}

void SortiereDatenpunkte(std::vector<StatDatenpunkt> &punkte, bool sortOld)
{
    // Newest first: day index ascending, within a day the later time first.
    auto before = [](const StatDatenpunkt &a, const StatDatenpunkt &b) {
        if (a.dayIndex != b.dayIndex)
            return a.dayIndex < b.dayIndex;
        return a.hour * 60 + a.minute > b.hour * 60 + b.minute;
    };
    // Day 1 is the newest and is drawn at the right. The resulting order walks backwards in time
    // from right to left, so DrawVerlauf's lines join points that are neighbours in time.
    const size_t n = punkte.size();
    // The exchange sort is quadratic; above a few thousand points it would freeze the window,
    // and the shell sort gives the same order.
    if (sortOld && n <= 4000) {
        for (size_t i = 0; i + 1 < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (before(punkte[j], punkte[i]))
                    std::swap(punkte[i], punkte[j]);
        return;
    }
    // The gaps come from 1, 4, 13, 40, …. h first grows past n and is divided by 3 before the
    // first pass. For example, n = 100 reaches 121, then passes run with 40, 13, 4 and 1.
    size_t h = 1;
    while (h <= n)
        h = 3 * h + 1;
    for (h /= 3; h >= 1; h /= 3) {
        for (size_t i = h; i < n; ++i) {
            const StatDatenpunkt v = punkte[i];
            size_t j = i;
            while (j >= h && before(v, punkte[j - h])) {
                punkte[j] = punkte[j - h];
                j -= h;
            }
            punkte[j] = v;
        }
        if (h == 1)
            break;
    }
}

DiagrammDaten BaueDiagramm(DiagrammArt art, int W, int H, const StatistikEingabe &in,
                           const StatistikDaten &data, const DiagrammOptionen &opt, const QString &vonText,
                           const QString &bisText)
{
    DiagrammDaten d;
    d.art = art;
    d.W = W;
    d.H = H;
    d.unit = in.unit;
    d.from = in.start;
    d.to = in.end;
    // Day count from start to end; it is 0 if either date is invalid or the end comes first.
    d.N = in.start.isValid() && in.end.isValid() ? int(std::max<qint64>(0, in.start.daysTo(in.end))) : 0;
    d.werteVorhanden = data.werteVorhanden;
    d.vonText = vonText;
    d.bisText = bisText;
    d.amPm = opt.amPm;
    d.pieOld = opt.pieOld;
    // Without values, only the header fields are filled, and the Draw functions and JSON export
    // stop there.
    if (!d.werteVorhanden)
        return d;

    if (art == DiagrammArt::Kuchen) {
        int angles[4], percents[4];
        KuchenWinkel(data.klassen, !opt.pieOld, angles, percents);
        // The old pie uses fixed geometry. The new pie's radius follows H: r = H/2 − 180, at least
        // 15, and it is placed 180 in from the left. The legend sits 360 to the right of the pie.
        if (opt.pieOld) {
            d.cx = d.cy = 1200;
            d.r = 1200;
            d.ringRadius = 1350;
            d.ringPenPx = 50;
        } else {
            d.cy = H / 2.0;
            d.r = std::max(15.0, H / 2.0 - 180);
            d.cx = d.r + 180;
            d.ringRadius = int(std::lround(d.r + 360));
            d.ringPenPx = std::max(1, H / 45);
        }
        for (int j = 0; j < 4; ++j) {
            KuchenKlasse &k = d.klassen[j];
            k.count = data.klassen[j];
            k.angle = angles[j];
            k.percent = percents[j];
            k.label = QString::number(percents[j]) + QLatin1Char('%');
            k.rgb = KlassenFarbe(j);
            if (opt.pieOld) {
                k.legendX = 2600 + (j / 10) * 1200;
                k.legendY = int(d.cy) - 200 + (j % 10) * 200;
            } else {
                k.legendX = int(std::lround(d.cx + d.r + 360));
                k.legendY = int(std::lround(d.cy)) - 200 + j * 200;
            }
        }
        return d;
    }

    if (art == DiagrammArt::Zielbereiche) {
        baueZielbereiche(d, data);
        return d;
    }
    if (art == DiagrammArt::Agp) {
        baueAgp(d, data, opt);
        return d;
    }

    // The points are copied so that sorting for the course charts leaves the input untouched.
    std::vector<StatDatenpunkt> pts = data.punkte;
    if (isCourse(art))
        SortiereDatenpunkte(pts, opt.sortOld);
    double largest = 0;
    // The axis is sized to the largest value as it will be shown, rounded to a tenth.
    for (const StatDatenpunkt &p : pts)
        largest = std::max(largest, RoundHalfUp(p.value, 1));
    achse(d, largest, opt.yAchseDynamisch);

    d.punkte.reserve(pts.size());
    for (const StatDatenpunkt &p : pts) {
        Datenpunkt q;
        q.dayIndex = p.dayIndex;
        // Times outside a day are clamped to 0 to 1439 minutes.
        q.minutes = short(std::clamp(p.hour * 60 + p.minute, 0, 1439));
        q.value = RoundHalfUp(p.value, 1);
        const double x = art == DiagrammArt::Verteilung ? fUhrzeitZuX(W, q.minutes)
                                                        : fTagUhrzeitZuX(W, d.N, p.dayIndex - 1, q.minutes);
        q.x = bounded(x, W);
        q.y = bounded(fWertZuY(H, d.axisMax, q.value), H);
        d.punkte.push_back(q);
    }

    const CanvasColor darkRed = kCanvasDarkRed;
    // The lower limit and the target lines are added only when they lie below the axis top. The
    // max line is always added, and bounded keeps it in range.
    if (d.axisMax > opt.grafikMin)
        d.grenzlinien.append(
            {QStringLiteral("min"), opt.grafikMin, fWertZuY(H, d.axisMax, opt.grafikMin), darkRed});
    d.grenzlinien.append(
        {QStringLiteral("max"), opt.grafikMax, fWertZuY(H, d.axisMax, opt.grafikMax), darkRed});
    if (opt.zielbereichZeigen) {
        if (d.axisMax > opt.zielVon)
            d.grenzlinien.append({QStringLiteral("targetLow"), opt.zielVon,
                                  fWertZuY(H, d.axisMax, opt.zielVon), CanvasRgb(0, 192, 0)});
        if (d.axisMax > opt.zielBis)
            d.grenzlinien.append({QStringLiteral("targetHigh"), opt.zielBis,
                                  fWertZuY(H, d.axisMax, opt.zielBis), CanvasRgb(255, 128, 0)});
    }
    for (DiagrammGrenzlinie &g : d.grenzlinien)
        g.y = bounded(g.y, H);
    return d;
}

DiagrammDaten BaueBasalprofil(int W, int H, const QStringList &rates, const DiagrammOptionen &opt)
{
    DiagrammDaten d;
    d.art = DiagrammArt::Basalprofil;
    d.W = W;
    d.H = H;
    d.werteVorhanden = true;
    d.amPm = opt.amPm;
    d.basalRgb = QBColor(opt.basalColor >= 1 && opt.basalColor <= 15 ? opt.basalColor : 3);
    d.basalNumVals = opt.basalNumVals;
    // Rates run from 0 at the plot bottom to 3 at its top, so 1.5 sits at mid height. Hour i spans
    // u = plot width / 24.
    d.basalBottom = W >= 5000 ? 360 : 240;
    const double u = double(W - d.basalLeft - d.basalRight) / 24.0;
    const double bottom = H - d.basalBottom;
    const double plotH = bottom - d.basalTop;
    for (int i = 0; i < 24; ++i) {
        BasalSegment s;
        s.hour = i;
        // A missing or blank entry keeps empty text and counts as rate 0.
        s.text = i < rates.size() ? rates[i].trimmed() : QString();
        const double rate = s.text.isEmpty() ? 0.0 : decimalOf(ParseNumber(s.text));
        s.rate = std::isfinite(rate) ? rate : 0.0;
        s.x1 = d.basalLeft + i * u;
        s.x2 = d.basalLeft + (i + 1) * u;
        s.y = bounded(bottom - s.rate / 3.0 * plotH, H);
        d.segmente.append(s);
    }
    return d;
}

// ---------------------------------------------------------------------------------------------
// Drawers

void DrawKuchen(Canvas &c, const DiagrammDaten &d)
{
    // Wedges are laid clockwise from 12 o'clock in class order. Zero-angle classes are skipped,
    // and the end is capped at 360.
    c.clear();
    c.setDrawWidth(1);
    double from = 0;
    for (int j = 0; j < 4; ++j) {
        const KuchenKlasse &k = d.klassen[j];
        if (k.angle <= 0)
            continue;
        const double to = std::min(360.0, from + k.angle);
        c.polygon(wedge(d.cx, d.cy, d.r, from, to), k.rgb);
        from = to;
    }
    // A thick white ring turns the filled square into a round pie.
    c.setDrawWidth(d.ringPenPx);
    c.circle(int(std::lround(d.cx)), int(std::lround(d.cy)), d.ringRadius, kCanvasWhite);
    c.setFont(QStringLiteral("Small Fonts"), 7);
    // Labels are right-aligned to the width of "100 %", so the percents line up whatever their
    // length.
    const int wMax = c.textWidth(QStringLiteral("100 %"));
    for (int j = 0; j < 4; ++j) {
        const KuchenKlasse &k = d.klassen[j];
        c.setDrawWidth(10);
        c.setForeColor(k.rgb);
        c.point(k.legendX, k.legendY);
        c.setForeColor(kCanvasBlack);
        c.printText(k.legendX + 120 + wMax - c.textWidth(k.label), k.legendY - 60, k.label);
    }
    c.setDrawWidth(1);
    c.setForeColor(kCanvasBlack);
}

// Wraps DrawKuchen, so both pie styles share one drawing path.
void DrawKuchenAlt(Canvas &c, const DiagrammDaten &d)
{
    // Same picture at its fixed size; the data already hold the fixed geometry.
    DrawKuchen(c, d);
}

void DrawVerteilung(Canvas &c, const DiagrammDaten &d)
{
    frame(c, d, true);
    hourAxis(c, d);
    yAxis(c, d);
    // Points are drawn with pen width 2 on large pictures (W > 4000).
    c.setDrawWidth(d.W > 4000 ? 2 : 1);
    c.setForeColor(kCanvasBlack);
    for (const Datenpunkt &p : d.punkte)
        c.point(int(std::lround(p.x)), int(std::lround(p.y)));
    limitLines(c, d);
}

void DrawVerlauf(Canvas &c, const DiagrammDaten &d)
{
    frame(c, d, true);
    courseAxis(c, d);
    yAxis(c, d);
    c.setDrawWidth(1);
    c.setForeColor(kCanvasBlack);
    for (size_t i = 1; i < d.punkte.size(); ++i) {
        const Datenpunkt &a = d.punkte[i - 1];
        const Datenpunkt &b = d.punkte[i];
        c.line(int(std::lround(a.x)), int(std::lround(a.y)), int(std::lround(b.x)), int(std::lround(b.y)));
    }
    // A single value would draw no line, so it is drawn as a point.
    if (d.punkte.size() == 1)
        c.point(int(std::lround(d.punkte[0].x)), int(std::lround(d.punkte[0].y)));
    limitLines(c, d);
}

void DrawVerlaufSchattiert(Canvas &c, const DiagrammDaten &d)
{
    const int W = d.W, H = d.H;
    c.clear();
    // Vertical gradient from (150, 150, 255) at the bottom to white at the top: 501 boxes on a
    // scale of 500, each later one over the upper part of the earlier ones.
    const int keep = c.drawWidth();
    c.setDrawWidth(2);
    for (int i = 0; i <= 500; ++i) {
        // Colour 150 + i/4 reaches 255 at i = 420 and stays there.
        const int rg = int(std::min<long long>(255, RoundHalfEven(150 + i / 4.0)));
        const int y1 = int(std::lround((500.0 - i) * H / 500.0));
        const int y2 = int(std::lround((500.0 - 2 * i) * H / 500.0));
        if (y2 > H || y1 < 0)
            continue;
        c.box(0, std::max(y1, 0), W, std::max(y2, 0), CanvasRgb(rg, rg, 255), true);
    }
    c.setDrawWidth(keep);
    // These white boxes cover the gradient outside the plot area, so frame() below must not clear
    // the picture.
    c.box(0, 0, W, 180, kCanvasWhite, true);
    c.box(0, 0, 360, H, kCanvasWhite, true);
    c.box(0, H - 360, W, H, kCanvasWhite, true);
    c.box(W - 120, 0, W, H, kCanvasWhite, true);
    frame(c, d, false);
    courseAxis(c, d);
    yAxis(c, d);
    const int wide = W < 5000 ? 1 : 2;
    c.setDrawWidth(wide);
    c.setForeColor(QBColor(1));
    for (size_t i = 1; i < d.punkte.size(); ++i) {
        const Datenpunkt &a = d.punkte[i - 1];
        const Datenpunkt &b = d.punkte[i];
        c.line(int(std::lround(a.x)), int(std::lround(a.y)), int(std::lround(b.x)), int(std::lround(b.y)));
    }
    c.setForeColor(CanvasRgb(255, 255, 0));
    for (const Datenpunkt &p : d.punkte)
        c.point(int(std::lround(p.x)), int(std::lround(p.y)));
    limitLines(c, d);
    c.setDrawWidth(1);
    // Yellow squares of half-width W/310 mark the points; for example, W = 6200 gives 20.
    const int half = W / 310;
    for (const Datenpunkt &p : d.punkte) {
        const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
        c.box(x - half, y - half, x + half, y + half, CanvasRgb(255, 255, 0), true);
    }
    c.setForeColor(kCanvasBlack);
}

void DrawBasalprofil(Canvas &c, const DiagrammDaten &d)
{
    const int W = d.W, H = d.H;
    // The plot is framed, and each hour gets a grid line at its right edge. Its left tick is long
    // and labelled every second hour, or every hour when u is at least the width of "241". The
    // label is centred in the hour's cell.
    const int left = d.basalLeft, top = d.basalTop, right = W - d.basalRight, bottom = H - d.basalBottom;
    const bool big = W >= 5000;
    c.setFont(QStringLiteral("Small Fonts"), 7);
    c.clear();
    c.setForeColor(kCanvasBlack);
    c.setDrawWidth(2);
    c.box(left, top, right, bottom, kCanvasBlack, false);
    const double u = double(right - left) / 24.0;
    const int wide = c.textWidth(QStringLiteral("241"));
    for (int i = 0; i < 24; ++i) {
        c.setDrawWidth(1);
        const int gx = int(std::lround(left + (i + 1) * u));
        c.line(gx, top, gx, bottom);
        const int tx = int(std::lround(left + i * u));
        if (i % 2 == 0 || u >= wide) {
            c.line(tx, bottom - 45, tx, bottom + 45);
            const QString label = hourLabelBasal(i, d.amPm);
            c.printText(int(std::lround(left + i * u + u / 2)) - c.textWidth(label) / 2, bottom + 60, label);
        } else {
            c.line(tx, bottom - 30, tx, bottom + 30);
        }
    }
    c.printText(right, bottom + 60, QStringLiteral("t"));
    const double plotH = bottom - top;
    const int th = c.textHeight(QStringLiteral("0"));
    // Thirty grid lines at steps of 0.1 up to rate 3.0. Every fifth line is bold and labelled, so
    // the labels read 0.5, 1, 1.5 and so on.
    for (int k = 1; k <= 30; ++k) {
        const int y = int(std::lround(bottom - k * plotH / 30.0));
        const bool fifth = k % 5 == 0;
        c.setDrawWidth(fifth ? 2 : 1);
        c.line(left - 45, y, right, y);
        if (fifth) {
            const QString label = shortValue(k / 10.0);
            // Kept inside the picture where the margin is narrower than the label.
            c.printText(std::max(0, left - 75 - c.textWidth(label)), y - th / 2, label);
        }
    }
    c.setForeColor(d.basalRgb);
    c.setDrawWidth(big ? 3 : 2);
    // Each hour is a horizontal step, joined to the previous hour's level by a vertical riser at
    // its left edge.
    for (int i = 0; i < d.segmente.size(); ++i) {
        const BasalSegment &s = d.segmente[i];
        const int x1 = int(std::lround(s.x1)), x2 = int(std::lround(s.x2)), y = int(std::lround(s.y));
        c.line(x1, y, x2, y);
        if (i > 0)
            c.line(x1, int(std::lround(d.segmente[i - 1].y)), x1, y);
    }
    if (big && d.basalNumVals) {
        // Inside the plot just above the time axis, where the hour labels below leave no room.
        for (const BasalSegment &s : d.segmente) {
            const QString text = s.text.isEmpty() ? QStringLiteral("0") : s.text;
            // A rate wider than its hour would run into its neighbours.
            if (c.textWidth(text) > s.x2 - s.x1)
                continue;
            c.printText(int(std::lround((s.x1 + s.x2) / 2)) - c.textWidth(text) / 2, bottom - th - 15, text);
        }
    }
    c.setDrawWidth(1);
    c.setForeColor(kCanvasBlack);
}

// ---------------------------------------------------------------------------------------------
// Consensus ranges and AGP

CanvasColor BandFarbe(int band)
{
    // Dark red, red, green, yellow, orange: the consensus colours, far enough apart in
    // brightness to tell them apart on a black-and-white print.
    static const CanvasColor table[5] = {CanvasRgb(139, 0, 0), CanvasRgb(230, 50, 40), CanvasRgb(60, 170, 80),
                                         CanvasRgb(255, 220, 60), CanvasRgb(245, 145, 30)};
    return table[std::clamp(band, 0, 4)];
}

QString BandName(int band)
{
    // The five band texts are consecutive, starting at BandSehrNiedrig.
    return GetLanguageText(KonsensText::BandSehrNiedrig + std::clamp(band, 0, 4));
}

QString BandGrenzen(int band, const QString &unit)
{
    // mg/dl limits are shown as whole numbers, and the other unit's limits with one decimal.
    const bool mg = isMgdl(unit);
    auto n = [mg](double v) { return StatZahl(v, mg ? 0 : 1); };
    const QString dash = QStringLiteral("-");
    switch (std::clamp(band, 0, 4)) {
    case 0:
        return QStringLiteral("< ") + n(mg ? 54 : 3.0);
    case 1:
        return n(mg ? 54 : 3.0) + dash + n(mg ? 69 : 3.8);
    case 2:
        return n(mg ? 70 : 3.9) + dash + n(mg ? 180 : 10.0);
    case 3:
        return n(mg ? 181 : 10.1) + dash + n(mg ? 250 : 13.9);
    default:
        return QStringLiteral("> ") + n(mg ? 250 : 13.9);
    }
}

QString ProzentText(int tenths)
{
    // Tenths of a percent, so 705 is shown as 70.5 with one decimal.
    return StatZahl(tenths / 10.0, 1) + QStringLiteral(" %");
}

QString AnsichtTitel(int fbyGraf)
{
    if (fbyGraf == int(DiagrammArt::Zielbereiche))
        return GetLanguageText(KonsensText::Zielbereiche);
    if (fbyGraf == int(DiagrammArt::Agp))
        return GetLanguageText(KonsensText::AgpTitel);
    // The shaded course keeps the course's caption.
    return GetLanguageText(119 + std::clamp(fbyGraf, 0, 3));
}

void DrawZielbereichBalken(Canvas &c, const DiagrammDaten &d)
{
    // Bands less than one unit tall are skipped. A black line marks each band's top, and a black
    // outline surrounds the whole bar.
    const int x1 = int(std::lround(d.barX1)), x2 = int(std::lround(d.barX2));
    c.setDrawWidth(1);
    for (int b = 0; b < kGlukoseBaender; ++b) {
        const BandBalken &k = d.baender[b];
        const int y1 = int(std::lround(k.y1)), y2 = int(std::lround(k.y2));
        if (y2 - y1 < 1)
            continue;
        c.box(x1, y1, x2, y2, k.rgb, true);
        c.setForeColor(kCanvasBlack);
        c.line(x1, y1, x2, y1);
    }
    c.setForeColor(kCanvasBlack);
    c.box(x1, int(std::lround(d.barTop)), x2, int(std::lround(d.barBottom)), kCanvasBlack, false);
}

namespace
{

// Runs of neighbouring quarter hours that have figures; an open one ends a run.
std::vector<std::pair<size_t, size_t>> agpRuns(const std::vector<AgpPunkt> &a)
{
    // For example, the open flags [yes, no, no, yes, no] give runs (1,2) and (4,4).
    std::vector<std::pair<size_t, size_t>> runs;
    size_t i = 0;
    while (i < a.size()) {
        if (a[i].offen) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < a.size() && !a[j + 1].offen)
            ++j;
        runs.push_back({i, j});
        i = j + 1;
    }
    return runs;
}

// The band between two percentile lines of one run (a lone quarter hour gets its own width).
void agpBand(Canvas &c, const DiagrammDaten &d, size_t from, size_t to, double AgpPunkt::*upper,
             double AgpPunkt::*lower, CanvasColor rgb)
{
    // The upper percentile line is traced left to right and the lower one back right to left,
    // closing the polygon. A lone bin becomes a rectangle reaching half a bin to either side. The
    // member pointers choose the percentiles.
    const double half = (d.W - 480) / 1440.0 * 7.5;
    QList<QPointF> pts;
    if (from == to) {
        const AgpPunkt &p = d.agp[from];
        pts << QPointF(p.x - half, p.*upper) << QPointF(p.x + half, p.*upper) << QPointF(p.x + half, p.*lower)
            << QPointF(p.x - half, p.*lower);
    } else {
        for (size_t i = from; i <= to; ++i)
            pts << QPointF(d.agp[i].x, d.agp[i].*upper);
        for (size_t i = to + 1; i-- > from;)
            pts << QPointF(d.agp[i].x, d.agp[i].*lower);
    }
    c.polygon(pts, rgb);
}

} // namespace

void DrawAgp(Canvas &c, const DiagrammDaten &d)
{
    frame(c, d, true);
    const int left = 360 + 15, right = d.W - 120;
    // Target range: shaded and edged, so it shows without colour too.
    const int yTop = int(std::lround(d.yZielBis)), yBottom = int(std::lround(d.yZielVon));
    // The box is skipped when the target range has no height, for example when both limits are
    // clamped to the axis top.
    if (yBottom > yTop) {
        c.box(left, yTop, right, yBottom, CanvasRgb(222, 242, 222), true);
        c.setForeColor(CanvasRgb(0, 128, 0));
        c.setDrawWidth(1);
        c.line(left, yTop, right, yTop);
        c.line(left, yBottom, right, yBottom);
    }
    c.setForeColor(kCanvasBlack);
    c.setDrawWidth(2);
    // The x axis is drawn again over the target box.
    c.line(360, d.H - 360, d.W - 120, d.H - 360);
    c.setDrawWidth(1);
    hourAxis(c, d);
    yAxis(c, d);
    const auto runs = agpRuns(d.agp);
    // The outer band is drawn first, then the inner band, then the median, so each lies over the
    // one before.
    for (const auto &[from, to] : runs)
        agpBand(c, d, from, to, &AgpPunkt::y95, &AgpPunkt::y5, kAgpAussen);
    for (const auto &[from, to] : runs)
        agpBand(c, d, from, to, &AgpPunkt::y75, &AgpPunkt::y25, kAgpInnen);
    const double half = (d.W - 480) / 1440.0 * 7.5;
    c.setForeColor(kAgpMedian);
    c.setDrawWidth(d.W > 4000 ? 3 : 2);
    for (const auto &[from, to] : runs) {
        if (from == to) {
            const AgpPunkt &p = d.agp[from];
            const int y = int(std::lround(p.y50));
            c.line(int(std::lround(p.x - half)), y, int(std::lround(p.x + half)), y);
            continue;
        }
        for (size_t i = from + 1; i <= to; ++i)
            c.line(int(std::lround(d.agp[i - 1].x)), int(std::lround(d.agp[i - 1].y50)),
                   int(std::lround(d.agp[i].x)), int(std::lround(d.agp[i].y50)));
    }
    c.setDrawWidth(1);
    // Legend along the top right.
    c.setFont(QStringLiteral("Small Fonts"), 7);
    const int th = c.textHeight(QStringLiteral("A"));
    const int sw = 180;
    struct Item {
        CanvasColor rgb;
        QString text;
        bool line;
    } items[] = {{kAgpMedian, GetLanguageText(KonsensText::Median), true},
                 {kAgpInnen, GetLanguageText(KonsensText::Band25bis75), false},
                 {kAgpAussen, GetLanguageText(KonsensText::Band5bis95), false},
                 {CanvasRgb(222, 242, 222), GetLanguageText(KonsensText::Zielbereich), false}};
    // The legend is built right to left from the last item. Each item is its text, then a swatch
    // 180 wide with a 60 gap, then 150 before the next item.
    int x = right;
    for (int i = 3; i >= 0; --i) {
        const Item &it = items[i];
        x -= c.textWidth(it.text);
        c.setForeColor(kCanvasBlack);
        const int ty = std::max(15, 180 - th - 15);
        c.printText(x, ty, it.text);
        x -= sw + 60;
        const int my = ty + th / 2;
        if (it.line) {
            c.setForeColor(it.rgb);
            c.setDrawWidth(2);
            c.line(x, my, x + sw, my);
            c.setDrawWidth(1);
        } else {
            c.box(x, my - th / 3, x + sw, my + th / 3, it.rgb, true);
            c.setForeColor(kCanvasBlack);
            c.box(x, my - th / 3, x + sw, my + th / 3, kCanvasBlack, false);
        }
        x -= 150;
    }
    c.setForeColor(kCanvasBlack);
}

void ZeichneDiagramm(Canvas &c, const DiagrammDaten &d)
{
    switch (d.art) {
    case DiagrammArt::Kuchen:
        if (d.pieOld)
            DrawKuchenAlt(c, d);
        else
            DrawKuchen(c, d);
        break;
    case DiagrammArt::Verteilung:
        DrawVerteilung(c, d);
        break;
    case DiagrammArt::Verlauf:
        DrawVerlauf(c, d);
        break;
    case DiagrammArt::VerlaufSchattiert:
        DrawVerlaufSchattiert(c, d);
        break;
    case DiagrammArt::Basalprofil:
        DrawBasalprofil(c, d);
        break;
    case DiagrammArt::Zielbereiche:
        // DrawZielbereichBalken does not clear the picture, so it is cleared here. Tabelle draws
        // nothing.
        c.clear();
        DrawZielbereichBalken(c, d);
        break;
    case DiagrammArt::Agp:
        DrawAgp(c, d);
        break;
    case DiagrammArt::Tabelle:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Hover

int DatenpunktBei(const DiagrammDaten &d, double x, double y)
{
    // Returns the first point in list order within 95 of the position on both axes, a square hit
    // area.
    const size_t n = d.punkte.size();
    const Datenpunkt *p = d.punkte.data();
    for (size_t i = 0; i < n; ++i)
        if (std::fabs(p[i].x - x) < 95.0 && std::fabs(p[i].y - y) < 95.0)
            return int(i);
    return -1;
}

QString DatenpunktText(const DiagrammDaten &d, const Datenpunkt &p)
{
    // dayIndex 1 is the end date, and each step back is one day earlier.
    const QDate date = d.to.isValid() ? d.to.addDays(1 - p.dayIndex) : QDate();
    const QString time = QString::asprintf("%02d:%02d", p.minutes / 60, p.minutes % 60);
    return DayCaption(date) + QStringLiteral(", ") + FormatTime(time) + QStringLiteral(" \n") +
           shortValue(p.value) + QLatin1Char(' ') + d.unit;
}

int KuchenKlasseBei(const DiagrammDaten &d, double x, double y)
{
    if (d.art != DiagrammArt::Kuchen || !d.werteVorhanden)
        return -1;
    // The wedge under the mouse, where the white ring leaves the pie visible.
    int wedgeClass = -1;
    const double dx = x - d.cx, dy = y - d.cy;
    // The hit area is the inside of the square that lies within the ring's inner edge (ringRadius
    // minus half the pen, in twips). The angle is found with squareAngle and located in the
    // cumulative wedge angles.
    const double visible = d.ringRadius - d.ringPenPx * kTwipsPerPixel / 2.0;
    if (std::fabs(dx) <= d.r && std::fabs(dy) <= d.r && std::hypot(dx, dy) < visible) {
        const double a = squareAngle(dx, dy);
        double cum = 0;
        for (int j = 0; j < 4; ++j) {
            if (d.klassen[j].angle <= 0)
                continue;
            cum += d.klassen[j].angle;
            if (cum >= a) {
                wedgeClass = j;
                break;
            }
        }
    }
    // A hit within 75 of a legend dot also counts. The classes are checked in order, and the first
    // match wins.
    for (int j = 0; j < 4; ++j) {
        const KuchenKlasse &k = d.klassen[j];
        if ((std::fabs(x - k.legendX) < 75 && std::fabs(y - k.legendY) < 75) || wedgeClass == j)
            return j;
    }
    return -1;
}

int AgpBinBei(const DiagrammDaten &d, double x, double y)
{
    if (d.art != DiagrammArt::Agp || d.agp.empty() || y < 180 || y > d.H - 360 || d.W <= 480)
        return -1;
    // With W = 6000, x = 3120 gives minute 720, which is bin 48. Positions outside the plot, or
    // over an open bin, give −1.
    const double minute = (x - 360) / ((d.W - 480) / 1440.0);
    if (minute < 0 || minute >= 1440)
        return -1;
    const size_t i = std::min(d.agp.size() - 1, size_t(minute / 15));
    return d.agp[i].offen ? -1 : int(i);
}

QString AgpBinText(const DiagrammDaten &d, const AgpPunkt &p)
{
    // The hour wraps at midnight, so the bin from minute 1425 ends at "00:00".
    auto time = [](int m) { return FormatTime(QString::asprintf("%02d:%02d", (m / 60) % 24, m % 60)); };
    return time(p.minute) + QStringLiteral(" - ") + time(p.minute + 15) + QStringLiteral(" (n = ") +
           QString::number(p.n) + QStringLiteral(")\n") + GetLanguageText(KonsensText::Median) +
           QLatin1Char(' ') + shortValue(p.p50) + QLatin1Char(' ') + d.unit + QLatin1Char('\n') +
           GetLanguageText(KonsensText::Band25bis75) + QStringLiteral(": ") + shortValue(p.p25) +
           QStringLiteral(" - ") + shortValue(p.p75) + QLatin1Char('\n') +
           GetLanguageText(KonsensText::Band5bis95) + QStringLiteral(": ") + shortValue(p.p5) +
           QStringLiteral(" - ") + shortValue(p.p95);
}

QString HbA1cHinweis(const Statistikergebnis &r, bool showHbA1c)
{
    QString t = GetLanguageText(118);
    // When HbA1c is not shown elsewhere, its value is appended in parentheses.
    if (!showHbA1c)
        t += QStringLiteral(" (") + StatZahl(r.StatHbA1c, 1) + QLatin1Char(')');
    return t;
}

DiagrammHover DiagrammHoverBei(const DiagrammDaten &d, const Statistikergebnis &r, bool showHbA1c, double x,
                               double y, bool zoom)
{
    DiagrammHover h;
    h.kind = QStringLiteral("none");
    // Over "Keine Werte!" the figures are those of an earlier run: nothing to explain.
    if (!d.werteVorhanden || d.art == DiagrammArt::Basalprofil || d.art == DiagrammArt::Zielbereiche)
        return h;
    // The checks run in order: outside the zoom window, the bottom 225 strip and the table show
    // the HbA1c note. The zoom window shows no pie hover. The shaded course explains points only
    // when FeaturesEnabled.
    if (!zoom && (y > d.H - 225 || d.art == DiagrammArt::Tabelle)) {
        h.kind = QStringLiteral("strip");
        h.text = HbA1cHinweis(r, showHbA1c);
        return h;
    }
    if (d.art == DiagrammArt::Kuchen) {
        if (zoom)
            return h;
        const int j = KuchenKlasseBei(d, x, y);
        if (j >= 0) {
            h.kind = QStringLiteral("pie");
            h.text = GetLanguageText(70 + j);
        }
        return h;
    }
    if (d.art == DiagrammArt::Agp) {
        const int i = AgpBinBei(d, x, y);
        if (i >= 0) {
            h.kind = QStringLiteral("point");
            h.text = AgpBinText(d, d.agp[size_t(i)]);
            h.punkt = i;
        }
        return h;
    }
    const bool points = d.art == DiagrammArt::Verteilung || d.art == DiagrammArt::Verlauf ||
                        (d.art == DiagrammArt::VerlaufSchattiert && FeaturesEnabled());
    if (!points)
        return h;
    const int i = DatenpunktBei(d, x, y);
    if (i >= 0) {
        h.kind = QStringLiteral("point");
        h.text = DatenpunktText(d, d.punkte[size_t(i)]);
        h.punkt = i;
    }
    return h;
}

// ---------------------------------------------------------------------------------------------
// JSON

QJsonObject DiagrammJson(const DiagrammDaten &d, const QString &name)
{
    // The basal profile exports only its segments, and a chart without values exports only the
    // header. Every coordinate is rounded to hundredths.
    QJsonObject o;
    o.insert(QStringLiteral("chart"), name);
    o.insert(QStringLiteral("W"), d.W);
    o.insert(QStringLiteral("H"), d.H);
    if (d.art == DiagrammArt::Basalprofil) {
        QJsonArray segs;
        for (const BasalSegment &s : d.segmente) {
            QJsonObject so;
            so.insert(QStringLiteral("hour"), s.hour);
            so.insert(QStringLiteral("rate"), s.rate);
            so.insert(QStringLiteral("x1"), hundredths(s.x1));
            so.insert(QStringLiteral("x2"), hundredths(s.x2));
            so.insert(QStringLiteral("y"), hundredths(s.y));
            segs.append(so);
        }
        o.insert(QStringLiteral("segments"), segs);
        return o;
    }
    o.insert(QStringLiteral("unit"), d.unit);
    o.insert(QStringLiteral("from"), d.from.isValid() ? d.from.toString(Qt::ISODate) : QString());
    o.insert(QStringLiteral("to"), d.to.isValid() ? d.to.toString(Qt::ISODate) : QString());
    o.insert(QStringLiteral("N"), d.N);
    o.insert(QStringLiteral("WerteVorhanden"), d.werteVorhanden);
    if (!d.werteVorhanden)
        return o;
    if (d.art == DiagrammArt::Kuchen) {
        o.insert(QStringLiteral("centre"), QJsonObject{{QStringLiteral("x"), hundredths(d.cx)},
                                                       {QStringLiteral("y"), hundredths(d.cy)}});
        o.insert(QStringLiteral("r"), hundredths(d.r));
        QJsonArray classes;
        for (int j = 0; j < 4; ++j) {
            const KuchenKlasse &k = d.klassen[j];
            classes.append(QJsonObject{{QStringLiteral("class"), j},
                                       {QStringLiteral("count"), k.count},
                                       {QStringLiteral("angle"), k.angle},
                                       {QStringLiteral("percent"), k.percent},
                                       {QStringLiteral("label"), k.label},
                                       {QStringLiteral("rgb"), FarbText(k.rgb)}});
        }
        o.insert(QStringLiteral("classes"), classes);
        return o;
    }
    if (d.art == DiagrammArt::Zielbereiche) {
        static const char *const keys[5] = {"TirVeryLow", "TirLow", "TirInRange", "TirHigh", "TirVeryHigh"};
        QJsonArray bands;
        for (int b = 0; b < kGlukoseBaender; ++b) {
            const BandBalken &k = d.baender[b];
            bands.append(QJsonObject{{QStringLiteral("key"), QLatin1String(keys[b])},
                                     {QStringLiteral("percent"), k.tenths / 10.0},
                                     {QStringLiteral("count"), double(k.count)},
                                     {QStringLiteral("rgb"), FarbText(k.rgb)},
                                     {QStringLiteral("y1"), hundredths(k.y1)},
                                     {QStringLiteral("y2"), hundredths(k.y2)}});
        }
        o.insert(QStringLiteral("bands"), bands);
        o.insert(QStringLiteral("sensor"), d.sensorDaten);
        return o;
    }
    if (d.art == DiagrammArt::Agp) {
        // The figures in mg/dl whatever the chart's unit, to a tenth.
        const double toMg = isMgdl(d.unit) ? 1.0 : kGlucoseFactor;
        auto fig = [&](double v) { return QJsonValue(RoundHalfUp(v * toMg, 1)); };
        QJsonArray bins;
        for (const AgpPunkt &p : d.agp) {
            QJsonObject b{{QStringLiteral("minute"), p.minute}, {QStringLiteral("n"), p.n}};
            const QJsonValue none(QJsonValue::Null);
            b.insert(QStringLiteral("p5"), p.offen ? none : fig(p.p5));
            b.insert(QStringLiteral("p25"), p.offen ? none : fig(p.p25));
            b.insert(QStringLiteral("p50"), p.offen ? none : fig(p.p50));
            b.insert(QStringLiteral("p75"), p.offen ? none : fig(p.p75));
            b.insert(QStringLiteral("p95"), p.offen ? none : fig(p.p95));
            bins.append(b);
        }
        o.insert(QStringLiteral("binsUnit"), kMgdl);
        o.insert(QStringLiteral("bins"), bins);
        o.insert(QStringLiteral("axis"), QJsonObject{{QStringLiteral("max"), d.axisMax}});
        o.insert(QStringLiteral("target"),
                 QJsonObject{{QStringLiteral("from"), d.zielVon}, {QStringLiteral("to"), d.zielBis}});
        return o;
    }
    QJsonArray ticks;
    for (const DiagrammTick &t : d.ticks)
        ticks.append(QJsonObject{{QStringLiteral("value"), t.value},
                                 {QStringLiteral("y"), hundredths(t.y)},
                                 {QStringLiteral("label"), t.label}});
    o.insert(QStringLiteral("axis"),
             QJsonObject{{QStringLiteral("max"), d.axisMax}, {QStringLiteral("ticks"), ticks}});
    QJsonArray lines;
    for (const DiagrammGrenzlinie &g : d.grenzlinien)
        lines.append(QJsonObject{{QStringLiteral("kind"), g.kind},
                                 {QStringLiteral("value"), g.value},
                                 {QStringLiteral("y"), hundredths(g.y)},
                                 {QStringLiteral("rgb"), FarbText(g.rgb)}});
    o.insert(QStringLiteral("limitLines"), lines);
    QJsonArray pts;
    for (const Datenpunkt &p : d.punkte)
        pts.append(QJsonObject{
            {QStringLiteral("dayIndex"), p.dayIndex},
            {QStringLiteral("time"), QString::asprintf("%02d:%02d", p.minutes / 60, p.minutes % 60)},
            {QStringLiteral("value"), RoundHalfUp(p.value, 1)},
            {QStringLiteral("x"), hundredths(p.x)},
            {QStringLiteral("y"), hundredths(p.y)}});
    o.insert(QStringLiteral("points"), pts);
    return o;
}
