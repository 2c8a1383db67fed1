/*
 * Checks the glucose-range figures at three levels. The free functions are fed hand-made values
 * and compared with numbers worked out by hand: band classification, the tenths split of band
 * shares, GMI, CV, percentiles and quarter-hour AGP bins. A full StatistikBerechnen run over a
 * written TestDiary is then checked together with its StatistikJson output. Finally the chart
 * builder BaueDiagramm is checked with its DiagrammJson output. The run tests go diary file,
 * reader, run, then JSON or chart, so a change in one layer shows up in the next.
 */
#include "evaluation/GlucoseRanges.h"

#include "StatTestHelpers.h"
#include "evaluation/DiaryMonthReader.h"
#include "evaluation/StatisticsRun.h"
#include "evaluation/mDiagramm.h"
#include "store/mGlobSub.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

// Bands 0 to 4 split at 54, 70, 180 and 250 mg/dl or 3.0, 3.9, 10.0 and 13.9 mmol/l. The two low
// limits belong to the band above them, while 180/10.0 and 250/13.9 still belong to the band
// below.
TEST(GlucoseBands, BoundariesInBothUnits)
{
    struct Case {
        double value;
        bool mmol;
        int band;
    } cases[] = {
        {53.9, false, 0},
        {54, false, 1},
        {69.9, false, 1},
        {70, false, 2},
        {180, false, 2},
        {180.1, false, 3},
        {250, false, 3},
        {250.1, false, 4},
        {2.9, true, 0},
        {3.0, true, 1},
        {3.8, true, 1},
        {3.9, true, 2},
        {10.0, true, 2},
        {10.1, true, 3},
        {13.9, true, 3},
        {14.0, true, 4},
        // Converted readings carry float noise; they land where their shown value belongs.
        {double(float(9.99999)), true, 2},
        {double(float(13.9)), true, 3},
        {double(float(3.9)), true, 2},
    };
    // The value and unit are streamed so that a failing row names itself.
    for (const Case &c : cases)
        EXPECT_EQ(GlukoseBandVon(c.value, c.mmol), c.band) << c.value << (c.mmol ? " mmol/l" : " mg/dl");
}

// BandZehntel turns counts into tenths of a percent that add to 1000, unless every count is zero.
// Each band is rounded half up. A shortfall is added to the band with the largest count, and an
// excess is taken from it; on a tie the first such band is used. Example {1,1,1,1,2}: 1/6 gives
// 166.67 → 167 four times and 2/6 gives 333.33 → 333. The sum 1001 is one over, so band 4 ends at
// 332.
TEST(GlucoseBands, RemainderGoesToTheBandWithMostReadings)
{
    using C = std::array<long long, 5>;
    using T = std::array<int, 5>;
    struct Case {
        C counts;
        T tenths;
    } cases[] = {
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {{1, 0, 0, 0, 0}, {1000, 0, 0, 0, 0}},
        {{1, 1, 1, 0, 0}, {334, 333, 333, 0, 0}}, // short: first of the equal largest
        {{0, 1, 1, 1, 0}, {0, 334, 333, 333, 0}},
        {{1, 1, 1, 1, 2}, {167, 167, 167, 167, 332}}, // over: taken from the largest
        {{1, 1, 14, 0, 0}, {63, 63, 874, 0, 0}},      // 6.25 rounds half up to 6.3
        {{1, 0, 5, 0, 0}, {167, 0, 833, 0, 0}},       // adds up without help
        {{0, 3, 3, 0, 1}, {0, 428, 429, 0, 143}},
    };
    // In the last case 3/7 rounds to 429 twice and 1/7 to 143, one over. Bands 1 and 2 tie for the
    // largest count, so band 1, the first, gives up the tenth.
    for (const Case &c : cases) {
        const T got = BandZehntel(c.counts);
        EXPECT_EQ(got, c.tenths) << c.counts[0] << "," << c.counts[1] << "," << c.counts[2] << ","
                                 << c.counts[3] << "," << c.counts[4];
    }
}

