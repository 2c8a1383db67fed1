#pragma once
// "Diagnose-Einstellungen": the three presets and the twelve grade limits of the diagnosis.
#include "evaluation/DiagnosisLimitsModel.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmDiagnoseSettings : public QDialog
{
    Q_OBJECT
  public:
    explicit frmDiagnoseSettings(QWidget *parent = nullptr);

    // Captions and the stored limits of the data directory's laboratory file, shown in `unit`.
    void load(const QString &dataDirectory, const QString &unit);
    // load() and then modal; returns when "Schließen" wrote the limits.
    void ShowDialog(const QString &dataDirectory, const QString &unit);

    const DiagnosisLimitsModel &model() const { return m_model; }
    QLineEdit *box(DiagKategorie k, int i) const { return m_boxes[int(k)][i]; }

  public slots:
    // "Schließen": writes what changed and closes.
    void schliessen();
    void reject() override { schliessen(); }

  private:
    void buildUi();
    void applyTexts();
    void showModel();
    void onPreset(int index);

    DiagnosisLimitsModel m_model;
    QString m_dataDirectory;
    QString m_unit = QStringLiteral("mg/dl");
    bool m_filling = false;

    QLabel *m_lblQualitaet = nullptr;
    QComboBox *m_cboQualitaet = nullptr;
    QGroupBox *m_frames[kDiagKategorien] = {};
    QLineEdit *m_boxes[kDiagKategorien][3] = {};
    QLabel *m_grades[kDiagKategorien][4] = {};
    QLabel *m_lastLine[kDiagKategorien] = {};
    QLabel *m_units[kDiagKategorien] = {};
    QPushButton *m_cmdSchliessen = nullptr;
};
