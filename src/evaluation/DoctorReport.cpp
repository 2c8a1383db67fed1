/*
 * Builds the doctor's report in two stages. berechnen runs the period statistics once over a
 * DiaryMonthReader and collects a Bericht, holding each day's sorted readings and the BE, bolus
 * and basal sums of all its sheets. ArztberichtZeichnen measures the day list and splits it into
 * pages before drawing anything, so the first page's footer already knows the page total. It then
 * draws the first page (header, ranges bar, figures, AGP, day curves) and one page per group of
 * list rows. Frames are placed in page pixels, while positions inside a frame are in twips,
 * converted by tw.
 */
#include "evaluation/DoctorReport.h"

#include "evaluation/DiaryMonthReader.h"
#include "evaluation/KonsensTexte.h"
#include "evaluation/LabHbA1c.h"
#include "evaluation/QPainterCanvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/mDiagramm.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <map>

namespace
{

// A4 at 96 dpi.
constexpr int kPageW = 793;
// Page geometry in pixels; list rows run from kListTop down to kListBottom, which keeps them clear
// of the footer band at kFooterY.
constexpr int kPageH = 1122;
constexpr int kMargin = 45;
constexpr int kContentW = kPageW - 2 * kMargin;
constexpr int kFooterY = kPageH - 40;
constexpr int kListTop = 70;
constexpr int kListBottom = kFooterY - 15;
// Number of day curves on the first page, laid out by ersteSeite in rows of seven cells.
constexpr int kCurveDays = 14;
// Readings a day up to which the day list spells out every reading.
constexpr int kReadingsSpelledOut = 16;

// Converts pixels to the twips that Canvas positions inside a frame take; the frames themselves
// are placed in pixels.
int tw(int px)
{
    return px * kTwipsPerPixel;
}

// One day of the period as the report shows it: readings from the statistics run and the diary
// sums of all its sheets.
struct Tag {
    QDate date;
    std::vector<StatDatenpunkt> readings; // in time order
    double be = 0, bolus = 0, basal = 0;
    bool hasInsulinOrBe = false;
};

// Everything the pages draw, computed once by berechnen; list rows hold pointers into days, so a
// Bericht must outlive them.
struct Bericht {
    ArztberichtAuftrag a;
    StatistikEingabe in;
    Statistikergebnis r;
    StatistikDaten data;
    DiagrammKontext kontext;
    std::optional<LaborHbA1c> lab;
    std::vector<Tag> days; // oldest first; days with anything noted
    QString patient;
};

// Splits the row into eight cells with StatZellenZerlegen, trims each and adds StatZellenWert of
// every non-empty one; for basal rows a cell such as "0.8:x" counts as 0.8 because the text from
// the first colon on is cut first. An empty row gives 0 without splitting.
double sheetSum(const DiaryText &row, bool basal)
{
    if (row.isEmpty())
        return 0;
    DiaryText cells[8];
    StatZellenZerlegen(row, cells);
    double s = 0;
    for (const DiaryText &raw : cells) {
        QString c = raw.trimmed().toString();
        // Pump rows hold "rate:..." or event codes; only the number counts here.
        if (basal) {
            const qsizetype colon = c.indexOf(QLatin1Char(':'));
            if (colon >= 0)
                c = c.left(colon);
        }
        if (!c.isEmpty())
            s += StatZellenWert(c);
    }
    return s;
}

Bericht berechnen(const ArztberichtAuftrag &a)
{
    Bericht b;
    b.a = a;
    b.in = a.eingabe;
    // The report evaluates the whole day without interpolation, whatever slot the caller chose.
    b.in.slotIndex = kSlotAlleZeiten;
    b.in.slotText = QStringLiteral("00:00-23:59");
    b.in.interpolate = false;
    b.in.chartType = int(DiagrammArt::Agp); // the run keeps every reading for the AGP and the days
    DiaryMonthReader reader(a.dataDirectory);
    StatistikTabelleBerechnen(b.in, reader, b.r, b.data);
    b.kontext.optionen = DiagrammOptionenLesen(a.profil);
    b.kontext.optionen.unit = b.in.unit;
    b.kontext.vonText = ShortDateText(b.in.start);
    b.kontext.bisText = ShortDateText(b.in.end);

    // Walks the lab list from its end and keeps the first value dated on or before the period's
    // end; with no valid end, the list's last entry.
    const QVector<LaborHbA1c> labs = LaborHbA1cWerte(a.dataDirectory);
    for (auto it = labs.crbegin(); it != labs.crend(); ++it)
        if (!b.in.end.isValid() || it->date <= b.in.end) {
            b.lab = *it;
            break;
        }

    b.patient = a.patient;
    // An empty patient name falls back to the Name entry of section Allgemein in the profile file.
    if (b.patient.isEmpty())
        b.patient = ReadIniValue(a.dataDirectory + QStringLiteral("GlykodoProfile.dat"),
                                 QStringLiteral("Allgemein"), QStringLiteral("Name"));

    // Without a full period there is no day list, so the report is the first page alone.
    if (!b.in.start.isValid() || !b.in.end.isValid())
        return b;
    // Points are grouped by dayIndex, which counts back from the period's end.
    std::map<int, std::vector<StatDatenpunkt>> byIndex;
    for (const StatDatenpunkt &p : b.data.punkte)
        byIndex[p.dayIndex].push_back(p);
    // Dates are walked oldest first, so the reader loads each month file once as the walk enters
    // it.
    for (QDate d = b.in.start; d <= b.in.end; d = d.addDays(1)) {
        Tag t;
        t.date = d;
        // The end day has index 1 and the day before has 2; in a 14-day period the first day is
        // 14.
        const int index = 1 + int(d.daysTo(b.in.end));
        auto found = byIndex.find(index);
        if (found != byIndex.end()) {
            // Each date maps to its own index, so the grouped readings can be moved out;
            // stable_sort orders them by minute of the day and keeps readings of the same minute
            // in their stored order.
            t.readings = std::move(found->second);
            std::stable_sort(t.readings.begin(), t.readings.end(), [](const auto &x, const auto &y) {
                return x.hour * 60 + x.minute < y.hour * 60 + y.minute;
            });
        }
        const DiaryDay &day = reader.day(d);
        // k runs from 0 through sheetCount inclusive: the main sheet plus each further sheet.
        for (int k = 0; k <= day.sheetCount(); ++k) {
            const DiarySheet &s = day.sheet(k);
            t.be += sheetSum(s.be, false);
            t.bolus += sheetSum(s.bolus, false);
            t.basal += sheetSum(s.basis, true);
        }
        t.hasInsulinOrBe = t.be != 0 || t.bolus != 0 || t.basal != 0;
        // Days with no readings and all three sums zero are not listed.
        if (!t.readings.empty() || t.hasInsulinOrBe)
            b.days.push_back(std::move(t));
    }
    return b;
}

QString perDay(double sum, int days)
{
    // Per-day average with one decimal; no days gives 0.0 instead of a division by zero.
    return StatZahl(days > 0 ? sum / days : 0.0, 1);
}

QString glucose(double v, const StatistikEingabe &in)
{
    return StatZahl(v, in.decimals());
}

// Label and value pairs in a column; returns the height used (pixels).
int figureColumn(Canvas &c, int x, int width, const QList<QPair<QString, QString>> &rows)
{
    c.setFont(QStringLiteral("MS Sans Serif"), 9);
    c.setForeColor(kCanvasBlack);
    int y = 0;
    for (const auto &row : rows) {
        // Labels start at x and values end at x + width, so values are right-aligned.
        c.printText(tw(x), y, row.first);
        c.printText(tw(x + width) - c.textWidth(row.second), y, row.second);
        // Each row steps one text line plus 45 twips; the total goes back to the caller in pixels.
        y += c.textHeight(QStringLiteral("Ag")) + 45;
    }
    return y / kTwipsPerPixel;
}

// One day's curve in a small frame: target range shaded, readings joined in time order.
void tageskurve(Canvas &c, const Tag *t, const QDate &date, const DiagrammOptionen &opt, double axisMax)
{
    const int W = c.width(), H = c.height();
    c.setFont(QStringLiteral("MS Sans Serif"), 7);
    c.setForeColor(kCanvasBlack);
    // Caption is the weekday's first two letters plus day and month, blank for an invalid date.
    const QString caption = date.isValid() ? WeekdayNames().value(date.dayOfWeek() - 1).left(2) +
                                                 QLatin1Char(' ') + date.toString(QStringLiteral("dd.MM."))
                                           : QString();
    c.printText(30, 0, caption);
    const int top = c.textHeight(QStringLiteral("Ag")) + 30;
    const int bottom = H - 15, left = 15, right = W - 15;
    // Values are clamped to the axis, so readings above axisMax sit on the top edge and negative
    // ones on the bottom.
    auto yOf = [&](double v) {
        const double f = std::clamp(v / axisMax, 0.0, 1.0);
        return int(std::lround(bottom - f * (bottom - top)));
    };
    // Minutes of the day across the frame: 0 at the left edge, 720 in the middle, 1440 at the
    // right edge.
    auto xOf = [&](int minutes) { return int(std::lround(left + double(right - left) * minutes / 1440.0)); };
    const int yHigh = yOf(opt.zielBis), yLow = yOf(opt.zielVon);
    // Smaller y is higher up, so the target band is shaded only when its upper bound maps above
    // its lower one.
    if (yLow > yHigh)
        c.box(left, yHigh, right, yLow, CanvasRgb(222, 242, 222), true);
    c.setDrawWidth(1);
    c.setForeColor(CanvasRgb(160, 160, 160));
    // Grey hour lines at 06:00, 12:00 and 18:00.
    for (int h = 6; h < 24; h += 6)
        c.line(xOf(h * 60), top, xOf(h * 60), bottom);
    c.setForeColor(kCanvasBlack);
    c.box(left, top, right, bottom, kCanvasBlack, false);
    // A date without a Tag still gets its frame and grid, so days with nothing noted show as empty
    // cells.
    if (!t)
        return;
    c.setForeColor(CanvasRgb(0, 40, 110));
    int px = -1, py = -1;
    // Readings are joined in stored order, which berechnen sorted by time of day.
    for (const StatDatenpunkt &p : t->readings) {
        const int x = xOf(p.hour * 60 + p.minute), y = yOf(p.value);
        if (px >= 0)
            c.line(px, py, x, y);
        px = x;
        py = y;
    }
    c.setDrawWidth(3);
    // Dots only for up to 48 readings; denser days show the line alone.
    if (t->readings.size() <= 48)
        for (const StatDatenpunkt &p : t->readings)
            c.point(xOf(p.hour * 60 + p.minute), yOf(p.value));
    c.setDrawWidth(1);
    c.setForeColor(kCanvasBlack);
}

// One list row, measured before any drawing; tag points into Bericht::days.
struct ListenZeile {
    const Tag *tag;
    QStringList readingLines; // the readings spelled out, wrapped
    int height = 0;           // pixels
};

// Left edges of the day list's columns; the mean column leaves room for its bold heading ("Mittelwert").
const int kColX[] = {0, 95, 125, 160, 240, 280, 320, 365, 415};

// Days with at most kReadingsSpelledOut readings get them as "time value" items, joined by three
// spaces and wrapped at the width of the last column, measured in the list's 8-point font.
QList<ListenZeile> listenZeilen(const Bericht &b, Canvas &measure)
{
    measure.setFont(QStringLiteral("MS Sans Serif"), 8);
    const int lineH = measure.textHeight(QStringLiteral("Ag")) / kTwipsPerPixel;
    const int readingsW = tw(kContentW - kColX[8]);
    QList<ListenZeile> rows;
    for (const Tag &t : b.days) {
        ListenZeile z;
        z.tag = &t;
        if (int(t.readings.size()) <= kReadingsSpelledOut) {
            QString line;
            for (const StatDatenpunkt &p : t.readings) {
                const QString item = FormatTime(p.time()) + QLatin1Char(' ') + glucose(p.value, b.in);
                const QString next = line.isEmpty() ? item : line + QStringLiteral("   ") + item;
                // A line breaks only once it holds an item, so an item wider than the column
                // stands on a line of its own and no empty line is made.
                if (!line.isEmpty() && measure.textWidth(next) > readingsW) {
                    z.readingLines << line;
                    line = item;
                } else {
                    line = next;
                }
            }
            if (!line.isEmpty())
                z.readingLines << line;
        }
        // Height in pixels: at least one line (for days with many readings or only sums) plus 4;
        // three lines of 13 pixels give 43.
        z.height = std::max<qsizetype>(1, z.readingLines.size()) * lineH + 4;
        rows << z;
    }
    return rows;
}

// Day list pages: the rows each page takes.
QList<QList<ListenZeile>> listenSeiten(const QList<ListenZeile> &rows, int headerH)
{
    // Greedy fill: a row that would pass kListBottom starts a new page, except on an empty page,
    // so a row taller than the space still gets a page to itself.
    QList<QList<ListenZeile>> pages;
    QList<ListenZeile> page;
    int y = kListTop + headerH;
    for (const ListenZeile &z : rows) {
        if (!page.isEmpty() && y + z.height > kListBottom) {
            pages << page;
            page.clear();
            y = kListTop + headerH;
        }
        page << z;
        y += z.height;
    }
    if (!page.isEmpty())
        pages << page;
    return pages;
}

void footer(QPainter &painter, int page, int pages)
{
    // Page number centred in a 20-pixel band at kFooterY.
    QPainterCanvas c(&painter, QRect(kMargin, kFooterY, kContentW, 20));
    c.setFont(QStringLiteral("MS Sans Serif"), 8);
    c.setForeColor(kCanvasBlack);
    const QString text = GetLanguageText(KonsensText::Seite, QString::number(page), QString::number(pages));
    c.printText((c.width() - c.textWidth(text)) / 2, 0, text);
}

// Draws the first page top down, each block in its own frame at a running y in pixels. The y steps
// are fixed, so changing a block's height means changing the step after it.
void ersteSeite(const Bericht &b, QPainter &painter)
{
    const StatistikEingabe &in = b.in;
    const Statistikergebnis &r = b.r;
    int y = 35;
    {
        QPainterCanvas c(&painter, QRect(kMargin, y, kContentW, 60));
        c.setFont(QStringLiteral("MS Sans Serif"), 16, true);
        c.setForeColor(kCanvasBlack);
        c.printText(0, 0, GetLanguageText(KonsensText::BerichtTitel));
        c.setFont(QStringLiteral("MS Sans Serif"), 8);
        const QString created = GetLanguageText(KonsensText::Erstellt, ShortDateText(Clock::today()));
        // Creation date, right-aligned 60 twips down, under the title.
        c.printText(c.width() - c.textWidth(created), 60, created);
        c.setFont(QStringLiteral("MS Sans Serif"), 9);
        const QString period = ShortDateText(in.start) + QStringLiteral(" - ") + ShortDateText(in.end);
        QString line;
        if (!b.patient.isEmpty())
            line += GetLanguageText(KonsensText::Patient) + QStringLiteral(": ") + b.patient +
                    QStringLiteral("     ");
        line += GetLanguageText(KonsensText::Zeitraum) + QStringLiteral(": ") + period +
                QStringLiteral("     ") + GetLanguageText(KonsensText::Einheit) + QStringLiteral(": ") +
                in.unit + QStringLiteral("     ") + GetLanguageText(KonsensText::MesswerteProTag) +
                QStringLiteral(": ") +
                (r.StatReadingsPerDay ? StatZahl(*r.StatReadingsPerDay, 1) : QStringLiteral("-"));
        c.printText(0, 420, line);
        c.setDrawWidth(1);
        c.line(0, 780, c.width(), 780);
    }
    y += 62;
    // Without readings, the page ends after the header with a centred notice; no charts, figures
    // or curves are drawn.
    if (!b.data.werteVorhanden) {
        QPainterCanvas c(&painter, QRect(kMargin, y, kContentW, 200));
        DrawZentrierterText(c, GetLanguageText(97), true);
        return;
    }
    {
        QPainterCanvas c(&painter, QRect(kMargin, y, kContentW, 215));
        StatistikEingabe view = in;
        // Each chart draws from a copy of the input with its own chart type, leaving the shared
        // input as berechnen set it.
        view.chartType = int(DiagrammArt::Zielbereiche);
        ZeichneStatistiken(c, view, b.data, r, b.kontext);
    }
    y += 222;
    {
        const int half = kContentW / 2 - 15;
        QPainterCanvas c(&painter, QRect(kMargin, y, kContentW, 80));
        QString labText = QStringLiteral("-");
        if (b.lab)
            labText = b.lab->value + QLatin1Char(' ') + b.lab->unit + QStringLiteral(" (") +
                      ShortDateText(b.lab->date) + QLatin1Char(')');
        figureColumn(c, 0, half - 10,
                     {{GetLanguageText(89), glucose(r.StatMittelwert, in) + QLatin1Char(' ') + in.unit},
                      {GetLanguageText(160), StatZahl(r.StatStabw, 1)},
                      {GetLanguageText(159), StatZahl(r.StatHbA1c, 1) + QStringLiteral(" %")},
                      {GetLanguageText(KonsensText::HbA1cLaborLetzter) + QLatin1Char(':'), labText}});
        figureColumn(c, half + 30, half - 10,
                     {{GetLanguageText(155), perDay(r.StatSummeBE, r.StatTage)},
                      {GetLanguageText(156), perDay(r.StatSummeBolus + r.StatSummeBolus2, r.StatTage)},
                      {GetLanguageText(157), perDay(r.StatSummeBasal + r.StatSummeBasal2, r.StatTage)},
                      {GetLanguageText(158),
                       perDay(r.StatSummeBolus + r.StatSummeBolus2 + r.StatSummeBasal + r.StatSummeBasal2,
                              r.StatTage)}});
    }
    y += 84;
    {
        QPainterCanvas c(&painter, QRect(kMargin, y, kContentW, 22));
        c.setFont(QStringLiteral("MS Sans Serif"), 10, true);
        c.printText(0, 0, GetLanguageText(KonsensText::AgpTitel));
    }
    y += 22;
    DiagrammDaten agp;
    {
        QPainterCanvas c(&painter, QRect(kMargin, y, kContentW, 290));
        StatistikEingabe view = in;
        view.chartType = int(DiagrammArt::Agp);
        // The AGP's axis maximum is kept so the day curves use the AGP's scale.
        agp = ZeichneStatistiken(c, view, b.data, r, b.kontext);
    }
    y += 298;
    {
        QPainterCanvas c(&painter, QRect(kMargin, y, kContentW, 22));
        c.setFont(QStringLiteral("MS Sans Serif"), 10, true);
        c.printText(0, 0, GetLanguageText(KonsensText::Verlaeufe14Tage));
    }
    y += 22;
    const int cols = 7, gap = 6;
    const int cellW = (kContentW - (cols - 1) * gap) / cols;
    // Cells are at most 150 pixels high and shrink so that two rows fit above the footer.
    const int cellH = std::min(150, (kFooterY - 10 - y - gap) / 2);
    std::map<QDate, const Tag *> byDate;
    for (const Tag &t : b.days)
        byDate[t.date] = &t;
    // Falls back to YAchseMaximum when the AGP reports no axis maximum.
    const double axisMax = agp.axisMax > 0 ? agp.axisMax : YAchseMaximum(0, in.unit, false);
    for (int i = 0; i < kCurveDays; ++i) {
        // Cell i shows the day 13 - i days before the end, so the end day is the bottom-right
        // cell. In a 10-day period, cells 0 to 3 fall before the start and stay blank.
        const QDate d = in.end.addDays(i - kCurveDays + 1);
        if (in.start.isValid() && d < in.start)
            continue;
        const int col = i % cols, row = i / cols;
        QPainterCanvas c(&painter,
                         QRect(kMargin + col * (cellW + gap), y + row * (cellH + gap), cellW, cellH));
        auto found = byDate.find(d);
        tageskurve(c, found == byDate.end() ? nullptr : found->second, d, b.kontext.optionen, axisMax);
    }
}

// Draws the title and column headings of a list page. Returns the header height in pixels,
// computed like headerH in ArztberichtZeichnen from the same 8-point bold font.
int listHeader(QPainter &painter, const Bericht &b)
{
    QPainterCanvas c(&painter, QRect(kMargin, 35, kContentW, kListTop - 35 + 40));
    c.setFont(QStringLiteral("MS Sans Serif"), 12, true);
    c.setForeColor(kCanvasBlack);
    c.printText(0, 0,
                GetLanguageText(KonsensText::Tagesliste) + QStringLiteral("  (") + b.in.unit +
                    QLatin1Char(')'));
    c.setFont(QStringLiteral("MS Sans Serif"), 8, true);
    const int y = tw(kListTop - 35);
    const QString heads[] = {GetLanguageText(KonsensText::Datum),
                             QStringLiteral("n"),
                             QStringLiteral("Min"),
                             GetLanguageText(KonsensText::Mittelwert),
                             QStringLiteral("Max"),
                             GetLanguageText(KonsensText::BE),
                             GetLanguageText(KonsensText::Bolus),
                             GetLanguageText(KonsensText::Basal),
                             GetLanguageText(KonsensText::Glukose)};
    for (int i = 0; i < 9; ++i)
        c.printText(tw(kColX[i]), y, heads[i]);
    const int h = c.textHeight(QStringLiteral("Ag"));
    c.line(0, y + h + 30, c.width(), y + h + 30);
    return h / kTwipsPerPixel + 6;
}

// Draws one page's rows below the header; y runs in twips, and each row's measured pixel height is
// converted with tw.
void listenSeite(QPainter &painter, const Bericht &b, const QList<ListenZeile> &rows, int headerH)
{
    QPainterCanvas c(&painter,
                     QRect(kMargin, kListTop + headerH, kContentW, kListBottom - kListTop - headerH));
    c.setFont(QStringLiteral("MS Sans Serif"), 8);
    c.setForeColor(kCanvasBlack);
    const int lineH = c.textHeight(QStringLiteral("Ag"));
    int y = 0;
    bool shade = false;
    for (const ListenZeile &z : rows) {
        const Tag &t = *z.tag;
        // Every other row on a light ground, so long rows stay readable on a grey print.
        if (shade)
            c.box(0, y, c.width(), y + tw(z.height), CanvasRgb(240, 240, 240), true);
        // Shading restarts on every page, so each page's first row is on white.
        shade = !shade;
        c.setForeColor(kCanvasBlack);
        const QString date =
            WeekdayNames().value(t.date.dayOfWeek() - 1).left(2) + QLatin1Char(' ') + ShortDateText(t.date);
        // Cells 1 to 4 stay blank on days that have only diary sums.
        QString cells[8] = {date};
        if (!t.readings.empty()) {
            double lo = t.readings.front().value, hi = lo, sum = 0;
            for (const StatDatenpunkt &p : t.readings) {
                lo = std::min(lo, p.value);
                hi = std::max(hi, p.value);
                sum += p.value;
            }
            cells[1] = QString::number(t.readings.size());
            cells[2] = glucose(lo, b.in);
            cells[3] = glucose(sum / double(t.readings.size()), b.in);
            cells[4] = glucose(hi, b.in);
        }
        // A zero sum leaves its cell blank.
        cells[5] = t.be != 0 ? StatZahl(t.be, 1) : QString();
        cells[6] = t.bolus != 0 ? StatZahl(t.bolus, 1) : QString();
        cells[7] = t.basal != 0 ? StatZahl(t.basal, 1) : QString();
        for (int i = 0; i < 8; ++i)
            c.printText(tw(kColX[i]), y + 30, cells[i]);
        int ly = y + 30;
        for (const QString &line : z.readingLines) {
            c.printText(tw(kColX[8]), ly, line);
            ly += lineH;
        }
        y += tw(z.height);
    }
}

} // namespace

