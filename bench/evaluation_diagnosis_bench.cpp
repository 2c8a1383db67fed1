// LIBS: evaluation pump store languages
// The diagnosis over a free period of ten years at six readings a day against the statistics
// walk over the same span (same reader, interpolation on in both).
#include "../tools/gen/DiaryGenerator.h"
#include "evaluation/DiagnosisEngine.h"
#include "evaluation/DiaryMonthReader.h"
#include "evaluation/StatisticsEngine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

const QDate kEnd(2024, 12, 31);
const QStringList kTimes{"03:00", "07:00", "10:00", "13:00", "16:00", "18:00", "20:00", "22:00"};

struct Diary {
    QTemporaryDir tmp;
    QString dir;
    QDate first;
    Diary()
    {
        dir = tmp.path() + QStringLiteral("/");
        first = kEnd.addDays(-3652);
        DiaryGenerator::Options o;
        o.first = first;
        o.last = kEnd;
        o.readingsPerDay = 6;
        DiaryGenerator::write(dir, o);
    }
};

Diary &tenYears()
{
    static Diary d;
    return d;
}

void BM_StatisticsWalk10Years(benchmark::State &state)
{
    Diary &d = tenYears();
    StatistikEingabe in;
    in.start = d.first;
    in.end = kEnd;
    in.interpolate = true;
    in.bolusActionHours = 3;
    in.chartType = 0;
    in.defaultTimes = kTimes;
    for (auto _ : state) {
        DiaryMonthReader reader(d.dir);
        Statistikergebnis r;
        StatistikDaten data;
        benchmark::DoNotOptimize(StatistikBerechnen(in, reader, r, data));
    }
}
BENCHMARK(BM_StatisticsWalk10Years)->Unit(benchmark::kMillisecond);

// Default choices ("Alle Werte", pairs 60-105 minutes apart: the generated readings are four
// hours apart, so no pair forms) and a window of 240 minutes, where every meal makes a pair
// (three protocol lines a day).
void BM_Diagnosis10Years(benchmark::State &state)
{
    Diary &d = tenYears();
    DiagnoseEingabe in;
    in.perioden = DiagPeriodenBestimmen(kDiagFreierZeitraum, kEnd, d.first, d.first.addDays(1826), kEnd);
    in.interpolate = true;
    in.bolusActionHours = 3;
    in.defaultTimes = kTimes;
    if (state.range(0))
        in.ppFenster.until = 240;
    long long pairs = 0;
    for (auto _ : state) {
        DiaryMonthReader reader(d.dir);
        const DiagnoseErgebnis r = DiagnoseAusfuehren(in, reader);
        pairs = r.periode[0].paare + r.periode[1].paare;
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["pairs"] = double(pairs);
}
BENCHMARK(BM_Diagnosis10Years)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
