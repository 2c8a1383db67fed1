/*
 * Compares two consecutive periods of diary readings in four categories (readings per day, an
 * HbA1c value derived from the mean, standard deviation, and postprandial rise) and grades each
 * one. DiagnoseVorbereiten turns a profile and a request into the input: periods, meal window,
 * unit, and the limits and pair window from the lab file. DiagnoseRechnen makes one pass over
 * every day from the start of period 1 to the end, summing readings and pairing meal readings with
 * the next reading. DiagnoseBewerten then grades period 2 against the limits and sets an arrow
 * from period 1 to period 2. Results are held as whole tenths, and meal pairs stay as data until
 * DiagPPProtokoll builds their text lines.
 */
#include "evaluation/DiagnosisEngine.h"

#include "evaluation/DiaryMonthReader.h"
#include "evaluation/StatisticsProfile.h"
#include "languages/mLanguageText.h"
#include "store/mGlobSub.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

const QString kMgdl = QStringLiteral("mg/dl");
const QString kMmol = QStringLiteral("mmol/l");

// Length in days of each period for each choice; DiagZeitraumTage returns 0 for indices outside
// the table.
constexpr int kZeitraumTage[kDiagZeitraeume] = {1, 7, 14, 30, 45, 60, 90, 0};

// Differences below these (in tenths) count as about equal: 0,4 readings a day, 0,29 % HbA1c,
// 6 mg/dl deviation or rise.
constexpr double kGleich[kDiagKategorien] = {4, 2.9, 60, 60};

// Names of the categories (texts 187-190) and of the grades (texts 183-186).
constexpr int kNameText[kDiagKategorien] = {187, 188, 189, 190};
// The same names key both the "limits" object and the "categories" entries in DiagnoseJson.
constexpr const char *kJsonName[kDiagKategorien] = {"frequency", "hba1c", "stddev", "pp"};

// Rounds toward minus infinity, whereas C++ "/" truncates. Example: -7 and 2 give q = -3 with
// remainder -1, the signs differ, so the result is -4.
long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

double tenthsValue(long long t)
{
    return double(t) / 10.0;
}