// GmiAusMittelwert computes 3.31 + 0.02392 × mean in mg/dl and rounds to one decimal; a mmol/l
// mean is first multiplied by 18.0182. VariationskoeffizientProzent is SD / mean × 100, also to
// one decimal. Both are compared exactly, so the rounding must land on the decimal value itself.
TEST(GlucoseBands, GmiAndCvAgainstHandComputedValues)
{
    // 100/150/200 mg/dl: mean 150, GMI 3.31 + 3.588 = 6.898; SD 50, CV 33.33.
    EXPECT_DOUBLE_EQ(GmiAusMittelwert(150, false), 6.9);
    EXPECT_DOUBLE_EQ(VariationskoeffizientProzent(50, 150), 33.3);
    // 7.0 mmol/l: 126.1274 mg/dl, GMI 6.327; SD 2, CV 28.57.
    EXPECT_DOUBLE_EQ(GmiAusMittelwert(7.0, true), 6.3);
    EXPECT_DOUBLE_EQ(VariationskoeffizientProzent(2, 7), 28.6);
    // 154 mg/dl: 3.31 + 3.68368 = 6.99368.
    EXPECT_DOUBLE_EQ(GmiAusMittelwert(154, false), 7.0);
}

// The expected values fit linear interpolation at rank p/100 × (n − 1) over sorted values. For
// {10, 20, 30, 40} the 5th percentile sits at rank 0.15, giving 10 + 0.15 × 10 = 11.5. A single
// value gives itself at every p, and an empty list gives 0.
TEST(GlucoseBands, PercentilesOfOneFourFiveAndAThousandReadings)
{
    struct Case {
        std::vector<double> v;
        double p5, p25, p50, p75, p95;
    } cases[] = {
        {{7}, 7, 7, 7, 7, 7},
        {{10, 20, 30, 40}, 11.5, 17.5, 25, 32.5, 38.5},
        {{1, 2, 3, 4, 5}, 1.2, 2, 3, 4, 4.8},
        {{}, 0, 0, 0, 0, 0},
    };
    std::vector<double> thousand;
    for (int i = 1; i <= 1000; ++i)
        thousand.push_back(i);
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(Perzentil(c.v, 5), c.p5) << c.v.size();
        EXPECT_DOUBLE_EQ(Perzentil(c.v, 25), c.p25) << c.v.size();
        EXPECT_DOUBLE_EQ(Perzentil(c.v, 50), c.p50) << c.v.size();
        EXPECT_DOUBLE_EQ(Perzentil(c.v, 75), c.p75) << c.v.size();
        EXPECT_DOUBLE_EQ(Perzentil(c.v, 95), c.p95) << c.v.size();
    }
    // For 1..1000 the 5th percentile's rank is 49.95, between the values 50 and 51, giving 50.95.
    // Such fractions are not exact in binary, hence the tolerance.
    EXPECT_NEAR(Perzentil(thousand, 5), 50.95, 1e-9);
    EXPECT_NEAR(Perzentil(thousand, 25), 250.75, 1e-9);
    EXPECT_NEAR(Perzentil(thousand, 50), 500.5, 1e-9);
    EXPECT_NEAR(Perzentil(thousand, 75), 750.25, 1e-9);
    EXPECT_NEAR(Perzentil(thousand, 95), 950.05, 1e-9);
}

// AgpBerechnen sorts readings into quarter-hour bins of the day: bin 32 starts at minute 480
// (08:00) and bin 95 at minute 1425 (23:45). It counts each bin and takes its percentiles. A bin
// with fewer than five readings is marked offen, and so is an empty one.
TEST(GlucoseBands, AgpBinsByQuarterHourAndOpenBelowFive)
{
    // The initialisers give day, hour, minute and value. Minutes i % 15 keep all thousand readings
    // inside 08:00–08:14.
    std::vector<StatDatenpunkt> pts;
    // 08:00-08:14: one reading each of 1..1000 (bin 32), 08:15: four readings (bin 33, open),
    // 23:59: five readings (bin 95), in an order the bins must sort.
    for (int i = 1000; i >= 1; --i)
        pts.push_back({1, 8, i % 15, double(i)});
    for (int i = 0; i < 4; ++i)
        pts.push_back({1, 8, 15, 100.0 + i});
    // Exactly five readings, fed in descending order. The bin is not open, and its sorted values
    // 1..5 give the 1.2 and 4.8 of the percentile test.
    for (int i = 5; i >= 1; --i)
        pts.push_back({1, 23, 59, double(i)});
    const auto bins = AgpBerechnen(pts);
    EXPECT_EQ(bins[32].minute, 480);
    EXPECT_EQ(bins[32].n, 1000);
    EXPECT_FALSE(bins[32].offen);
    EXPECT_NEAR(bins[32].p50, 500.5, 1e-9);
    EXPECT_NEAR(bins[32].p95, 950.05, 1e-9);
    EXPECT_EQ(bins[33].n, 4);
    EXPECT_TRUE(bins[33].offen);
    EXPECT_EQ(bins[95].minute, 1425);
    EXPECT_FALSE(bins[95].offen);
    EXPECT_DOUBLE_EQ(bins[95].p5, 1.2);
    EXPECT_DOUBLE_EQ(bins[95].p95, 4.8);
    EXPECT_EQ(bins[0].n, 0);
    EXPECT_TRUE(bins[0].offen);
}

