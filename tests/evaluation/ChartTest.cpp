// Chart rules on plain data: pie angles, the y axis, coordinates, sorting, hover, and what each
// drawer puts on a recording canvas (no fonts involved).
#include "StatTestHelpers.h"
#include "evaluation/RecordingCanvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/frmZoom.h"
#include "evaluation/mDiagramm.h"
#include "languages/mLanguageText.h"
#include "store/mGlobSub.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

// The time string must look like "HH:MM". Characters 0–1 give the hour and 3–4 the minute, so
// "07:30" gives 7 and 30; the struct is brace-filled as day, hour, minute, value.
StatDatenpunkt pt(int day, const char *time, double v)
{
    const QString t = QString::fromLatin1(time);
    return {day, t.left(2).toInt(), t.mid(3, 2).toInt(), v};
}

// The points are wrapped as a run that has values and prints HbA1c. All other fields keep their
// defaults.
StatistikDaten run(std::vector<StatDatenpunkt> pts)
{
    StatistikDaten d;
    d.werteVorhanden = true;
    d.printHbA1c = true;
    d.punkte = std::move(pts);
    return d;
}

// The period ends on 14.04.2021 and starts `days` days before it. The default is 14 days in mg/dl,
// and testInput supplies the remaining fields.
StatistikEingabe input(int chartType, int days = 14, const QString &unit = QStringLiteral("mg/dl"))
{
    StatistikEingabe in = testInput(QDate(2021, 4, 14).addDays(-days), QDate(2021, 4, 14));
    in.chartType = chartType;
    in.unit = unit;
    return in;
}

// Every point's x and y, every tick's y, and the axis maximum, centre and radius are checked for
// NaN or infinity. The odd-data test relies on this.
bool allFinite(const DiagrammDaten &d)
{
    for (const Datenpunkt &p : d.punkte)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    for (const DiagrammTick &t : d.ticks)
        if (!std::isfinite(t.y))
            return false;
    return std::isfinite(d.axisMax) && std::isfinite(d.cx) && std::isfinite(d.cy) && std::isfinite(d.r);
}

} // namespace

TEST(ChartPie, AnglesPercentagesAndRemainder)
{
    // Each case holds the four class counts and whether the percent correction is on. It also
    // holds the expected angles and percentages.
    struct Case {
        int counts[4];
        bool correct;
        int angles[4];
        int percents[4];
    };
    // Trace of {3,0,3,1}: there are 7 readings. 3/7 of 360° is 154.3, rounded to 154, and 1/7 is
    // 51.4, rounded to 51, which sums to 359. The missing degree goes to class 0, the first with
    // the largest count, giving 155. The percentages 43, 0, 43, 14 already sum to 100. For
    // {1,1,1,0} the rounded 33s sum to 99, so the correction lifts class 0 to 34.
    const Case cases[] = {
        // Three equal classes: the first largest shows 34 %.
        {{1, 1, 1, 0}, true, {120, 120, 120, 0}, {34, 33, 33, 0}},
        {{66, 1, 66, 598}, true, {33, 0, 33, 294}, {9, 0, 9, 82}},
        // Target range empty: the remainder goes to the first class with the largest count.
        {{3, 0, 3, 1}, true, {155, 0, 154, 51}, {43, 0, 43, 14}},
        {{0, 0, 5, 0}, true, {0, 0, 360, 0}, {0, 0, 100, 0}},
        // The old pie leaves the percentages as rounded.
        {{1, 1, 1, 0}, false, {120, 120, 120, 0}, {33, 33, 33, 0}},
        {{0, 0, 0, 0}, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        int a[4], p[4];
        KuchenWinkel(c.counts, c.correct, a, p);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(a[j], c.angles[j]) << c.counts[0] << "," << c.counts[1] << " class " << j;
            EXPECT_EQ(p[j], c.percents[j]) << c.counts[0] << "," << c.counts[1] << " class " << j;
            EXPECT_GE(a[j], 0);
            // A class with no readings never gets an angle, whatever the rounding does.
            if (c.counts[j] == 0) {
                EXPECT_EQ(a[j], 0);
            }
        }
    }
}

