#pragma once
// The "Profil" page: diabetes type, insulins (and tablets) in use, glucose unit, target range,
// correction rules, BE factors, weight, chart limits, the patient name or (several patients)
// the patient list. Every edit marks the page; the main window calls fProfilSpeichern when the
// user leaves the page with unsaved edits, and fProfilLesen whenever the profile must be read.
#include "store/Profile.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ProfilePage : public QWidget
{
    Q_OBJECT
  public:
    explicit ProfilePage(QWidget *parent = nullptr);

    // Reads the current patient's profile into the page (writes the default lists of a new
    // profile); clears the edited mark; emits profileRead.
    void fProfilLesen();
    // Writes the page into the profile. False (with a message, page stays edited) when the
    // file could not be written.
    bool fProfilSpeichern();
    bool isDirty() const { return m_dirty; }
    void markDirty() { m_dirty = true; }

    // The profile as last read or saved (lists, selections, unit, limits, slot times).
    const ProfileData &profile() const { return m_data; }
    QString profilePath() const;
    // Tooltips of the statistics' slot options ("Vor Frühstück" ... "Alle Zeiten").
    QStringList slotRanges() const { return SlotRanges(m_data.slotTimes); }
    // Chart limits edited elsewhere (further settings dialog); the caller saves afterwards.
    void setChartLimits(double min, double max, double hba1c, double insulinPerKg);

    // Several patients: fills the list from the data folders and selects the last patient
    // (or the first) without loading it; returns the selected name.
    QString fillPatients();

  signals:
    void profileRead();
    void profileSaved();
    // Before and after the current patient changes (stop / restart the sync timer, reload the day).
    void patientChanging();
    void patientChanged(const QString &name);
    void pumpDialogRequested();
    void pumpDialogClosed();

  private:
    void build();
    void setTexts();
    void fillInsulinCombos();
    void showDuration();
    void unitChanged();
    void typeClicked(bool type1);
    void openInsulinEditor(int kind);
    void openMeasurementTimes();
    void openPumpDialog();
    void openCalculator();
    void selectPatient(const QString &name);
    void addPatient();
    void deletePatient();
    void helpFactors();
    void helpInsulins();
    void setCorrectionCaptions();
    bool showWriteFailure();

    ProfileData m_data;
    bool m_dirty = false;
    bool m_ignoreTypeClick = false; // the type option is being set by reading
    bool m_dontLoadPatient = false; // the patient list is being filled
    bool m_reading = false;         // controls are being filled; edits do not mark the page

    QRadioButton *optTyp1 = nullptr, *optTyp2 = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QComboBox *cboPatient = nullptr;
    QPushButton *cmdPatientAdd = nullptr, *cmdPatientDel = nullptr;
    QLabel *lblBasisInsulinArt = nullptr, *lblBolusinsulinArt = nullptr, *lblWirkdauer = nullptr;
    QComboBox *cboBasis = nullptr, *cboBasis2 = nullptr, *cboBolus = nullptr, *cboBolus2 = nullptr;
    QPushButton *cmdEditierenInsulin = nullptr, *cmdEditierenTabletten = nullptr,
                *cmdEditierenPumpe = nullptr;
    QPushButton *cmdHilfeInsulin = nullptr, *cmdHilfeFaktoren = nullptr;
    QLabel *lblZielbereich = nullptr, *lblZielbereichBis = nullptr;
    QLineEdit *txtZielbereichMin = nullptr, *txtZielbereichMax = nullptr;
    QComboBox *cboEinheit = nullptr;
    QPushButton *cmdCalculator = nullptr, *cmdUhrzeiten = nullptr, *cmdProfilSpeichern = nullptr;
    QLabel *lblBEFaktoren = nullptr, *lblKorrektur = nullptr, *lblMorgens = nullptr, *lblMittags = nullptr,
           *lblAbends = nullptr;
    QLineEdit *txtBE[3] = {}, *txtKorrektur[3] = {};
    QLabel *lblKorrekturRegel[3] = {};
    QLabel *lblGewicht = nullptr;
    QLineEdit *txtGewicht = nullptr;
    QLineEdit *txtGrafikMin = nullptr, *txtGrafikMax = nullptr, *txtHbA1c = nullptr, *txtInsulinKG = nullptr;
};