// Band counts, shares, GMI and CV come from the six diary readings only. The values interpolated
// after the bolus change StatMittelwert but none of these figures.
TEST(GlucoseBands, RunFillsTheFiguresFromCountedReadingsOnly)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    // Day 1: 53 (very low), 100, 150, 200 (high), 260 (very high); day 3: 65 (low), with a
    // bolus before a long gap so that the interpolation adds values.
    diary.day(d, "53#100#150#200#260#", "03:00#07:00#10:00#13:00#16:00#", "#4#");
    diary.day(d.addDays(2), "#65#", "03:00#22:00#");
    diary.write();
    // Readings per day divide by every calendar day of the period, with or without readings: 6
    // readings / 4 days = 1.5, while only 2 days have readings.
    StatistikEingabe in = testInput(d, d.addDays(3)); // four calendar days
    in.bolusActionHours = 4;
    in.interpolate = true;
    const RunResult res = run(diary, in);
    ASSERT_TRUE(res.values);
    ASSERT_GT(res.data.interpolatedValues, 0);
    // 53 is very low, 65 low, 100 and 150 in range, 200 high and 260 very high. Shares: 1/6 gives
    // 167 tenths four times and 2/6 gives 333, one over, so the in-range band drops to 332.
    const long long want[5] = {1, 1, 2, 1, 1};
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(res.r.StatTirAnzahl[b], want[b]) << b;
    EXPECT_DOUBLE_EQ(*res.r.StatTirVeryLow, 16.7);
    EXPECT_DOUBLE_EQ(*res.r.StatTirInRange, 33.2); // 33.3 less the remainder
    EXPECT_DOUBLE_EQ(*res.r.StatTirVeryHigh, 16.7);
    // Mean of the six readings 828 / 6 = 138 (the interpolated mean differs): 3.31 + 3.30096.
    EXPECT_NE(res.r.StatMittelwert, 138);
    EXPECT_DOUBLE_EQ(*res.r.StatGmi, 6.6);
    // CV divides the run's SD by 138, the mean of the counted readings, not by StatMittelwert,
    // then rounds to one decimal.
    EXPECT_DOUBLE_EQ(*res.r.StatCv, RoundHalfUp(res.r.StatStabw / 138.0 * 100, 1));
    EXPECT_DOUBLE_EQ(*res.r.StatReadingsPerDay, 1.5);
    EXPECT_EQ(*res.r.StatDaysWithReadings, 2);
    EXPECT_FALSE(res.r.StatTirSensor);

    // The JSON carries the same rounded figures under its own key names.
    const QJsonObject o = StatistikJson(in, res.r, true);
    EXPECT_DOUBLE_EQ(o.value("TirHigh").toDouble(), 16.7);
    EXPECT_DOUBLE_EQ(o.value("Gmi").toDouble(), 6.6);
    EXPECT_EQ(o.value("DaysWithReadings").toInt(), 2);
}

// With one reading of 120 mg/dl, every share lies in range and GMI is 3.31 + 0.02392 × 120 = 6.18.
// A single reading yields no CV.
TEST(GlucoseBands, EmptyRunClearsEveryFigureAndOneReadingHasNoCv)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    diary.day(d, "120#");
    diary.write();
    Statistikergebnis r;
    StatistikDaten data;
    DiaryMonthReader reader(diary.dir);
    ASSERT_TRUE(StatistikBerechnen(testInput(d, d), reader, r, data));
    EXPECT_DOUBLE_EQ(*r.StatTirInRange, 100.0);
    EXPECT_DOUBLE_EQ(*r.StatGmi, 6.2); // 3.31 + 2.8704
    EXPECT_FALSE(r.StatCv.has_value());
    // The second run reuses r and data from the first, over two days without readings. It returns
    // false and must clear the optional figures the first run set, not leave them standing.
    ASSERT_FALSE(StatistikBerechnen(testInput(d.addDays(1), d.addDays(2)), reader, r, data));
    for (const auto *f : {&r.StatTirVeryLow, &r.StatTirLow, &r.StatTirInRange, &r.StatTirHigh,
                          &r.StatTirVeryHigh, &r.StatGmi, &r.StatCv, &r.StatReadingsPerDay})
        EXPECT_FALSE(f->has_value());
    EXPECT_FALSE(r.StatDaysWithReadings.has_value());
    // A cleared figure is still written to the JSON, as a null under its key.
    const QJsonObject o = StatistikJson(testInput(d, d), r, false);
    for (const char *key : {"TirVeryLow", "TirLow", "TirInRange", "TirHigh", "TirVeryHigh", "Gmi",
                            "CvPercent", "ReadingsPerDay", "DaysWithReadings"})
        EXPECT_TRUE(o.value(QLatin1String(key)).isNull()) << key;
}

