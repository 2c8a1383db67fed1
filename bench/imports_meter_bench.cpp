// LIBS: imports store
// Meter readings merged into ten years of diary: 2000 readings that are all present already
// (nothing may be written), 2000 that are all new, and the round trip of one driver callback.
// The peak memory is reported as a counter. Run as a driver (no arguments, environment
// GLYKODO_BENCH_DRIVER=1), the program answers the host and sends plain callbacks.
#include "imports/MeterDriverHost.h"
#include "imports/MeterMerge.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace
{
constexpr int kReadings = 2000;
constexpr int kCallbacks = 2000;

// Five columns a day: 07:00 .. 19:00 with glucose, BE and bolus.
QByteArray monthText(int month)
{
    // One month section with 31 days, whatever the month's length. Glucose slots are '#'-separated
    // with an empty first slot, so "=#101#130#95#160#110##" for day 1 puts 100 + day at 07:00.
    // That is the value datum's present readings send.
    QByteArray text = "[" + QByteArray::number(month) + "]\r\n";
    for (int d = 1; d <= 31; ++d) {
        const QByteArray k = QByteArray::number(d);
        text += k + "-Zeiten=03:00#07:00#10:00#13:00#16:00#19:00#22:00#23:00#\r\n";
        text += k + "=#" + QByteArray::number(100 + d) + "#130#95#160#110##\r\n";
        text += k + "-Aceton=########\r\n";
        text += k + "-Be=#4#1#5#1#4##\r\n";
        text += k + "-Bolus=#6#1#7#1#6##\r\n";
        text += k + "-Basis=########\r\n";
        text += k + "-Blutdruck=########\r\n";
        text += k + "-Bem=\r\n";
        text += k + "-LastUpd=2015.01.01 10:00:00\r\n";
        text += k + "-NS=0\r\n";
    }
    return text;
}

struct Diary {
    QTemporaryDir dir;
    Diary()
    {
        Paths::SetProgramFolder(dir.path());
        ResetSettingsStore();
        QDir().mkpath(Paths::GetDataRoot());
        Paths::SetDataDirectory(Paths::GetDataRoot());
        write();
    }
    // Rewrites every month file and removes GlykodoADel.dat, so the diary is back to its starting
    // content. BM_MergeAllNew calls it before each iteration.
    void write() const
    {
        for (int y = 2010; y < 2020; ++y)
            for (int m = 1; m <= 12; ++m) {
                // The month has two digits, e.g. GlykodoData2019-06.dat, the file
                // BM_MergeAllPresent checks.
                QFile f(Paths::DataDirectory() +
                        QStringLiteral("GlykodoData%1-%2.dat").arg(y).arg(m, 2, 10, QLatin1Char('0')));
                f.open(QIODevice::WriteOnly);
                f.write(monthText(m));
            }
        QFile::remove(Paths::DataDirectory() + QStringLiteral("GlykodoADel.dat"));
    }
};

// Reading i: a day of 2019 (spread over the year), glucose at 07:00 as stored, or a new value
// at 20:30.
QString datum(int i, bool present, int &value)
{
    // i % 365 spreads the readings over 2019. For i = 400 the day is 5 February: the present
    // reading is "05.02.2019 07:00" with 105, the new one "05.02.2019 20:30" with 200 + 12 × 1 =
    // 212. Readings i and i + 365 fall on the same day.
    const QDate day = QDate(2019, 1, 1).addDays(i % 365);
    value = present ? 100 + day.day() : 200 + 12 * (i / 365);
    return day.toString(QStringLiteral("dd.MM.yyyy")) +
           (present ? QStringLiteral(" 07:00") : QStringLiteral(" 20:30"));
}

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is read as kilobytes, as Linux reports it. The peak never falls, so the growth
    // counters are differences of two peaks.
    return double(u.ru_maxrss) / 1024.0;
}

void BM_MergeAllPresent(benchmark::State &state)
{
    Diary diary;
    const QString probe = Paths::DataDirectory() + QStringLiteral("GlykodoData2019-06.dat");
    // The June 2019 file's time stamp is taken before the loop and compared after it, along with
    // the absence of a driver log, to show that nothing was written.
    const QDateTime before = QFileInfo(probe).lastModified();
    const double startMb = peakMegabytes();
    for (auto _ : state) {
        // A new session per iteration, so its value counters cover that iteration only.
        MeterImportSession session(QStringLiteral("Bench"), MeterMergeOptions{});
        for (int i = 0; i < kReadings; ++i) {
            int v = 0;
            const QString d = datum(i, true, v);
            session.sendData(d, 1, QString::number(v), false);
        }
        if (session.newValues() != 0 || session.correctedValues() != 0)
            state.SkipWithError("a present reading was written");
    }
    if (QFileInfo(probe).lastModified() != before ||
        QFile::exists(diary.dir.path() + "/MeterDriver/Bench.log"))
        state.SkipWithError("a file was written");
    state.counters["memory_growth_MB"] = peakMegabytes() - startMb;
}
BENCHMARK(BM_MergeAllPresent)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MergeAllNew(benchmark::State &state)
{
    Diary diary;
    const double startMb = peakMegabytes();
    for (auto _ : state) {
        state.PauseTiming();
        diary.write();
        state.ResumeTiming();
        MeterImportSession session(QStringLiteral("Bench"), MeterMergeOptions{});
        for (int i = 0; i < kReadings; ++i) {
            int v = 0;
            const QString d = datum(i, false, v);
            session.sendData(d, 1, QString::number(v), false);
        }
        if (session.newValues() != kReadings)
            state.SkipWithError("not every reading was placed");
    }
    state.counters["memory_growth_MB"] = peakMegabytes() - startMb;
}
BENCHMARK(BM_MergeAllNew)->Unit(benchmark::kMillisecond)->Iterations(1);

