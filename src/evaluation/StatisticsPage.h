#pragma once
// The "Statistik" page: period and time-slot options, the HbA1c interpolation switch, the date
// fields with the period shift buttons, and the picture with the statistics table or a chart.
#include "evaluation/Canvas.h"
#include "evaluation/StatisticsEngine.h"
#include "evaluation/StatisticsProfile.h"

#include <QImage>
#include <QWidget>
#include <memory>

class OrvDate;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

// The picture the page draws into; it keeps its image like an auto-redraw picture box.
class StatPictureWidget : public QWidget
{
    Q_OBJECT
  public:
    explicit StatPictureWidget(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

  signals:
    void resized();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    QImage m_image;
};

class StatisticsPage : public QWidget
{
    Q_OBJECT
  public:
    explicit StatisticsPage(QWidget *parent = nullptr);
    ~StatisticsPage() override;

    // Called by the main window when the tab is entered: the profile is read again, then the
    // statistics are refreshed unless "Alle Werte" is selected.
    void enterPage();
    // cmdAktualisieren.
    void refresh();
    // "Alle Werte": computes when the first reading is at most 1000 days back, otherwise shows
    // "Nicht aktuell!" until the user presses "Aktualisieren".
    void alleWerteZeigen();

    // Chart type (fbyGraf): 0 pie, 1 distribution, 2 table, 3 course, 4 shaded course.
    int chartType() const { return m_chartType; }
    void setChartType(int type);

    // Runs the statistics with the page's current choices into another picture (zoom window,
    // printed reports). Returns false when the choices do not allow a run (invalid dates).
    bool drawInto(Canvas &canvas, int chartType, StatistikDaten *data = nullptr);

    // The figures of the last run (also LetztesStatistikergebnis()).
    const Statistikergebnis &ergebnis() const;
    const StatistikDaten &letzteDaten() const { return m_lastData; }
    const StatistikEingabe &letzteEingabe() const { return m_lastInput; }
    StatZeitraum zeitraum() const;
    int slotIndex() const;

  signals:
    // After every run on the page's picture.
    void statisticsUpdated();

  private:
    void buildUi();
    void applyTexts();
    void readProfile();
    bool prepare(int chartType, StatistikEingabe &in);
    void runOnPage();
    void repaintPicture();
    void setDates(const QDate &von, const QDate &bis);
    void shiftPeriod(int direction);
    void onPeriodClicked(StatZeitraum z);
    void onSlotClicked();
    void onHbA1cClicked();
    void onDateChanged();
    void onChartButton(int index);

    StatProfil m_profil;
    bool m_profileRead = false;
    int m_chartType = 2;
    bool m_settingDates = false;

    enum class Shown { Nothing, Run, NichtAktuell };
    Shown m_shown = Shown::Nothing;
    StatistikEingabe m_lastInput;
    StatistikDaten m_lastData;
    Statistikergebnis m_lastResult;

    QRadioButton *m_period[7] = {};
    QRadioButton *m_slots[8] = {};
    OrvDate *m_von = nullptr;
    OrvDate *m_bis = nullptr;
    QLabel *m_lblBis = nullptr;
    QLabel *m_lblVon = nullptr;
    QGroupBox *m_fraZeiten = nullptr;
    QCheckBox *m_chkHbA1c = nullptr;
    QPushButton *m_cmdAktualisieren = nullptr;
    QToolButton *m_cmdPrev = nullptr;
    QToolButton *m_cmdNext = nullptr;
    QToolButton *m_cmdGraf[4] = {};
    StatPictureWidget *m_picture = nullptr;
    QLabel *m_lblAbschnitt = nullptr;
};
