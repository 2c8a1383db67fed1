#pragma once
// Period statistics of the blood glucose diary: the walk over days and sheets, time slots,
// value classes, hypoglycaemia marks, the HbA1c estimate with gap interpolation and the
// period sums of the table view. Plain inputs in, plain results out; no widgets.
#include "evaluation/Statistikergebnis.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class DiaryMonthReader;

// The period options of the statistics page.
enum class StatZeitraum { Wochen2 = 0, Wochen4, Wochen6, Monate2, Monate3, AlleWerte, Von };

// Days back from the end date: 14, 30, 45, 60, 90; -1 for "Alle Werte" and "Von".
int ZeitraumTage(StatZeitraum z);

struct StatPeriode {
    int fehlerText = 0; // 23 / 24: invalid "Von" / "bis" date, nothing to compute
    QDate start;        // invalid for "Alle Werte" without any reading: no day is read
    QDate end;
    // Days in the period (end - start + 1); 0 when the start is unknown.
    int tage() const { return start.isValid() && end.isValid() ? int(start.daysTo(end)) + 1 : 0; }
};
// von / bis are the date fields' dates (invalid when a field is empty or holds no date).
StatPeriode StatPeriodeBestimmen(StatZeitraum z, const QDate &heute, const QDate &von, const QDate &bis,
                                 const QDate &erstesDatum);

// A time slot "from-to" as the slot options carry it.
struct StatZeitfenster {
    QString from = QStringLiteral("00:00");
    QString to = QStringLiteral("23:59");
    bool allDay = true;
    bool contains(const QString &time24) const; // both ends included; wraps midnight when from > to
    // The same on time keys (hour * 100 + minute, as StatZeitKey gives them).
    bool containsKey(int key) const;
    int fromKey = 0, toKey = 2359;
};
// "hh:mm" (as To24h gives it) as hour * 100 + minute; text order and key order agree.
int StatZeitKey(QStringView time24);
StatZeitfenster StatZeitfensterAus(const QString &text);
inline constexpr int kSlotAlleZeiten = 7;

// The "high" band threshold the day sheet shows beside the target range.
double StatGrenzwertHoch(double zielBis, const QString &unit);

struct StatistikEingabe {
    QDate start, end;
    int slotIndex = kSlotAlleZeiten;
    QString slotText = QStringLiteral("00:00-23:59");
    bool interpolate = false; // "HbA1c interpolieren"
    int bolusActionHours = 0; // action time of the selected bolus insulin
    int chartType = 2;        // fbyGraf: 0 pie, 1 distribution, 2 table, 3/4 course, 5 ranges, 6 AGP
    QString unit = QStringLiteral("mg/dl");
    bool convertUnits = false;    // "BZ-Werte automatisch umrechnen"
    double grenzwertZielVon = 50; // class bounds: target from, target to, "high"
    double grenzwertZielBis = 150;
    double grenzwertHoch = 200;
    double weight = 0;        // kg; not above 0: no weight entered
    bool pumpActive = false;  // PumpeAktiv
    QStringList defaultTimes; // the eight default column times
    // Display only (table and text lines).
    bool bolus2Named = false; // a second bolus insulin is chosen
    bool basal2Named = false; // a second basal insulin is chosen
    double limitHbA1c = 7;
    double limitInsulinKG = 1;
    bool showHbA1c = true; // "ShowA1C"

    int decimals() const { return unit == QLatin1String("mg/dl") ? 0 : 1; }
    // Interpolation runs only for "Alle Zeiten" with a bolus insulin that has an action time.
    bool interpolationInEffect() const
    {
        return interpolate && slotIndex == kSlotAlleZeiten && bolusActionHours > 0;
    }
};

