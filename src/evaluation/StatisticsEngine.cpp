/*
 * Computes diary statistics over a date period. For each day it gets rows from DiaryMonthReader,
 * splits "#"-separated rows into eight cells and reads glucose, BE and insulin cells, using a fast
 * path for plain numbers and the program's value routines for anything else. walk filters readings
 * by time slot and accumulates count, lowest, highest, mean, deviation, hypo marks, class and band
 * counts and optional gap interpolation into Statistikergebnis and StatistikDaten. The table
 * variants also add each day's BE, bolus and basal sums. The first-date search is cached per data
 * directory, and thin wrappers expose the cell readers to other walks.
 */
#include "evaluation/StatisticsEngine.h"

#include "evaluation/DiaryMonthReader.h"
#include "evaluation/GlucoseRanges.h"
#include "store/Clock.h"
#include "store/mGlobSub.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

namespace
{

const QString kMgdl = QStringLiteral("mg/dl");
const QString kMmol = QStringLiteral("mmol/l");

// Beyond anything a diary can hold; keeps sums and squares finite whatever a file contains.
constexpr double kAbsurd = 1e6;

// Non-finite or huge values become 0, so a broken cell adds nothing instead of spoiling every sum:
// 1e7 gives 0, -3 stays -3.
double sane(double v)
{
    return std::isfinite(v) && std::fabs(v) < kAbsurd ? v : 0.0;
}

using Row8 = std::array<DiaryText, 8>;

// A "#" row cut or padded to eight cells: one trailing "#" removed, then split at "#".
Row8 cells8(DiaryText value)
{
    Row8 r;
    if (value.isEmpty())
        return r;
    // Only one trailing "#" is dropped: "1#2#" gives the cells "1" and "2", while "1#2##" gives
    // "1", "2" and an empty third cell.
    if (value.back() == '#')
        value.chop(1);
    const char *p = value.p;
    const char *const end = p + value.size();
    // Text after the eighth cell is ignored; a row with fewer cells leaves the remaining entries
    // default-constructed, which callers treat as empty.
    for (int i = 0; i < 8; ++i) {
        // Cells are a few characters long: a plain scan beats the library search.
        const char *hash = p;
        while (hash < end && *hash != '#')
            ++hash;
        r[size_t(i)] = {p, hash - p};
        if (hash >= end)
            break;
        p = hash + 1;
    }
    return r;
}

DiaryText textOf(const QByteArray &b)
{
    return {b.constData(), b.size()};
}

// The common cell forms, read without building texts: up to nine digits, optionally a "," or
// "." and up to nine digits, then optionally a tail of the given characters. Anything else
// goes through the program's value routines. The arithmetic is the routines' own, so both
// paths give the same number to the last bit.
struct PlainNumber {
    bool ok = false;
    double whole = 0;
    double frac = 0, scale = 1;
    // 0 when no separator was read, otherwise the '.' or ',' that was read.
    char sep = 0;
    qsizetype tail = 0; // index of the first tail character
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

PlainNumber plainNumber(DiaryText c)
{
    PlainNumber p;
    qsizetype i = 0;
    const qsizetype n = c.size();
    long long whole = 0;
    // Reading up to ten digits lets the check below see a tenth digit and give up, so the whole
    // part never exceeds nine digits.
    while (i < n && i < 10 && isDigit(c[i]))
        whole = whole * 10 + (c[i++] - '0');
    // No leading digit (".5", "-3", "") or ten or more digits: ok stays false and the caller falls
    // back.
    if (i == 0 || i > 9)
        return p;
    p.whole = double(whole);
    if (i < n && (c[i] == '.' || c[i] == ',')) {
        p.sep = c[i++];
        const qsizetype start = i;
        long long frac = 0;
        double scale = 1;
        while (i < n && isDigit(c[i])) {
            // A tenth fraction digit also gives up. Example: "5,25-" gives whole 5, sep ',', frac
            // 25, scale 100, tail 4; "5." gives frac 0, scale 1.
            if (i - start >= 9)
                return p;
            frac = frac * 10 + (c[i++] - '0');
            scale *= 10;
        }
        p.frac = double(frac);
        p.scale = scale;
    }
    p.tail = i;
    p.ok = true;
    return p;
}

bool isPlainNumber(DiaryText c)
{
    const PlainNumber p = plainNumber(c);
    // True only when nothing follows the number: "12.5" passes, "12.5*" and "12.5-" do not.
    return p.ok && p.tail == c.size();
}

// Only ASCII characters are compared, so bytes and characters agree here.
bool tailIs(DiaryText c, qsizetype from, char ch, int maxCount)
{
    // With from equal to the size the tail is empty and passes. With ch '-' and maxCount 2, "80--"
    // passes and "80---" fails.
    const qsizetype n = c.size() - from;
    if (n > maxCount)
        return false;
    for (qsizetype i = from; i < c.size(); ++i)
        if (c[i] != ch)
            return false;
    return true;
}

double glucoseOf(DiaryText cell, const QString &unit)
{
    // A cell of only "-" or "--" has no number; each maps to its own fixed mg/dl value, converted
    // to the requested unit.
    if (!cell.isEmpty() && cell.size() <= 2 && cell.front() == '-') {
        if (cell.size() == 1)
            return ConvertGlucose(55, unit, kMgdl, true);
        if (cell[1] == '-')
            return ConvertGlucose(40, unit, kMgdl, true);
    }
    const PlainNumber p = plainNumber(cell);
    // A plain number followed by at most two '-' is returned as read, without unit conversion or
    // the sane() check; the nine-digit limit already keeps it finite.
    if (p.ok && tailIs(cell, p.tail, '-', 2))
        return p.sep == 0 ? p.whole : p.whole + p.frac / p.scale;
    return sane(ParseGlucose(cell.toString()));
}

// BE and insulin cells: ParseNumber of EvaluateCell.
double numberOf(DiaryText cell)
{
    const PlainNumber p = plainNumber(cell);
    // The tail may hold one '*' marker. The value passes through float so it keeps float
    // precision, e.g. 0.1 becomes 0.100000001490116.
    if (p.ok && tailIs(cell, p.tail, '*', 1))
        return double(float(p.sep == 0 ? p.whole : p.whole + p.frac / p.scale));
    return sane(double(ParseNumber(EvaluateCell(cell.toString()))));
}

// DetectUnit's test of one cell: its leading number ("." as decimal point) above 35.
bool aboveMmolRange(DiaryText cell)
{
    const PlainNumber p = plainNumber(cell);
    // Only a number standing alone or followed by '-' takes the fast path; other forms go to
    // NumericValue.
    if (p.ok && (p.tail == cell.size() || cell[p.tail] == '-')) {
        // With '.' the fraction counts: "35.1" is above, "35" is not. With ',' only the whole part
        // counts, so "35,5" is not above.
        if (p.sep == '.')
            return p.whole > 35 || (p.whole == 35 && p.frac > 0);
        return p.whole > 35;
    }
    return NumericValue(cell.toString()) > 35;
}

// A single cell above 35 makes the whole row mg/dl; otherwise the row is taken as mmol/l.
QString unitOf(const Row8 &cells)
{
    for (const DiaryText &c : cells)
        if (aboveMmolRange(c))
            return kMgdl;
    return kMmol;
}

// To24h as a time key; "hh:mm" is already normal.
int timeKey(DiaryText t)
{
    // Example: "07:45" gives 745. Any other form is normalised by To24h before StatZeitKey.
    if (t.size() == 5 && t[2] == ':' && isDigit(t[0]) && isDigit(t[1]) && isDigit(t[3]) && isDigit(t[4]))
        return ((t[0] - '0') * 10 + (t[1] - '0')) * 100 + (t[3] - '0') * 10 + (t[4] - '0');
    return StatZeitKey(To24h(t.toString()));
}

// Only the sign of the bolus matters: it decides the falling ramp.
bool bolusGiven(DiaryText cell)
{
    const PlainNumber p = plainNumber(cell);
    // Any leading plain number decides, whatever follows it: "0*" gives false, "0,5" and "2" give
    // true.
    if (p.ok)
        return p.whole > 0 || p.frac > 0;
    return NumericValue(cell.toString()) > 0;
}

bool isNumberText(const QString &t)
{
    // Accepts an optional sign, digits with an optional fraction, or a fraction alone after
    // surrounding spaces are trimmed: "-,5" and "12." match, "" and "1e3" do not.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    return re.match(t.trimmed()).hasMatch();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Period, slots, thresholds

int ZeitraumTage(StatZeitraum z)
{
    // Wochen4 gives 30 days and Wochen6 gives 45. Any other choice gives -1; StatPeriodeBestimmen
    // handles Von and AlleWerte without this value.
    switch (z) {
    case StatZeitraum::Wochen2:
        return 14;
    case StatZeitraum::Wochen4:
        return 30;
    case StatZeitraum::Wochen6:
        return 45;
    case StatZeitraum::Monate2:
        return 60;
    case StatZeitraum::Monate3:
        return 90;
    default:
        return -1;
    }
}

StatPeriode StatPeriodeBestimmen(StatZeitraum z, const QDate &heute, const QDate &von, const QDate &bis,
                                 const QDate &erstesDatum)
{
    StatPeriode p;
    if (z == StatZeitraum::Von) {
        // Both dates are required; on failure only fehlerText is set and start and end keep their
        // default values.
        if (!von.isValid()) {
            p.fehlerText = 23;
            return p;
        }
        if (!bis.isValid()) {
            p.fehlerText = 24;
            return p;
        }
        // A "Von" after "bis" gives the same length ending on "bis".
        p.end = bis;
        // Example: von on the 10th and bis on the 1st of a month are 9 days apart, so the period
        // is the 9 days before bis through bis.
        p.start = bis.addDays(-std::abs(von.daysTo(bis)));
        return p;
    }
    p.end = heute;
    if (z == StatZeitraum::AlleWerte)
        p.start = erstesDatum.isValid() && erstesDatum <= heute ? erstesDatum : QDate();
    else
        p.start = heute.addDays(-ZeitraumTage(z));
    return p;
}

bool StatZeitfenster::contains(const QString &t) const
{
    if (allDay)
        return true;
    // When from is after to, the window crosses midnight: "22:00"-"06:00" contains "23:30" and
    // "05:00". The text comparison assumes zero-padded hh:mm.
    if (from <= to)
        return from <= t && t <= to;
    return t >= from || t <= to;
}

bool StatZeitfenster::containsKey(int t) const
{
    if (allDay)
        return true;
    if (fromKey <= toKey)
        return fromKey <= t && t <= toKey;
    return t >= fromKey || t <= toKey;
}

int StatZeitKey(QStringView t)
{
    // Expects "hh:mm": "13:05" gives 1305. A missing or non-digit position counts as 0.
    auto digit = [&](int i) { return i < t.size() && t[i].isDigit() ? t[i].digitValue() : 0; };
    return (digit(0) * 10 + digit(1)) * 100 + digit(3) * 10 + digit(4);
}

StatZeitfenster StatZeitfensterAus(const QString &text)
{
    StatZeitfenster z;
    // Without a '-' the whole text is the start and the end is built from an empty text.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    const QString a = dash < 0 ? text : text.left(dash);
    const QString b = dash < 0 ? QString() : text.mid(dash + 1);
    z.from = To24h(a.trimmed());
    z.to = To24h(b.trimmed());
    // Only the exact pair 00:00 and 23:59 skips the time test; any other window compares keys.
    z.allDay = z.from == QLatin1String("00:00") && z.to == QLatin1String("23:59");
    z.fromKey = StatZeitKey(z.from);
    z.toKey = StatZeitKey(z.to);
    return z;
}

double StatGrenzwertHoch(double zielBis, const QString &unit)
{
    // mg/dl: zielBis 180 gives 200; zielBis 250 gives round(310 / 50) = 6, so 300. mmol/l: 10
    // gives 11; 13 gives round(4.33) = 4, so 12.
    if (unit == kMgdl)
        return zielBis < 200 ? 200.0 : double(RoundHalfEven((zielBis + 60) / 50) * 50);
    return zielBis < 11 ? 11.0 : double(RoundHalfEven(zielBis / 3) * 3);
}

// ---------------------------------------------------------------------------------------------
// Cells

double StatGlucoseWert(const QString &cell, const QString &unit)
{
    // The encoded byte array is a temporary that lasts until the end of this statement, which
    // covers the whole glucoseOf call.
    return glucoseOf(textOf(DiaryText::encode(cell)), unit);
}

double StatZellenWert(const QString &cell)
{
    return numberOf(textOf(DiaryText::encode(cell)));
}

QString StatDatenpunktText(const StatDatenpunkt &p)
{
    // The day index is zero-padded to three digits and the time is padded to six characters; the
    // value is rounded half up to one decimal and printed with the locale's decimal sign.
    QString s = QStringLiteral("%1").arg(p.dayIndex, 3, 10, QLatin1Char('0'));
    s += p.time().leftJustified(6, QLatin1Char(' '));
    s += QLocale().toString(RoundHalfUp(p.value, 1), 'f', QLocale::FloatingPointShortest);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Gap interpolation

LueckenInterpolation::LueckenInterpolation(int actionHours)
    // A day has 24 hours; a longer action time cannot shape a gap any further.
    : m_a(std::clamp(actionHours, 0, 24))
{
}

inline void LueckenInterpolation::put(double v)
{
    // Count and sum feed the mean in walk; the trace, when set, keeps each filled value in order.
    ++m_count;
    m_sum += v;
    if (m_trace) [[unlikely]]
        m_trace->push_back(v);
}

void LueckenInterpolation::add(int h, double v, double bolus)
{
    // The first reading only becomes the previous point; filling needs two readings.
    if (m_hasPrev) {
        int e, s;
        // An hour earlier than the previous one means the next day. With the previous reading at
        // 22 and this one at 6, e = 8 and s = 0, an 8-hour gap.
        if (h < m_prevHour) {
            e = h - m_prevHour + 24;
            s = 0;
        } else {
            e = h;
            s = m_prevHour;
        }
        double g = m_prevValue;
        // Only gaps longer than three hours are filled, with one value for each hour strictly
        // between. Example: 100 at 8 and 160 at 14 fill 110, 120, 130, 140, 150.
        if (e - s > 3) {
            // A fall after a bolus first ramps down over m_a + 1 hours, then stays level. With m_a
            // 2, 200 at 8 and 100 at 16: 166.7, 133.3, 100, then 100 for hours 12 through 15.
            if (g > v && m_prevBolus > 0) {
                for (int j = s + 1; j <= s + 1 + m_a; ++j)
                    put(g + double(j - s) / double(m_a + 1) * (v - g));
                s = s + 1 + m_a;
                g = v;
            }
            for (int j = s + 1; j <= e - 1; ++j)
                put(g + double(j - s) / double(e - s) * (v - g));
        }
    }
    m_hasPrev = true;
    m_prevHour = h;
    m_prevValue = v;
    m_prevBolus = bolus;
}

// ---------------------------------------------------------------------------------------------
// The walk

namespace
{

// The columns' default times as time keys; a column without one keeps its blank cell.
struct DefaultTimes {
    int count = 0;
    std::array<int, 8> keys{};
    explicit DefaultTimes(const QStringList &defaults)
    {
        // At most eight defaults are used, one for each cell of a row.
        count = int(std::min<qsizetype>(defaults.size(), 8));
        for (int i = 0; i < count; ++i) {
            const QByteArray t = DiaryText::encode(defaults[i]);
            keys[size_t(i)] = timeKey(textOf(t).trimmed());
        }
    }
    // Time of column l of a sheet: the stored cell, or the column's default time when the cell
    // (or the whole row) is empty.
    int of(const Row8 &times, int l) const
    {
        const DiaryText c = times[size_t(l)].trimmed();
        // Columns without a default time use the blank cell as it is.
        if (c.isEmpty() && l < count)
            return keys[size_t(l)];
        return timeKey(c);
    }
};

} // namespace

namespace
{

// The starred bolus and basal cells go to bolus2 and basal2. insulinDays counts days with any
// positive insulin, and events gathers pump texts from the basal rows.
struct PeriodSums {
    double be = 0, bolus = 0, bolus2 = 0, basal = 0, basal2 = 0;
    long long insulinDays = 0;
    PumpenEreignisListe events;
};

// The table sums of one day: every sheet and cell, no slot filter.
void addDaySums(const DiaryDay &day, bool pumpActive, PeriodSums &sum)
{
    const int ns = day.sheetCount();
    bool insulinDay = false;
    // Sheets are read from index 0 through sheetCount() inclusive.
    for (int k = 0; k <= ns; ++k) {
        const DiarySheet &sheet = day.sheet(k);
        if (!sheet.be.isEmpty()) {
            for (const DiaryText &raw : cells8(sheet.be)) {
                const DiaryText c = raw.trimmed();
                if (!c.isEmpty())
                    sum.be += numberOf(c);
            }
        }
        if (!sheet.bolus.isEmpty()) {
            for (const DiaryText &raw : cells8(sheet.bolus)) {
                const DiaryText c = raw.trimmed();
                if (c.isEmpty())
                    continue;
                const double v = numberOf(c);
                (c.endsWith('*') ? sum.bolus2 : sum.bolus) += v;
                if (v > 0)
                    insulinDay = true;
            }
        }
        if (!sheet.basis.isEmpty()) {
            for (const DiaryText &raw : cells8(sheet.basis)) {
                DiaryText c = raw.trimmed();
                // With a pump, text from a colon onward is dropped, so "0,8: x" is read as "0,8".
                if (pumpActive) {
                    const qsizetype colon = c.indexOf(':');
                    if (colon >= 0)
                        c = c.left(colon).trimmed();
                }
                if (c.isEmpty())
                    continue;
                const double v = numberOf(c);
                if (c.endsWith('*')) {
                    sum.basal2 += v;
                } else if (pumpActive && !isPlainNumber(c) && !isNumberText(EvaluateCell(c.toString()))) {
                    sum.events.add(c.toString());
                    continue;
                } else {
                    sum.basal += v;
                }
                if (v > 0)
                    insulinDay = true;
            }
        }
    }
    if (insulinDay)
        ++sum.insulinDays;
}

void applySums(const StatistikEingabe &in, const PeriodSums &sum, Statistikergebnis &r)
{
    r.PumpenEreignisse = sum.events;
    r.StatSummeBE = sum.be;
    // A weight that is not positive gives -1, and no insulin day gives 0. Example: basal 200 and
    // bolus 250 over 10 insulin days at 75 kg give 45 / 75 = 0.6.
    if (!(in.weight > 0))
        r.StatInsulinKG = -1;
    else if (sum.insulinDays < 1)
        r.StatInsulinKG = 0;
    else
        r.StatInsulinKG = RoundHalfUp((sum.basal + sum.bolus) / double(sum.insulinDays) / in.weight, 2);
    // The per-kg figure above uses the unrounded sums.
    r.StatSummeBolus = RoundHalfUp(sum.bolus, 1);
    r.StatSummeBolus2 = RoundHalfUp(sum.bolus2, 1);
    r.StatSummeBasal = RoundHalfUp(sum.basal, 1);
    r.StatSummeBasal2 = RoundHalfUp(sum.basal2, 1);
}

int periodDays(const StatistikEingabe &in)
{
    // Both ends count: the 1st through the 14th gives 14. Either date invalid gives 0.
    return in.start.isValid() && in.end.isValid() ? int(in.start.daysTo(in.end)) + 1 : 0;
}

void KonsensLeeren(Statistikergebnis &r)
{
    // Every consensus figure is cleared at the start of a run, so a run without readings shows
    // none left from an earlier run.
    r.StatTirVeryLow.reset();
    r.StatTirLow.reset();
    r.StatTirInRange.reset();
    r.StatTirHigh.reset();
    r.StatTirVeryHigh.reset();
    r.StatGmi.reset();
    r.StatCv.reset();
    r.StatReadingsPerDay.reset();
    r.StatDaysWithReadings.reset();
    std::fill(std::begin(r.StatTirAnzahl), std::end(r.StatTirAnzahl), 0LL);
    r.StatTirSensor = false;
}

// `mean`: the counted readings only; interpolated values never enter these figures.
void KonsensSetzen(const StatistikEingabe &in, int n, double mean,
                   const std::array<long long, kGlukoseBaender> &bands, int daysWithReadings,
                   Statistikergebnis &r)
{
    // Shares come back in tenths of a percent and are stored as percent with one decimal: 725
    // becomes 72.5.
    const std::array<int, kGlukoseBaender> tenths = BandZehntel(bands);
    std::optional<double> *const shown[kGlukoseBaender] = {
        &r.StatTirVeryLow, &r.StatTirLow, &r.StatTirInRange, &r.StatTirHigh, &r.StatTirVeryHigh};
    for (int i = 0; i < kGlukoseBaender; ++i) {
        *shown[i] = tenths[size_t(i)] / 10.0;
        r.StatTirAnzahl[i] = bands[size_t(i)];
    }
    r.StatGmi = GmiAusMittelwert(mean, in.unit == kMmol);
    // With one reading StatStabw stays 0, so CV is left empty.
    if (n >= 2)
        r.StatCv = VariationskoeffizientProzent(r.StatStabw, mean);
    const int days = periodDays(in);
    // The rate divides by every day of the period, not only by days with readings: 140 readings
    // over 14 days give 10.0.
    const double perDay = days > 0 ? double(n) / double(days) : 0.0;
    r.StatReadingsPerDay = RoundHalfUp(perDay, 1);
    r.StatDaysWithReadings = daysWithReadings;
    r.StatTirSensor = daysWithReadings >= kSensorTageMin && perDay >= kSensorWerteProTagMin;
}

// The walk of DrawStatistiken; with `sums` it also collects the table sums of every day.
bool walk(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r, StatistikDaten &out,
          PeriodSums *sums)
{
    out = StatistikDaten();
    out.werteVorhanden = true;
    r.StatStabw = 0;
    r.StatHyposLeicht = 0;
    r.StatHyposSchwer = 0;
    r.StatTage = 0;
    KonsensLeeren(r);

    const StatZeitfenster slot = StatZeitfensterAus(in.slotText);
    // HbA1c is printed only for the all-times slot.
    out.printHbA1c = in.slotIndex == kSlotAlleZeiten;
    const bool interpolate = in.interpolationInEffect();
    out.interpolated = interpolate;
    // Times are read only when a slot, interpolation or chart needs them; otherwise t stays 0, and
    // the all-day slot accepts it.
    const bool needTimes = !slot.allDay || interpolate || in.chartType != 0;
    // The pie and the ranges view need no single points.
    const bool collectPoints = in.chartType != 0 && in.chartType != 5;
    // Chart types 3 and 4 move readings taken after midnight onto the next day.
    const bool shiftAfterMidnight = in.chartType == 3 || in.chartType == 4;
    const DefaultTimes defaultTimes(in.defaultTimes);
    // Room for a full sheet a day (the usual diary) up to ten years: one block of memory filled
    // once instead of copies of ever larger ones. Denser diaries grow from there.
    if (collectPoints)
        out.punkte.reserve(size_t(std::clamp(periodDays(in), 0, 3660)) * 8);
    constexpr int kSixOClock = 600;

    int n = 0;
    // S and Q are sums of deviations from K and their squares, T is the plain sum, and L and H are
    // the lowest and highest readings.
    double S = 0, Q = 0, T = 0, L = 0, H = 0;
    // Squares are summed around the first reading: the same deviation, without the cancellation
    // of large sums of squares.
    double K = 0;
    LueckenInterpolation gaps(in.bolusActionHours);
    long long hyposMild = 0, hyposSevere = 0;
    const bool mmol = in.unit == kMmol;
    std::array<long long, kGlukoseBaender> bands{};
    int daysWithReadings = 0;

    if (in.start.isValid() && in.end.isValid()) {
        for (QDate d = in.start; d <= in.end; d = d.addDays(1)) {
            const DiaryDay &day = reader.day(d);
            if (sums)
                addDaySums(day, in.pumpActive, *sums);
            // A day whose main glucose row and further sheets are both empty adds only to the
            // table sums.
            if (day.main.glucose.isEmpty() && day.further.isEmpty())
                continue;
            const int ns = day.sheetCount();
            // The midnight shift starts anew each day.
            int prevTime = -1;
            int o = 0;
            const int countedBefore = n;
            for (int k = 0; k <= ns; ++k) {
                const DiarySheet &sheet = day.sheet(k);
                if (sheet.glucose.isEmpty())
                    continue;
                const Row8 cells = cells8(sheet.glucose);
                QString sheetUnit;
                if (in.convertUnits)
                    sheetUnit = unitOf(cells);
                Row8 times;
                if (needTimes)
                    times = cells8(sheet.times);
                Row8 boluses;
                if (interpolate)
                    boluses = cells8(sheet.bolus);
                for (int l = 0; l < 8; ++l) {
                    const DiaryText cell = cells[size_t(l)];
                    if (cell.isEmpty())
                        continue;
                    double v = glucoseOf(cell, in.unit);
                    // Zero, negative, failed or NaN readings are skipped before any count.
                    if (!(v > 0))
                        continue;
                    int t = 0;
                    if (needTimes)
                        t = defaultTimes.of(times, l);
                    if (!slot.containsKey(t))
                        continue;
                    if (in.convertUnits)
                        v = ConvertGlucose(v, in.unit, sheetUnit, true);
                    // The last two characters are compared only when ASCII: bytes agree with them.
                    const DiaryText trimmed = cell.trimmed();
                    const qsizetype tn = trimmed.size();
                    // Marks are read after trimming: "45-" counts as mild, "35--" as severe, and a
                    // lone "-" as mild.
                    if (tn >= 1 && trimmed[tn - 1] == '-') {
                        if (tn >= 2 && trimmed[tn - 2] == '-')
                            ++hyposSevere;
                        else
                            ++hyposMild;
                    }
                    // Example with limits 70, 180 and 250: 65 goes to class 0, 120 to 1, 200 to 2
                    // and 260 to 3.
                    int cls = v < in.grenzwertZielVon   ? 0
                              : v < in.grenzwertZielBis ? 1
                              : v < in.grenzwertHoch    ? 2
                                                        : 3;
                    ++out.klassen[cls];
                    ++bands[size_t(GlukoseBandVon(v, mmol))];
                    // L of 0 means no reading yet; every counted reading is above 0.
                    if (L == 0 || v < L)
                        L = v;
                    if (v > H)
                        H = v;
                    ++n;
                    if (collectPoints) {
                        if (shiftAfterMidnight) {
                            // Once a time earlier than the previous one and before 06:00 appears,
                            // the rest of the day's points move one day on, e.g. 23:00 followed by
                            // 01:30.
                            if (prevTime >= 0 && t < prevTime && t < kSixOClock)
                                o = 1;
                            prevTime = t;
                        }
                        // The day index is 1 for the period's last day; a shifted point on the
                        // last day gets 0.
                        out.punkte.push_back({1 + int(d.addDays(o).daysTo(in.end)), t / 100, t % 100, v});
                    }
                    // Example: readings 100, 110 and 120 with K 100 give S 30 and Q 500, so the
                    // variance is (500 - 900 / 3) / 2 = 100 and the deviation is 10.
                    if (n == 1)
                        K = v;
                    S += v - K;
                    Q += (v - K) * (v - K);
                    T += v;
                    if (interpolate)
                        gaps.add(t / 100, v, bolusGiven(boluses[size_t(l)]) ? 1.0 : 0.0);
                }
            }
            // A day counts when at least one of its readings passed every test.
            if (n > countedBefore)
                ++daysWithReadings;
        }
    }

    // A sparse diary leaves most of the room unused: give it back.
    if (out.punkte.capacity() > 2 * out.punkte.size())
        out.punkte.shrink_to_fit();
    r.StatHyposLeicht = double(hyposMild);
    r.StatHyposSchwer = double(hyposSevere);
    // Filled values are reported even when the run turns out to have no readings.
    out.interpolatedValues = gaps.count();
    if (n < 1) {
        out.werteVorhanden = false;
        return false;
    }
    if (n > 1) {
        // Rounding can still leave a tiny negative variance for equal readings.
        const double var = (Q - S * S / n) / (n - 1);
        r.StatStabw = var > 0 ? std::sqrt(var) : 0.0;
    }
    // The shown mean includes filled values: 3 readings summing 300 plus 5 filled values summing
    // 600 give 900 / 8 = 112.5. The consensus figures use T / n only.
    const double M = (T + gaps.sum()) / double(n + gaps.count());
    double mgdl;
    if (in.convertUnits)
        mgdl = ConvertGlucose(M, kMgdl, in.unit, true);
    else
        mgdl = in.unit == kMmol ? M * kGlucoseFactor : M;
    // Example: a mean of 152 mg/dl gives 252 / 36 = 7.0.
    const double hba1c = (mgdl + 100) / 36;
    // Highest and lowest are stored unrounded; only mean and HbA1c are rounded.
    r.StatHoechster = H;
    r.StatNiedrigster = L;
    r.StatMittelwert = RoundHalfUp(M, 1);
    r.StatAnzahl = n;
    r.StatHbA1c = RoundHalfUp(hba1c, 1);
    KonsensSetzen(in, n, T / double(n), bands, daysWithReadings, r);
    std::copy(bands.begin(), bands.end(), std::begin(out.baender));
    out.sensorDaten = r.StatTirSensor;
    return true;
}

} // namespace

bool StatistikBerechnen(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r,
                        StatistikDaten &out)
{
    return walk(in, reader, r, out, nullptr);
}

bool StatistikTabelleBerechnen(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r,
                               StatistikDaten &out)
{
    PeriodSums sums;
    // With no counted reading the sums are still gathered, but they and StatTage are not written
    // into r.
    if (!walk(in, reader, r, out, &sums))
        return false;
    applySums(in, sums, r);
    r.StatTage = periodDays(in);
    return true;
}

QStringList StatDatenpunkteTexte(const StatistikDaten &data)
{
    QStringList s;
    s.reserve(qsizetype(data.punkte.size()) + 1);
    // The list starts with an empty entry, so the first point's text is at index 1.
    s << QString();
    for (const StatDatenpunkt &p : data.punkte)
        s << StatDatenpunktText(p);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Period sums

void TagesmittelBerechnen(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r)
{
    PeriodSums sums;
    if (in.start.isValid() && in.end.isValid())
        for (QDate d = in.start; d <= in.end; d = d.addDays(1))
            addDaySums(reader.day(d), in.pumpActive, sums);
    // Only the table sums are computed, with no glucose walk; an invalid period writes zero sums.
    applySums(in, sums, r);
}

void TabellenwerteBerechnen(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r)
{
    TagesmittelBerechnen(in, reader, r);
    r.StatTage = periodDays(in);
}

// ---------------------------------------------------------------------------------------------
// First date

QDate ErstesDatumSuchen(DiaryMonthReader &reader, const QDate &heute)
{
    QDate found;
    int emptyDays = 0;
    // Walks back from today and stops after more than 100 days in a row without a main glucose
    // row. If two blocks of data are separated by 150 empty days, only the later block's first day
    // is found.
    for (QDate d = heute; d.isValid() && d.year() >= 1; d = d.addDays(-1)) {
        const DiaryText v = reader.day(d).main.glucose;
        // A row of only separators counts as empty.
        if (!v.isEmpty() && !v.equals("########")) {
            found = d;
            emptyDays = 0;
        } else if (++emptyDays > 100) {
            break;
        }
    }
    return found;
}

namespace
{
QHash<QString, QDate> &firstDateCache()
{
    static QHash<QString, QDate> cache;
    return cache;
}
} // namespace

QDate fErstesDatum(const QString &dataDirectory, bool force)
{
    // Per data directory, so that a change of patient never shows another patient's start.
    QDate cached = firstDateCache().value(dataDirectory);
    // Without force, a directory not yet cached returns an invalid date without any search.
    if (cached.isValid() || !force)
        return cached;
    DiaryMonthReader reader(dataDirectory);
    QDate d = ErstesDatumSuchen(reader, Clock::today());
    // An invalid result is not cached, so a later forced call searches again.
    if (d.isValid())
        firstDateCache().insert(dataDirectory, d);
    return d;
}

void fErstesDatumVergessen()
{
    firstDateCache().clear();
}

// ---------------------------------------------------------------------------------------------
// Report day functions

Tagessummen fTagessummen(const QStringList &rows)
{
    Tagessummen t;
    // When second is null, starred cells are added to first as well, as for the BE row.
    auto sumInto = [](const QString &row, double &first, double *second) {
        for (const QString &raw : SplitFields(row)) {
            const QString c = raw.trimmed();
            if (c.isEmpty())
                continue;
            const double v = sane(double(ParseNumber(c)));
            if (second && c.endsWith(QLatin1Char('*')))
                *second += v;
            else
                first += v;
        }
    };
    // Rows 3, 4 and 5 feed the BE, bolus and basal sums; fewer rows leave those sums at their
    // initial values.
    if (rows.size() > 3)
        sumInto(rows[3], t.be, nullptr);
    if (rows.size() > 4)
        sumInto(rows[4], t.bolus1, &t.bolus2);
    if (rows.size() > 5)
        sumInto(rows[5], t.basal1, &t.basal2);
    return t;
}

bool fTagIstLeer(const QStringList &rows)
{
    // Rows 1 through 6 are checked in their first nine cells and row 7 as a whole text; row 0 is
    // not checked, and a missing row counts as empty.
    for (int i = 1; i <= 6 && i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(QLatin1Char('#'));
        for (int c = 0; c < 9 && c < cells.size(); ++c)
            if (!cells[c].trimmed().isEmpty())
                return false;
    }
    if (rows.size() > 7 && !rows[7].trimmed().isEmpty())
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Cell readers for other walks

void StatZellenZerlegen(const DiaryText &row, DiaryText *out)
{
    const Row8 r = cells8(row);
    // out must have room for eight entries.
    std::copy(r.begin(), r.end(), out);
}

double StatGlukoseZelle(const DiaryText &cell, const QString &unit)
{
    return glucoseOf(cell, unit);
}

QString StatZeilenEinheit(const DiaryText *cells)
{
    Row8 r;
    // Reads exactly eight cells from cells.
    std::copy(cells, cells + 8, r.begin());
    return unitOf(r);
}

int StatZeitZelle(const DiaryText &time)
{
    return timeKey(time);
}
