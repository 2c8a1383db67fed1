#pragma once
// The "Statistik" page: period and time-slot options, the HbA1c interpolation switch, the date
// fields with the period shift buttons, and the picture with the statistics table or a chart.
#include "evaluation/Canvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsEngine.h"
#include "evaluation/StatisticsProfile.h"
#include "evaluation/mDiagramm.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class OrvDate;
class OrvProgressBar;
class frmZoom;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

// The picture the page and the zoom window draw into; it keeps its image like an auto-redraw
// picture box, and shows the hover label `lblDatenpunkt` over the points of its own chart.
class StatPictureWidget : public QWidget
{
    Q_OBJECT
  public:
    explicit StatPictureWidget(QWidget *parent = nullptr, bool zoom = false);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // The chart drawn last (its hover list) and the figures of its run.
    void setChart(DiagrammDaten chart, const Statistikergebnis &r, bool showHbA1c);
    const DiagrammDaten &chart() const { return m_chart; }
    // What the mouse at (x, y) pixels shows; places or hides the label.
    DiagrammHover hoverAt(const QPoint &pos);
    void hideDatenpunkt();
    QLabel *datenpunktLabel() const { return m_lblDatenpunkt; }

  signals:
    void resized();
    // Bottom strip and pie (page only): the text for lblAbschnitt.
    void hovered(const DiagrammHover &hover);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    QImage m_image;
    bool m_zoom;
    DiagrammDaten m_chart;
    Statistikergebnis m_result;
    bool m_showHbA1c = true;
    QLabel *m_lblDatenpunkt = nullptr;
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

    // Chart type (fbyGraf): 0 pie, 1 distribution, 2 table, 3 course, 4 shaded course, 5 ranges,
    // 6 AGP.
    int chartType() const { return m_chartType; }
    void setChartType(int type);
    // Writes the doctor's report of the page's current choices to `path`; shows what failed.
    bool writeDoctorReport(const QString &path);

    // Runs the statistics with the page's current choices into another picture (zoom window,
    // printed reports). Returns false when the choices do not allow a run (invalid dates).
    bool drawInto(Canvas &canvas, int chartType, StatistikDaten *data = nullptr,
                  DiagrammDaten *chart = nullptr);

    // The zoom window (fbZoom): cmdZoom opens and closes it.
    bool zoom() const;
    void setZoom(bool on);
    frmZoom *zoomWindow() const;
    // The chart data of the last drawing on the page's picture (PunkteHaupt, KlassenFarben).
    const DiagrammDaten &diagramm() const;

    // The figures of the last run (also LetztesStatistikergebnis()).
    const Statistikergebnis &ergebnis() const;
    const StatistikDaten &letzteDaten() const { return m_lastData; }
    const StatistikEingabe &letzteEingabe() const { return m_lastInput; }
    StatZeitraum zeitraum() const;
    int slotIndex() const;

    // Print and export (their handling lives with the reports).
    QPushButton *cmdDrucken() const { return m_cmdDrucken; }
    QPushButton *cmdExportieren() const { return m_cmdExportieren; }
    OrvProgressBar *pbarMain() const { return m_pbarMain; }
    QLabel *lblExcelMakro() const { return m_lblExcelMakro; }
    // The date fields' texts and the page's choices, for reports.
    QString vonText() const;
    QString bisText() const;
    bool interpolate() const;

  signals:
    // After every run on the page's picture.
    void statisticsUpdated();

  protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    void onPdf();
    void onHover(const DiagrammHover &hover);
    DiagrammKontext kontext() const;
    void drawZoom();
    void updateZoomCaption();

    StatProfil m_profil;
    bool m_profileRead = false;
    int m_chartType = 2;
    bool m_settingDates = false;

    enum class Shown { Nothing, Run, NichtAktuell };
    Shown m_shown = Shown::Nothing;
    StatistikEingabe m_lastInput;
    DiagrammKontext m_lastKontext;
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
    QToolButton *m_cmdGraf[6] = {};
    // "PDF": the doctor's report of the page's period.
    QToolButton *m_cmdPdf = nullptr;
    QToolButton *m_cmdZoom = nullptr;
    QPointer<frmZoom> m_zoom;
    StatPictureWidget *m_picture = nullptr;
    QLabel *m_lblAbschnitt = nullptr;
    QPushButton *m_cmdDrucken = nullptr;
    QPushButton *m_cmdExportieren = nullptr;
    OrvProgressBar *m_pbarMain = nullptr;
    QLabel *m_lblExcelMakro = nullptr;
};
