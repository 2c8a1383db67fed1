#pragma once
// The program's date entry field: a fixed day/month/year mask in the locale's order, digits
// typed in place, Up/Down step the part under the caret, F4 or a double-click opens the
// calendar window. The text rules live in DateFieldModel; this class draws and takes input.
#include "ui/DateFieldModel.h"

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

class OrvDate : public QWidget
{
    Q_OBJECT
  public:
    explicit OrvDate(QWidget *parent = nullptr);

    QString text() const { return m_model.text(); }
    // Normalised: any text ends as a valid date in mask form or empty.
    void setText(const QString &text);
    // Invalid while the field is empty or half typed.
    QDate datum() const { return m_model.date(); }
    void setDatum(const QDate &d);

    bool jahrhundert() const { return m_model.mask().century; }
    void setJahrhundert(bool fourDigits);
    // 1: F4 opens the calendar, 2: double-click, 3: both.
    int kalender() const { return m_kalender; }
    void setKalender(int mode) { m_kalender = mode; }
    bool locked() const { return m_locked; }
    void setLocked(bool on);

    int selStart() const { return m_model.selStart(); }
    void setSelStart(int pos);
    int selLength() const { return m_model.selLength(); }
    void setSelLength(int length);
    QString selText() const { return m_model.selText(); }
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor &c);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);

    // Opens the calendar window modally; true when a different date was taken.
    bool ShowKalender();
    bool isKalenderOpen() const { return m_kalenderOpen; }
    bool markerVisible() const { return m_markerOn; }

    const DateFieldModel &model() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void Change();
    void Click();
    void DblClick();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    void apply(const DateFieldModel::Result &r);
    void copy();
    void paste();
    void restartBlink();
    QRect textRect() const;
    int textLeft() const;
    int positionAt(int x) const;

    DateFieldModel m_model;
    QBasicTimer m_blink;
    bool m_markerOn = false;
    bool m_kalenderOpen = false;
    bool m_locked = false;
    int m_kalender = 3;
    QColor m_selectionColor{0xff, 0xc0, 0xc0};
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

using OrvDateWidget = OrvDate;
