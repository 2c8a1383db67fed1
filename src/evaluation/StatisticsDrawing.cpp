#include "evaluation/StatisticsDrawing.h"

#include "evaluation/DiaryMonthReader.h"
#include "evaluation/GlucoseRanges.h"
#include "evaluation/KonsensTexte.h"
#include "languages/mLanguageText.h"
#include "store/mGlobSub.h"

#include <QLocale>

namespace
{

QString perDay(double sum, int days)
{
    return StatZahl(days > 0 ? sum / days : 0.0, 1);
}

QString zielText(const BandZiel &z)
{
    return GetLanguageText(KonsensText::Ziel, (z.below ? QStringLiteral("< ") : QStringLiteral("> ")) +
                                                  StatZahl(z.limitTenths / 10.0, 0) + QStringLiteral(" %"));
}

bool zielErfuellt(const BandZiel &z, const std::array<int, kGlukoseBaender> &tenths)
{
    int sum = 0;
    for (int b = z.fromBand; b <= z.toBand; ++b)
        sum += tenths[size_t(b)];
    return z.below ? sum < z.limitTenths : sum > z.limitTenths;
}

} // namespace

QString StatZahl(double value, int decimals)
{
    QString s = QLocale().toString(RoundHalfUp(value, decimals), 'f', decimals);
    // "-0" and "-0,0" read oddly in a table.
    if (s.startsWith(QLatin1Char('-')) && RoundHalfUp(value, decimals) == 0)
        s.remove(0, 1);
    return s;
}

QList<StatTabellenzeile> StatistikTabellenzeilen(const StatistikEingabe &in, const Statistikergebnis &r)
{
    const int d = in.decimals();
    const int D = r.StatTage;
    QList<StatTabellenzeile> rows;
    rows.append({GetLanguageText(88), QString::number(qlonglong(r.StatAnzahl)), kCanvasBlack});
    rows.append({GetLanguageText(86), StatZahl(r.StatNiedrigster, d), kCanvasBlack});
    rows.append({GetLanguageText(164), StatZahl(r.StatHoechster, d), kCanvasBlack});
    rows.append({GetLanguageText(89), StatZahl(r.StatMittelwert, d), kCanvasBlack});
    rows.append({GetLanguageText(160), StatZahl(r.StatStabw, 1), kCanvasBlack});
    rows.append({GetLanguageText(159), StatZahl(r.StatHbA1c, 1),
                 RoundHalfUp(r.StatHbA1c, 1) > in.limitHbA1c ? kCanvasDarkRed : kCanvasBlack});
    rows.append({GetLanguageText(155), perDay(r.StatSummeBE, D), kCanvasBlack});
    const QString bolusLabel = GetLanguageText(156);
    rows.append({bolusLabel, perDay(r.StatSummeBolus, D), kCanvasBlack});
    if (in.bolus2Named)
        rows.append({bolusLabel.left(bolusLabel.size() - 1) + QStringLiteral("2:"),
                     perDay(r.StatSummeBolus2, D), kCanvasBlack});
    const QString basalLabel = GetLanguageText(157);
    rows.append({basalLabel, perDay(r.StatSummeBasal, D), kCanvasBlack});
    if (in.basal2Named)
        rows.append({basalLabel.left(basalLabel.size() - 1) + QStringLiteral("2:"),
                     perDay(r.StatSummeBasal2, D), kCanvasBlack});
    rows.append({GetLanguageText(158), perDay(r.StatSummeBolus + r.StatSummeBasal, D), kCanvasBlack});
    StatTabellenzeile perKg{GetLanguageText(116), QString(), kCanvasBlack};
    if (r.StatInsulinKG < 0) {
        perKg.value = GetLanguageText(117);
    } else {
        // 0 with a weight entered means no day had insulin: show the figure, not "no weight".
        perKg.value = StatZahl(r.StatInsulinKG, 2);
        if (RoundHalfUp(r.StatInsulinKG, 1) > in.limitInsulinKG)
            perKg.color = kCanvasDarkRed;
    }
    rows.append(perKg);
    rows.append({GetLanguageText(235),
                 QString::number(qlonglong(r.StatHyposLeicht)) + QLatin1Char('/') +
                     QString::number(qlonglong(r.StatHyposSchwer)),
                 kCanvasBlack});
    if (in.pumpActive) {
        for (int id = 571; id <= 573; ++id) {
            const QString t = GetLanguageText(id);
            const qsizetype sep = t.indexOf(QLatin1String(" - "));
            const QString code = sep < 0 ? t : t.left(sep);
            const QString label = sep < 0 ? t : t.mid(sep + 3);
            rows.append({label, QString::number(r.PumpenEreignisse.count(code)), kCanvasBlack});
        }
    }
    return rows;
}