QLocale numberLocale()
{
    QLocale l;
    // Without the group separator, 1234.5 is written as "1234,5" in a German locale instead of
    // "1.234,5".
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

QString shortest(double v)
{
    // v == 0 also holds for -0.0, and assigning 0 replaces it with +0.
    if (v == 0)
        v = 0; // no "-0"
    return numberLocale().toString(v, 'f', QLocale::FloatingPointShortest);
}

// A value of the profile unit for texts: mg/dl whole tenths converted for mmol/l profiles.
double mgdlForDisplay(long long tenths, const QString &unit)
{
    if (unit == kMgdl)
        return tenthsValue(tenths);
    return RoundHalfUp(double(ConvertGlucose(tenthsValue(tenths), unit, kMgdl, true)), 1);
}

// n counts readings, tage counts days with at least one reading, and paare counts meal pairs. S
// and Q sum the deviations from K (the first reading) and their squares. T is the plain sum, and
// anstieg is the total rise over all pairs.
struct Akku {
    long long n = 0, tage = 0, paare = 0;
    double S = 0, Q = 0, K = 0, T = 0;
    double anstieg = 0;
};

DiagPeriodeWerte abschliessen(const DiagnoseEingabe &in, const Akku &a, const LueckenInterpolation &gaps)
{
    DiagPeriodeWerte w;
    w.n = a.n;
    w.tage = a.tage;
    w.paare = a.paare;
    if (a.n > 0 && a.tage > 0)
        w.frequenz = floorDiv(20 * a.n + a.tage, 2 * a.tage);
    if (a.n > 0) {
        // Interpolated gap values enter the mean through their sum and their count.
        const double M = (a.T + gaps.sum()) / double(a.n + gaps.count());
        double mgdl;
        // With convertUnits, readings are already in the profile unit and only a non-mg/dl unit is
        // converted. Without it, only an mmol/l unit is scaled by kGlucoseFactor and any other
        // unit is read as mg/dl.
        if (in.convertUnits)
            mgdl = in.unit == kMgdl ? M : double(ConvertGlucose(M, kMgdl, in.unit, true));
        else
            mgdl = in.unit == kMmol ? M * kGlucoseFactor : M;
        w.hatHbA1c = true;
        // Example: a mean of 152 mg/dl gives 252 / 36 = 7.0, stored as 70 tenths.
        w.hba1c = DiagZehntel((mgdl + 100) / 36);
    }
    if (a.n > 1) {
        // Rounding can leave a tiny negative variance for equal readings.
        const double var = (a.Q - a.S * a.S / double(a.n)) / double(a.n - 1);
        const double sd = var > 0 ? std::sqrt(var) : 0.0;
        w.stabwMgdl = DiagZehntel(in.unit == kMgdl ? sd : double(ConvertGlucose(sd, kMgdl, in.unit, true)));
    }
    if (a.paare > 0) {
        // Mean rise per pair, converted the same way as the deviation.
        const double rise = a.anstieg / double(a.paare);
        w.anstiegMgdl =
            DiagZehntel(in.unit == kMgdl ? rise : double(ConvertGlucose(rise, kMgdl, in.unit, true)));
    }
    return w;
}

bool notEmpty(const DiaryText &c)
{
    return !c.trimmed().isEmpty();
}

void appendText(QString &s, const DiaryText &t)
{
    // ASCII cells are appended as a Latin-1 view, without building a QString first.
    if (t.isAscii())
        s += QLatin1String(t.p, t.size());
    else
        s += t.toString();
}

// Texts of the protocol's rounded values in the run's locale. Readings repeat a great deal, so
// each value in the common range is formatted once a run.
class ProtocolNumbers
{
  public:
    explicit ProtocolNumbers(int decimals) : m_decimals(decimals), m_scale(std::pow(10.0, decimals)) {}

    void append(QString &s, double v)
    {
        // Example with 1 decimal: 14.5 gives k = 145 and its text is cached. 123.4 gives k = 1234,
        // which is beyond the 1024 slots, so it is formatted each time.
        const double r = RoundHalfUp(v, m_decimals);
        const double k = std::nearbyint(r * m_scale);
        // Only a value that is exactly the k-th step shares its text with it.
        if (k >= 0 && k < kCached && double(k) / m_scale == r) {
            // The cache is allocated on the first value that can use it, so a run without such
            // values allocates nothing.
            if (m_texts.empty())
                m_texts.resize(kCached);
            QString &t = m_texts[size_t(k)];
            // A null string marks a slot not yet formatted; an empty string could not serve as
            // that mark.
            if (t.isNull())
                t = format(r);
            s += t;
            return;
        }
        s += format(r);
    }

  private:
    static constexpr double kCached = 1024;
    QString format(double r) const { return m_locale.toString(r, 'f', QLocale::FloatingPointShortest); }

    const QLocale m_locale = numberLocale();
    const int m_decimals;
    const double m_scale;
    std::vector<QString> m_texts;
};

} // namespace

int DiagZeitraumTage(int zeitraum)
{
    return zeitraum >= 0 && zeitraum < kDiagZeitraeume ? kZeitraumTage[zeitraum] : 0;
}

DiagPerioden DiagPeriodenBestimmen(int zeitraum, const QDate &heute, const QDate &start1, const QDate &start2,
                                   const QDate &end)
{
    DiagPerioden p;
    // An unknown choice falls back to three months. The free period also falls back to three
    // months unless all three dates are valid.
    p.zeitraum = zeitraum >= 0 && zeitraum < kDiagZeitraeume ? zeitraum : kDiagDreiMonate;
    if (p.zeitraum == kDiagFreierZeitraum) {
        if (start1.isValid() && start2.isValid() && end.isValid()) {
            if (start1 > start2 || start1 > end || start2 > end) {
                // Text 209 reports dates out of order: start1 after start2, or either start after
                // the end.
                p.fehlerText = 209;
                return p;
            }
            p.start1 = start1;
            p.start2 = start2;
            p.end = end;
            return p;
        }
        p.zeitraum = kDiagDreiMonate;
    }
    // Both periods have e days and period 2 ends today. Example: e = 7 and today the 20th give
    // start2 the 14th and start1 the 7th, so period 1 is the 7 days before start2.
    const int e = kZeitraumTage[p.zeitraum];
    p.end = heute;
    p.start2 = heute.addDays(-e + 1);
    p.start1 = heute.addDays(-2 * e + 1);
    return p;
}