// Rows are measured on a 1x1 scratch image before drawing, so the page total is known for the
// first footer. The first page uses the painter's current page. Each list page calls newPage
// first, and a false answer returns the pages drawn so far: 2 when the second list page cannot be
// started.
int ArztberichtZeichnen(const ArztberichtAuftrag &a, QPainter &painter, const std::function<bool()> &newPage)
{
    const Bericht b = berechnen(a);
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainterCanvas measure(scratch);
    QList<QList<ListenZeile>> pages;
    int headerH = 0;
    if (!b.days.empty()) {
        {
            // The header's height, measured the way it is drawn.
            measure.setFont(QStringLiteral("MS Sans Serif"), 8, true);
            headerH = measure.textHeight(QStringLiteral("Ag")) / kTwipsPerPixel + 6;
        }
        pages = listenSeiten(listenZeilen(b, measure), headerH);
    }
    const int total = 1 + int(pages.size());
    ersteSeite(b, painter);
    footer(painter, 1, total);
    for (int i = 0; i < pages.size(); ++i) {
        if (!newPage())
            return i + 1;
        listHeader(painter, b);
        listenSeite(painter, b, pages[i], headerH);
        footer(painter, i + 2, total);
    }
    return total;
}

bool ArztberichtSchreiben(const ArztberichtAuftrag &a, const QString &path, QString *error, int *pages)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed run
    // leaves any earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    int count = 0;
    {
        QPdfWriter pdf(&file);
        // 96 dpi and zero margins give a page of kPageW by kPageH device pixels, the coordinates
        // the drawing code uses.
        pdf.setResolution(96);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        pdf.setTitle(GetLanguageText(KonsensText::BerichtTitel));
        pdf.setCreator(QStringLiteral("Glykodo"));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            if (error)
                *error = QStringLiteral("PDF");
            // Discards the temporary file, so nothing is written at path.
            file.cancelWriting();
            return false;
        }
        count = ArztberichtZeichnen(a, painter, [&pdf] { return pdf.newPage(); });
        painter.end();
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (pages)
        *pages = count;
    return true;
}
