// LIBS: reports reports_ui evaluation_ui evaluation pump daysheet store languages Qt6::Widgets
// Reports end to end: statistics of the period, the report host's walk over the month files,
// the template engine and the written file; and a printed report with four embedded charts.
#include "../tools/gen/DiaryGenerator.h"
#include "evaluation/StatisticsRun.h"
#include "reports/ReportData.h"
#include "reports/ReportPictures.h"
#include "reports/ReportRun.h"
#include "store/Settings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace
{

// A fixed end date so every report covers the same days whatever day it runs.
const QDate kEnd(2024, 12, 31);

// Generates ten years of diary with six readings a day: from kEnd minus 3651 days to kEnd, 3652
// days inclusive. The program folder is set before generating and the data directory only after
// the files exist.
struct Diary {
    QTemporaryDir tmp;
    QString dir;
    Diary()
    {
        Paths::SetProgramFolder(tmp.path());
        dir = tmp.path() + QStringLiteral("/Data/");
        DiaryGenerator::Options o;
        o.first = kEnd.addDays(-3651);
        o.last = kEnd;
        o.readingsPerDay = 6;
        DiaryGenerator::write(dir, o);
        Paths::SetDataDirectory(dir);
    }
    // Writes a template into the temporary folder and returns its path for the parser.
    QString file(const QString &name, const QByteArray &text)
    {
        const QString p = tmp.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return p;
    }
};

Diary &tenYears()
{
    // Static, so the ten-year diary is generated once and shared by all three benchmarks.
    static Diary d;
    return d;
}

// One report as the export command makes it; returns the records written.
int report(Diary &d, const QString &templ, cOrvParser::enmParserType type, const QDate &from,
           int *files = nullptr, int *pictures = nullptr)
{
    // The steps follow the export order: read the profile, prepare the statistics for the period,
    // compute them with their table values, then build the report context from those results.
    StatAuftrag a;
    a.zeitraum = StatZeitraum::Von;
    a.von = from;
    a.bis = kEnd;
    const StatProfil profil = StatProfilLesen(d.dir);
    const StatVorbereitung v = StatistikVorbereiten(profil, a, kEnd, d.dir);
    Statistikergebnis r;
    StatistikDaten data;
    StatistikMitTabellenwerten(v.eingabe, d.dir, r, data);
    cOrvParser parser;
    // Host and parser refer to each other: the host is built with the parser, and SetHost hands
    // the host back to the parser for its data requests.
    ReportHost host(parser, Report::KontextLesen(d.dir, profil, v.eingabe, r, kEnd));
    parser.SetHost(&host);
    parser.setParserType(type);
    parser.setQuelldatei(templ);
    parser.setZieldatei(d.tmp.filePath(QStringLiteral("out")));
    const ReportLauf lauf = ReportAusfuehren(parser, host, true);
    // A failed report aborts the run rather than timing a report that did not finish.
    if (!lauf.ok)
        std::abort();
    if (files)
        *files = host.monthFilesRead();
    if (pictures)
        *pictures = int(lauf.bilder.bilder.size());
    // The parser's current record number is taken as the count of records written.
    return parser.CurrentRecord();
}

void peak(benchmark::State &state)
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    // ru_maxrss is taken as kilobytes, so dividing by 1024 gives MB.
    state.counters["peak_MB"] = double(ru.ru_maxrss) / 1024.0;
}

void BM_List1Export10Years(benchmark::State &state)
{
    Diary &d = tenYears();
    // Statistic placeholders first, then list 1 with one line per entry, including a conditional
    // remark.
    const QString templ =
        d.file(QStringLiteral("l1.txt"),
               "[STAT_ANZAHL_WERTE] [STAT_DS_BE]\r\n[LIST_START_1][TAG];[UHR1];[B41][B31][B21];"
               "[BE1];[BO1];[BA1];[SUM_CARB];[SUM_BOLUS];[IF_REMARK][BEMERKUNG][ENDIF_REMARK]\r\n"
               "[LIST_END_1]");
    int records = 0, files = 0;
    for (auto _ : state)
        records = report(d, templ, cOrvParser::Standard, kEnd.addDays(-3651), &files);
    state.counters["records"] = records;
    state.counters["month_files"] = files;
    peak(state);
}
BENCHMARK(BM_List1Export10Years)->Unit(benchmark::kMillisecond);

void BM_List2Export10Years(benchmark::State &state)
{
    Diary &d = tenYears();
    const QString templ =
        d.file(QStringLiteral("l2.csv"), "[LIST_START_2][TAG];[UHRZEIT];[BZ];[BE_KHE_NUM];"
                                         "[BOLUS_NUM];[BASAL_NUM];[BEMERKUNG]\r\n[LIST_END_2]");
    int records = 0, files = 0;
    for (auto _ : state)
        records = report(d, templ, cOrvParser::Standard, kEnd.addDays(-3651), &files);
    state.counters["records"] = records;
    state.counters["month_files"] = files;
    peak(state);
}
BENCHMARK(BM_List2Export10Years)->Unit(benchmark::kMillisecond);

void BM_RtfPrintFourPictures(benchmark::State &state)
{
    Diary &d = tenYears();
    const QString templ = d.file(QStringLiteral("p.rtf"),
                                 "{\\rtf1 [STAT_MITTELWERT]\\par [graphic_type0_sel7_400_300_border1]"
                                 "[graphic_type1_sel7_400_300_border1][graphic_type3_sel7_400_300_border1]"
                                 "[graphic_type4_sel2_400_300_border1]\\par [LIST_START_1][TAG] [B41]\\par "
                                 "[LIST_END_1]}");
    int pictures = 0;
    // The RTF print covers only the last 90 days but renders four charts of 400 × 300.
    for (auto _ : state)
        report(d, templ, cOrvParser::RTF, kEnd.addDays(-90), nullptr, &pictures);
    state.counters["pictures"] = pictures;
    peak(state);
}
BENCHMARK(BM_RtfPrintFourPictures)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform must be set before QApplication exists so the charts render without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication takes the Qt options out of argc and argv first, so the benchmark library sees
    // only its own.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