int DruckeTabellenzeile(Canvas &c, int y, const QString &label, const QString &value, bool tight)
{
    const int W = c.width();
    const int labelWidth = c.textWidth(label);
    const int valueWidth = c.textWidth(value);
    c.printText(15, y, label);
    c.printText(W - 60 - valueWidth, y, value);
    const int leaderY = y + int(0.7 * c.textHeight(QStringLiteral("1")));
    c.setDrawWidth(1);
    for (int x = 75 + labelWidth; x <= W - valueWidth - 90; x += 60)
        c.point(x, leaderY);
    int next = y + c.textHeight(label);
    if (tight)
        next -= int(0.05 * c.textHeight(QStringLiteral("A")));
    return next;
}

void ZeichneStatistikTabelle(Canvas &c, const StatistikEingabe &in, const Statistikergebnis &r)
{
    const int H = c.height();
    if (H > 5500)
        c.setFont(QStringLiteral("MS Sans Serif"), 16);
    else if (H > 5100)
        c.setFont(QStringLiteral("MS Sans Serif"), 14);
    else if (H > 4000)
        c.setFont(QStringLiteral("MS Sans Serif"), 13);
    else if (H > 2500)
        c.setFont(QStringLiteral("MS Sans Serif"), 11);
    else
        c.setFont(QStringLiteral("Small Fonts"), 7);
    c.setForeColor(kCanvasBlack);
    int y = 15;
    for (const StatTabellenzeile &row : StatistikTabellenzeilen(in, r)) {
        c.setForeColor(row.color);
        y = DruckeTabellenzeile(c, y, row.label, row.value, in.pumpActive);
    }
    c.setForeColor(kCanvasBlack);
}

void DrawStatistikTabelle(Canvas &c, const StatistikEingabe &in, DiaryMonthReader &reader,
                          Statistikergebnis &r)
{
    TabellenwerteBerechnen(in, reader, r);
    ZeichneStatistikTabelle(c, in, r);
}

void DrawStatistikTextzeilen(Canvas &c, const StatistikEingabe &in, const Statistikergebnis &r,
                             bool printHbA1c)
{
    const int d = in.decimals();
    c.setFont(QStringLiteral("Small Fonts"), 7);
    c.setForeColor(kCanvasBlack);
    c.printText(15, 15,
                GetLanguageText(86) + QLatin1Char(' ') + StatZahl(r.StatNiedrigster, d) +
                    QStringLiteral(", ") + GetLanguageText(87) + QLatin1Char(' ') +
                    StatZahl(r.StatHoechster, d));
    const int y = c.height() - c.textHeight(QStringLiteral("A")) - 15;
    QString line = GetLanguageText(252) + QLatin1Char(' ') + QString::number(qlonglong(r.StatAnzahl)) +
                   QStringLiteral(", ") + GetLanguageText(89) + QLatin1Char(' ') +
                   StatZahl(r.StatMittelwert, d);
    if (in.showHbA1c && printHbA1c) {
        line += QStringLiteral(", ") + GetLanguageText(90) + QLatin1Char(' ');
        c.printText(15, y, line);
        c.setForeColor(RoundHalfUp(r.StatHbA1c, 1) > in.limitHbA1c ? kCanvasDarkRed : kCanvasBlack);
        c.printText(15 + c.textWidth(line), y, StatZahl(r.StatHbA1c, 1));
    } else if (!in.showHbA1c) {
        line += QStringLiteral(", ") + GetLanguageText(163) + QLatin1Char(' ') + StatZahl(r.StatStabw, 1);
        c.printText(15, y, line);
    } else {
        c.printText(15, y, line);
    }
    c.setForeColor(kCanvasBlack);
}

