// glykodo-cli report: a print or export of a period through a template, exactly as the
// statistics page's buttons produce it.
#include "Cli.h"
#include "CliStat.h"
#include "ReportPdf.h"
#include "evaluation/StatisticsRun.h"
#include "languages/mLanguageText.h"
#include "reports/OrvWorkbook.h"
#include "reports/ReportData.h"
#include "reports/ReportPictures.h"
#include "reports/ReportRun.h"
#include "reports/cOrvParser.h"
#include "store/Clock.h"
#include "store/Settings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace
{

// Runs a print or an export of a statistics period through a report template. parseOptions fills
// ReportOptions, chooseTemplate picks and checks the template for the chosen kind, and runReport
// prepares the statistics and hands a ReportHost context to a cOrvParser, which reads the template
// and writes the --out file. An argument list containing --pdf goes to RunReportPdf before any of
// this. Argument and setup errors return 2, a failed run returns 1, and a failed diagram insertion
// only adds a note.
enum class Mode { Print, Export };

// pictures starts as "embed" so that it keeps that value when --pictures is absent; auftrag
// carries the period, slot and interpolation on to the statistics.
struct ReportOptions {
    Mode mode = Mode::Export;
    QString templ, out, pictures = QStringLiteral("embed");
    bool json = false;
    StatAuftrag auftrag;
};

// Parses the options; 0 when fine, else the exit code with ctx.error set.
int parseOptions(CliContext &ctx, ReportOptions &o)
{
    // Works on a copy because each Take call removes what it consumed, so anything still left at
    // the end is an unknown argument.
    QStringList args = ctx.args;
    const bool print = CliTakeFlag(args, QStringLiteral("--print"));
    const bool exp = CliTakeFlag(args, QStringLiteral("--export"));
    // Exactly one of --print and --export must be present; both or neither end here.
    if (print == exp) {
        ctx.error = QStringLiteral("report needs --print, --export or --pdf");
        return 2;
    }
    o.mode = print ? Mode::Print : Mode::Export;
    o.json = CliTakeFlag(args, QStringLiteral("--json"));
    o.auftrag.interpolate = CliTakeFlag(args, QStringLiteral("--interpolate"));
    // An absent option keeps its default, but an option that is present and cannot be taken, or
    // has an empty value, is an error.
    for (auto [opt, target] : {std::pair{"--template", &o.templ}, std::pair{"--out", &o.out},
                               std::pair{"--pictures", &o.pictures}})
        if (args.contains(QLatin1String(opt)) &&
            (!CliTakeOption(args, QLatin1String(opt), *target) || target->isEmpty())) {
            ctx.error = QStringLiteral("%1 needs a value").arg(QLatin1String(opt));
            return 2;
        }
    if (o.pictures != QLatin1String("embed") && o.pictures != QLatin1String("keep")) {
        ctx.error = QStringLiteral("--pictures must be embed or keep");
        return 2;
    }
    QString period, from, to, slot;
    const bool hasPeriod = CliTakeOption(args, QStringLiteral("--period"), period);
    const bool hasFrom = CliTakeOption(args, QStringLiteral("--from"), from);
    const bool hasTo = CliTakeOption(args, QStringLiteral("--to"), to);
    // The slot is optional, but when given it must parse as a whole number from 0 to 7, so "8" or
    // "x" fails.
    if (CliTakeOption(args, QStringLiteral("--slot"), slot)) {
        bool ok = false;
        o.auftrag.slotIndex = slot.toInt(&ok);
        if (!ok || o.auftrag.slotIndex < 0 || o.auftrag.slotIndex > 7) {
            ctx.error = QStringLiteral("--slot needs a number from 0 to 7");
            return 2;
        }
    }
    if (!args.isEmpty()) {
        ctx.error = QStringLiteral("report: unexpected argument %1").arg(args.first());
        return 2;
    }
    if (o.out.isEmpty()) {
        ctx.error = QStringLiteral("report needs --out FILE");
        return 2;
    }
    // Accepts --period alone or --from with --to: --period with --to fails the first test, and
    // --from alone fails the second.
    if (hasPeriod == (hasFrom || hasTo) || (!hasPeriod && !(hasFrom && hasTo))) {
        ctx.error = QStringLiteral("report needs either --period or --from and --to");
        return 2;
    }
    if (hasPeriod && !CliParsePeriod(period, o.auftrag.zeitraum)) {
        ctx.error = QStringLiteral("--period must be one of 2w, 4w, 6w, 2m, 3m, all");
        return 2;
    }
    if (!hasPeriod) {
        o.auftrag.zeitraum = StatZeitraum::Von;
        o.auftrag.von = CliParseIsoDay(from);
        o.auftrag.bis = CliParseIsoDay(to);
    }
    return 0;
}

// The template: --template, or the only one of the folder.
int chooseTemplate(CliContext &ctx, ReportOptions &o, ReportArt art)
{
    // Without --template the folder for this kind must hold exactly one template; when it holds
    // none or several, the error names the count and the folder.
    if (o.templ.isEmpty()) {
        const QStringList list = Report::VorlagenListe(art);
        if (list.size() != 1) {
            ctx.error = QStringLiteral("%1 templates in %2; choose one with --template")
                            .arg(list.size())
                            .arg(Report::VorlagenOrdner(art));
            return 2;
        }
        o.templ = list.first();
    }
    const QFileInfo t(o.templ), out(o.out);
    if (!t.isFile()) {
        ctx.error = QStringLiteral("no such template: %1").arg(o.templ);
        return 2;
    }
    // Keeps the output from overwriting the template, first by absolute path and then, when the
    // output exists, by resolved path so that a link to the template is caught too.
    if (t.absoluteFilePath() == out.absoluteFilePath() ||
        (out.exists() && t.canonicalFilePath() == out.canonicalFilePath())) {
        ctx.error = QStringLiteral("--out must not be the template itself");
        return 2;
    }
    // Only the export kind rejects Diabass templates.
    if (art == ReportArt::Export && Report::IstDiabass(o.templ)) {
        ctx.error = QStringLiteral("a Diabass template starts the DIABASS export; use `diabass export`");
        return 2;
    }
    return 0;
}

// Basal pictures are listed without chart and slot; every picture gets its text and size.
QJsonArray picturesJson(const QList<ReportBild> &bilder)
{
    QJsonArray a;
    for (const ReportBild &b : bilder) {
        QJsonObject o{{QStringLiteral("text"), b.text}};
        if (!b.basal) {
            o.insert(QStringLiteral("chart"), b.chart);
            o.insert(QStringLiteral("slot"), b.slot);
        }
        o.insert(QStringLiteral("width"), b.width);
        o.insert(QStringLiteral("height"), b.height);
        a.append(o);
    }
    return a;
}

int runReport(CliContext &ctx)
{
    // Checked before parseOptions, which would reject a list that has neither --print nor
    // --export.
    if (ctx.args.contains(QStringLiteral("--pdf")))
        return RunReportPdf(ctx);
    ReportOptions o;
    if (const int rc = parseOptions(ctx, o))
        return rc;
    if (!CliSelectPatient(ctx))
        return 2;
    const ReportArt art = o.mode == Mode::Print ? ReportArt::Druck : ReportArt::Export;
    if (const int rc = chooseTemplate(ctx, o, art))
        return rc;

    const QString dir = Paths::DataDirectory();
    const StatProfil profil = StatProfilLesen(dir);
    const StatVorbereitung v = StatistikVorbereiten(profil, o.auftrag, Clock::today(), dir);
    if (v.fehlerText) {
        ctx.error = GetLanguageText(v.fehlerText);
        return 2;
    }
    Statistikergebnis r;
    StatistikDaten data;
    StatistikMitTabellenwerten(v.eingabe, dir, r, data);

    WorkbookModeEinrichten();
    cOrvParser parser;
    // The parser keeps a pointer to this stack-local host, so the host must stay in scope until
    // ReportAusfuehren returns.
    ReportHost host(parser, Report::KontextLesen(dir, profil, v.eingabe, r, Clock::today()));
    parser.SetHost(&host);
    const cOrvParser::enmParserType type = Report::ParserTyp(art, Report::Endung(o.templ));
    parser.setParserType(type);
    parser.setQuelldatei(o.templ);
    parser.setZieldatei(o.out);
    // The run starts at record 0, and afterwards CurrentRecord is reported as "records".
    parser.setCurrentRecord(0);
    const ReportLauf lauf = ReportAusfuehren(parser, host, o.pictures == QLatin1String("embed"));
    if (!lauf.ok) {
        ctx.error = lauf.fehler;
        return 1;
    }
    const ReportBilderErgebnis &bilder = lauf.bilder;
    // A picture error does not fail the command: it becomes a note and the exit code stays 0.
    if (!bilder.fehler.isEmpty())
        ctx.note = QStringLiteral("Error occurred while inserting statistic diagrams: ") + bilder.fehler;
    if (o.json) {
        const QJsonObject j{{QStringLiteral("type"), Report::ParserTypName(type)},
                            {QStringLiteral("records"), qint64(parser.CurrentRecord())},
                            {QStringLiteral("pictures"), picturesJson(bilder.bilder)}};
        ctx.out = QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Compact));
    }
    return 0;
}

// The usage text also shows the --pdf form because it runs under the same command name.
const CliCommand reportCommand(
    "report",
    "report (--print | --export) [--template PATH] (--period 2w|4w|6w|2m|3m|all | --from YYYY-MM-DD --to "
    "YYYY-MM-DD) [--slot 0..7] [--interpolate] --out FILE [--pictures embed|keep] [--json]\n"
    "  report --pdf --out FILE (--period 2w|4w|6w|2m|3m|all | --from YYYY-MM-DD --to YYYY-MM-DD)",
    runReport);

} // namespace
