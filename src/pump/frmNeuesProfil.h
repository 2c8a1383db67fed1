#pragma once
// "Neues Profil": the name of a new basal profile and the profile to copy its rates from; in
// rename mode only the name.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmNeuesProfil : public QDialog
{
    Q_OBJECT
  public:
    // `names`: the existing profiles in list order; the copy list starts with an empty entry.
    explicit frmNeuesProfil(const QStringList &names, QWidget *parent = nullptr);
    // Rename mode: the current name, caption "Profil ändern", no copy list.
    void setRenameMode(const QString &name);
    bool Abbruch() const { return m_abbruch; }
    QString name() const; // trimmed
    // Index of the copy source in `names`, -1 for none.
    int copyIndex() const;

    QLineEdit *txtName = nullptr;
    QComboBox *cboProfil = nullptr;
    QLabel *lblKopieren = nullptr;
    QPushButton *cmdHinzufuegen = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

  private:
    bool m_abbruch = true;
};
