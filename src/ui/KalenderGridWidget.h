#pragma once
// Day grid of the calendar window: weekday headings Monday to Sunday and 37 day cells, the
// first day of the month under its weekday.
#include <QDate>
#include <QWidget>

class KalenderGridWidget : public QWidget
{
    Q_OBJECT
  public:
    static constexpr int kCells = 37;

    explicit KalenderGridWidget(QWidget *parent = nullptr);

    void setDate(const QDate &d);
    QDate date() const { return m_date; }

    // Cell (0..36) of a day of the shown month, and the day in a cell (0 when empty).
    int cellOfDay(int day) const;
    int dayInCell(int cell) const;
    QRect cellRect(int cell) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void dayChosen(const QDate &d); // click or keyboard
    void dayDoubleClicked(const QDate &d);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    int cellAt(const QPoint &pos) const;
    int headerHeight() const;
    QSize cellSize() const;

    QDate m_date;
    int m_hover = -1;
};
