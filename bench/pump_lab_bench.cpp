// LIBS: pump store
// The laboratory window's result list over 30 definitions with a result on each of 400 dates
// (12000 lines): from a file the store has not read yet, and again with its parse at hand.
// "extra_MB" is the growth of the peak resident size over the whole run.
#include "pump/LabValues.h"
#include "store/CodePage.h"
#include "store/cIniFile.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace
{

// 30 definitions with a result on each of 400 dates give the 12000 lines the list should hold.
constexpr int kDefinitions = 30;
constexpr int kDates = 400;

// Peak resident size of the process so far; ru_maxrss is taken as kilobytes here, which is why
// runList divides the difference by 1024 to report MB.
long peakKb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Writes the laboratory file once into a temporary folder, then records the peak size, so extra_MB
// leaves out the memory used to build the file's text.
struct LabData {
    QTemporaryDir tmp;
    long peakBefore = 0;
    LabData()
    {
        QString t = QStringLiteral("[LabDef]\r\nNumber=%1\r\nLastUsedID=%1\r\n").arg(kDefinitions);
        for (int id = 1; id <= kDefinitions; ++id)
            t += QStringLiteral(
                     "%1=Laborwert %2\r\n%1-Norm=4,3\r\n%1-NormUbound=6,1\r\n%1-Unit=mg/dl\r\n%1-Rem=\r\n")
                     .arg(id)
                     .arg(kDefinitions + 1 - id);
        t += QStringLiteral("\r\n[LabDef-IDs]\r\n");
        for (int id = 1; id <= kDefinitions; ++id)
            t += QStringLiteral("%1=%1\r\n").arg(id);
        const QDate first(2000, 1, 3);
        t += QStringLiteral("\r\n[Date]\r\n");
        // The dates are one week apart, starting from the first date, in the yyyy.MM.dd form the
        // file uses.
        for (int d = 0; d < kDates; ++d)
            t += QStringLiteral("%1=%2\r\n")
                     .arg(d + 1)
                     .arg(first.addDays(d * 7).toString(QStringLiteral("yyyy.MM.dd")));
        t += QStringLiteral("Number=%1\r\n").arg(kDates + 1);
        for (int id = 1; id <= kDefinitions; ++id) {
            t += QStringLiteral("\r\n[%1]\r\n").arg(id);
            for (int d = 0; d < kDates; ++d) {
                const QString s = first.addDays(d * 7).toString(QStringLiteral("yyyy.MM.dd"));
                // Each result is written with a decimal comma: the whole part is 3 + d % 5 and the
                // decimal d % 10, e.g. d = 12 gives "5,2".
                t += QStringLiteral("%1=%2,%3\r\n%1-NormL=4,3\r\n%1-NormU=6,1\r\n")
                         .arg(s)
                         .arg(3 + d % 5)
                         .arg(d % 10);
            }
        }
        QFile f(tmp.path() + QStringLiteral("/GlykodoLab.dat"));
        f.open(QIODevice::WriteOnly);
        // The text goes through CodePage::encode before writing, not through a plain UTF-8
        // conversion.
        f.write(CodePage::encode(t));
        f.close();
        peakBefore = peakKb();
    }
};

LabData &data()
{
    // Function-local static: the file is built on the first call and shared by both benchmarks, so
    // peakBefore comes from whichever runs first.
    static LabData d;
    return d;
}

void runList(benchmark::State &state, bool cold)
{
    LabData &d = data();
    qsizetype lines = 0;
    for (auto _ : state) {
        if (cold)
            cIniFile::DropCache();
        const LabValues lab(d.tmp.path());
        const QVector<LabLine> list = lab.resultList(lab.sortedDefinitions(), lab.dates());
        lines = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    // The counter keeps the line count of the last pass, which should be 12000.
    state.counters["lines"] = double(lines);
    // ru_maxrss never falls, so a benchmark run later reports the growth of every earlier one as
    // well.
    state.counters["extra_MB"] = double(peakKb() - d.peakBefore) / 1024.0;
}

void BM_LabListCold(benchmark::State &state)
{
    runList(state, true);
}
BENCHMARK(BM_LabListCold)->Unit(benchmark::kMillisecond);

void BM_LabListWarm(benchmark::State &state)
{
    runList(state, false);
}
BENCHMARK(BM_LabListWarm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