TEST(ChartPie, GeometryLegendAndHover)
{
    StatistikDaten data = run({});
    data.klassen[0] = 1;
    data.klassen[1] = 2;
    data.klassen[2] = 1;
    const int W = 6000, H = 4500;
    DiagrammDaten d = BaueDiagramm(DiagrammArt::Kuchen, W, H, input(0), data, DiagrammOptionen());
    // For 6000×4500 the circle is centred at (2250, 2250), with cx equal to cy. The legend sits
    // 360 to the right of the circle's rightmost point, and its rows run from 2050 for class 0 to
    // 2650 for class 3.
    EXPECT_EQ(d.cy, 2250);
    EXPECT_EQ(d.r, 2070);
    EXPECT_EQ(d.cx, 2250);
    EXPECT_EQ(d.klassen[0].legendX, 2250 + 2070 + 360);
    EXPECT_EQ(d.klassen[0].legendY, 2050);
    EXPECT_EQ(d.klassen[3].legendY, 2650);
    // Angles 90, 180, 90 clockwise from 12 o'clock: class 0 upper right, class 1 the lower half
    // (bottom right to top left), class 2 upper left.
    EXPECT_EQ(KuchenKlasseBei(d, 2250 + 500, 2250 - 800), 0);
    // With angles 90, 180 and 90, a point right of centre and below it falls in the lower half,
    // which belongs to class 1.
    EXPECT_EQ(KuchenKlasseBei(d, 2250 + 300, 2250 + 800), 1);
    EXPECT_EQ(KuchenKlasseBei(d, 2250 - 900, 2250 - 100), 2);
    // The white ring covers the square's corners.
    EXPECT_EQ(KuchenKlasseBei(d, 2250 + 2000, 2250 - 2000), -1);
    // Legend dots count (class 3 has no wedge, but its dot is there).
    EXPECT_EQ(KuchenKlasseBei(d, d.klassen[3].legendX + 70, d.klassen[3].legendY - 70), 3);
    // The legend dot is hit 70 right and 70 up from its anchor, but not 80 to the right at the
    // anchor's height.
    EXPECT_EQ(KuchenKlasseBei(d, d.klassen[3].legendX + 80, d.klassen[3].legendY), -1);

    Statistikergebnis r;
    r.StatHbA1c = 6.84;
    // Over the class 1 wedge, with the pie hover flag on, the text is language text 71.
    DiagrammHover h = DiagrammHoverBei(d, r, true, 2250 + 300, 2250 + 800);
    EXPECT_EQ(h.kind, "pie");
    EXPECT_EQ(h.text, GetLanguageText(71));
    // Below the chart, at H − 200, the strip text carries the HbA1c of 6.84. It is shown with one
    // decimal and a comma, as "6,8".
    h = DiagrammHoverBei(d, r, false, 100, H - 200);
    EXPECT_EQ(h.kind, "strip");
    EXPECT_EQ(h.text, GetLanguageText(118) + " (6,8)");
    // The zoom window has neither.
    EXPECT_EQ(DiagrammHoverBei(d, r, true, 2250 + 300, 2250 + 800, true).kind, "none");
    // The last argument true marks the zoom window. There, neither the strip nor the pie gives a
    // hover.
    EXPECT_EQ(DiagrammHoverBei(d, r, true, 100, H - 200, true).kind, "none");

    RecordingCanvas c(W, H);
    DrawKuchen(c, d);
    ASSERT_EQ(c.polygons.size(), 3); // no wedge for the empty class
    EXPECT_EQ(c.polygons[1].color, KlassenFarbe(1));
    ASSERT_EQ(c.circles.size(), 1);
    // The white ring has radius r + 360 and line width H / 45 (100 here). It is the circle that
    // hides the square's corners.
    EXPECT_EQ(c.circles[0].radius, 2070 + 360);
    EXPECT_EQ(c.circles[0].width, H / 45);
    EXPECT_EQ(c.circles[0].color, kCanvasWhite);
    // There is one legend dot per class, four in all, including class 3 with no wedge.
    ASSERT_EQ(c.points.size(), 4);
    EXPECT_EQ(c.points[2].width, 10);
    EXPECT_EQ(c.points[2].color, KlassenFarbe(2));
    const RecordingCanvas::Text *label = c.findText("50%");
    ASSERT_NE(label, nullptr);
    // Class 1 holds 2 of the 4 readings, so its label is "50%". The label is right-aligned to the
    // right edge of a "100 %" placed 120 after the legend X, so all percentages end in one column.
    EXPECT_EQ(label->x + c.textWidth("50%"), d.klassen[1].legendX + 120 + c.textWidth("100 %"));
    EXPECT_EQ(label->y, d.klassen[1].legendY - 60);

    DiagrammOptionen old;
    old.pieOld = true;
    const DiagrammDaten o = BaueDiagramm(DiagrammArt::Kuchen, W, H, input(0), data, old);
    // With the old pie the centre, radius and legend are placed at these fixed values for the same
    // picture size.
    EXPECT_EQ(o.cx, 1200);
    EXPECT_EQ(o.r, 1200);
    EXPECT_EQ(o.klassen[0].legendX, 2600);
    EXPECT_EQ(o.klassen[0].legendY, 1000);
}