StatZeitfenster DiagMahlzeitFenster(int ppIndex, const QStringList &slotTexts)
{
    StatZeitfenster w;
    // ppIndex 0..2 picks the slot pair 2*ppIndex (before the meal) and 2*ppIndex+1 (after the
    // meal). The window runs from the first slot's start to the second slot's end. Other indices,
    // or too few slots, give a default window.
    if (ppIndex < 0 || ppIndex > 2 || slotTexts.size() < 2 * ppIndex + 2)
        return w;
    const StatZeitfenster vor = StatZeitfensterAus(slotTexts[2 * ppIndex]);
    const StatZeitfenster nach = StatZeitfensterAus(slotTexts[2 * ppIndex + 1]);
    w.from = vor.from;
    w.to = nach.to;
    w.fromKey = vor.fromKey;
    w.toKey = nach.toKey;
    w.allDay = w.from == QLatin1String("00:00") && w.to == QLatin1String("23:59");
    return w;
}

long long DiagZehntel(double x)
{
    // Non-finite input gives 0, and magnitudes of 1e15 or more are clamped to plus or minus 1e17
    // tenths.
    if (!std::isfinite(x))
        return 0;
    if (std::fabs(x) >= 1e15)
        return x < 0 ? -100000000000000000LL : 100000000000000000LL;
    // Fifteen significant digits give the decimal a computed value stands for.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    long long m = 0;
    bool negative = false;
    const char *p = buf;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // Collects the 15 digits, skipping the point, up to the exponent.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            m = m * 10 + (*p - '0');
    const int e = *p == 'e' ? std::atoi(p + 1) : 0;
    if (negative)
        m = -m;
    // x = m * 10^(e - 14); tenths = floor(x * 10 + 0.5) = floor(m * 10^(e - 13) + 0.5).
    const int s = e - 13;
    if (s >= 0) {
        for (int i = 0; i < s; ++i)
            m *= 10;
        return m;
    }
    // Keeps the divisor 10^(-s), doubled below, within long long.
    if (-s > 17)
        return 0; // |x| far below a twentieth
    long long div = 1;
    for (int i = 0; i < -s; ++i)
        div *= 10;
    // floor((2m + div) / (2 div)) = floor(m / div + 0.5). Example: 7.05, stored in binary as
    // 7.0499..., prints as 7.05000000000000e+00. That gives m = 705000000000000 and div = 10^13,
    // so 1.42e15 / 2e13 = 71 tenths.
    return floorDiv(2 * m + div, 2 * div);
}

