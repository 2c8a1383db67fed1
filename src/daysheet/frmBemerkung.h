#pragma once
// Remark dialog: edit the day's remark and pick texts from the saved remark list.
#include "daysheet/RecentRemarks.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class cIniFile;

class frmBemerkung : public QDialog
{
    Q_OBJECT
  public:
    explicit frmBemerkung(cIniFile *settings, QWidget *parent = nullptr);
    // Fills the list from the settings and the text field with the day's remark.
    void prepare(const QString &remark);
    QString text() const;
    const DaySheet::RecentRemarks &recent() const { return m_recent; }

    void pickEntry(int row);
    void insertTime();
    void apply();
    void removeSelected();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void refillList();
    DaySheet::RecentRemarks m_recent;
    QListWidget *m_list;
    QPlainTextEdit *m_text;
    QCheckBox *m_keep;
};
