// LIBS: evaluation_ui evaluation store languages
// Charts over statistics runs of realistic size: the chart data of ten years at six readings a
// day and of one sensor year (288 a day), drawing the course chart at 1000 x 700 pixels, and
// the hover lookup over 105 000 points for one mouse move.
#include "evaluation/QPainterCanvas.h"
#include "evaluation/mDiagramm.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace
{

// A fixed last day, so every run ends on 31 December 2024 whatever the current date is.
const QDate kEnd(2024, 12, 31);

// A run's data points in the order the statistics walk collects them (oldest day first).
StatistikDaten run(int days, int perDay, StatistikEingabe &in)
{
    // The first day counts back days - 1 from kEnd: 366 days give 1 January 2024, and 3653 days
    // give 1 January 2015, the start date that drawCourse puts on the axis.
    in.start = kEnd.addDays(-(days - 1));
    in.end = kEnd;
    in.chartType = 3;
    StatistikDaten d;
    d.werteVorhanden = true;
    d.punkte.reserve(size_t(days) * size_t(perDay));
    // A linear congruential generator with a fixed seed, so the values are the same on every run.
    // (seed >> 16) % 2400 / 10.0 adds 0.0 to 239.9 to the base, giving readings from 60.0 to
    // 299.9.
    unsigned seed = 12345;
    for (int day = days; day >= 1; --day)
        for (int i = 0; i < perDay; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Readings are spread evenly over the day. At 6 a day, i * 1440 / 6 gives 00:00,
            // 04:00, … 20:00; at 288 a day they fall five minutes apart.
            const int minute = int((long long)i * 1440 / perDay);
            d.punkte.push_back({day, minute / 60, minute % 60, 60.0 + (seed >> 16) % 2400 / 10.0});
        }
    return d;
}

struct Data {
    StatistikEingabe in;
    StatistikDaten data;
    // run fills the input as well as the data, so each Data holds a matching pair.
    Data(int days, int perDay) { data = run(days, perDay, in); }
};

Data &tenYears()
{
    // Built on first use, outside the timed loop, and shared by the benchmarks: 3653 × 6 = 21 918
    // points here, and 366 × 288 = 105 408 for the sensor year.
    static Data d(3653, 6);
    return d;
}

Data &sensorYear()
{
    static Data d(366, 288);
    return d;
}

void BM_ChartData_Course_TenYears(benchmark::State &state)
{
    Data &d = tenYears();
    for (auto _ : state) {
        // 15000 × 10500 is the 1000 × 700 picture scaled by 15, the same factor drawCourse uses.
        DiagrammDaten c = BaueDiagramm(DiagrammArt::Verlauf, 15000, 10500, d.in, d.data, DiagrammOptionen());
        benchmark::DoNotOptimize(c.punkte.data());
    }
    state.counters["points"] = double(d.data.punkte.size());
}
BENCHMARK(BM_ChartData_Course_TenYears)->Unit(benchmark::kMillisecond);

void BM_ChartData_Distribution_TenYears(benchmark::State &state)
{
    Data &d = tenYears();
    for (auto _ : state) {
        DiagrammDaten c =
            BaueDiagramm(DiagrammArt::Verteilung, 15000, 10500, d.in, d.data, DiagrammOptionen());
        benchmark::DoNotOptimize(c.punkte.data());
    }
}
BENCHMARK(BM_ChartData_Distribution_TenYears)->Unit(benchmark::kMillisecond);

void BM_ChartData_Course_SensorYear(benchmark::State &state)
{
    Data &d = sensorYear();
    for (auto _ : state) {
        DiagrammDaten c = BaueDiagramm(DiagrammArt::Verlauf, 15000, 10500, d.in, d.data, DiagrammOptionen());
        benchmark::DoNotOptimize(c.punkte.data());
    }
    state.counters["points"] = double(d.data.punkte.size());
}
BENCHMARK(BM_ChartData_Course_SensorYear)->Unit(benchmark::kMillisecond);

void drawCourse(benchmark::State &state, Data &d, DiagrammArt art)
{
    // The chart data are built once and only the drawing is timed. Each iteration uses a new
    // canvas, so every draw starts from an empty image.
    const DiagrammDaten c = BaueDiagramm(art, 1000 * 15, 700 * 15, d.in, d.data, DiagrammOptionen(),
                                         QStringLiteral("01.01.2015"), QStringLiteral("31.12.2024"));
    for (auto _ : state) {
        QPainterCanvas canvas(1000, 700, QPainterCanvas::TextFace::BuiltIn);
        ZeichneDiagramm(canvas, c);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}

void BM_DrawCourse_1000x700_TenYears(benchmark::State &state)
{
    drawCourse(state, tenYears(), DiagrammArt::Verlauf);
}
BENCHMARK(BM_DrawCourse_1000x700_TenYears)->Unit(benchmark::kMillisecond);

void BM_DrawCourse_1000x700_SensorYear(benchmark::State &state)
{
    drawCourse(state, sensorYear(), DiagrammArt::Verlauf);
}
BENCHMARK(BM_DrawCourse_1000x700_SensorYear)->Unit(benchmark::kMillisecond);

void BM_DrawShadedCourse_1000x700_TenYears(benchmark::State &state)
{
    drawCourse(state, tenYears(), DiagrammArt::VerlaufSchattiert);
}
BENCHMARK(BM_DrawShadedCourse_1000x700_TenYears)->Unit(benchmark::kMillisecond);

// A mouse move where no point is near: the whole list is looked at.
void BM_HoverLookup_SensorYear(benchmark::State &state)
{
    Data &d = sensorYear();
    const DiagrammDaten c =
        BaueDiagramm(DiagrammArt::Verlauf, 15000, 10500, d.in, d.data, DiagrammOptionen());
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DatenpunktBei(c, x, -5000));
        // x moves one unit per lookup, so successive calls never ask for the same spot.
        x += 1;
    }
    state.counters["points"] = double(c.punkte.size());
}
BENCHMARK(BM_HoverLookup_SensorYear)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
