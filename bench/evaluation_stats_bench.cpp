// LIBS: evaluation store languages
// Statistics over generated diaries: ten years at six readings a day ("Alle Zeiten", with
// interpolation and the table sums) against the bare reading of the month files' bytes, and
// one year of sensor-density data (288 readings a day).
#include "../tools/gen/DiaryGenerator.h"
#include "evaluation/DiaryMonthReader.h"
#include "evaluation/StatisticsEngine.h"
#include "store/MonthFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace
{

const QDate kEnd(2024, 12, 31);

// Owns a temporary folder holding a generated diary, removed when the static instance is destroyed
// at exit. dir ends in "/" because file names are appended directly to it.
struct Diary {
    QTemporaryDir tmp;
    QString dir;
    QDate first;
    Diary(int days, int perDay, bool pumpEvents = false)
    {
        dir = tmp.path() + QStringLiteral("/");
        first = kEnd.addDays(-(days - 1));
        DiaryGenerator::Options o;
        o.first = first;
        o.last = kEnd;
        o.readingsPerDay = perDay;
        o.pumpEvents = pumpEvents;
        DiaryGenerator::write(dir, o);
    }
};

Diary &tenYears()
{
    // 3653 days, from 1 January 2015 to kEnd.
    static Diary d(3653, 6);
    return d;
}

// Ten years with pump codes ("KW", "AW") now and then in the basal row.
Diary &tenYearsPump()
{
    static Diary d(3653, 6, true);
    return d;
}

Diary &sensorYear()
{
    static Diary d(366, 288);
    return d;
}

// One set of inputs serves every statistics benchmark, so the runs differ only in the diary and in
// pump mode.
StatistikEingabe input(const Diary &d)
{
    StatistikEingabe in;
    in.start = d.first;
    in.end = kEnd;
    in.interpolate = true;
    in.bolusActionHours = 3;
    in.weight = 75;
    in.chartType = 2;
    in.defaultTimes = QStringList{"03:00", "07:00", "10:00", "13:00", "16:00", "18:00", "20:00", "22:00"};
    in.grenzwertZielVon = 80;
    in.grenzwertZielBis = 160;
    in.grenzwertHoch = 200;
    return in;
}

void reportPeakMemory(benchmark::State &state)
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // ru_maxrss is read as kilobytes, as Linux reports it. It is the process's peak so far, so a
    // benchmark that runs after a larger one reports at least that larger peak.
    state.counters["peak_MB"] = double(ru.ru_maxrss) / 1024.0;
}

void runStats(benchmark::State &state, Diary &d, bool pumpActive = false)
{
    StatistikEingabe in = input(d);
    in.pumpActive = pumpActive;
    double count = 0;
    for (auto _ : state) {
        // A new reader each iteration, so nothing read in one pass is reused by the next.
        DiaryMonthReader reader(d.dir);
        Statistikergebnis r;
        StatistikDaten data;
        StatistikTabelleBerechnen(in, reader, r, data);
        count = r.StatAnzahl;
        benchmark::DoNotOptimize(r.StatHbA1c);
    }
    // The reading count comes from the last iteration, and the memory figure is the process's peak
    // up to this point.
    state.counters["readings"] = count;
    reportPeakMemory(state);
}

// The floor for the statistics: every month file's bytes are read with no parsing. The file list
// is taken once outside the loop, and bytes is reset per iteration, so MB is the size of one pass.
void BM_ReadMonthFileBytes(benchmark::State &state)
{
    Diary &d = tenYears();
    const QStringList names = QDir(d.dir).entryList(QDir::Files);
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QString &n : names) {
            QFile f(d.dir + n);
            f.open(QIODevice::ReadOnly);
            const QByteArray b = f.readAll();
            bytes += b.size();
            benchmark::DoNotOptimize(b.constData());
        }
    }
    state.counters["files"] = double(names.size());
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ReadMonthFileBytes)->Unit(benchmark::kMillisecond);

// Month dates start on day 1, so the month loop's m <= kEnd still takes in December 2024. Ten
// years are 120 ReadMonthDays calls.
void BM_StoreBulkReader10Years(benchmark::State &state)
{
    Diary &d = tenYears();
    for (auto _ : state) {
        int days = 0;
        for (QDate m(d.first.year(), d.first.month(), 1); m <= kEnd; m = m.addMonths(1))
            days += ReadMonthDays(m.year(), m.month(), d.dir).size();
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_StoreBulkReader10Years)->Unit(benchmark::kMillisecond);

void BM_Stats10YearsAllTimesInterpolated(benchmark::State &state)
{
    runStats(state, tenYears());
}
BENCHMARK(BM_Stats10YearsAllTimesInterpolated)->Unit(benchmark::kMillisecond);

// Pump mode must cost little: the same pump diary read with and without it.
void BM_Stats10YearsPumpDiaryWithoutPumpMode(benchmark::State &state)
{
    runStats(state, tenYearsPump(), false);
}
BENCHMARK(BM_Stats10YearsPumpDiaryWithoutPumpMode)->Unit(benchmark::kMillisecond);

void BM_Stats10YearsPumpMode(benchmark::State &state)
{
    runStats(state, tenYearsPump(), true);
}
BENCHMARK(BM_Stats10YearsPumpMode)->Unit(benchmark::kMillisecond);

void BM_StatsSensorYear(benchmark::State &state)
{
    runStats(state, sensorYear());
}
BENCHMARK(BM_StatsSensorYear)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
