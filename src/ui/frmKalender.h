#pragma once
// Calendar window of the date field: year and month buttons, the month list, the day grid and
// the week number in the caption. Opened modally for one field.
#include <QDate>
#include <QDialog>

class KalenderGridWidget;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

class frmKalender : public QDialog
{
    Q_OBJECT
  public:
    explicit frmKalender(QWidget *parent = nullptr);

    // The date shown when the window opens; the chosen date starts there.
    void setStartDate(const QDate &d);
    QDate startDate() const { return m_start; }
    QDate date() const { return m_date; }
    void setDate(const QDate &d);

    // "dd.mm.yyyy  KW n"
    static QString captionFor(const QDate &d);

    KalenderGridWidget *grid() const { return m_grid; }

  private:
    void stepYear(int delta);
    void stepMonth(int delta);
    void refresh();

    QDate m_start;
    QDate m_date;
    QToolButton *m_prevYear;
    QToolButton *m_nextYear;
    QLabel *m_year;
    QToolButton *m_prevMonth;
    QToolButton *m_nextMonth;
    QListWidget *m_months;
    KalenderGridWidget *m_grid;
    QPushButton *m_today;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_refreshing = false;
};