void DiagnoseRechnen(const DiagnoseEingabe &in, DiaryMonthReader &reader, DiagnoseErgebnis &out)
{
    // Results are cleared first, so a period error returns empty values.
    out.perioden = in.perioden;
    out.periode[0] = DiagPeriodeWerte();
    out.periode[1] = DiagPeriodeWerte();
    out.ppProtokoll = DiagPPProtokoll();
    const DiagPerioden &per = in.perioden;
    if (per.fehlerText || !per.start1.isValid() || !per.start2.isValid() || !per.end.isValid())
        return;

    const bool interpolate = in.interpolationInEffect();
    const int d = in.decimals();
    int defaultKeys[8];
    QString defaultTexts[8]; // as the protocol shows a reading without its own time
    // Each column's default time keeps its text for the protocol and its key for pairing. Columns
    // beyond defaultTimes get key 0.
    for (int i = 0; i < 8; ++i) {
        defaultTexts[i] = in.defaultTimes.value(i).trimmed();
        defaultKeys[i] = i < in.defaultTimes.size() ? StatZeitKey(To24h(defaultTexts[i])) : 0;
    }
    const int ppFrom = in.ppFenster.from;
    const int ppUntil = in.ppFenster.until;

    Akku acc;
    LueckenInterpolation gaps(in.bolusActionHours);
    // The meal reading waiting for the reading after it; the mark carries across days and
    // across the start of period 2.
    bool meal = false;
    long long mealMinute = 0;
    double mealValue = 0;
    QDate mealDay;
    // Its time as stored, kept by value (the reader's buffers change with the month); the
    // protocol line is only built when a pair forms.
    char mealTime[24];
    qsizetype mealTimeLength = 0;
    QString mealTimeLong;

    // The pairs as data; their texts are made when the protocol is asked for.
    DiagPPProtokoll::Daten *protokoll = nullptr;

    DiaryText cells[8], times[8], be[8], bolus[8];
    // One pass covers both periods. At start2, period 1 is closed and its sums restart.
    for (QDate day = per.start1; day <= per.end; day = day.addDays(1)) {
        if (day == per.start2) {
            out.periode[0] = abschliessen(in, acc, gaps);
            acc = Akku();
            gaps.resetSum();
        }
        const DiaryDay &rec = reader.day(day);
        // A day without glucose on any sheet is skipped without counting as a day and without
        // clearing the meal mark.
        if (rec.main.glucose.isEmpty() && rec.further.isEmpty())
            continue;
        // Minutes count from the Julian day, so pairs work across midnight: a meal at 23:00 and a
        // reading at 00:30 are 90 minutes apart.
        const long long dayMinute = day.toJulianDay() * 1440;
        bool measured = false;
        const int ns = rec.sheetCount();
        for (int k = 0; k <= ns; ++k) {
            const DiarySheet &sheet = rec.sheet(k);
            if (sheet.glucose.isEmpty())
                continue;
            StatZellenZerlegen(sheet.glucose, cells);
            StatZellenZerlegen(sheet.times, times);
            StatZellenZerlegen(sheet.be, be);
            StatZellenZerlegen(sheet.bolus, bolus);
            QString sheetUnit;
            if (in.convertUnits)
                sheetUnit = StatZeilenEinheit(cells);
            for (int l = 0; l < 8; ++l) {
                if (cells[l].isEmpty())
                    continue;
                double v = StatGlukoseZelle(cells[l], in.unit);
                // Zero, negative and NaN values fail !(v > 0) and are skipped.
                if (!(v > 0))
                    continue;
                if (in.convertUnits)
                    v = ConvertGlucose(v, in.unit, sheetUnit, true);
                const DiaryText timeCell = times[l].trimmed();
                // t is hours * 100 + minutes, e.g. 1345 for 13:45, which gives 13 * 60 + 45
                // minutes into the day.
                const int t = timeCell.isEmpty() ? defaultKeys[l] : StatZeitZelle(timeCell);
                const long long minute = dayMinute + (t / 100) * 60 + t % 100;
                if (meal) {
                    const long long m = minute - mealMinute;
                    // The pair window comes from the lab file in minutes, with both ends included.
                    // Any reading ends the mark, because meal is set anew for every reading below.
                    if (ppFrom <= m && m <= ppUntil) {
                        // The protocol storage is created only with the first pair, so a run
                        // without pairs leaves it empty.
                        if (!protokoll)
                            protokoll = &out.ppProtokoll.schreiben(d);
                        DiagPPProtokoll::Paar paar;
                        paar.tag = mealDay.toJulianDay();
                        paar.mealValue = mealValue;
                        paar.value = v;
                        QString &z = protokoll->zeiten;
                        // Both times go into one shared string, and the pair keeps only offsets
                        // and lengths.
                        paar.mealTime = z.size();
                        if (mealTimeLength >= 0)
                            appendText(z, DiaryText{mealTime, mealTimeLength});
                        else
                            z += mealTimeLong;
                        paar.mealTimeLength = int(z.size() - paar.mealTime);
                        paar.time = z.size();
                        if (timeCell.isEmpty())
                            z += defaultTexts[l];
                        else
                            appendText(z, timeCell);
                        paar.timeLength = int(z.size() - paar.time);
                        protokoll->paare.push_back(paar);
                        ++acc.paare;
                        acc.anstieg += v - mealValue;
                    }
                }
                // A reading counts as a meal reading when its time lies in the meal window, carbs
                // and a bolus are entered, and the value is below the high limit.
                meal = in.mahlzeit.containsKey(t) && notEmpty(be[l]) && notEmpty(bolus[l]) &&
                       v < in.grenzwertHoch;
                if (meal) {
                    mealMinute = minute;
                    mealValue = v;
                    mealDay = day;
                    if (timeCell.isEmpty()) {
                        mealTimeLength = -1;
                        mealTimeLong = defaultTexts[l];
                    } else if (timeCell.size() <= qsizetype(sizeof mealTime)) {
                        std::memcpy(mealTime, timeCell.p, size_t(timeCell.size()));
                        mealTimeLength = timeCell.size();
                    } else {
                        mealTimeLength = -1;
                        mealTimeLong = timeCell.toString();
                    }
                }
                ++acc.n;
                if (acc.n == 1)
                    acc.K = v;
                // Squares around the first reading: the same deviation without the cancellation
                // of large sums.
                acc.S += v - acc.K;
                acc.Q += (v - acc.K) * (v - acc.K);
                acc.T += v;
                measured = true;
                if (interpolate)
                    gaps.add(t / 100, v, notEmpty(bolus[l]) ? 1.0 : 0.0);
            }
        }
        // Days count only when at least one usable reading was found.
        if (measured)
            ++acc.tage;
    }
    if (per.start2 > per.end) // cannot happen with checked dates; keeps period 1 closed
        out.periode[0] = abschliessen(in, acc, gaps);
    else
        out.periode[1] = abschliessen(in, acc, gaps);
}