TEST(ChartAxis, MaximumTicksAndCoordinates)
{
    struct Case {
        double largest;
        const char *unit;
        bool dyn;
        double max;
    };
    // Each case gives the largest reading, the unit, the dynamic flag and the expected axis
    // maximum. In mg/dl, 183 rounds up to 200 and 201 to 250; 450 is capped at 400, and 0.3 still
    // gives 50. Without the dynamic flag the maximum is 400 in mg/dl and 22 in mmol/l.
    const Case cases[] = {
        {183, "mg/dl", true, 200},  {201, "mg/dl", true, 250},  {450, "mg/dl", true, 400},
        {183, "mg/dl", false, 400}, {0.3, "mg/dl", true, 50},   {200.5, "mg/dl", true, 250},
        {8.0, "mmol/l", true, 9},   {9.0, "mmol/l", true, 12},  {25, "mmol/l", true, 22},
        {0.1, "mmol/l", true, 3},   {8.0, "mmol/l", false, 22},
    };
    for (const Case &c : cases)
        EXPECT_EQ(YAchseMaximum(c.largest, QString::fromLatin1(c.unit), c.dyn), c.max) << c.largest << c.unit;

    // Value 0 maps to y 4140 (4500 − 360) and the axis maximum to y 180, so the plot spans y 180
    // to 4140.
    EXPECT_DOUBLE_EQ(fWertZuY(4500, 400, 0), 4140);
    EXPECT_DOUBLE_EQ(fWertZuY(4500, 400, 400), 180);
    // Minute 0 lies at x 360 and minute 720 halfway across a width of 5520 (6000 − 480). The day
    // axis therefore runs from 360 to 5880.
    EXPECT_DOUBLE_EQ(fUhrzeitZuX(6000, 0), 360);
    EXPECT_DOUBLE_EQ(fUhrzeitZuX(6000, 720), 360 + 5520 / 2.0);
    // With one day, day index 1 fills the left half and index 0 the right half, so a higher index
    // lies further left.
    EXPECT_DOUBLE_EQ(fTagUhrzeitZuX(6000, 1, 1, 0), 360);
    EXPECT_DOUBLE_EQ(fTagUhrzeitZuX(6000, 1, 0, 0), 360 + 5520 / 2.0);

    // mmol/l: ticks every 3 from 2 up to max - 3.
    const DiagrammDaten d = BaueDiagramm(DiagrammArt::Verteilung, 6000, 4500, input(1, 14, "mmol/l"),
                                         run({pt(1, "07:00", 6.1)}), DiagrammOptionen());
    EXPECT_EQ(d.axisMax, 22);
    QStringList labels;
    for (const DiagrammTick &t : d.ticks)
        labels << t.label;
    // With an axis of 22, ticks step by 3 from 2. The last one not above 22 − 3 = 19 is 17.
    EXPECT_EQ(labels.join(','), "2,5,8,11,14,17");
}

