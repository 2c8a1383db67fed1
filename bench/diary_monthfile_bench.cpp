// LIBS: store
// Month-file speed: a day loaded and saved in a month of 31 full days, and a day of 5 sheets
// read and written as a grid.
#include "store/Clock.h"
#include "store/DayGrid.h"
#include "store/MonthFile.h"
#include "store/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
QTemporaryDir &home()
{
    // The folder is created on the first call and kept until the program ends, so all three
    // benchmarks share one data folder.
    static QTemporaryDir dir;
    return dir;
}

void setUp()
{
    // The static flag lets every benchmark call setUp while the files are written only once,
    // outside any timed loop.
    static bool done = false;
    if (done)
        return;
    done = true;
    Paths::SetProgramFolder(home().path());
    QDir().mkpath(Paths::GetDataRoot());
    Paths::SetDataDirectory(Paths::GetDataRoot());
    Clock::setFixed(QDateTime(QDate(2004, 4, 30), QTime(12, 0)));
    // 31 full days in March 2004 (one sheet each), one day of 5 sheets in May.
    for (int d = 1; d <= 31; ++d) {
        DaySheetState s;
        s.date = QDate(2004, 3, d);
        LoadDay(s);
        for (int c = 0; c < 8; ++c) {
            s.rows[RowGlucose][c] = QString::number(90 + d + c);
            s.rows[RowBE][c] = QStringLiteral("2,5");
            s.rows[RowBolus][c] = QStringLiteral("4");
            // Basal is filled only in columns 0 and 4.
            s.rows[RowBasal][c] = c % 4 ? QString() : QStringLiteral("12");
            s.rows[RowPressure][c] = QStringLiteral("130/80");
        }
        s.remark = QStringLiteral("Tag %1\nmit Sport").arg(d);
        SaveDay(s);
    }
    // 40 columns make the five sheets of eight that the comment above counts.
    DayGrid g(40);
    for (int c = 0; c < 40; ++c) {
        g.setCell(RowGlucose, c, QString::number(100 + c));
        g.setCell(RowBE, c, QStringLiteral("1"));
    }
    WriteDayGrid(QDate(2004, 5, 10), g, 40);
}

void BM_LoadSaveDay(benchmark::State &st)
{
    setUp();
    DaySheetState s;
    s.date = QDate(2004, 3, 15);
    int n = 0;
    for (auto _ : st) {
        // Each iteration reloads 15 March and changes glucose column 0 (cycling 100 to 149), so
        // every save carries a new value.
        LoadDay(s);
        s.rows[RowGlucose][0] = QString::number(100 + (n++ % 50));
        benchmark::DoNotOptimize(SaveDay(s));
    }
}
BENCHMARK(BM_LoadSaveDay)->Unit(benchmark::kMicrosecond);

void BM_ReadWriteDayGrid(benchmark::State &st)
{
    setUp();
    DayGrid g;
    int n = 0;
    for (auto _ : st) {
        // The column count that ReadDayGrid returns is handed back to WriteDayGrid, so as many
        // columns are written as were read.
        const int used = ReadDayGrid(QDate(2004, 5, 10), true, g);
        g.setCell(RowBolus, 3, QString::number(n++ % 9));
        benchmark::DoNotOptimize(WriteDayGrid(QDate(2004, 5, 10), g, used));
    }
}
BENCHMARK(BM_ReadWriteDayGrid)->Unit(benchmark::kMicrosecond);

void BM_ReadMonthDays(benchmark::State &st)
{
    setUp();
    for (auto _ : st)
        benchmark::DoNotOptimize(ReadMonthDays(2004, 3, Paths::DataDirectory()));
}
BENCHMARK(BM_ReadMonthDays)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
