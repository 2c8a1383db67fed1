#pragma once
// The diagnosis: two adjoining periods of equal length compared in four categories
// (measurement frequency, estimated HbA1c, standard deviation, postprandial rise), each rated
// with a trend between the periods and a grade of the second period against the limits kept
// in the laboratory file. Plain inputs in, plain results out; no widgets.
#include "evaluation/StatisticsEngine.h"
#include "pump/LabFile.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class DiaryMonthReader;
struct StatProfil;

// Choices of the period length: 1 day, 1 week, 2/4/6 weeks, 2/3 months, free dates.
inline constexpr int kDiagZeitraeume = 8;
inline constexpr int kDiagDreiMonate = 6;
inline constexpr int kDiagFreierZeitraum = 7;
// Days of each period for a choice; 0 for the free dates.
int DiagZeitraumTage(int zeitraum);

// The two periods: [start1, start2 - 1] and [start2, end].
struct DiagPerioden {
    int zeitraum = kDiagDreiMonate; // the choice in effect (free dates that are not valid give 3 months)
    int fehlerText = 0;             // 209: free dates out of order, nothing to compute
    QDate start1, start2, end;
    QDate end1() const { return start2.addDays(-1); }
};
// Fixed choices end today; free dates are used as they are when all three are valid dates.
DiagPerioden DiagPeriodenBestimmen(int zeitraum, const QDate &heute, const QDate &start1, const QDate &start2,
                                   const QDate &end);

// Meal windows of the postprandial category: 0 breakfast, 1 lunch, 2 dinner (from the start of
// the "before" slot to the end of the "after" slot), 3 the whole day.
inline constexpr int kDiagPPAlleWerte = 3;
StatZeitfenster DiagMahlzeitFenster(int ppIndex, const QStringList &slotTexts);

struct DiagnoseEingabe {
    DiagPerioden perioden;
    int ppIndex = kDiagPPAlleWerte;
    StatZeitfenster mahlzeit; // the whole day unless set
    PPFenster ppFenster;
    bool interpolate = false; // "HbA1c interpolieren" of the statistics page
    int bolusActionHours = 0;
    QString unit = QStringLiteral("mg/dl");
    bool convertUnits = false;
    double grenzwertHoch = 200; // meal readings at or above it start no pair
    QStringList defaultTimes;
    Diagnosegrenzen grenzen = Diagnosegrenzen::standard();

    int decimals() const { return unit == QLatin1String("mg/dl") ? 0 : 1; }
    bool interpolationInEffect() const { return interpolate && bolusActionHours > 0; }
};

// Figures of one period. Frequency, HbA1c, deviation and rise are whole tenths, rounded half up
// in decimal; deviation and rise in mg/dl.
struct DiagPeriodeWerte {
    long long n = 0;     // readings
    long long tage = 0;  // days with readings
    long long paare = 0; // postprandial pairs
    long long frequenz = 0;
    bool hatHbA1c = false;
    long long hba1c = 0;
    long long stabwMgdl = 0;
    long long anstiegMgdl = 0;
};

enum class DiagPfeil { Keiner, Besser, Schlechter, Gleich };

struct DiagKategorieErgebnis {
    int stufe = 4;                       // grade of the period-2 value (1 best .. 4 worst)
    int note = 5;                        // the smiley's grade: stufe, or 5 for not enough data
    DiagPfeil pfeil = DiagPfeil::Keiner; // Keiner: not enough data
    QString pfeilText;
    QString smileyText;
};

struct DiagnoseErgebnis;

// The evaluated meal pairs, kept as plain data by the walk; their protocol lines
// ("date: time: value  ->  time: value") are built when asked for, in the locale in effect then.
// Copies share the pairs.
class DiagPPProtokoll
{
  public:
    qsizetype size() const { return m_d ? qsizetype(m_d->paare.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    QString at(qsizetype i) const;
    QString operator[](qsizetype i) const { return at(i); }
    QStringList lines() const;
    QString join(QChar separator) const;
    // The lines with a separator between them, added to s.
    void appendTo(QString &s, QChar separator) const;

  private:
    struct Paar {
        qint64 tag = 0; // Julian day of the meal reading
        double mealValue = 0, value = 0;
        qsizetype mealTime = 0, time = 0; // offsets into Daten::zeiten
        int mealTimeLength = 0, timeLength = 0;
    };
    struct Daten {
        std::vector<Paar> paare;
        QString zeiten; // the time texts of all pairs, one after the other
        int decimals = 0;
    };
    std::shared_ptr<Daten> m_d;

    Daten &schreiben(int decimals);
    friend void DiagnoseRechnen(const DiagnoseEingabe &in, DiaryMonthReader &reader, DiagnoseErgebnis &out);
};

// The postprandial smiley's tooltip: its text, two line breaks and the protocol, put together
// when asked for (the protocol can run to thousands of lines).
class DiagPPTooltip
{
  public:
    QString toString() const;
    friend bool operator==(const DiagPPTooltip &a, const QString &b) { return a.toString() == b; }

  private:
    QString m_text;
    DiagPPProtokoll m_protokoll;
    friend void DiagnoseBewerten(const DiagnoseEingabe &in, DiagnoseErgebnis &out);
};

struct DiagnoseErgebnis {
    DiagPerioden perioden;
    DiagPeriodeWerte periode[2];
    DiagKategorieErgebnis kategorie[kDiagKategorien];
    DiagPPProtokoll ppProtokoll; // one line per evaluated pair, without line breaks
    DiagPPTooltip smiley4Tag;
};

// The walk over both periods: figures and the protocol of meal pairs.
void DiagnoseRechnen(const DiagnoseEingabe &in, DiaryMonthReader &reader, DiagnoseErgebnis &out);
// Grades, trends and their texts (language texts, numbers in the current locale).
void DiagnoseBewerten(const DiagnoseEingabe &in, DiagnoseErgebnis &out);
DiagnoseErgebnis DiagnoseAusfuehren(const DiagnoseEingabe &in, DiaryMonthReader &reader);

// Grade 1..4 of a period's value in a category.
int DiagStufe(DiagKategorie k, const DiagPeriodeWerte &p, const Diagnosegrenzen &g);
// A value in whole tenths, rounded half up as the decimal the value stands for (1.45 -> 15).
long long DiagZehntel(double value);

// The page's and the command line's request: the choices, checked and resolved.
struct DiagAuftrag {
    int zeitraum = kDiagDreiMonate;
    QDate start1, start2, end; // the three date fields (invalid: empty or not a date)
    int ppIndex = kDiagPPAlleWerte;
    bool interpolate = false;
};
struct DiagVorbereitung {
    int fehlerText = 0;                  // 209: stop without an analysis
    bool interpolationAbgelehnt = false; // no bolus insulin with an action time
    DiagnoseEingabe eingabe;
};
// Reads the grade limits and the postprandial window of the data directory's laboratory file.
DiagVorbereitung DiagnoseVorbereiten(const StatProfil &profil, const DiagAuftrag &auftrag, const QDate &heute,
                                     const QString &dataDirectory);

QJsonObject DiagnoseJson(const DiagnoseEingabe &in, const DiagnoseErgebnis &r);
// The same as plain text lines.
QString DiagnoseText(const DiagnoseEingabe &in, const DiagnoseErgebnis &r);