void DrawZentrierterText(Canvas &c, const QString &text, bool clearFirst)
{
    if (clearFirst)
        c.clear();
    c.setFont(QStringLiteral("MS Sans Serif"), 14, true);
    c.setForeColor(kCanvasBlack);
    const int w = c.textWidth(text);
    const int h = c.textHeight(QStringLiteral("N!"));
    const int x = (c.width() - w) / 2;
    const int y = (c.height() - h) / 2;
    // Over an old picture the message needs a clear ground to be read.
    if (!clearFirst)
        c.box(x - 120, y - 60, x + w + 120, y + h + 60, kCanvasWhite, true);
    c.printText(x, y, text);
}

QList<ZielbereichZeile> ZielbereichZeilen(const StatistikEingabe &in, const Statistikergebnis &r)
{
    std::array<int, kGlukoseBaender> tenths{};
    for (int b = 0; b < kGlukoseBaender; ++b)
        tenths[size_t(b)] = int(std::lround(r.tirProzent(b) * 10));
    const auto &ziele = BandZiele();
    auto bandRow = [&](int b) {
        ZielbereichZeile z;
        z.band = b;
        z.label = BandName(b) + QLatin1Char(' ') + BandGrenzen(b, in.unit) + QLatin1Char(' ') + in.unit;
        z.value = ProzentText(tenths[size_t(b)]);
        for (const BandZiel &g : ziele)
            if (g.fromBand == b && g.toBand == b) {
                z.target = zielText(g);
                z.met = zielErfuellt(g, tenths);
            }
        return z;
    };
    auto sumRow = [&](int from, int to, int text) {
        ZielbereichZeile z;
        z.label = GetLanguageText(text);
        z.indent = true;
        int sum = 0;
        for (int b = from; b <= to; ++b)
            sum += tenths[size_t(b)];
        z.value = ProzentText(sum);
        for (const BandZiel &g : ziele)
            if (g.fromBand == from && g.toBand == to) {
                z.target = zielText(g);
                z.met = zielErfuellt(g, tenths);
            }
        return z;
    };
    QList<ZielbereichZeile> rows;
    rows << bandRow(4) << bandRow(3) << sumRow(3, 4, KonsensText::SummeHoch) << bandRow(2)
         << sumRow(0, 1, KonsensText::SummeNiedrig) << bandRow(1) << bandRow(0);
    ZielbereichZeile gmi;
    gmi.label = GetLanguageText(KonsensText::Gmi);
    gmi.value = r.StatGmi ? StatZahl(*r.StatGmi, 1) + QStringLiteral(" %") : QStringLiteral("-");
    rows << gmi;
    if (!r.StatTirSensor) {
        ZielbereichZeile note;
        note.label = GetLanguageText(KonsensText::GmiSensorHinweis);
        note.indent = true;
        rows << note;
    }
    ZielbereichZeile cv;
    cv.label = GetLanguageText(KonsensText::Cv);
    cv.value = r.StatCv ? StatZahl(*r.StatCv, 1) + QStringLiteral(" %") : QStringLiteral("-");
    cv.target =
        GetLanguageText(KonsensText::ZielHoechstens, StatZahl(kCvZielProzent, 0) + QStringLiteral(" %"));
    cv.met = !r.StatCv || *r.StatCv <= kCvZielProzent;
    rows << cv;
    ZielbereichZeile perDay;
    perDay.label = GetLanguageText(KonsensText::MesswerteProTag);
    perDay.value = r.StatReadingsPerDay ? StatZahl(*r.StatReadingsPerDay, 1) : QStringLiteral("-");
    rows << perDay;
    ZielbereichZeile days;
    days.label = GetLanguageText(KonsensText::TageMitWerten);
    days.value = r.StatDaysWithReadings ? QString::number(*r.StatDaysWithReadings) : QStringLiteral("-");
    rows << days;
    return rows;
}

