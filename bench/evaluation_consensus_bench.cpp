// LIBS: evaluation_ui evaluation store languages pump
// The consensus figures and their pictures: the AGP of one sensor year (288 readings a day)
// and the doctor's PDF report of three months. The statistics run itself (with the range
// figures) is measured in evaluation_stats_bench.
#include "../tools/gen/DiaryGenerator.h"
#include "evaluation/DiaryMonthReader.h"
#include "evaluation/DoctorReport.h"
#include "evaluation/GlucoseRanges.h"
#include "evaluation/StatisticsProfile.h"
#include "evaluation/mDiagramm.h"
#include "store/Settings.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

const QDate kEnd(2024, 12, 31);

struct Diary {
    QTemporaryDir tmp;
    QString dir;
    QDate first;
    Diary(int days, int perDay)
    {
        dir = tmp.path() + QStringLiteral("/");
        first = kEnd.addDays(-(days - 1));
        DiaryGenerator::Options o;
        o.first = first;
        o.last = kEnd;
        o.readingsPerDay = perDay;
        DiaryGenerator::write(dir, o);
    }
    StatistikEingabe input(int chartType) const
    {
        StatPeriode p;
        p.start = first;
        p.end = kEnd;
        return StatEingabeAus(StatProfilLesen(dir), p, kSlotAlleZeiten, false, chartType);
    }
};

Diary &sensorYear()
{
    static Diary d(366, 288);
    return d;
}

// The AGP from the readings of a finished run: binning, sorting and the chart data.
void BM_AgpSensorYear(benchmark::State &state)
{
    Diary &d = sensorYear();
    const StatistikEingabe in = d.input(6);
    DiaryMonthReader reader(d.dir);
    Statistikergebnis r;
    StatistikDaten data;
    StatistikBerechnen(in, reader, r, data);
    for (auto _ : state) {
        DiagrammDaten c = BaueDiagramm(DiagrammArt::Agp, 15000, 10500, in, data, DiagrammOptionen());
        benchmark::DoNotOptimize(c.agp.data());
    }
    state.counters["readings"] = double(data.punkte.size());
}
BENCHMARK(BM_AgpSensorYear)->Unit(benchmark::kMillisecond);

// What the page does for the AGP view: the run over the month files and the chart.
void BM_AgpSensorYearWithRun(benchmark::State &state)
{
    Diary &d = sensorYear();
    const StatistikEingabe in = d.input(6);
    for (auto _ : state) {
        DiaryMonthReader reader(d.dir);
        Statistikergebnis r;
        StatistikDaten data;
        StatistikBerechnen(in, reader, r, data);
        DiagrammDaten c = BaueDiagramm(DiagrammArt::Agp, 15000, 10500, in, data, DiagrammOptionen());
        benchmark::DoNotOptimize(c.agp.data());
    }
}
BENCHMARK(BM_AgpSensorYearWithRun)->Unit(benchmark::kMillisecond);

void runReport(benchmark::State &state, int perDay)
{
    Diary d(91, perDay);
    QTemporaryDir out;
    ArztberichtAuftrag a;
    a.profil = StatProfilLesen(d.dir);
    a.eingabe = d.input(6);
    a.dataDirectory = d.dir;
    int pages = 0;
    for (auto _ : state) {
        QString error;
        ArztberichtSchreiben(a, out.path() + QStringLiteral("/r.pdf"), &error, &pages);
    }
    state.counters["pages"] = pages;
}

void BM_DoctorReport3Months(benchmark::State &state)
{
    runReport(state, 8);
}
BENCHMARK(BM_DoctorReport3Months)->Unit(benchmark::kMillisecond);

void BM_DoctorReport3MonthsSensor(benchmark::State &state)
{
    runReport(state, 288);
}
BENCHMARK(BM_DoctorReport3MonthsSensor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The report sets real text: the font system needs a GUI application, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The charts read their options from the settings: an empty program folder of their own.
    QTemporaryDir home;
    Paths::SetProgramFolder(home.path() + QStringLiteral("/"));
    ResetSettingsStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
