#pragma once
// The "Diagnose" page: two adjoining periods compared in four categories, with a trend arrow
// and a grade smiley for each, the settings dialog and the help box.
#include "evaluation/DiagnosisEngine.h"

#include <QWidget>

class DiagBildWidget;
class OrvDate;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QGroupBox;
class QToolButton;

class DiagnosisPage : public QWidget
{
    Q_OBJECT
  public:
    explicit DiagnosisPage(QWidget *parent = nullptr);

    // cmdAktualisieren: reads the limits, resolves the periods and rates them.
    void analyse();
    const DiagnoseErgebnis &ergebnis() const { return m_result; }
    bool hasResult() const { return m_hasResult; }

    // Where "HbA1c interpolieren" is read (the statistics page's check box; without one the
    // page's own choice below is used).
    void setInterpolate(bool on) { m_interpolate = on; }

    // The notice that the page gives no therapy advice comes once per program run.
    static void resetTherapyNotice();

  private:
    void buildUi();
    void applyTexts();
    void setDates(const DiagPerioden &p);
    void onDateChanged();
    void onZeitraumActivated(int index);
    void onPPActivated();
    void showPicture(int category, bool smiley);
    void help();
    void settings();
    QCheckBox *statisticsHbA1c() const;
    // Lab HbA1c against the estimate and GMI of the 90 days before each lab date.
    void fillLabComparison();

    DiagnoseErgebnis m_result;
    bool m_hasResult = false;
    bool m_interpolate = false;
    bool m_settingDates = false;

    QLabel *m_lblEntwicklung = nullptr;
    QLabel *m_lblVergleich = nullptr;
    QComboBox *m_cboZeitraum = nullptr;
    QLabel *m_lblZeitraum1 = nullptr;
    QLabel *m_lblZeitraum2 = nullptr;
    OrvDate *m_von = nullptr;
    OrvDate *m_erster = nullptr;
    OrvDate *m_bis = nullptr;
    QLabel *m_lblTrend = nullptr;
    QLabel *m_lblBewertung = nullptr;
    QLabel *m_lblDiag[kDiagKategorien] = {};
    DiagBildWidget *m_imgDiag[kDiagKategorien] = {};
    DiagBildWidget *m_imgSmiley[kDiagKategorien] = {};
    QComboBox *m_cboPP = nullptr;
    QPushButton *m_cmdAktualisieren = nullptr;
    QPushButton *m_cmdEinstellungen = nullptr;
    QPushButton *m_cmdLaborwerte = nullptr;
    QToolButton *m_cmdHilfe = nullptr;
    QGroupBox *m_fraLabor = nullptr;
    QTableWidget *m_tblLabor = nullptr;
    QLabel *m_lblKeinLabor = nullptr;
};