void ZeichneZielbereiche(Canvas &c, const StatistikEingabe &in, const Statistikergebnis &r,
                         const DiagrammDaten &d)
{
    const QList<ZielbereichZeile> rows = ZielbereichZeilen(in, r);
    const QString heading =
        GetLanguageText(r.StatTirSensor ? KonsensText::ZeitInBereichen : KonsensText::MesswerteInBereichen);
    const int left = int(std::lround(d.barX2)) + 240;
    const int gap = 180, indent = 240;
    // The largest face whose rows fit beside the bar.
    int labelW = 0, valueW = 0, lineH = 0;
    double pt = 12;
    for (; pt > 5; pt -= 0.5) {
        c.setFont(QStringLiteral("MS Sans Serif"), pt);
        int targetW = 0;
        labelW = valueW = 0;
        for (const ZielbereichZeile &z : rows) {
            labelW = std::max(labelW, c.textWidth(z.label) + (z.indent ? indent : 0));
            valueW = std::max(valueW, c.textWidth(z.value));
            targetW = std::max(targetW, c.textWidth(z.target));
        }
        lineH = c.textHeight(QStringLiteral("Ag")) * 5 / 4;
        const int widthNeeded = left + labelW + gap + valueW + gap + targetW;
        const int heightNeeded = int(rows.size() + 2) * lineH;
        if (widthNeeded <= c.width() - 60 && heightNeeded <= c.height() - 30)
            break;
    }
    DrawZielbereichBalken(c, d);
    c.setFont(QStringLiteral("MS Sans Serif"), pt, true);
    c.setForeColor(kCanvasBlack);
    c.printText(15, std::max(15, int(std::lround(d.barTop)) - lineH - 30), heading);
    int y = int(std::lround(d.barTop));
    const int swatch = lineH * 3 / 5;
    for (const ZielbereichZeile &z : rows) {
        const bool missed = !z.met;
        c.setFont(QStringLiteral("MS Sans Serif"), pt, missed || z.band == 2);
        c.setForeColor(kCanvasBlack);
        int x = left + (z.indent ? indent : 0);
        if (z.band >= 0) {
            const int sy = y + (lineH - swatch) / 2 - lineH / 10;
            c.box(left - swatch - 90, sy, left - 90, sy + swatch, BandFarbe(z.band), true);
            c.box(left - swatch - 90, sy, left - 90, sy + swatch, kCanvasBlack, false);
        }
        c.printText(x, y, z.label);
        const int valueRight = left + labelW + gap + valueW;
        c.setForeColor(missed ? kCanvasDarkRed : kCanvasBlack);
        c.printText(valueRight - c.textWidth(z.value), y, z.value);
        if (!z.target.isEmpty())
            c.printText(valueRight + gap, y, z.target);
        y += lineH;
        // A little air between the bands and the other figures.
        if (z.band == 0)
            y += lineH / 2;
    }
    c.setForeColor(kCanvasBlack);
}

DiagrammDaten StatistikDiagramm(int W, int H, const StatistikEingabe &in, const StatistikDaten &data,
                                const DiagrammKontext &kontext)
{
    if (!IstDiagramm(in.chartType)) {
        DiagrammDaten d;
        d.art = DiagrammArt::Tabelle;
        d.W = W;
        d.H = H;
        d.werteVorhanden = data.werteVorhanden;
        return d;
    }
    DiagrammOptionen opt = kontext.optionen;
    opt.unit = in.unit;
    return BaueDiagramm(DiagrammArt(in.chartType), W, H, in, data, opt, kontext.vonText, kontext.bisText);
}

DiagrammDaten ZeichneStatistiken(Canvas &c, const StatistikEingabe &in, const StatistikDaten &data,
                                 const Statistikergebnis &r, const DiagrammKontext &kontext)
{
    DiagrammDaten d = StatistikDiagramm(c.width(), c.height(), in, data, kontext);
    if (!data.werteVorhanden) {
        // Always cleared: figures of an earlier period must not stay beside "Keine Werte!".
        DrawZentrierterText(c, GetLanguageText(97), true);
        return d;
    }
    c.clear();
    if (in.chartType == 2) {
        ZeichneStatistikTabelle(c, in, r);
        return d;
    }
    if (d.art == DiagrammArt::Zielbereiche) {
        ZeichneZielbereiche(c, in, r, d);
        return d;
    }
    ZeichneDiagramm(c, d);
    DrawStatistikTextzeilen(c, in, r, data.printHbA1c);
    return d;
}

StatistikDaten DrawStatistiken(Canvas &c, const StatistikEingabe &in, DiaryMonthReader &reader,
                               Statistikergebnis &r, const DiagrammKontext &kontext, DiagrammDaten *chart)
{
    StatistikDaten out;
    if (in.chartType == 2)
        StatistikTabelleBerechnen(in, reader, r, out);
    else
        StatistikBerechnen(in, reader, r, out);
    DiagrammDaten d = ZeichneStatistiken(c, in, out, r, kontext);
    if (chart)
        *chart = std::move(d);
    return out;
}
