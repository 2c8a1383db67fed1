// LIBS: sync store
// Handheld sync over ten years of month files on both sides: a timer cycle with nothing to do,
// one with a single changed cell, and the first sync into an empty handheld folder.
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "sync/HandheldSync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace
{
// The variant changes only the first reading of each day: 100 + (d × 7 + variant) % 90, e.g. day 1
// gives 107 with variant 0 and 108 with variant 1, so two variants always differ.
QByteArray monthText(int month, int variant)
{
    QByteArray text = "[" + QByteArray::number(month) + "]\r\n";
    for (int d = 1; d <= 31; ++d) {
        const QByteArray k = QByteArray::number(d);
        text += k + "-NS=0\r\n";
        text += k + "-Zeiten=07:00#10:00#13:00#16:00#19:00#22:00#03:00#05:00#\r\n";
        text += k + "=" + QByteArray::number(100 + (d * 7 + variant) % 90) + "#130#95#160#110#140###\r\n";
        text += k + "-Aceton=\r\n";
        text += k + "-BE=4#1#5#1#4#2###\r\n";
        text += k + "-Bolus=6#1#7#1#6#2###\r\n";
        text += k + "-Basis=12######14##\r\n";
        text += k + "-Bem=\r\n";
        text += k + "-Blutdruck=\r\n";
        text += k + "-LastUpd=2015.01.01 10:00:00\r\n";
    }
    return text;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Lays out a program folder with data root, data directory and a "PPC" handheld folder, and writes
// ten years of identical month files to the data side and, with handheldToo, to the handheld side
// as well.
struct Setup {
    QTemporaryDir dir;
    SyncFolders folders;
    SyncRequest request;
    HandheldSync sync;
    explicit Setup(bool handheldToo)
    {
        Paths::SetProgramFolder(dir.path());
        // The settings store is reset after the program folder moves so the paths below come from
        // the new folder.
        ResetSettingsStore();
        QDir().mkpath(Paths::GetDataRoot());
        Paths::SetDataDirectory(Paths::GetDataRoot());
        folders.dataDirectory = Paths::DataDirectory();
        folders.handheldFolder = dir.path() + "/PPC/";
        QDir().mkpath(folders.handheldFolder);
        folders.smartphoneFolder = Paths::SmartphoneFolder();
        folders.programFolder = Paths::ProgramFolder();
        folders.dataRoot = Paths::GetDataRoot();
        request.settleMs = 0;
        for (int y = 2010; y < 2020; ++y)
            for (int m = 1; m <= 12; ++m) {
                const QString name =
                    QStringLiteral("GlykodoData%1-%2.dat").arg(y).arg(m, 2, 10, QLatin1Char('0'));
                writeFile(folders.dataDirectory + name, monthText(m, 0));
                if (handheldToo)
                    writeFile(folders.handheldFolder + name, monthText(m, 0));
            }
    }
};

// Peak resident size of the process so far, taken as kilobytes.
long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Ten years on both sides, nothing changed since the last cycle (a full scan, the worst case).
void BM_TimerCycleNothingChanged(benchmark::State &state)
{
    Setup s(true);
    s.request.scan = SyncScan::Full;
    // This first cycle outside the loop leaves each timed cycle with nothing new to handle.
    s.sync.runCycle(s.folders, s.request); // records every file
    for (auto _ : state) {
        const SyncCycleReport r = s.sync.runCycle(s.folders, s.request);
        if (!r.pocketPc.files.isEmpty())
            state.SkipWithError("a cycle with nothing to do listed files");
    }
}
BENCHMARK(BM_TimerCycleNothingChanged)->Unit(benchmark::kMillisecond);

// One cell changed on the handheld in one month.
void BM_TimerCycleOneChangedCell(benchmark::State &state)
{
    Setup s(true);
    s.request.scan = SyncScan::Full;
    s.sync.runCycle(s.folders, s.request);
    int variant = 1;
    const QString file = s.folders.handheldFolder + "GlykodoData2015-06.dat";
    for (auto _ : state) {
        state.PauseTiming();
        // variant++ gives each pass content that differs from the last, starting with variant 1.
        writeFile(file, monthText(6, variant++));
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        // The modification time moves forward by the variant in seconds, so each pass's file is
        // newer than the last even within the same second.
        f.setFileTime(QDateTime::currentDateTime().addSecs(variant), QFileDevice::FileModificationTime);
        f.close();
        state.ResumeTiming();
        const SyncCycleReport r = s.sync.runCycle(s.folders, s.request);
        // Only the changed June file should be handled.
        if (r.pocketPc.files.size() != 1)
            state.SkipWithError("the changed month was not the one file handled");
    }
}
BENCHMARK(BM_TimerCycleOneChangedCell)->Unit(benchmark::kMillisecond);

// Ten years into an empty handheld folder.
void BM_FirstSyncIntoEmptyHandheld(benchmark::State &state)
{
    long rssGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh setup each pass with an empty handheld folder, built while timing is paused.
        auto s = std::make_unique<Setup>(false);
        s->request.scan = SyncScan::Full;
        // The store's cache is dropped so the cycle parses every file itself.
        cIniFile::DropCache();
        const long before = maxRssKb();
        state.ResumeTiming();
        const SyncCycleReport r = s->sync.runCycle(s->folders, s->request);
        state.PauseTiming();
        // The largest growth over the passes is kept; since ru_maxrss only ever rises, later
        // passes may show none.
        rssGrowth = std::max(rssGrowth, maxRssKb() - before);
        // 120 files: ten years of twelve months.
        if (r.pocketPc.files.size() != 120)
            state.SkipWithError("not every month was copied");
        // Freed while paused, so deleting the temporary folder is not timed.
        s.reset();
        state.ResumeTiming();
    }
    state.counters["maxrss_growth_kb"] = double(rssGrowth);
}
// Three fixed iterations, since each builds and deletes a full ten-year setup.
BENCHMARK(BM_FirstSyncIntoEmptyHandheld)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
