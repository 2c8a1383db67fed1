#pragma once
// The report host: answers the template engine's events for one print or export of a period
// from the month files, the profile, the statistics of the period and the pump file. It walks
// the period day by day and sheet by sheet (list 1: one record per non-empty sheet, list 2: one
// per used column, list 3: one per basal profile) and collects the picture placeholders that the
// print step replaces by charts. QtCore only: the pictures are drawn elsewhere.
#include "evaluation/StatisticsEngine.h"
#include "reports/cOrvParser.h"
#include "store/MonthFile.h"
#include "store/Profile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// Everything a report reads besides the month files, as the pages show it.
struct ReportKontext {
    QString dataDirectory;
    QDate von, bis;           // the period (inclusive)
    QString vonText, bisText; // the date fields' texts
    QDate heute;
    QString patientName;                  // profile name, or the selected patient's when that is empty
    QString unitCaption;                  // lblHeaderEinheit: "mg/dl" or "mmol/l"
    std::array<QString, 6> grenzwertText; // lblGrenzwert1..6 as shown
    std::array<double, 6> grenzwert{};    // the same as numbers
    QStringList slotTexts;                // the eight time-slot texts ("06:00-08:59" ...)
    ProfileData profile;
    bool convertUnits = false; // glucose cells into the profile's unit
    bool pumpActive = false;   // PumpeAktiv
    bool pageBreakSunday = false;
    QString decimalChar; // "DecimalChar": "," or "." changes list 2's numbers; else none
    QStringList defaultTimes;
    // The statistics of the period (table figures computed).
    StatistikEingabe eingabe;
    Statistikergebnis ergebnis;
};

// One picture placeholder as the print step draws it.
struct ReportBild {
    QString text; // the placeholder as it stands in the document
    bool basal = false;
    int chart = 0;             // statistics: chart type (fbyGraf)
    int slot = 7;              // statistics: time-slot option, above 7 counts as 7
    int width = 0, height = 0; // pixels, within 16 ... 4000
    int frame = 0;             // frame line width, 0: none
    int profile = 0;           // basal: profile ID
};
// Decodes a picture text; false when it does not fit the form (such a text is left alone).
bool ReportBildLesen(const QString &text, ReportBild &out);

class ReportHost : public cIOrvParserEvents
{
  public:
    ReportHost(cOrvParser &parser, ReportKontext kontext);

    // Resets the cursor to the start of the period (print and export step 5).
    void start();
    // Picture placeholders in order of first use, each once.
    const QStringList &bilder() const { return m_bilder; }
    // Called for every day the cursor passes (progress bar).
    std::function<void()> onStep;
    // Month files read so far (each is parsed once per report).
    int monthFilesRead() const { return m_filesRead; }
    const ReportKontext &kontext() const { return m_k; }

    void NeedListData(qint16 &ListNr, QStringList &Fieldname, QStringList &Value, bool &EndOfList,
                      bool &Cancel) override;
    void NeedData(QString &Fieldname, QString &Value, bool &Cancel) override;
    void EvalIF(QString &IfStatement, bool &IsStatementTrue, bool &Cancel) override;

  private:
    struct Tag {
        std::array<QString, 8> rows; // times .. pressure as "#" rows, remark as stored
        std::array<DayRow, 7> cells;
        Tagessummen summen;
        bool leer = true;
    };
    const DayRecord *dayRecord(const QDate &date);
    void readSheet(const QDate &date, int sheet, Tag &out, int &ns);
    void tagFuerDruckLaden();
    void advance();
    bool pastEnd() const { return m_cursor > m_k.bis; }
    QString general(const QString &upper, const QString &raw) const;
    bool grid(const QString &upper, const QString &raw, QString &value);
    QString list2(const QString &upper) const;
    QString klassenWert(int k, int n) const;
    QString bild(const QString &upper);
    QString perDay(double sum) const;
    int wertKlasse(double v) const;
    QString numeric(const QString &cell) const;
    QString exportDecimal(const QString &text) const;

    cOrvParser &m_p;
    ReportKontext m_k;

    // Cursor and the loaded report day.
    QDate m_cursor;
    int m_sheet = 0;
    int m_ns = 0;
    Tag m_tag;
    // The sheet m_tag holds (REMARK loads it ahead; the next record must not read it again).
    QDate m_loadedDate;
    int m_loadedSheet = -1;
    int m_column = -1;

    // The month being walked (one parse per file and report).
    int m_monthKey = -1;
    QVector<DayRecord> m_month;
    std::array<int, 32> m_dayIndex{};
    int m_filesRead = 0;

    // Pictures and the pump list.
    QStringList m_bilder;
    QString m_firstBasalText;
    std::vector<int> m_profileIds;
    std::vector<QString> m_profileNames;
    QString m_pumpType;
    int m_profileIndex = 0;
    bool m_pumpListRunning = false;
};
