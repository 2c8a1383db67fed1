// LIBS: pump store
// Reading the pump file as the pump dialog, the day sheet's pick list and the statistics do:
// 50 profiles with 24 rates each and the weekday table, from a cold start (nothing parsed yet,
// the file's pages dropped from the page cache where the system allows it).
#include "pump/BasalProfiles.h"
#include "store/cIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Builds a pump file in a temporary folder: 50 profiles of 24 "#"-separated rates with decimal
// commas, each with a two-line remark, plus the weekday table.
struct PumpData {
    QTemporaryDir dir;
    QString path;
    PumpData()
    {
        path = dir.path() + QStringLiteral("/GlykodoPump.dat");
        QByteArray t = "[Pump]\r\nType=Pumpe X\r\nSteps=2\r\n\r\n[Profile]\r\nNumber=50\r\n";
        for (int n = 1; n <= 50; ++n)
            t += "ID-" + QByteArray::number(n) + "=" + QByteArray::number(51 - n) + "\r\n";
        for (int id = 1; id <= 50; ++id) {
            t += "\r\n[" + QByteArray::number(id) + "]\r\nName=Profil " + QByteArray::number(id) +
                 "\r\nInsulin=";
            for (int h = 0; h < 24; ++h)
                t += QByteArray::number(0.5 + (h % 10) * 0.05, 'f', 2).replace('.', ',') + "#";
            t += "\r\nRemark=Zeile eins||Zeile zwei\r\nTemp=0\r\nSum=21,60\r\n";
        }
        t += "\r\n[Profile per weekday]\r\n";
        for (int d = 1; d <= 7; ++d)
            t += QByteArray::number(d) + "=" + QByteArray::number(d) + "\r\nSum" + QByteArray::number(d) +
                 "=21,60\r\n";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(t);
    }
    // Asks the kernel with POSIX_FADV_DONTNEED to drop the file's cached pages; the request is
    // only a hint, and a file that cannot be opened is skipped.
    void dropPages() const
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
};

void BM_ReadPumpFileCold(benchmark::State &state)
{
    // Static, so the file is written once per process, on the first run of this benchmark.
    static PumpData data;
    for (auto _ : state) {
        // Timing is paused so that dropping both caches is not counted in the read.
        state.PauseTiming();
        cIniFile::DropCache();
        data.dropPages();
        state.ResumeTiming();
        PumpFile f(data.dir.path());
        f.read();
        int sum = 0;
        for (const BasalProfile &p : f.profiles)
            sum += PositionsOf(p.insulin, f.scale())[0];
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(f.basalList());
        benchmark::DoNotOptimize(f.wochentagsProfil(3));
        if (f.profiles.size() != 50)
            state.SkipWithError("profiles missing");
    }
}
BENCHMARK(BM_ReadPumpFileCold)->Unit(benchmark::kMillisecond);

void BM_PumpModeCheck(benchmark::State &state)
{
    static PumpData data;
    for (auto _ : state) {
        cIniFile::DropCache();
        // The store's parse is dropped each pass but the file's pages stay in the system cache, so
        // this measures a fresh parse without disk reads.
        benchmark::DoNotOptimize(PumpeAktiv(data.dir.path()));
    }
}
BENCHMARK(BM_PumpModeCheck)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
