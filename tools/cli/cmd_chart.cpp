// glykodo-cli chart: the chart data the statistics page draws, as JSON, as a picture (PNG, SVG)
// and what the mouse at a given spot would show.
#include "Cli.h"
#include "CliStat.h"
#include "evaluation/QPainterCanvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsRun.h"
#include "evaluation/mDiagramm.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QImageWriter>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// Each side of --size is clamped to this range of pixels.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 4000;

struct ChartType {
    const char *name;
    // Graph number handed to the statistics run as chartType; a negative value takes the basal
    // branch instead.
    int fbyGraf; // -1: basal profile
};
const ChartType kTypes[] = {
    {"pie", 0},    {"distribution", 1}, {"course", 3}, {"course-shaded", 4},
    {"ranges", 5}, {"agp", 6},          {"basal", -1},
};

// One side of --size: whole pixels, clamped to what a picture may have.
int side(const QString &digits)
{
    // toInt gives 0 for a number too big for int, which would clamp to 16. More than six digits is
    // therefore taken as the maximum, e.g. "9999999" gives 4000.
    if (digits.size() > 6)
        return kMaxSide;
    return std::clamp(digits.toInt(), kMinSide, kMaxSide);
}

bool parseSize(const QString &text, int &w, int &h)
{
    // Digits only, with no sign or spaces; "0x50" matches and becomes 16x50.
    static const QRegularExpression re(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    w = side(m.captured(1));
    h = side(m.captured(2));
    return true;
}

bool parseHover(const QString &text, double &x, double &y)
{
    // An optional minus sign and decimal fraction are allowed, but no exponent and no spaces.
    static const QRegularExpression re(QStringLiteral("^(-?\\d+(?:\\.\\d+)?),(-?\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    x = m.captured(1).toDouble();
    y = m.captured(2).toDouble();
    return true;
}

// Pictures are written whole or not at all.
bool writePng(const QString &path, const std::function<void(Canvas &)> &draw, int w, int h, QString &error)
{
    // Drawn into an image first. QSaveFile replaces the target only on commit, so a failed write
    // leaves any old file unchanged.
    QPainterCanvas canvas(w, h, QPainterCanvas::TextFace::BuiltIn);
    draw(canvas);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    QImageWriter writer(&f, "png");
    if (!writer.write(canvas.image()) || !f.commit()) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool writeSvg(const QString &path, const std::function<void(Canvas &)> &draw, int w, int h, QString &error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    {
        QSvgGenerator gen;
        gen.setOutputDevice(&f);
        gen.setSize(QSize(w, h));
        gen.setViewBox(QRect(0, 0, w, h));
        gen.setResolution(96);
        QPainterCanvas canvas(&gen, QPainterCanvas::TextFace::BuiltIn);
        draw(canvas);
        canvas.finish();
    }
    if (!f.commit()) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

QString plainSummary(const DiagrammDaten &d, const QString &name)
{
    // Size in pixels from the twip size of the chart data; the basal profile gets only this part.
    QString s = QStringLiteral("%1 %2x%3 px").arg(name).arg(d.W / kTwipsPerPixel).arg(d.H / kTwipsPerPixel);
    if (d.art == DiagrammArt::Basalprofil)
        return s;
    s += QStringLiteral(", %1 - %2")
             .arg(d.from.isValid() ? d.from.toString(Qt::ISODate) : QStringLiteral("-"),
                  d.to.toString(Qt::ISODate));
    if (!d.werteVorhanden)
        return s + QLatin1Char('\n') + GetLanguageText(97);
    if (d.art == DiagrammArt::Zielbereiche) {
        // The five target bands, from band 4 down to band 0, each with its limits and percentage.
        for (int b = 4; b >= 0; --b)
            s += QStringLiteral("\n%1 %2 %3: %4")
                     .arg(BandName(b), BandGrenzen(b, d.unit), d.unit, ProzentText(d.baender[b].tenths));
    } else if (d.art == DiagrammArt::Agp) {
        int filled = 0;
        // Quarter hours marked offen are left out of the count.
        for (const AgpPunkt &p : d.agp)
            filled += p.offen ? 0 : 1;
        s += QStringLiteral(", %1 of %2 quarter hours with figures, axis %3")
                 .arg(filled)
                 .arg(d.agp.size())
                 .arg(d.axisMax);
    } else if (d.art == DiagrammArt::Kuchen) {
        // Four classes with language texts 70 to 73, each with its count and label.
        for (int j = 0; j < 4; ++j)
            s += QStringLiteral("\n%1: %2 (%3)")
                     .arg(GetLanguageText(70 + j))
                     .arg(d.klassen[j].count)
                     .arg(d.klassen[j].label);
    } else {
        s += QStringLiteral(", %1 points, axis %2").arg(d.punkte.size()).arg(d.axisMax);
    }
    return s;
}

// Numbers and dates in the program's own (German) form, whatever the machine's locale is, so
// the output can be compared byte for byte.
struct FixedLocale {
    // Member initialisation runs before the constructor body, so old holds the default locale from
    // before the switch.
    QLocale old;
    FixedLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~FixedLocale() { QLocale::setDefault(old); }
};

// Steps run in this order: the chart type, then the output options, then the branch's own options.
// Leftover arguments are rejected before a patient is selected, then the chart data is built,
// files are written and standard output is set.
int runChart(CliContext &ctx)
{
    QStringList args = ctx.args;
    if (args.isEmpty()) {
        ctx.error = QStringLiteral(
            "chart needs a type: pie, distribution, course, course-shaded, ranges, agp or basal");
        return 2;
    }
    const QString typeName = args.takeFirst();
    const ChartType *type = nullptr;
    for (const ChartType &t : kTypes)
        if (typeName == QLatin1String(t.name))
            type = &t;
    if (!type) {
        ctx.error = QStringLiteral("unknown chart type: %1").arg(typeName);
        return 2;
    }
    // --json is a flag anywhere in the arguments.
    const bool json = CliTakeFlag(args, QStringLiteral("--json"));
    QString sizeText, png, svg, hoverText, rates;
    // Default picture size when --size is not given.
    int w = 400, h = 300;
    if (args.contains(QStringLiteral("--size"))) {
        if (!CliTakeOption(args, QStringLiteral("--size"), sizeText) || !parseSize(sizeText, w, h)) {
            ctx.error = QStringLiteral("--size needs WxH in whole pixels, e.g. 400x300");
            return 2;
        }
    }
    // An option that is present but has no value or an empty file name is exit 2.
    for (auto [opt, target] : {std::pair{"--png", &png}, std::pair{"--svg", &svg}})
        if (args.contains(QLatin1String(opt)) &&
            (!CliTakeOption(args, QLatin1String(opt), *target) || target->isEmpty())) {
            ctx.error = QStringLiteral("%1 needs a file name").arg(QLatin1String(opt));
            return 2;
        }
    double hx = 0, hy = 0;
    const bool hover = args.contains(QStringLiteral("--hover"));
    if (hover &&
        (!CliTakeOption(args, QStringLiteral("--hover"), hoverText) || !parseHover(hoverText, hx, hy))) {
        ctx.error = QStringLiteral("--hover needs X,Y in twips");
        return 2;
    }

    // Lives until return, so building, drawing and the text output all use the German form.
    const FixedLocale fixedLocale;
    const int W = w * kTwipsPerPixel, H = h * kTwipsPerPixel;
    DiagrammDaten chart;
    // The draw lambdas refer to locals of this function, so they are only called before it
    // returns.
    std::function<void(Canvas &)> draw;
    Statistikergebnis r;
    StatistikDaten data;
    StatistikEingabe in;

    // Basal charts take only --rates and the output options; no period is read.
    if (type->fbyGraf < 0) {
        if (!CliTakeOption(args, QStringLiteral("--rates"), rates)) {
            ctx.error = QStringLiteral("chart basal needs --rates \"r0#r1#...#r23#\"");
            return 2;
        }
        if (!args.isEmpty()) {
            ctx.error = QStringLiteral("chart: unexpected argument %1").arg(args.first());
            return 2;
        }
        if (!CliSelectPatient(ctx))
            return 2;
        // SplitFields splits the '#'-separated rates.
        chart = BaueBasalprofil(W, H, SplitFields(rates), DiagrammOptionenLesen(StatProfil()));
        draw = [&chart](Canvas &c) { DrawBasalprofil(c, chart); };
    } else {
        StatAuftrag a;
        a.chartType = type->fbyGraf;
        a.interpolate = CliTakeFlag(args, QStringLiteral("--interpolate"));
        QString period, from, to, slot;
        // Same rule as CliTakeStatPeriod, but every option is taken out first so that leftover
        // arguments can be rejected before the period is checked.
        const bool hasPeriod = CliTakeOption(args, QStringLiteral("--period"), period);
        const bool hasFrom = CliTakeOption(args, QStringLiteral("--from"), from);
        const bool hasTo = CliTakeOption(args, QStringLiteral("--to"), to);
        if (CliTakeOption(args, QStringLiteral("--slot"), slot)) {
            bool ok = false;
            a.slotIndex = slot.toInt(&ok);
            // toInt failure and values outside 0 to 7 are both rejected.
            if (!ok || a.slotIndex < 0 || a.slotIndex > 7) {
                ctx.error = QStringLiteral("--slot needs a number from 0 to 7");
                return 2;
            }
        }
        if (!args.isEmpty()) {
            ctx.error = QStringLiteral("chart: unexpected argument %1").arg(args.first());
            return 2;
        }
        if (hasPeriod == (hasFrom || hasTo) || (!hasPeriod && !(hasFrom && hasTo))) {
            ctx.error = QStringLiteral("chart needs either --period or --from and --to");
            return 2;
        }
        if (hasPeriod && !CliParsePeriod(period, a.zeitraum)) {
            ctx.error = QStringLiteral("--period must be one of 2w, 4w, 6w, 2m, 3m, all");
            return 2;
        }
        if (!hasPeriod) {
            a.zeitraum = StatZeitraum::Von;
            a.von = CliParseIsoDay(from);
            a.bis = CliParseIsoDay(to);
        }
        if (!CliSelectPatient(ctx))
            return 2;
        const QString dir = Paths::DataDirectory();
        const StatProfil profil = StatProfilLesen(dir);
        // The period is worked out against the present day from Clock, with the profile and data
        // in the selected directory.
        const StatVorbereitung v = StatistikVorbereiten(profil, a, Clock::today(), dir);
        // A nonzero fehlerText is the number of the language text to report.
        if (v.fehlerText) {
            ctx.error = GetLanguageText(v.fehlerText);
            return 2;
        }
        // A refused interpolation is printed to standard error at once and the run goes on.
        if (v.interpolationAbgelehnt)
            std::fprintf(stderr, "%s\n", GetLanguageText(22).toUtf8().constData());
        in = v.eingabe;
        StatistikMitTabellenwerten(in, dir, r, data);
        DiagrammKontext k;
        k.optionen = DiagrammOptionenLesen(profil);
        k.vonText = ShortDateText(in.start);
        k.bisText = ShortDateText(in.end);
        chart = StatistikDiagramm(W, H, in, data, k);
        // k is copied into the lambda; in, data and r are captured by reference.
        draw = [&, k](Canvas &c) { ZeichneStatistiken(c, in, data, r, k); };
    }

    // PNG is written before SVG. A failed PNG stops before the SVG and gives exit 1 with ctx.error
    // set.
    if (!png.isEmpty() && !writePng(png, draw, w, h, ctx.error))
        return 1;
    if (!svg.isEmpty() && !writeSvg(svg, draw, w, h, ctx.error))
        return 1;

    DiagrammHover hv;
    // In the basal branch, r and in stay default-constructed here.
    if (hover)
        hv = DiagrammHoverBei(chart, r, in.showHbA1c, hx, hy, false);
    // Output order: JSON, with a hover object when asked for; otherwise the hover text alone;
    // otherwise the plain summary.
    if (json) {
        QJsonObject o = DiagrammJson(chart, typeName);
        if (hover)
            o.insert(QStringLiteral("hover"),
                     QJsonObject{{QStringLiteral("kind"), hv.kind}, {QStringLiteral("text"), hv.text}});
        ctx.out = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    } else if (hover) {
        ctx.out = hv.kind + QLatin1Char('\n') + hv.text;
    } else {
        ctx.out = plainSummary(chart, typeName);
    }
    return 0;
}

const CliCommand chartCommand(
    "chart",
    "chart pie|distribution|course|course-shaded|ranges|agp (--period 2w|4w|6w|2m|3m|all | --from YYYY-MM-DD "
    "--to "
    "YYYY-MM-DD) [--slot 0..7] [--interpolate] [--size WxH] [--json] [--png FILE] [--svg FILE] [--hover "
    "X,Y]\n"
    "  chart basal --rates \"r0#r1#...#r23#\" [--size WxH] [--json] [--png FILE] [--svg FILE]",
    runChart);

} // namespace