TEST(ChartPoints, SortNewestFirstAndHoverPrefersTheNewer)
{
    // The points are given out of order. Sorting puts a lower day index first and, within a day,
    // the later time first.
    std::vector<StatDatenpunkt> pts = {pt(3, "07:00", 100), pt(3, "22:00", 180), pt(1, "08:00", 120),
                                       pt(2, "12:00", 140), pt(1, "23:30", 90),  pt(0, "00:30", 95)};
    std::vector<StatDatenpunkt> shell = pts, old = pts;
    SortiereDatenpunkte(shell, false);
    SortiereDatenpunkte(old, true);
    QStringList order, orderOld;
    for (size_t i = 0; i < pts.size(); ++i) {
        order << QString::number(shell[i].dayIndex) + "/" + shell[i].time();
        orderOld << QString::number(old[i].dayIndex) + "/" + old[i].time();
    }
    EXPECT_EQ(order.join(' '), "0/00:30 1/23:30 1/08:00 2/12:00 3/22:00 3/07:00");
    // For these points both sort modes, selected by the second argument, give the same order.
    EXPECT_EQ(orderOld, order);

    // Two readings a minute apart: the hover shows the newer one.
    StatistikEingabe in = input(3, 14);
    const DiagrammDaten d = BaueDiagramm(DiagrammArt::Verlauf, 6000, 4500, in,
                                         run({pt(2, "10:04", 150), pt(2, "10:05", 152)}), DiagrammOptionen());
    ASSERT_EQ(d.punkte.size(), 2u);
    // 605 minutes is 10:05, so the newer of the two readings sorts first.
    EXPECT_EQ(d.punkte[0].minutes, 605);
    // The mouse exactly on point 1 still returns index 0, because the two hit areas overlap and
    // the newer point wins.
    EXPECT_EQ(DatenpunktBei(d, d.punkte[1].x, d.punkte[1].y), 0);
    // 96 to the right of point 0 is outside every hit area, so nothing is found.
    EXPECT_EQ(DatenpunktBei(d, d.punkte[0].x + 96, d.punkte[0].y), -1);
    // The hover text is the day caption, the time, a space and a line break, then the value with
    // its unit.
    EXPECT_EQ(DatenpunktText(d, d.punkte[0]), DayCaption(QDate(2021, 4, 13)) + ", 10:05 \n152 mg/dl");

    // mmol/l values keep one decimal in the hover text.
    const DiagrammDaten m = BaueDiagramm(DiagrammArt::Verteilung, 6000, 4500, input(1, 14, "mmol/l"),
                                         run({pt(1, "07:30", 6.06)}), DiagrammOptionen());
    // The value 6.06 mmol/l is kept rounded to one decimal, 6.1.
    EXPECT_EQ(m.punkte[0].value, 6.1);
    EXPECT_TRUE(DatenpunktText(m, m.punkte[0]).endsWith("\n6,1 mmol/l"));
}

