#pragma once
// "Basalratenverwaltung": the basal-rate profiles of the pump, 24 hourly rates on scroll bars,
// the rate scale, remark, temporary flag and weekday assignment. Also the one-day temporary
// rate the day sheet asks for (NeedTempBasalRate). Every change goes through PumpFile.
#include "pump/BasalProfiles.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class frmPumpe : public QDialog
{
    Q_OBJECT
  public:
    explicit frmPumpe(const QString &dataDirectory, QWidget *parent = nullptr);

    // Prepares a temporary basal rate for today; show the dialog modally afterwards. False (after
    // a message) when the pump file could not be written: then there is nothing to show.
    bool NeedTempBasalRate();
    bool Abbruch() const { return m_abbruch; }
    double GesamtBasalrate() const { return m_gesamt; }
    int selectedProfileId() const;
    bool Geaendert() const { return m_geaendert; }
    QString PumpDatei() const { return m_file.path(); }
    // Saving as the save button does (silent) or with question 562: true = go on.
    bool fPumpenprofilSpeichern(bool silent);

    QComboBox *cboProfil = nullptr;
    QPushButton *cmdProfilAdd = nullptr, *cmdProfilDel = nullptr, *cmdProfilEdit = nullptr;
    QLabel *lblPumpentyp = nullptr;
    QLineEdit *txtPumpentyp = nullptr;
    QCheckBox *chkTemp = nullptr;
    QGroupBox *fraSteps = nullptr;
    std::array<QRadioButton *, 4> optSkala{};
    QFrame *picFrame = nullptr;
    std::array<QLabel *, 24> lblStunde{};
    std::array<QLineEdit *, 24> txtRate{};
    std::array<QScrollBar *, 24> scrRate{};
    std::array<QPushButton *, 2> cmdGesamt{};
    QCheckBox *chkAuto = nullptr;
    QLabel *lblGesamtRate = nullptr;
    QLabel *lblBemerkung = nullptr;
    QPlainTextEdit *txtBemerkung = nullptr;
    QLabel *lblWochentag = nullptr;
    QListWidget *lstWochentag = nullptr;
    QPushButton *cmdSpeichern = nullptr, *cmdSchliessen = nullptr;

  protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

  private:
    void build();
    void fillProfiles(int selectId);
    void loadProfile(int index);
    void profileClicked(int index);
    void rateScrolled(int hour);
    void rateTyped(int hour);
    void rateLeft(int hour);
    void GesamtrateBerechnen();
    void markChanged();
    void setScale(int steps);
    void scaleClicked(int steps);
    void addProfile();
    void renameProfile();
    void deleteProfile();
    void shiftAll(int delta);
    void tempClicked();
    void closeClicked();
    void saveClicked();
    std::array<int, 24> positions() const;
    void writeFailed();

    PumpFile m_file;
    RateScale m_scale;
    int m_profilId = 0;
    QString m_profilName;
    bool m_geaendert = false;
    bool m_abbruch = true;
    bool m_tempMode = false;
    bool m_closing = false;
    double m_gesamt = 0;
    int m_noUpdate = 0; // the program itself is changing controls
};