// Grades run from 1 (best) to 4 against three limits. Frequency is compared as whole readings a
// day, e.g. 36 tenths gives floorDiv(41, 10) = 4. Above L1 gives 1, exactly L2 gives 2, exactly L3
// gives 3, and anything else gives 4.
int DiagStufe(DiagKategorie k, const DiagPeriodeWerte &p, const Diagnosegrenzen &g)
{
    const double L1 = g.value(k, 0), L2 = g.value(k, 1), L3 = g.value(k, 2);
    switch (k) {
    case DiagKategorie::Frequenz: {
        const double whole = double(floorDiv(p.frequenz + 5, 10));
        if (whole > L1)
            return 1;
        if (whole == L2)
            return 2;
        if (whole == L3)
            return 3;
        return 4;
    }
    case DiagKategorie::HbA1c: {
        const double v = tenthsValue(p.hba1c);
        return v < L1 ? 1 : v < L2 ? 2 : v < L3 ? 3 : 4;
    }
    case DiagKategorie::Stabw: {
        const double v = tenthsValue(p.stabwMgdl);
        return v <= L1 ? 1 : v <= L2 ? 2 : v <= L3 ? 3 : 4;
    }
    case DiagKategorie::PP: {
        const double v = tenthsValue(p.anstiegMgdl);
        return v <= L1 ? 1 : v <= L2 ? 2 : v < L3 ? 3 : 4;
    }
    }
    // Reached only for a value outside the enum.
    return 4;
}

namespace
{

long long wert(DiagKategorie k, const DiagPeriodeWerte &p)
{
    switch (k) {
    case DiagKategorie::Frequenz:
        return p.frequenz;
    case DiagKategorie::HbA1c:
        return p.hba1c;
    case DiagKategorie::Stabw:
        return p.stabwMgdl;
    case DiagKategorie::PP:
        return p.anstiegMgdl;
    }
    return 0;
}

// The value as the texts show it (postprandial: the rise with its pair count).
QString wertText(DiagKategorie k, const DiagPeriodeWerte &p, const QString &unit)
{
    switch (k) {
    case DiagKategorie::Frequenz:
        return shortest(tenthsValue(p.frequenz));
    case DiagKategorie::HbA1c:
        return shortest(tenthsValue(p.hba1c));
    case DiagKategorie::Stabw:
        return shortest(mgdlForDisplay(p.stabwMgdl, unit));
    case DiagKategorie::PP: {
        const double rise = mgdlForDisplay(p.anstiegMgdl, unit);
        // A rise of zero or more gets a "+" sign, and text 192 receives the pair count.
        return (rise >= 0 ? QStringLiteral("+") : QString()) + shortest(rise) + QStringLiteral(" (") +
               GetLanguageText(192, QString::number(p.paare)) + QLatin1Char(')');
    }
    }
    return QString();
}

} // namespace

