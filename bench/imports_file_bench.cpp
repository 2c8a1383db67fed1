// LIBS: imports
// File-import speed over generated input: a CSV and a OneTouch export of 100 000 rows (about
// 10 000 days), 50 000 GlucoControl rows, a DIABASS exchange file of 10 000 records, and the
// DIABASS export of ten years of diary.
#include "imports/Diabass.h"
#include "imports/FileImport.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
QTemporaryDir &home()
{
    // Shared by all benchmarks and kept until the program ends.
    static QTemporaryDir dir;
    return dir;
}

void setUp()
{
    // Runs once, whichever benchmark comes first. The config variable is set before anything else,
    // so XDG configuration written by the libraries lands inside the temporary folder.
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home().path() + QStringLiteral("/config")));
    Paths::SetProgramFolder(home().path());
    QDir().mkpath(Paths::GetDataRoot());
    Paths::SetDataDirectory(Paths::GetDataRoot());
    // The fixed clock lies after every imported date (2000 to 2019).
    Clock::setFixed(QDateTime(QDate(2030, 1, 1), QTime(12, 0)));
}

QString writeFile(const QString &name, const QByteArray &bytes)
{
    // Inputs go into an "in" subfolder, kept apart from the data folders.
    const QString path = home().path() + QStringLiteral("/in/") + name;
    QDir().mkpath(home().path() + QStringLiteral("/in"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A fresh data directory per run, so every run writes new month files.
QString freshData(int run)
{
    // Each benchmark uses its own range of run numbers (0, 100, 200, 300, 999), so no two share a
    // data folder. Leftovers of an earlier run with the same number are cleared before the folder
    // is made again.
    const QString dir = home().path() + QStringLiteral("/data%1/").arg(run);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

constexpr int kRows = 100000;

void BM_CsvImport100k(benchmark::State &state)
{
    setUp();
    QByteArray csv = "DAY;TIME;BG_LEVEL;BOLUS;CH_BE_KHE;REMARK\r\n";
    const QDate first(2000, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        // Ten rows per day, so 100 000 rows cover 10 000 days from 1 January 2000, with times from
        // 06:00 to 15:00. Row 0 reads "01.01.2000;6:00;80;4.5;2,5;note". Bolus appears every third
        // row, BE every fourth and a note every 25th, with glucose from 80 to 199.
        const QDate d = first.addDays(i / 10);
        csv += d.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + ';' +
               QByteArray::number(6 + (i % 10) * 1) + ":00;" + QByteArray::number(80 + i % 120) + ';' +
               (i % 3 ? "" : "4.5") + ';' + (i % 4 ? "" : "2,5") + ';' + (i % 25 ? "" : "note") + "\r\n";
    }
    const QString path = writeFile(QStringLiteral("big.csv"), csv);
    int run = 0;
    for (auto _ : state) {
        const ImportOutcome o = ImportTextFile(path, freshData(run++), {});
        if (!o.ok)
            state.SkipWithError(o.message.toStdString().c_str());
        // Set inside the loop, so the counter shows the days of the last run.
        state.counters["days"] = o.days;
    }
}
// Two fixed iterations, each into a fresh folder.
BENCHMARK(BM_CsvImport100k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OtusImport100k(benchmark::State &state)
{
    setUp();
    QByteArray otus = "\"ONETOUCH export\"\r\n\"\"\r\n\"\"\r\n\"D.M.Y\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
    const QDate first(2000, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        const QDate d = first.addDays(i / 10);
        // The type code cycles with i % 5: "30" for 0, "50" for 1, "10" otherwise. Insulin names
        // alternate by parity, so exactly two names occur.
        const char *type = i % 5 == 0 ? "30" : (i % 5 == 1 ? "50" : "10");
        otus += "\"1\",\"" + d.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + "\",\"" +
                QByteArray::number(6 + i % 10) + ":00\",\"" + QByteArray::number(80 + i % 120) +
                "\",\"\",\"\",\"" + type + "\",\"\",\"\",\"\",\"\",\"\",\"\",\"" +
                (i % 2 ? "Actrapid" : "Lantus") + "\"\r\n";
    }
    const QString path = writeFile(QStringLiteral("otus.txt"), otus);
    ImportCallbacks cb;
    // Takes the first offered type as bolus and the second as basal. It agrees only when exactly
    // two types are offered, as this file gives.
    cb.chooseInsulin = [](const QVector<InsulinType> &types, InsulinChoice &c, bool) {
        c.bolus = {0};
        c.basal = {1};
        return types.size() == 2;
    };
    int run = 100;
    for (auto _ : state) {
        const ImportOutcome o = ImportTextFile(path, freshData(run++), cb);
        if (!o.ok)
            state.SkipWithError(o.message.toStdString().c_str());
    }
}
BENCHMARK(BM_OtusImport100k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GlucoControl50k(benchmark::State &state)
{
    setUp();
    GlucoControlData data;
    data.tiposInsulina = {{QStringLiteral("1"), QStringLiteral("Actrapid")},
                          {QStringLiteral("2"), QStringLiteral("Lantus")}};
    const QDateTime first(QDate(2000, 1, 1), QTime(6, 0));
    // Readings are three hours apart, eight a day, so 50 000 cover 6250 days from 1 January 2000,
    // 06:00. The last field alternates between 1 and 2, the keys of tiposInsulina.
    for (int i = 0; i < 50000; ++i)
        data.controles.append({first.addSecs(qint64(i) * 3 * 3600), QString::number(80 + i % 120),
                               i % 30 ? QString() : QStringLiteral("note"), QString::number(i % 7),
                               QString::number(1 + i % 2)});
    ImportCallbacks cb;
    cb.chooseInsulin = [](const QVector<InsulinType> &, InsulinChoice &c, bool) {
        c.bolus = {0};
        c.basal = {1};
        return true;
    };
    int run = 200;
    for (auto _ : state) {
        const ImportOutcome o = ImportGlucoControlData(data, freshData(run++), cb);
        if (!o.ok)
            state.SkipWithError(o.message.toStdString().c_str());
    }
}
BENCHMARK(BM_GlucoControl50k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DiabassImport10k(benchmark::State &state)
{
    setUp();
    // Entries=10000 matches the number of records the loop writes.
    QByteArray text =
        "[GLUCOSE]\r\nEntries=10000\r\n0=DDMMYYYY|HHMM|BG|EVENT|EVENT_DESC|COMMENT|CONTROL|SKIP\r\n";
    const QDate first(2010, 1, 1);
    // Six records a day: 600 + (i % 6) * 300 gives 0600, 0900, 1200, 1500, 1800 and 2100, padded
    // to four digits. The 10 000 records reach about 1667 days, with glucose from 80 to 179.
    for (int i = 0; i < 10000; ++i)
        text += QByteArray::number(i + 1) + '=' +
                first.addDays(i / 6).toString(QStringLiteral("ddMMyyyy")).toLatin1() + '|' +
                QByteArray::number(600 + (i % 6) * 300).rightJustified(4, '0') + '|' +
                QByteArray::number(80 + i % 100) + "|0|||0|0\r\n";
    int run = 300;
    for (auto _ : state) {
        state.PauseTiming();
        // The input file and the data folder are made untimed, with a new file name for each run.
        const QString path = writeFile(QStringLiteral("x.%1").arg(run), text);
        const QString dir = freshData(run++);
        state.ResumeTiming();
        const DiabassImportResult r = ImportDiabassFile(path, dir);
        if (!r.ok)
            state.SkipWithError(r.message.toStdString().c_str());
    }
}
BENCHMARK(BM_DiabassImport10k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DiabassExport10Years(benchmark::State &state)
{
    setUp();
    const QString dir = freshData(999);
    // Ten years of diary, four readings a day, written through the import writer.
    QByteArray csv = "DAY;TIME;BG_LEVEL;BOLUS;BASAL;CH_BE_KHE;BLOODPRESSURE\r\n";
    for (QDate d(2010, 1, 1); d < QDate(2020, 1, 1); d = d.addDays(1))
        for (int h : {7, 12, 18, 22})
            csv += d.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + ';' + QByteArray::number(h) +
                   ":00;" + QByteArray::number(90 + h) + ";4;" + (h == 22 ? "12" : "") + ";3;" +
                   (h == 7 ? "130/80" : "") + "\r\n";
    // The ten-year diary is imported once, outside the timed loop: 3652 days × 4 readings = 14 608
    // rows, with basal only at 22:00 and pressure only at 07:00.
    ImportTextFile(writeFile(QStringLiteral("ten.csv"), csv), dir, {});
    const QString out = home().path() + QStringLiteral("/out");
    int minute = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        // Each run sees a clock one minute later than the last, wrapping after 60 minutes. The
        // output folder is emptied untimed.
        Clock::setFixed(QDateTime(QDate(2030, 1, 1), QTime(12, minute++ % 60)));
        state.ResumeTiming();
        DiabassExportRequest r;
        r.dataDirectory = dir;
        r.from = QDate(2010, 1, 1);
        r.to = QDate(2019, 12, 31);
        r.outDir = out;
        const DiabassExportResult e = ExportToDiabass(r);
        if (!e.ok)
            state.SkipWithError(e.message.toStdString().c_str());
    }
}
BENCHMARK(BM_DiabassExport10Years)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

BENCHMARK_MAIN();
