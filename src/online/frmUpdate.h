#pragma once
// "Glykodo-Update": the components with installed and offered versions ("!" marks an update),
// the site's news and change log, the notify choice, the check interval and the e-mail address
// for the download page. Nothing is downloaded here: the download page opens in the browser.
#include "online/cUpdateCheck.h"

#include <QDialog>

class QTreeWidget;
class QPlainTextEdit;
class QRadioButton;
class QComboBox;
class QLineEdit;

class frmUpdate : public QDialog
{
    Q_OBJECT
  public:
    explicit frmUpdate(const UpdateDialogData &data, QWidget *parent = nullptr);

    // cmdSchliessen: stores the choices and closes.
    void Schliessen();
    void Download();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    UpdateDialogData m_data;
    QTreeWidget *m_list = nullptr;
    QPlainTextEdit *m_news = nullptr;
    QPlainTextEdit *m_changeLog = nullptr;
    QRadioButton *m_notify[2] = {};
    QComboBox *m_interval = nullptr;
    QLineEdit *m_email = nullptr;
};
