#include "evaluation/StatisticsDrawing.h"

#include "evaluation/DiaryMonthReader.h"
#include "languages/mLanguageText.h"
#include "store/mGlobSub.h"

#include <QLocale>

namespace
{

QString perDay(double sum, int days)
{
    return StatZahl(days > 0 ? sum / days : 0.0, 1);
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
