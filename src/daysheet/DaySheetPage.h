#pragma once
// The "Übersicht" page: one sheet of one day with its glucose chart, entry rows and remark.
// A view over DaySheetState; the rules live in DaySheetRules, BolusSuggestion,
// ColumnOperations, DaySheetActions and the month-file routines.
#include "daysheet/BolusSuggestion.h"
#include "daysheet/DaySheetRules.h"
#include "pump/BasalProfiles.h"
#include "store/DaySheetState.h"
#include "store/Profile.h"

#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class GlucoseChartWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class frmBemerkung;

class DaySheetPage : public QWidget
{
    Q_OBJECT
  public:
    explicit DaySheetPage(QWidget *parent = nullptr);
    ~DaySheetPage() override;

    // ---- Main window API --------------------------------------------------------------------
    // Entering the tab: colours, load the current day, clear the change flag.
    void enterPage();
    // Leaving the tab: commits an open entry box and saves a changed day. False when the user
    // must stay (an entry box holds an invalid value or the day could not be written).
    bool leavePage();
    // Saves when changed (with or without the "-LastUpd" stamp). False on a failed write.
    bool saveIfChanged(bool withStamp = true);
    // Before a sync pass: saves a changed day with its stamp, taken from the time of the edit
    // (`atChangeTime`) or now.
    bool saveForSync(bool atChangeTime);
    void hideBolusSuggestion();
    // Shows or hides the acetone and blood-pressure rows from the settings.
    void arrangeRows();
    // Settings page closed: visibility, colours, default times, suggestion time, clock mode.
    void settingsChanged();
    // The profile as read (target range, unit, factors, rules, insulins, type, weight).
    void setProfile(const ProfileData &profile);
    void reloadProfile();
    // Pump mode. A change saves a changed day in the old mode first and then shows it again in
    // the new one, so a day's profile marker is neither lost nor shown as text.
    void setPumpMode(bool on);
    bool pumpMode() const { return m_pumpMode; }
    // Reads the pump file: pump mode, the weekday profiles and the basal pick list.
    void reloadPump();
    void setMeterImportVisible(bool visible);
    // Shows another date without saving (calendar choice, patient change).
    void showDate(const QDate &date);
    // F1: opens the help document.
    void openHelp();

    QDate currentDate() const { return m_state.date; }
    int currentSheet() const { return m_state.sheet; }
    bool isChanged() const { return m_state.changed(); }
    DaySheetState &state() { return m_state; }
    const DaySheet::GlucoseBands &bands() const { return m_bands; }
    DaySheet::Cell currentCell() const { return m_cell; }

    // Pump entries: the basal/bolus field of a column (grid rows RowBolus, RowBasal) and the
    // remark field, for the pick lists and the bolus panel to write into.
    QLineEdit *entryField(int gridRow, int column) const { return field(gridRow, column); }
    QPlainTextEdit *remarkField() const { return m_remark; }

    // Tests and embedding: replaces the calendar window (returns the chosen date or nothing).
    void setCalendarChooser(std::function<std::optional<QDate>(const QDate &)> chooser);

    // ---- Commands (also bound to the buttons) -----------------------------------------------
    void previousDay() { stepDays(-1); }
    void nextDay() { stepDays(1); }
    void previousWeek() { stepDays(-7); }
    void nextWeek() { stepDays(7); }
    void chooseDate();
    bool save();
    void nextSheet();
    void previousSheet();
    void compressSheet();
    void openRemarkDialog();
    void startNutrition();

    void openGlucoseEntry(int column, int band, bool byKeyboard = false);
    bool commitGlucoseEntry();
    void openTimeEntry(int column);
    bool commitTimeEntry();
    void cancelTimeEntry();
    void timeEntryNow();
    void setHeaderToNow(int column);
    void openPressureEntry(int column);
    bool commitPressureEntry();
    bool commitOpenEntries();
    void moveCell(DaySheet::Direction direction);
    void deleteColumn();
    void insertColumn();
    void sortColumns();
    void suggestBolus(int column);

