/*
 * Locates and lists report templates, maps a template's extension to a parser type and gathers the
 * report context. The template folder is created on first use and seeded from the shipped
 * templates. VorlagenListe filters it by the report kind's extensions, compared through Endung.
 * KontextLesen merges the profile, statistics profile, settings and statistics input and result
 * into one ReportKontext. The DIABASS export is a function kept in a static slot, empty until
 * SetDiabassExport registers one.
 */
#include "reports/ReportRun.h"

#include "daysheet/DaySheetRules.h"
#include "evaluation/StatisticsProfile.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace
{
const char *kArtName(ReportArt art)
{
    return art == ReportArt::Druck ? "Druck" : "Export";
}

QStringList patternsOf(ReportArt art)
{
    if (art == ReportArt::Druck)
        return {QStringLiteral("rtf")};
    return {QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("xls"), QStringLiteral("xlsx"),
            QStringLiteral("ods"), QStringLiteral("htm"), QStringLiteral("html")};
}

// Copies the shipped template tree (regular files only) into a folder the program just made.
void copyShipped(const QString &source, const QString &target)
{
    // Nothing is copied when the shipped folder is missing or is the target itself, which would
    // copy files onto themselves.
    if (!QFileInfo(source).isDir() ||
        QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    // The walk covers regular files only, skips symbolic links and descends into all sub-folders.
    // Each file keeps its path relative to the source, and its folder is made before the copy.
    // QFile::copy does not overwrite an existing file.
    QDirIterator it(source, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = QDir(source).relativeFilePath(from);
        const QString to = target + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
}

Report::DiabassExport &diabassHandler()
{
    static Report::DiabassExport h;
    return h;
}
} // namespace

namespace Report
{

QString VorlagenOrdner(ReportArt art)
{
    const QString base = QDir(Paths::ProgramFolder()).filePath(QStringLiteral("Vorlagen"));
    // Seeding happens only when Vorlagen does not exist yet and creating it succeeds; an existing
    // folder, even an empty one, is left alone.
    if (!QFileInfo::exists(base)) {
        const QString shipped = Paths::SharedFile(QStringLiteral("Vorlagen"));
        if (QDir().mkpath(base) && QFileInfo(shipped).isDir())
            copyShipped(shipped, base);
    }
    const QString folder = base + QLatin1Char('/') + QLatin1String(kArtName(art));
    QDir().mkpath(folder);
    return folder;
}

QStringList VorlagenListe(ReportArt art)
{
    const QString folder = VorlagenOrdner(art);
    const QStringList patterns = patternsOf(art);
    QStringList out;
    // Files are sorted by name without case; those with other extensions are dropped.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : files)
        if (patterns.contains(Endung(f.fileName())))
            out.append(f.absoluteFilePath());
    return out;
}

QStringList VorlagenFilter(ReportArt art)
{
    if (art == ReportArt::Druck)
        return {QStringLiteral("RTF-Dateien (*.rtf)"), QStringLiteral("Alle Dateien (*)")};
    return {QStringLiteral("Export-Vorlagen (*.xls *.xlsx *.ods *.txt *.csv *.htm *.html)"),
            QStringLiteral("Excel-Dateien (*.xls *.xlsx *.ods)"),
            QStringLiteral("Textdateien (csv) (*.txt *.csv)"), QStringLiteral("HTML-Dateien (*.htm *.html)"),
            QStringLiteral("Alle Dateien (*)")};
}

QString Endung(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the last seven characters are searched. "report.xlsx" gives the tail "rt.xlsx" and so
    // "xlsx". "a.verylongext" gives "longext", which has no dot, so the extension is empty.
    const QString tail = name.right(7);
    const qsizetype dot = tail.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : tail.mid(dot + 1).toLower();
}

bool IstDiabass(const QString &path)
{
    // The comparison ignores case and the extension, so "Diabass.xls" and "DIABASS.csv" both
    // match.
    return QFileInfo(path).completeBaseName().toLower() == QLatin1String("diabass");
}

bool IstTabelle(const QString &e)
{
    return e == QLatin1String("xls") || e == QLatin1String("xlsx") || e == QLatin1String("ods");
}

cOrvParser::enmParserType ParserTyp(ReportArt art, const QString &e)
{
    // Print always parses RTF, and exports choose by extension. Anything neither spreadsheet nor
    // HTML, including text and CSV, gets Standard, and UTF8 is never chosen here.
    if (art == ReportArt::Druck)
        return cOrvParser::RTF;
    if (IstTabelle(e))
        return cOrvParser::Excel;
    if (e == QLatin1String("htm") || e == QLatin1String("html"))
        return cOrvParser::HTML;
    return cOrvParser::Standard;
}

QString ParserTypName(cOrvParser::enmParserType type)
{
    switch (type) {
    case cOrvParser::RTF:
        return QStringLiteral("RTF");
    case cOrvParser::HTML:
        return QStringLiteral("HTML");
    case cOrvParser::UTF8:
        return QStringLiteral("UTF8");
    case cOrvParser::Excel:
        return QStringLiteral("Excel");
    default:
        return QStringLiteral("Standard");
    }
}

ReportKontext KontextLesen(const QString &dataDirectory, const StatProfil &profil,
                           const StatistikEingabe &eingabe, const Statistikergebnis &ergebnis,
                           const QDate &heute)
{
    ReportKontext k;
    k.dataDirectory = dataDirectory;
    k.von = eingabe.start;
    k.bis = eingabe.end;
    k.vonText = ShortDateText(eingabe.start);
    k.bisText = ShortDateText(eingabe.end);
    k.heute = heute;
    k.profile = ReadProfile(ProfilePathOf(dataDirectory), false);
    k.patientName = k.profile.name;
    // The data folder's name is used only when the profile name is blank and multi-patient mode is
    // on.
    if (k.patientName.trimmed().isEmpty() && Settings().multiPatient)
        k.patientName = QDir(dataDirectory).dirName();
    const DaySheet::GlucoseBands bands =
        DaySheet::SetGlucoseBands(k.profile.targetMin, k.profile.targetMax, k.profile.unit);
    k.unitCaption = bands.unitLabel;
    k.grenzwertText = bands.text;
    k.grenzwert = bands.value;
    k.slotTexts = profil.slotTexts;
    k.convertUnits = profil.convertUnits;
    k.pumpActive = profil.pumpActive;
    k.pageBreakSunday = Settings().pageBreakSunday;
    k.decimalChar = Settings().decimalChar;
    k.defaultTimes = profil.defaultTimes;
    // A profile list with fewer than eight times is replaced entirely by the program's default
    // times.
    if (k.defaultTimes.size() < 8) {
        k.defaultTimes.clear();
        for (const QString &t : DefaultTimes())
            k.defaultTimes.append(t);
    }
    k.eingabe = eingabe;
    k.ergebnis = ergebnis;
    return k;
}

void SetDiabassExport(DiabassExport handler)
{
    diabassHandler() = std::move(handler);
}

const DiabassExport &DiabassExportHandler()
{
    return diabassHandler();
}

} // namespace Report