TEST(ChartDrawing, CourseTicksLimitLinesAndLines)
{
    StatistikEingabe in = input(3, 14);
    DiagrammOptionen opt;
    opt.grafikMin = 60;
    opt.grafikMax = 180;
    opt.zielVon = 80;
    opt.zielBis = 160;
    opt.zielbereichZeigen = true;
    const DiagrammDaten d = BaueDiagramm(DiagrammArt::Verlauf, 6000, 4500, in,
                                         run({pt(1, "08:00", 120), pt(2, "12:00", 140), pt(3, "22:00", 250)}),
                                         opt, "31.03.2021", "14.04.2021");
    // The 14-day period gives N = 14 days on the axis.
    EXPECT_EQ(d.N, 14);
    QStringList kinds;
    for (const DiagrammGrenzlinie &g : d.grenzlinien)
        kinds << g.kind + ":" + FarbText(g.rgb);
    // The min and max lines are dark red, the low target line is green and the high target line is
    // orange. FarbText renders each colour as hex.
    EXPECT_EQ(kinds.join(' '), "min:#C00000 max:#C00000 targetLow:#00C000 targetHigh:#FF8000");

    RecordingCanvas c(6000, 4500);
    DrawVerlauf(c, d);
    // The time axis sits at H − 360. Long ticks reach 45 above and below it, and only such
    // vertical lines are collected.
    const int axis = 4500 - 360;
    QList<int> longTicks;
    for (const RecordingCanvas::Line &l : c.lines)
        if (l.x1 == l.x2 && l.y1 == axis - 45 && l.y2 == axis + 45)
            longTicks << l.x1;
    // Long ticks on the last day and 7 and 14 days before it.
    ASSERT_EQ(longTicks.size(), 3);
    // The first long tick is at noon of day index 14 and the last at noon of day index 0.
    EXPECT_EQ(longTicks[0], qRound(fTagUhrzeitZuX(6000, 14, 14, 720)));
    EXPECT_EQ(longTicks[2], qRound(fTagUhrzeitZuX(6000, 14, 0, 720)));
    // Data lines join consecutive points, newest first.
    int joined = 0;
    // Exactly one line must start at point 0 and end at point 1's x, joining the first two points.
    for (const RecordingCanvas::Line &l : c.lines)
        if (l.x1 == qRound(d.punkte[0].x) && l.y1 == qRound(d.punkte[0].y) && l.x2 == qRound(d.punkte[1].x))
            ++joined;
    EXPECT_EQ(joined, 1);
    // Limit lines across the plot in their colours, last.
    const RecordingCanvas::Line &last = c.lines.last();
    // The high target line (orange) is drawn last. It runs from x 360 to W − 120 at the y of value
    // 160 on a 400 axis.
    EXPECT_EQ(last.color, CanvasRgb(255, 128, 0));
    EXPECT_EQ(last.x1, 360);
    EXPECT_EQ(last.x2, 6000 - 120);
    EXPECT_EQ(last.y1, qRound(fWertZuY(4500, 400, 160)));
    ASSERT_NE(c.findText("31.03.2021"), nullptr);
    // The start date is left-aligned at midnight of day index 14. The end date is right-aligned at
    // minute 1439 of day index 0.
    EXPECT_EQ(c.findText("31.03.2021")->x, qRound(fTagUhrzeitZuX(6000, 14, 14, 0)));
    EXPECT_EQ(c.findText("14.04.2021")->x + c.textWidth("14.04.2021"),
              qRound(fTagUhrzeitZuX(6000, 14, 0, 1439)));
    // The unit label sits at y 180, the top of the plot.
    EXPECT_EQ(c.findText("mg/dl")->y, 180);
}

