#pragma once
// Figures of the last statistics run, read by the charts, the reports and the CLI.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Count per pump event code, in the order the codes were first met.
class PumpenEreignisListe
{
  public:
    void add(const QString &code);
    int count(const QString &code) const; // 0 when absent
    bool exists(const QString &code) const { return indexOf(code) >= 0; }
    int size() const { return int(m_items.size()); }
    const QList<QPair<QString, int>> &items() const { return m_items; }
    void clear() { m_items.clear(); }
    bool operator==(const PumpenEreignisListe &o) const { return m_items == o.m_items; }

  private:
    int indexOf(const QString &code) const;
    QList<QPair<QString, int>> m_items;
};

struct Statistikergebnis {
    double StatAnzahl = 0;
    double StatNiedrigster = 0;
    double StatHoechster = 0;
    double StatMittelwert = 0;
    double StatStabw = 0;
    double StatHbA1c = 0;
    double StatHyposLeicht = 0;
    double StatHyposSchwer = 0;
    int StatTage = 0; // non-zero only after the table figures were computed
    double StatSummeBE = 0;
    double StatSummeBolus = 0;
    double StatSummeBolus2 = 0;
    double StatSummeBasal = 0;
    double StatSummeBasal2 = 0;
    double StatInsulinKG = 0; // -1: no weight; 0: no insulin day
    PumpenEreignisListe PumpenEreignisse;

    // Consensus figures of every run, empty when it counted no reading (CV: fewer than two).
    // Percentages as shown (one decimal, the five adding up to 100.0).
    std::optional<double> StatTirVeryLow;
    std::optional<double> StatTirLow;
    std::optional<double> StatTirInRange;
    std::optional<double> StatTirHigh;
    std::optional<double> StatTirVeryHigh;
    std::optional<double> StatGmi; // %, from the mean of the counted readings
    std::optional<double> StatCv;  // %, StatStabw / that mean
    std::optional<double> StatReadingsPerDay;
    std::optional<int> StatDaysWithReadings;
    long long StatTirAnzahl[5] = {0, 0, 0, 0, 0}; // readings per band, lowest first
    // At least 14 days with readings and 67 readings a day: the bands may be read as time.
    bool StatTirSensor = false;
    // The five shown percentages, lowest band first (0 when empty).
    double tirProzent(int band) const;
};

// One counted reading for the charts. dayIndex: 1 = last day of the period.
struct StatDatenpunkt {
    int dayIndex = 0;
    int hour = 0; // normalised time of the reading
    int minute = 0;
    double value = 0;
    QString time() const { return QString::asprintf("%02d:%02d", hour, minute); } // "hh:mm"
};

// Everything a run produces besides the result record.
struct StatistikDaten {
    bool werteVorhanden = true;             // pbWerteVorhanden
    bool printHbA1c = false;                // pbPrintHbA1c: slot "Alle Zeiten"
    bool interpolated = false;              // interpolation was in effect
    int interpolatedValues = 0;             // m
    int klassen[4] = {0, 0, 0, 0};          // C0..C3
    long long baender[5] = {0, 0, 0, 0, 0}; // readings per consensus band, lowest first
    bool sensorDaten = false;               // StatTirSensor of the run
    // The counted readings for the charts (not for the pie); StatDatenpunkteTexte gives the
    // classic text form.
    std::vector<StatDatenpunkt> punkte;
};

// The record of the last run (owned for the life of the program; the page writes it).
Statistikergebnis &LetztesStatistikergebnis();