// Gap interpolation of the HbA1c estimate: every whole hour inside a gap of more than three
// hours between two counted readings gets one value on the line between them; after a bolus
// at a falling pair the fall takes the insulin's action time and the value then stays flat.
class LueckenInterpolation
{
  public:
    explicit LueckenInterpolation(int actionHours);
    // One counted reading: its hour (0..23), value and the bolus noted with it.
    void add(int hour, double value, double bolus);
    double sum() const { return m_sum; }
    int count() const { return m_count; }
    // Starts a new sum and count; the previous reading stays, so a gap that spans the start
    // of a new period is still filled (the diagnosis compares two adjoining periods).
    void resetSum()
    {
        m_sum = 0;
        m_count = 0;
    }
    // Tests: the interpolated values in order.
    void setTrace(std::vector<double> *trace) { m_trace = trace; }

  private:
    void put(double v);
    int m_a;
    bool m_hasPrev = false;
    int m_prevHour = 0;
    double m_prevValue = 0;
    double m_prevBolus = 0;
    double m_sum = 0;
    int m_count = 0;
    std::vector<double> *m_trace = nullptr;
};

// Readings of one glucose cell (0 when it does not count): "-" is 55 mg/dl, "--" 40 mg/dl in
// the given unit; numbers that cannot be a reading (not finite, absurdly large) read as 0.
double StatGlucoseWert(const QString &cell, const QString &unit);
// A diary number (BE, insulin) through EvaluateCell and ParseNumber; absurd values read as 0.
double StatZellenWert(const QString &cell);

// DrawStatistiken without the drawing: fills the result record (fields reset as the run
// prescribes, the others kept when nothing is counted) and the run data. Returns
// pbWerteVorhanden.
bool StatistikBerechnen(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r,
                        StatistikDaten &out);
// StatistikBerechnen and, when readings were counted, the table figures in the same pass over
// the month files (what the table view needs).
bool StatistikTabelleBerechnen(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r,
                               StatistikDaten &out);
// Period sums of the table view (BE, insulin, insulin per kg, pump events).
void TagesmittelBerechnen(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r);
// What the table view computes: the period sums and StatTage.
void TabellenwerteBerechnen(const StatistikEingabe &in, DiaryMonthReader &reader, Statistikergebnis &r);

// First date with readings, going back from `heute` until more than 100 days in a row are empty.
QDate ErstesDatumSuchen(DiaryMonthReader &reader, const QDate &heute);
// The same, cached per data directory for the life of the program (only a found date is kept).
// Without force and without a cached date it returns an invalid date.
QDate fErstesDatum(const QString &dataDirectory, bool force);
void fErstesDatumVergessen(); // drops the cache (patient data replaced, tests)

// Day functions of the report's day list; rows in the order times, readings, acetone, BE,
// bolus, basal, blood pressure, remark.
struct Tagessummen {
    double be = 0, bolus1 = 0, bolus2 = 0, basal1 = 0, basal2 = 0;
};
Tagessummen fTagessummen(const QStringList &rows);
bool fTagIstLeer(const QStringList &rows);

// The data point text of the charts: day index (3 digits), time padded to 6, value to 1 decimal.
QString StatDatenpunktText(const StatDatenpunkt &p);
// StatDatenpunkte: the texts of a run's points, indexed from 1 (position 0 stays empty).
QStringList StatDatenpunkteTexte(const StatistikDaten &data);

// The walk's readers of single diary cells, for other walks over the same rows (diagnosis).
// They take the reader's byte form (DiaryText, see DiaryMonthReader.h).
struct DiaryText;
// A "#" row as eight cells (missing cells empty).
void StatZellenZerlegen(const DiaryText &row, DiaryText *cells8);
// A glucose cell as the walk reads it (0: does not count).
double StatGlukoseZelle(const DiaryText &cell, const QString &unit);
// DetectUnit of a row's eight cells: "mg/dl" or "mmol/l".
QString StatZeilenEinheit(const DiaryText *cells8);
// Time key (hour * 100 + minute, as StatZeitKey of To24h) of a trimmed time cell.
int StatZeitZelle(const DiaryText &time);
