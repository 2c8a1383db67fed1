#pragma once
// Find dialog of the translation editor.
#include <QDialog>

class QLineEdit;
class frmUebersetzen;

class frmSuchen : public QDialog
{
    Q_OBJECT
  public:
    explicit frmSuchen(frmUebersetzen *editor);

  private:
    frmUebersetzen *m_editor;
    QLineEdit *m_txtSuche;
};