// 10 000 readings for one day, every 7 minutes round the clock: the day fills up to its last
// sheet, later readings are corrected, found or refused; nothing may crash or be lost unseen.
void BM_TenThousandReadingsOneDay(benchmark::State &state)
{
    Diary diary;
    for (auto _ : state) {
        MeterImportSession session(QStringLiteral("Bench"), MeterMergeOptions{});
        int refused = 0;
        for (int i = 0; i < 10000; ++i) {
            // 7 and 1440 share no factor, so the first 1440 readings each fall on a different
            // minute of 5 April 2004, and reading 1440 returns to 00:00. Values run from 40 to
            // 539.
            const int m = (i * 7) % 1440;
            const QString d = QStringLiteral("05.04.2004 %1:%2")
                                  .arg(m / 60, 2, 10, QLatin1Char('0'))
                                  .arg(m % 60, 2, 10, QLatin1Char('0'));
            // A reading counts as refused when sendData's result carries a nonzero error.
            refused += session.sendData(d, 1, QString::number(40 + (i * 37) % 500), false).error != 0;
        }
        state.counters["new"] = session.newValues();
        state.counters["corrected"] = session.correctedValues();
        state.counters["refused"] = refused;
    }
}
BENCHMARK(BM_TenThousandReadingsOneDay)->Unit(benchmark::kMillisecond)->Iterations(1);

// The counter value 2000 / 1000 = 2 is multiplied by the iterations, divided by the seconds and
// inverted, giving milliseconds per callback. For example, 5 iterations in 1 s give 1 / (2 × 5) =
// 0.1 ms.
void BM_CallbackRoundTrip(benchmark::State &state)
{
    Diary diary;
    const QString folder = Paths::ProgramFolder() + QStringLiteral("MeterDriver");
    QDir().mkpath(folder);
    const QString driver = folder + QStringLiteral("/bench-driver");
    // Copies this executable into the MeterDriver folder as the driver. With the environment
    // variable set, a copy started without arguments answers as a driver (see main).
    QFile::copy(QCoreApplication::applicationFilePath(), driver);
    qputenv("GLYKODO_BENCH_DRIVER", "1");
    const MeterEntry meter{QStringLiteral("Bench"), QStringLiteral("bench-driver"), driver, 0};
    for (auto _ : state) {
        const MeterImportRun run = RunMeterImport(meter);
        if (run.error != 0)
            state.SkipWithError(run.text.toStdString().c_str());
    }
    // One iteration is kCallbacks callbacks (plus starting the driver).
    state.counters["per_callback_ms"] =
        benchmark::Counter(double(kCallbacks) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Real time is used because most of the work happens in the driver process, not in this thread's
// CPU time.
BENCHMARK(BM_CallbackRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void send(const QJsonObject &o)
{
    // One compact JSON object per line, flushed at once so the host can read it without waiting on
    // a buffer.
    const QByteArray b = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

// Answers host requests line by line until stdin ends. GetData sends kCallbacks
// BGMeterGetStatistic callbacks and reads one line back after each, then replies with a null
// result. MeterName replies "Bench", the meter name BM_CallbackRoundTrip uses, and any other call
// gets true.
int runAsDriver()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const QString call = o.value(QStringLiteral("call")).toString();
        const int id = o.value(QStringLiteral("id")).toInt();
        if (call == QLatin1String("GetData")) {
            for (int i = 0; i < kCallbacks; ++i) {
                send({{QStringLiteral("cb"), QStringLiteral("BGMeterGetStatistic")},
                      {QStringLiteral("id"), i + 1}});
                // If the host's input ends partway through the callbacks, the driver stops without
                // replying to GetData.
                if (!std::getline(std::cin, line))
                    return 0;
            }
            send({{QStringLiteral("reply"), id}, {QStringLiteral("result"), QJsonValue::Null}});
        } else if (call == QLatin1String("MeterName")) {
            send({{QStringLiteral("reply"), id}, {QStringLiteral("result"), QStringLiteral("Bench")}});
        } else {
            send({{QStringLiteral("reply"), id}, {QStringLiteral("result"), true}});
        }
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // BM_CallbackRoundTrip sets the variable only inside the benchmark, after this check has
    // already run in the benchmark process itself.
    if (argc == 1 && qEnvironmentVariableIsSet("GLYKODO_BENCH_DRIVER"))
        return runAsDriver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