void DiagnoseBewerten(const DiagnoseEingabe &in, DiagnoseErgebnis &out)
{
    const DiagPeriodeWerte &p1 = out.periode[0];
    const DiagPeriodeWerte &p2 = out.periode[1];
    const QString notEnough = GetLanguageText(193);
    for (int i = 0; i < kDiagKategorien; ++i) {
        const DiagKategorie k = DiagKategorie(i);
        DiagKategorieErgebnis &c = out.kategorie[i];
        c = DiagKategorieErgebnis();
        const bool pp = k == DiagKategorie::PP;
        const QString name = GetLanguageText(kNameText[i]);
        // The grade always comes from period 2; period 1 only sets the arrow.
        c.stufe = DiagStufe(k, p2, in.grenzen);

        QString t1 = wertText(k, p1, in.unit);
        QString t2 = wertText(k, p2, in.unit);
        if (pp)
            t2 += QLatin1Char(' ') + GetLanguageText(191);

        // The postprandial category needs pairs in both periods, and the others need readings in
        // both, since frequency is 0 without readings.
        const bool data = pp ? (p1.paare > 0 && p2.paare > 0) : (p1.frequenz > 0 && p2.frequenz > 0);
        if (!data) {
            c.pfeil = DiagPfeil::Keiner;
            c.pfeilText = notEnough;
        } else {
            const long long v1 = wert(k, p1), v2 = wert(k, p2);
            const bool higherIsBetter = k == DiagKategorie::Frequenz;
            // Differences below kGleich count as equal. Example: HbA1c 72 and 74 tenths differ by
            // 2, which is below 2.9, so the arrow is Gleich.
            if (double(std::llabs(v1 - v2)) < kGleich[i]) {
                c.pfeil = DiagPfeil::Gleich;
                c.pfeilText = GetLanguageText(179, name, t1, t2);
            } else if ((v1 < v2) == higherIsBetter) {
                c.pfeil = DiagPfeil::Besser;
                c.pfeilText = GetLanguageText(180, name, t1, t2);
            } else {
                c.pfeil = DiagPfeil::Schlechter;
                c.pfeilText = GetLanguageText(181, name, t1, t2);
            }
        }

        const bool rated = pp ? p2.paare > 0 : p2.frequenz > 0;
        if (rated) {
            c.note = c.stufe;
            c.smileyText = GetLanguageText(182, name, GetLanguageText(182 + c.stufe));
            // When period 1 has no data, the period 2 value is appended in brackets to the smiley
            // text.
            if (pp ? p1.paare == 0 : p1.n == 0)
                c.smileyText += QStringLiteral(" (") + t2 + QLatin1Char(')');
        } else {
            // Grade 5 marks a category left unrated for lack of period 2 data.
            c.note = 5;
            c.smileyText = notEnough;
        }
    }
    out.smiley4Tag.m_text = out.kategorie[3].smileyText;
    // schreiben copies shared data before writing, so later writes do not reach this copy.
    out.smiley4Tag.m_protokoll = out.ppProtokoll;
}

DiagnoseErgebnis DiagnoseAusfuehren(const DiagnoseEingabe &in, DiaryMonthReader &reader)
{
    DiagnoseErgebnis r;
    DiagnoseRechnen(in, reader, r);
    DiagnoseBewerten(in, r);
    return r;
}

DiagVorbereitung DiagnoseVorbereiten(const StatProfil &profil, const DiagAuftrag &auftrag, const QDate &heute,
                                     const QString &dataDirectory)
{
    DiagVorbereitung v;
    DiagnoseEingabe &in = v.eingabe;
    in.perioden = DiagPeriodenBestimmen(auftrag.zeitraum, heute, auftrag.start1, auftrag.start2, auftrag.end);
    // On an error only the error text is meaningful; the rest of the input stays unset.
    if (in.perioden.fehlerText) {
        v.fehlerText = in.perioden.fehlerText;
        return v;
    }
    in.ppIndex = std::clamp(auftrag.ppIndex, 0, kDiagPPAlleWerte);
    in.mahlzeit = DiagMahlzeitFenster(in.ppIndex, profil.slotTexts);
    in.bolusActionHours = profil.bolusActionHours;
    // Interpolation needs bolus action hours above 0. A request refused for that reason is
    // reported through interpolationAbgelehnt.
    in.interpolate = auftrag.interpolate && profil.bolusActionHours > 0;
    v.interpolationAbgelehnt = auftrag.interpolate && !in.interpolate;
    in.unit = profil.unit;
    in.convertUnits = profil.convertUnits;
    in.grenzwertHoch = StatGrenzwertHoch(profil.zielBis, profil.unit);
    in.defaultTimes = profil.defaultTimes;
    const LabFile lab(dataDirectory);
    in.grenzen = lab.diagnoseGrenzen();
    in.ppFenster = lab.ppFenster();
    return v;
}

