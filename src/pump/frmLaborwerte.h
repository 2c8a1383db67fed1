#pragma once
// The laboratory values window: definitions with normal range, unit and remark, dated results
// with the range valid for each, and a fixed-pitch list of the stored results filtered by date
// and by definition, marking results below ("-") or above ("+") their range. The file work is
// done by LabValues; a change that cannot be written is reported and the window keeps what the
// user entered.
#include "pump/LabValues.h"

#include <QDialog>

class OrvDate;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

class frmLaborwerte : public QDialog
{
    Q_OBJECT
  public:
    explicit frmLaborwerte(const QString &dataDirectory, QWidget *parent = nullptr);

    // The window's actions, as its buttons call them.
    void refresh();          // cmdAktualisieren
    void addResult();        // cmdErgAdd
    void editResult();       // cmdErgEdit, double-click
    void deleteResult();     // cmdErgDel
    bool saveResult();       // cmdNLwSpeichern
    void addDefinition();    // cmdLwAdd
    void editDefinition();   // cmdLwEdit
    bool saveDefinition();   // cmdLwSpeichern
    void deleteDefinition(); // cmdLwDel
    void cancelFrame();      // cmdNLwAbbrechen, cmdLwAbbrechen

    int definitionId() const { return m_definitionId; }
    // The frame in front: 0 the list, 1 the result frame, 2 the definition frame.
    int frameShown() const;
    // Escape in a frame leaves the frame, not the window.
    void reject() override;

  private:
    void applyTexts();
    void loadDates();
    void loadDefinitions();
    void reload();
    void definitionChosen();
    void filterChosen();
    void dateChosen();
    void showFrame(int frame);
    int chosenDefinition() const;
    void selectDefinition(int id);
    void writeFailed();

    LabValues m_lab;
    QStringList m_dates;           // entries 1.. of cboDatum, as stamps
    QVector<LabDefinition> m_defs; // the definitions, sorted by name
    int m_definitionId = -1;
    int m_frameBeforeDefinition = 0;
    bool m_noClick = false;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_lblTitel = nullptr, *m_lblDatum = nullptr, *m_lblFilter = nullptr, *m_lblErgebnisse = nullptr;
    QComboBox *m_cboDatum = nullptr, *m_cboLaborwertFilter = nullptr;
    QListWidget *m_lstLaborergebnisse = nullptr;
    QToolButton *m_cmdErgAdd = nullptr, *m_cmdErgDel = nullptr, *m_cmdErgEdit = nullptr;
    QPushButton *m_cmdAktualisieren = nullptr, *m_cmdSchliessen = nullptr;

    QGroupBox *m_fraNeuerLaborwert = nullptr;
    QComboBox *m_cboLaborwert = nullptr;
    QToolButton *m_cmdLwAdd = nullptr, *m_cmdLwDel = nullptr, *m_cmdLwEdit = nullptr;
    OrvDate *m_txtDatum = nullptr;
    QLineEdit *m_txtWert = nullptr, *m_txtNBVon = nullptr, *m_txtNBBis = nullptr;
    QLabel *m_lblLaborwert = nullptr, *m_lblDatumErg = nullptr, *m_lblWert = nullptr, *m_lblEinheit = nullptr,
           *m_lblNormbereich = nullptr, *m_lblBemerkung = nullptr;
    QPushButton *m_cmdNLwSpeichern = nullptr, *m_cmdNLwAbbrechen = nullptr;

    QGroupBox *m_fraLaborwertdef = nullptr;
    QLineEdit *m_txtLwName = nullptr, *m_txtLwNormbereichVon = nullptr, *m_txtLwNormbereichBis = nullptr,
              *m_txtEinheit = nullptr, *m_txtLwBemerkung = nullptr;
    QLabel *m_lblLwName = nullptr, *m_lblLwNormbereich = nullptr, *m_lblLwEinheit = nullptr,
           *m_lblLwBemerkung = nullptr;
    QPushButton *m_cmdLwSpeichern = nullptr, *m_cmdLwAbbrechen = nullptr;
};