  signals:
    void syncPauseRequested();
    void syncResumeRequested();
    void meterImportRequested();
    // Pump mode: a bolus or basal field (grid row) of a column received the focus.
    void pumpFieldEntered(int gridRow, int column);
    // After a day was loaded for display (the pump's automatic basal profile hooks here).
    void dayShown(const QDate &date);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void buildUi();
    // Pump mode (DaySheetPump.cpp).
    void buildPumpControls();
    void showPumpList(int row, int column);
    void hidePumpLists();
    void focusPumpList(int row, int column);
    void placeBelow(QWidget *popup, QWidget *anchor);
    void basalChosen(QListWidgetItem *item);
    void bolusChosen(QListWidgetItem *item);
    void savePumpBolus();
    void cancelPumpBolus();
    void autoInsertBasalProfile();
    void showBasalRow();
    void stepDays(int days);
    bool saveSheetIfChanged();
    bool saveDay(bool withStamp, const QDateTime &changeTime = QDateTime());
    void loadCurrent();
    void refreshControls();
    void refreshSheetButtons();
    void placeGlucoseValue(int column);
    void applySheetColours();
    void applyRowCaptions();
    void setFieldEdited(QWidget *field, bool edited);
    void updateInsulinTooltip(int row, int column);
    void fieldChanged(int row, int column, const QString &text);
    void fieldFocusIn(int row, int column, bool selectAll);
    void fieldFocusOut(int row, int column);
    void setHeader(int column, const QString &time);
    void showEntryError(QLineEdit *box, const QString &message);
    void positionOverlays();
    void placeGlucoseBox();
    int currentColumnIndex() const { return m_state.sheet * kColumns + m_timeColumn - 1; }
    void runColumnOperation(int op);
    QLineEdit *field(int row, int column) const;
    DaySheet::BolusInputs bolusInputs(int column) const;
    bool acetoneVisible() const;
    bool pressureVisible() const;

    DaySheetState m_state;
    ProfileData m_profile;
    DaySheet::GlucoseBands m_bands;
    DaySheet::Cell m_cell;
    bool m_pumpMode = false;
    bool m_binding = false; // controls are being filled: no change tracking
    bool m_committingGlucose = false;
    bool m_committingPressure = false;
    bool m_moving = false;
    bool m_placing = false;
    int m_glucoseColumn = 0; // column of the open glucose box, 0 = closed
    int m_glucoseBand = 3;   // band of the cell it covers
    bool m_prefilled = false;
    QString m_prefillText;
    int m_timeColumn = 0;     // column of the open time box, 0 = closed
    int m_pressureColumn = 0; // column of the open pressure box, 0 = closed
    std::function<std::optional<QDate>(const QDate &)> m_calendarChooser;

    // Controls
    QLabel *m_caption = nullptr;
    std::array<QLabel *, 8> m_headers{};
    GlucoseChartWidget *m_chart = nullptr;
    std::array<QLabel *, 6> m_thresholds{};
    QLabel *m_unitLabel = nullptr;
    std::array<std::array<QLineEdit *, 8>, 4> m_fields{}; // acetone, BE, bolus, basal
    std::array<QLabel *, 8> m_pressure{};
    std::array<QLabel *, 6> m_rowCaptions{}; // acetone, BE, bolus, basal, pressure, remark
    QPlainTextEdit *m_remark = nullptr;
    QLineEdit *m_glucoseBox = nullptr;
    QLineEdit *m_timeBox = nullptr;
    QFrame *m_timeFrame = nullptr;
    QLineEdit *m_pressureBox = nullptr;
    QFrame *m_bolusFrame = nullptr;
    QLabel *m_bolusCaption = nullptr;
    QLabel *m_bolusTarget = nullptr;
    QLabel *m_bolusFactor = nullptr;
    QLabel *m_bolusMeal = nullptr;
    QLabel *m_bolusTotal = nullptr;
    QTimer *m_bolusTimer = nullptr;
    int m_bolusColumn = 0;
    QPushButton *m_cmdPrevSheet = nullptr;
    QPushButton *m_cmdNextSheet = nullptr;
    QPushButton *m_cmdCompress = nullptr;
    QPushButton *m_cmdMeter = nullptr;
    QPushButton *m_cmdNutrition = nullptr;
    QList<QWidget *> m_acetoneRow;  // caption and fields, hidden together
    QList<QWidget *> m_pressureRow; // caption and labels, hidden together
    frmBemerkung *m_remarkDialog = nullptr;

    // Pump mode
    PumpFile m_pump{QString()};
    QVector<BasalListEntry> m_basalList;
    std::optional<bool> m_autoInsert; // "AutoInsertBasalProfile", read once
    int m_pumpenSpalte = -1;          // column whose box opened the shown list or panel
    int m_bolusKind = 0;              // the panel: 0 dual, 1 delayed bolus
    QListWidget *m_lstPumpeBasal = nullptr;
    QListWidget *m_lstPumpeBolus = nullptr;
    QFrame *m_picPumpeBolus = nullptr;
    QLabel *m_lblPumpeTitel = nullptr;
    QLabel *m_lblPumpeNormal = nullptr;
    QLineEdit *m_txtPumpeBolusNormal = nullptr;
    QLineEdit *m_txtPumpeVerzoegerterBolus = nullptr;
    QLineEdit *m_txtPumpeVerzoegerung = nullptr;
    QMetaObject::Connection m_pumpFocusWatch; // application-wide: ends with the page
};