// With convertUnits each sheet is converted to the profile unit before banding. 180 / 18.0182 =
// 9.99 stays in range, while 183 gives 10.16, above 10.0.
TEST(GlucoseBands, MmolProfileClassifiesAfterConversion)
{
    TestDiary diary;
    const QDate d(2024, 3, 10);
    // A mg/dl sheet in a mmol/l profile: 180 -> 10.0 (in range), 183 -> 10.2 (high);
    // a mmol/l sheet: 3,9 (in range) and 13,9 (high).
    diary.day(d, "180#183#");
    diary.day(d.addDays(1), "3,9#13,9#");
    diary.write();
    StatistikEingabe in = testInput(d, d.addDays(1));
    in.unit = "mmol/l";
    in.convertUnits = true;
    const RunResult res = run(diary, in);
    const long long want[5] = {0, 0, 2, 2, 0};
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(res.r.StatTirAnzahl[b], want[b]) << b;
}

// AGP is built from the points and the range bar from baender. The five points at 08:00, 08:03 …
// 08:12 all fall into bin 32, with values 5.0 to 7.0 and a median of 6.0.
TEST(GlucoseBands, ChartDataOfBothViews)
{
    StatistikEingabe in = testInput(QDate(2024, 3, 1), QDate(2024, 3, 7));
    in.unit = "mmol/l";
    StatistikDaten data;
    for (int i = 0; i < 5; ++i)
        data.punkte.push_back({1 + i, 8, 3 * i, 5.0 + i * 0.5});
    // Band counts 3 and 1 are set directly: 3/4 gives 750 tenths and 1/4 gives 250.
    data.baender[2] = 3;
    data.baender[3] = 1;
    DiagrammOptionen opt;
    opt.unit = in.unit;
    opt.zielVon = 4.4;
    opt.zielBis = 8.9;

    // AGP figures go out in mg/dl whatever the chart's unit: 6.0 mmol/l is 108.1 mg/dl.
    const DiagrammDaten agp = BaueDiagramm(DiagrammArt::Agp, 9000, 6000, in, data, opt);
    ASSERT_EQ(agp.agp.size(), size_t(kAgpBins));
    EXPECT_DOUBLE_EQ(agp.agp[32].p50, 6.0);
    // y grows downward, so the lower target limit 4.4 gets the larger y.
    EXPECT_GT(agp.yZielVon, agp.yZielBis); // the target band lies between the axis lines
    const QJsonObject o = DiagrammJson(agp, "agp");
    const QJsonArray bins = o.value("bins").toArray();
    ASSERT_EQ(bins.size(), kAgpBins);
    EXPECT_EQ(bins[32].toObject().value("minute").toInt(), 480);
    EXPECT_EQ(bins[32].toObject().value("n").toInt(), 5);
    EXPECT_DOUBLE_EQ(bins[32].toObject().value("p50").toDouble(), 108.1);
    // Bin 31 has no reading, so its percentiles are written as null.
    EXPECT_TRUE(bins[31].toObject().value("p50").isNull());
    EXPECT_EQ(o.value("binsUnit").toString(), "mg/dl");

    // The bar: very high on top, parts in proportion to the shown percentages.
    const DiagrammDaten bar = BaueDiagramm(DiagrammArt::Zielbereiche, 9000, 6000, in, data, opt);
    EXPECT_EQ(bar.baender[2].tenths, 750);
    EXPECT_EQ(bar.baender[3].tenths, 250);
    // Band 0 ends at the bar's bottom and band 4 begins at its top, so the bands stack from very
    // low upward. Each band's height is its tenths share of the bar.
    EXPECT_DOUBLE_EQ(bar.baender[0].y2, bar.barBottom);
    EXPECT_DOUBLE_EQ(bar.baender[4].y1, bar.barTop);
    EXPECT_NEAR(bar.baender[2].y2 - bar.baender[2].y1, 0.75 * (bar.barBottom - bar.barTop), 1e-9);
    const QJsonArray bands = DiagrammJson(bar, "ranges").value("bands").toArray();
    ASSERT_EQ(bands.size(), 5);
    EXPECT_EQ(bands[2].toObject().value("key").toString(), "TirInRange");
    EXPECT_DOUBLE_EQ(bands[2].toObject().value("percent").toDouble(), 75.0);
}
