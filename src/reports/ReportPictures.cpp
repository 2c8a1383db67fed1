/*
 * Turns the picture placeholders a report collected into PNG pictures inside the finished RTF
 * file. ReportAusfuehren parses the template into the target file and decodes the host's
 * placeholder texts. For RTF output it reads the file back and lets BilderEinbetten draw each
 * placeholder that occurs and splice an RTF picture group over every occurrence. It then rewrites
 * the file. A placeholder draws either a statistics chart or a basal profile from the pump file.
 */
#include "reports/ReportPictures.h"

#include "evaluation/DiaryMonthReader.h"
#include "evaluation/QPainterCanvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsProfile.h"
#include "evaluation/mDiagramm.h"
#include "languages/mLanguageText.h"
#include "pump/BasalProfiles.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace
{
QImage statistikBild(const ReportBild &b, const ReportKontext &k)
{
    // This is a copy of the report's statistics input, with only the slot, its text and the chart
    // type taken from the placeholder. A slot beyond the slot-text list keeps the input's own
    // text.
    StatistikEingabe in = k.eingabe;
    in.slotIndex = b.slot;
    if (b.slot < k.slotTexts.size())
        in.slotText = k.slotTexts[b.slot];
    in.chartType = b.chart;
    DiagrammKontext dk;
    dk.optionen = DiagrammOptionenLesen(StatProfilLesen(k.dataDirectory));
    dk.vonText = ShortDateText(in.start);
    dk.bisText = ShortDateText(in.end);

    QImage full(b.width, b.height, QImage::Format_RGB32);
    full.fill(Qt::white);
    // Under the whole-day pictures a line tells that the HbA1c is an estimate.
    const bool hinweis = b.slot == kSlotAlleZeiten && in.showHbA1c;
    int chartHeight = b.height;
    QString text118;
    int textHeightPx = 0;
    // The note's height is measured on a scratch canvas and rounded up to whole pixels. The chart
    // gives up one and a half lines of it, rounded up, and keeps at least 8 pixels: a 13-pixel
    // text leaves b.height - (39 + 1) / 2 = b.height - 20.
    if (hinweis) {
        QPainterCanvas probe(8, 8, QPainterCanvas::TextFace::BuiltIn);
        probe.setFont(QStringLiteral("MS Sans Serif"), 8);
        textHeightPx = (probe.textHeight(QStringLiteral("A")) + kTwipsPerPixel - 1) / kTwipsPerPixel;
        chartHeight = std::max(8, b.height - (textHeightPx * 3 + 1) / 2);
        text118 = GetLanguageText(118);
    }
    {
        // The chart is drawn at its reduced height and copied onto the white image, so the strip
        // below stays white for the note. The statistics result r is discarded.
        QPainterCanvas chart(b.width, chartHeight, QPainterCanvas::TextFace::BuiltIn);
        DiaryMonthReader reader(k.dataDirectory);
        Statistikergebnis r;
        DrawStatistiken(chart, in, reader, r, dk);
        QPainter p(&full);
        p.drawImage(0, 0, chart.image());
    }
    QPainterCanvas over(full, QPainterCanvas::TextFace::BuiltIn);
    if (hinweis) {
        over.setFont(QStringLiteral("MS Sans Serif"), 8);
        over.setForeColor(kCanvasBlack);
        over.printText(11, chartHeight * kTwipsPerPixel, text118);
    }
    if (b.frame > 0) {
        over.setDrawWidth(b.frame);
        over.box(0, 0, over.width() - 15, over.height() - 15, kCanvasBlack, false);
    }
    return over.image();
}

QImage basalBild(const ReportBild &b, const ReportKontext &k)
{
    PumpFile pump(k.dataDirectory);
    pump.read();
    // An unknown profile ID draws the chart with no rates instead of failing.
    const BasalProfile *p = pump.find(b.profile);
    const QStringList rates = p ? SplitFields(p->insulin) : QStringList();
    QPainterCanvas c(b.width, b.height, QPainterCanvas::TextFace::BuiltIn);
    const DiagrammDaten d = BaueBasalprofil(b.width * kTwipsPerPixel, b.height * kTwipsPerPixel, rates,
                                            DiagrammOptionenLesen(StatProfilLesen(k.dataDirectory)));
    DrawBasalprofil(c, d);
    return c.image();
}

// Case-insensitive search of an ASCII text in bytes.
qsizetype findNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype from)
{
    const qsizetype n = needle.size();
    // An empty needle finds nothing. This also keeps the replacement loop in BilderEinbetten from
    // matching at the same place forever.
    if (n == 0)
        return -1;
    const char first = char(std::tolower(uchar(needle[0])));
    for (qsizetype i = from; i + n <= hay.size(); ++i) {
        if (char(std::tolower(uchar(hay[i]))) != first)
            continue;
        if (qstrnicmp(hay.constData() + i, needle.constData(), n) == 0)
            return i;
    }
    return -1;
}
} // namespace

