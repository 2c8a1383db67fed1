#pragma once
// "Weitere Einstellungen": chart limits of the profile and the chart and print options.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class frmWeitereEinstellungen : public QDialog
{
    Q_OBJECT
  public:
    explicit frmWeitereEinstellungen(QWidget *parent = nullptr);
    // Stores what was changed; the profile only when a limit was edited.
    void Schliessen();

  signals:
    void chartOptionsChanged();

  private:
    QLineEdit *m_limit[4];
    QString m_shown[4];
    QCheckBox *m_variableY, *m_targetLines, *m_pageBreak;
    QRadioButton *m_a1c, *m_stdDev;
};