namespace
{

QJsonObject periodeJson(const DiagPeriodeWerte &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("n"), double(p.n));
    o.insert(QStringLiteral("days"), double(p.tage));
    o.insert(QStringLiteral("frequency"), tenthsValue(p.frequenz));
    // HbA1c is null when the period had no readings.
    o.insert(QStringLiteral("hba1c"), p.hatHbA1c ? QJsonValue(tenthsValue(p.hba1c)) : QJsonValue());
    o.insert(QStringLiteral("stdDevMgdl"), tenthsValue(p.stabwMgdl));
    o.insert(QStringLiteral("ppRiseMgdl"), tenthsValue(p.anstiegMgdl));
    o.insert(QStringLiteral("pairs"), double(p.paare));
    return o;
}

const char *pfeilName(DiagPfeil p)
{
    switch (p) {
    case DiagPfeil::Besser:
        return "better";
    case DiagPfeil::Schlechter:
        return "worse";
    case DiagPfeil::Gleich:
        return "same";
    case DiagPfeil::Keiner:
        break;
    }
    return "none";
}

QJsonObject periodenJson(const QDate &from, const QDate &to)
{
    QJsonObject o;
    o.insert(QStringLiteral("from"), from.toString(Qt::ISODate));
    o.insert(QStringLiteral("to"), to.toString(Qt::ISODate));
    return o;
}

} // namespace

QJsonObject DiagnoseJson(const DiagnoseEingabe &in, const DiagnoseErgebnis &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("periods"), QJsonArray{periodenJson(r.perioden.start1, r.perioden.end1()),
                                                   periodenJson(r.perioden.start2, r.perioden.end)});
    QJsonObject limits;
    for (int k = 0; k < kDiagKategorien; ++k) {
        QJsonArray a;
        for (int i = 0; i < 3; ++i)
            a.append(in.grenzen.value(DiagKategorie(k), i));
        limits.insert(QString::fromLatin1(kJsonName[k]), a);
    }
    o.insert(QStringLiteral("limits"), limits);
    o.insert(QStringLiteral("period1"), periodeJson(r.periode[0]));
    o.insert(QStringLiteral("period2"), periodeJson(r.periode[1]));
    QJsonArray cats;
    for (int k = 0; k < kDiagKategorien; ++k) {
        const DiagKategorieErgebnis &c = r.kategorie[k];
        QJsonObject co;
        co.insert(QStringLiteral("name"), QString::fromLatin1(kJsonName[k]));
        co.insert(QStringLiteral("grade"), c.note);
        co.insert(QStringLiteral("arrow"), QString::fromLatin1(pfeilName(c.pfeil)));
        co.insert(QStringLiteral("text"), c.pfeilText);
        co.insert(QStringLiteral("smileyText"), c.smileyText);
        cats.append(co);
    }
    o.insert(QStringLiteral("categories"), cats);
    o.insert(QStringLiteral("ppProtokoll"), QJsonArray::fromStringList(r.ppProtokoll.lines()));
    return o;
}