TEST(ChartDrawing, ShadedCourseGradientAndMarks)
{
    const DiagrammDaten d = BaueDiagramm(DiagrammArt::VerlaufSchattiert, 6200, 4500, input(4, 6),
                                         run({pt(1, "08:00", 120), pt(2, "12:00", 140)}), DiagrammOptionen());
    RecordingCanvas c(6200, 4500);
    DrawVerlaufSchattiert(c, d);
    // The gradient: the bottom box starts at (150, 150, 255); later boxes are lighter.
    ASSERT_GE(c.boxes.size(), 250);
    EXPECT_EQ(c.boxes[0].color, CanvasRgb(150, 150, 255));
    EXPECT_EQ(c.boxes[0].y1, 4500);
    // The yellow squares of half-width W / 310 come last, one per point.
    const RecordingCanvas::Box &sq = c.boxes.last();
    EXPECT_EQ(sq.color, CanvasRgb(255, 255, 0));
    // The half-width is 6200 / 310 = 20, so each square is 40 wide.
    EXPECT_EQ(sq.x2 - sq.x1, 2 * (6200 / 310));
    EXPECT_TRUE(sq.filled);
    int blue = 0;
    for (const RecordingCanvas::Line &l : c.lines)
        blue += l.color == CanvasRgb(0, 0, 128);
    // Exactly one line in colour (0, 0, 128) is drawn for these two points.
    EXPECT_EQ(blue, 1);
}

TEST(ChartDrawing, DistributionHourLabels)
{
    DiagrammOptionen opt;
    const DiagrammDaten d =
        BaueDiagramm(DiagrammArt::Verteilung, 6000, 4500, input(1), run({pt(1, "08:00", 120)}), opt);
    RecordingCanvas c(6000, 4500);
    DrawVerteilung(c, d);
    EXPECT_NE(c.findText("02"), nullptr);
    EXPECT_NE(c.findText("22"), nullptr);
    // The label "t" ends at W − 120, the right end of the time axis.
    EXPECT_EQ(c.findText("t")->x, 6000 - 120);
    EXPECT_EQ(c.points.size(), 1);
    // At a width of 3000 the points shrink to width 1, as the am/pm case below shows.
    EXPECT_EQ(c.points[0].width, 2); // W above 4000

    opt.amPm = true;
    const DiagrammDaten am =
        BaueDiagramm(DiagrammArt::Verteilung, 3000, 3000, input(1), run({pt(1, "08:00", 120)}), opt);
    RecordingCanvas c2(3000, 3000);
    DrawVerteilung(c2, am);
    QStringList labels;
    for (const auto &t : c2.texts)
        if (t.y == 3000 - 300)
            labels << t.text;
    // The labels at y = H − 300 are collected in drawing order. Only 2am and 2pm carry a suffix;
    // the other hours are bare numbers, and "t" comes last.
    EXPECT_EQ(labels.join(' '), "2am 4 6 8 10 12 2pm 4 6 8 10 t");
    EXPECT_EQ(c2.points[0].width, 1);
}

TEST(ChartBasal, SegmentsLabelsAndRates)
{
    QStringList rates;
    // Every hour is 0.5 except hour 3 at "1.5" and hour 5 at "abc", which cannot be parsed.
    for (int i = 0; i < 24; ++i)
        rates << (i == 3 ? "1.5" : i == 5 ? "abc" : "0.5");
    // After removeLast only 23 rates remain, yet 24 segments are still built.
    rates.removeLast(); // hour 23 missing: 0
    DiagrammOptionen opt;
    opt.basalColor = 99; // outside the palette: colour 3
    // Colour 99 lies outside the palette, so the profile falls back to QBColor(3).
    const DiagrammDaten d = BaueBasalprofil(7200, 3000, rates, opt);
    ASSERT_EQ(d.segmente.size(), 24);
    EXPECT_EQ(d.basalRgb, QBColor(3));
    EXPECT_EQ(d.basalBottom, 360);
    // bottom is 3000 − 360 = 2640 and plotH is 2640 − 80 = 2560. The rate 1.5 sits at half that
    // height.
    const double bottom = 3000 - 360, plotH = bottom - 80;
    EXPECT_DOUBLE_EQ(d.segmente[3].y, bottom - 0.5 * plotH);
    // Both the unparseable "abc" and the missing hour 23 become rate 0.
    EXPECT_EQ(d.segmente[5].rate, 0);
    EXPECT_EQ(d.segmente[23].rate, 0);
    // Segment 1 starts at 240 + 290 = 530. With 24 hours of 290 each, 6960 = 7200 − 240 fills the
    // width after the 240 margin.
    EXPECT_DOUBLE_EQ(d.segmente[1].x1, 240 + 290);

    RecordingCanvas c(7200, 3000);
    DrawBasalprofil(c, d);
    EXPECT_NE(c.findText("00"), nullptr);
    EXPECT_NE(c.findText("1.5"), nullptr); // rates printed on a wide picture
    EXPECT_NE(c.findText("2,5"), nullptr); // value label of the grid
    RecordingCanvas small(4000, 2000);
    DrawBasalprofil(small, BaueBasalprofil(4000, 2000, rates, opt));
    // On a picture 4000 wide the per-hour rates are left out.
    EXPECT_EQ(small.findText("1.5"), nullptr);
}