QImage ReportBildZeichnen(const ReportBild &bild, const ReportKontext &k)
{
    return bild.basal ? basalBild(bild, k) : statistikBild(bild, k);
}

QByteArray RtfPngGruppe(const QByteArray &png, int w, int h)
{
    // picw and pich give the PNG's pixel size, and the goal sizes are in twips at 15 per pixel. A
    // 400-pixel-wide picture therefore asks for 6000 twips. The space ends the control words
    // before the hex data.
    QByteArray g = "{\\pict\\pngblip\\picw" + QByteArray::number(w) + "\\pich" + QByteArray::number(h) +
                   "\\picwgoal" + QByteArray::number(15 * w) + "\\pichgoal" + QByteArray::number(15 * h) +
                   ' ';
    g += png.toHex();
    g += '}';
    return g;
}

ReportBilderErgebnis BilderLesen(const QStringList &texte)
{
    ReportBilderErgebnis out;
    for (const QString &t : texte) {
        ReportBild b;
        if (ReportBildLesen(t, b))
            out.bilder.append(b);
        else if (out.fehler.isEmpty())
            out.fehler = QStringLiteral("picture placeholder not understood: ") + t;
    }
    return out;
}

ReportBilderErgebnis BilderEinbetten(QByteArray &rtf, const QStringList &texte, const ReportKontext &k,
                                     bool draw)
{
    ReportBilderErgebnis out = BilderLesen(texte);
    if (!draw)
        return out;
    for (const ReportBild &b : std::as_const(out.bilder)) {
        const QByteArray needle = b.text.toLatin1();
        // A placeholder that does not occur in the document is not drawn at all.
        if (findNoCase(rtf, needle, 0) < 0)
            continue;
        const QImage img = ReportBildZeichnen(b, k);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        if (img.isNull() || !QImageWriter(&buf, "png").write(img)) {
            if (out.fehler.isEmpty())
                out.fehler = QStringLiteral("picture could not be drawn: ") + b.text;
            continue;
        }
        const QByteArray group = RtfPngGruppe(png, b.width, b.height);
        QByteArray result;
        result.reserve(rtf.size() + group.size());
        qsizetype from = 0;
        // A single pass copies the text before each match, then the group, then resumes after the
        // match. Inserted hex is never searched again.
        for (qsizetype at = findNoCase(rtf, needle, 0); at >= 0; at = findNoCase(rtf, needle, from)) {
            result.append(rtf.constData() + from, at - from);
            result.append(group);
            from = at + needle.size();
        }
        result.append(rtf.constData() + from, rtf.size() - from);
        rtf = std::move(result);
    }
    return out;
}

ReportLauf ReportAusfuehren(cOrvParser &parser, ReportHost &host, bool embed)
{
    ReportLauf lauf;
    QString result;
    if (!parser.ParseString(QString(), result)) {
        lauf.fehler = parser.LastError();
        return lauf;
    }
    lauf.ok = true;
    // Placeholders are decoded even when nothing is embedded, so callers can list them.
    lauf.bilder = BilderLesen(host.bilder());
    if (parser.ParserType() != cOrvParser::RTF || host.bilder().isEmpty() || !embed)
        return lauf;
    QFile in(parser.Zieldatei());
    if (!in.open(QIODevice::ReadOnly)) {
        lauf.ok = false;
        lauf.fehler = QStringLiteral("cannot read %1").arg(parser.Zieldatei());
        return lauf;
    }
    QByteArray rtf = in.readAll();
    in.close();
    lauf.bilder = BilderEinbetten(rtf, host.bilder(), host.kontext());
    // QSaveFile replaces the target only on commit, so a failed write leaves the parsed document
    // in place. Picture errors never clear ok.
    QSaveFile out(parser.Zieldatei());
    if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size() || !out.commit()) {
        lauf.ok = false;
        lauf.fehler = QStringLiteral("cannot write %1").arg(parser.Zieldatei());
    }
    return lauf;
}