QString DiagnoseText(const DiagnoseEingabe &in, const DiagnoseErgebnis &r)
{
    Q_UNUSED(in);
    QString s;
    // Two period lines come first, then for each category its caption, arrow name and grade,
    // followed by the arrow text and the smiley text.
    s += GetLanguageText(211, QStringLiteral("1")) + QStringLiteral(": ") + ShortDateText(r.perioden.start1) +
         QStringLiteral(" - ") + ShortDateText(r.perioden.end1()) + QLatin1Char('\n');
    s += GetLanguageText(211, QStringLiteral("2")) + QStringLiteral(": ") + ShortDateText(r.perioden.start2) +
         QStringLiteral(" - ") + ShortDateText(r.perioden.end) + QLatin1Char('\n');
    constexpr int kCaption[kDiagKategorien] = {195, 159, 160, 196};
    for (int k = 0; k < kDiagKategorien; ++k) {
        const DiagKategorieErgebnis &c = r.kategorie[k];
        s += GetLanguageText(kCaption[k]) + QLatin1Char(' ') + QString::fromLatin1(pfeilName(c.pfeil)) +
             QStringLiteral(", ") + QString::number(c.note) + QLatin1Char('\n');
        s += QStringLiteral("  ") + c.pfeilText + QLatin1Char('\n');
        s += QStringLiteral("  ") + c.smileyText + QLatin1Char('\n');
    }
    if (!r.ppProtokoll.isEmpty()) {
        r.ppProtokoll.appendTo(s, QLatin1Char('\n'));
        s += QLatin1Char('\n');
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// The protocol of meal pairs

namespace
{

// Builds protocol lines: one number cache and one date text per meal day for all lines asked for.
class ProtocolLines
{
  public:
    explicit ProtocolLines(int decimals) : m_numbers(decimals) {}

    static constexpr qsizetype kTypicalLength = 48;

    template <typename Paar> void append(QString &s, const Paar &p, const QString &zeiten)
    {
        // The date text is rebuilt only when the day changes. The isNull test covers the first
        // line even when its day equals the initial 0.
        if (p.tag != m_tag || m_date.isNull()) {
            m_tag = p.tag;
            m_date = ShortDateText(QDate::fromJulianDay(p.tag));
        }
        // Line format: "<date>: <meal time>: <value>  ->  <time>: <value>".
        s += m_date;
        s += QLatin1String(": ");
        s += QStringView(zeiten).mid(p.mealTime, p.mealTimeLength);
        s += QLatin1String(": ");
        m_numbers.append(s, p.mealValue);
        s += QLatin1String("  ->  ");
        s += QStringView(zeiten).mid(p.time, p.timeLength);
        s += QLatin1String(": ");
        m_numbers.append(s, p.value);
    }

  private:
    ProtocolNumbers m_numbers;
    qint64 m_tag = 0;
    QString m_date;
};

} // namespace

DiagPPProtokoll::Daten &DiagPPProtokoll::schreiben(int decimals)
{
    // Copy-on-write: data is created on first use and copied while another protocol shares it.
    if (!m_d || m_d.use_count() > 1)
        m_d = m_d ? std::make_shared<Daten>(*m_d) : std::make_shared<Daten>();
    m_d->decimals = decimals;
    return *m_d;
}

QString DiagPPProtokoll::at(qsizetype i) const
{
    QString s;
    if (i < 0 || i >= size())
        return s;
    // A fresh builder per call, so single lines share no number cache.
    ProtocolLines b(m_d->decimals);
    s.reserve(ProtocolLines::kTypicalLength);
    b.append(s, m_d->paare[size_t(i)], m_d->zeiten);
    return s;
}

QStringList DiagPPProtokoll::lines() const
{
    QStringList l;
    if (isEmpty())
        return l;
    l.reserve(size());
    ProtocolLines b(m_d->decimals);
    for (const Paar &p : m_d->paare) {
        QString s;
        s.reserve(ProtocolLines::kTypicalLength);
        b.append(s, p, m_d->zeiten);
        l.append(std::move(s));
    }
    return l;
}

void DiagPPProtokoll::appendTo(QString &s, QChar separator) const
{
    if (isEmpty())
        return;
    // Reserves for the typical line length plus one separator per line.
    s.reserve(s.size() + size() * (ProtocolLines::kTypicalLength + 1));
    ProtocolLines b(m_d->decimals);
    bool first = true;
    for (const Paar &p : m_d->paare) {
        if (!first)
            s += separator;
        first = false;
        b.append(s, p, m_d->zeiten);
    }
}

QString DiagPPProtokoll::join(QChar separator) const
{
    QString s;
    appendTo(s, separator);
    return s;
}

QString DiagPPTooltip::toString() const
{
    // The text, a blank line, then the protocol lines. With no pairs, the result ends in the two
    // line breaks.
    QString s = m_text;
    s += QLatin1String("\n\n");
    m_protokoll.appendTo(s, QLatin1Char('\n'));
    return s;
}