TEST(ChartBadInput, NothingBreaksOnOddData)
{
    // A period over ten years, one reading, values above the axis, a reading after midnight of
    // the last day, and tiny pictures: coordinates stay finite.
    StatistikEingabe longIn = input(3, 3700);
    // The period is 3700 days, there are only two readings, and 999 lies far above the axis. Day
    // 3700 sits at the period's edge, and the picture is only 240×240.
    const DiagrammDaten a =
        BaueDiagramm(DiagrammArt::Verlauf, 240, 240, longIn,
                     run({pt(0, "00:30", 999), pt(3700, "07:00", 0.1)}), DiagrammOptionen());
    EXPECT_TRUE(allFinite(a));
    RecordingCanvas c(240, 240);
    // This draw only has to complete without failing; nothing on the canvas is checked.
    DrawVerlauf(c, a);
    StatistikDaten one;
    // Only class 2 has a reading, and werteVorhanden keeps its default.
    one.klassen[2] = 1;
    const DiagrammDaten p = BaueDiagramm(DiagrammArt::Kuchen, 240, 240, input(0), one, DiagrammOptionen());
    EXPECT_TRUE(allFinite(p));
    EXPECT_GT(p.r, 0);
    // No readings: nothing to hover.
    StatistikDaten none;
    none.werteVorhanden = false;
    const DiagrammDaten n =
        BaueDiagramm(DiagrammArt::Verlauf, 6000, 4500, input(3), none, DiagrammOptionen());
    EXPECT_EQ(DiagrammHoverBei(n, Statistikergebnis(), true, 100, 4400).kind, "none");
    // Without readings the JSON still reports WerteVorhanden as false, but it has no "points" key.
    const QJsonObject j = DiagrammJson(n, "course");
    EXPECT_FALSE(j.value("WerteVorhanden").toBool());
    EXPECT_FALSE(j.contains("points"));
}

TEST(ZoomPlacement, BesideTheMainWindowWhereThereIsRoom)
{
    // Each case has the main window on a 1920×1040 screen. The zoom window goes to the one side
    // with at least 400 free. Below, 8 more is taken off, as in 1040 − 550 − 8. With 50 above, 10
    // below, 300 left and 220 right there is no room, and an empty rectangle is returned.
    const QRect screen(0, 0, 1920, 1040);
    struct Case {
        QRect main;
        QRect want;
    };
    const Case cases[] = {
        {{100, 400, 800, 500}, {0, 0, 1920, 400}},             // room above
        {{100, 50, 800, 500}, {0, 550, 1920, 1040 - 550 - 8}}, // room below
        {{1000, 50, 800, 900}, {0, 50, 1000, 900}},            // room on the left
        {{50, 50, 800, 900}, {850, 50, 1070, 900}},            // room on the right
        {{300, 50, 1400, 980}, {}},                            // no room: the window system decides
    };
    for (const Case &c : cases)
        EXPECT_EQ(frmZoom::Platzierung(screen, c.main, 400), c.want) << c.main.x() << "," << c.main.y();
}
