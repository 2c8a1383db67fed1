#pragma once
// The language dialog: language, clock format and bolus formula. Clicking a language switches
// the program's texts at once; "Übernehmen" stores the choice in Glykodo.ini ("Sprache",
// "AM/PM", "Bolus" in "Einstellungen"). Closing without it returns to the previous language.
#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

class frmSprache : public QDialog
{
    Q_OBJECT
  public:
    explicit frmSprache(QWidget *parent = nullptr);

    // The languages offered: (code, name) in the order of adding; only those whose file exists,
    // "DE" always.
    static QList<QPair<QString, QString>> OfferedLanguages();
    // The address named in the "Miss your language?" label.
    static QString SupportAddress();

    // Shows the dialog modally. Returns true when the choice was stored.
    static bool Choose(QWidget *parent = nullptr);

    void reject() override;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void selectLanguage(QListWidgetItem *item);
    void setTexts();
    void accept() override;

    QListWidget *m_list;
    QLabel *m_lblSprache;
    QLabel *m_lblSpracheEN;
    QLabel *m_lblBezeichnung;
    QLabel *m_lblUebersetzer;
    QRadioButton *m_optAMPM;
    QRadioButton *m_opt24H;
    QRadioButton *m_optBE;
    QRadioButton *m_optGramm;
    QPushButton *m_cmdUebernehmen;
    QString m_languageOnOpen;
};
