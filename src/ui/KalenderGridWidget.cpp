/*
 * Draws one month as a Monday-first grid of day cells under a row of weekday headings, and lets
 * the mouse and keyboard pick a day. m_date is the only date state: its month decides which month
 * is shown and its day which cell is selected, so moving the date into another month also changes
 * the shown month. Cells are numbered row by row from the top left. cellOfDay() and dayInCell()
 * convert between cells and days using the weekday of the month's first day, and cellRect() and
 * cellAt() convert between cells and pixels. User choices are reported through dayChosen and
 * dayDoubleClicked; setDate() itself emits nothing.
 */
#include "ui/KalenderGridWidget.h"

#include "store/Clock.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

// Strong focus lets the grid take arrow keys after Tab or a click. Mouse tracking delivers moves
// without a pressed button, which the hover tint needs.
KalenderGridWidget::KalenderGridWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_date = Clock::today();
}

// Ignores invalid dates and the current date, so no repaint is queued without a change.
void KalenderGridWidget::setDate(const QDate &d)
{
    if (!d.isValid() || d == m_date)
        return;
    m_date = d;
    update();
}

// The offset is the number of empty cells before the 1st. If the 1st is a Wednesday (dayOfWeek 3),
// the offset is 2, so day 1 sits in cell 2 and day 10 in cell 11, the second row's fourth column.
// Days outside the month give -1.
int KalenderGridWidget::cellOfDay(int day) const
{
    const int offset = QDate(m_date.year(), m_date.month(), 1).dayOfWeek() - 1;
    if (day < 1 || day > m_date.daysInMonth())
        return -1;
    return offset + day - 1;
}

// Inverse of cellOfDay(): cells before the 1st, after the month's last day or outside the grid
// give 0.
int KalenderGridWidget::dayInCell(int cell) const
{
    const int offset = QDate(m_date.year(), m_date.month(), 1).dayOfWeek() - 1;
    const int day = cell - offset + 1;
    return (cell >= 0 && cell < kCells && day >= 1 && day <= m_date.daysInMonth()) ? day : 0;
}

int KalenderGridWidget::headerHeight() const
{
    return fontMetrics().height() + 8;
}

QSize KalenderGridWidget::cellSize() const
{
    // Integer division, so up to six pixels of width and five of height can stay unused at the
    // right and bottom edges.
    return QSize(width() / 7, (height() - headerHeight()) / 6);
}

QRect KalenderGridWidget::cellRect(int cell) const
{
    if (cell < 0 || cell >= kCells)
        return {};
    const QSize cs = cellSize();
    return QRect((cell % 7) * cs.width(), headerHeight() + (cell / 7) * cs.height(), cs.width(), cs.height());
}

// Linear search; points in the header or in the unused edge give -1.
int KalenderGridWidget::cellAt(const QPoint &pos) const
{
    for (int c = 0; c < kCells; ++c)
        if (cellRect(c).contains(pos))
            return c;
    return -1;
}

QSize KalenderGridWidget::sizeHint() const
{
    // Each column is wide enough for three digits plus padding. minimumSizeHint() returns the same
    // size.
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("000")) + 14;
    const int h = fontMetrics().height() + 12;
    return QSize(7 * w, headerHeight() + 6 * h);
}

QSize KalenderGridWidget::minimumSizeHint() const
{
    return sizeHint();
}

void KalenderGridWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));

    // Weekday headings, Monday first.
    const QSize cs = cellSize();
    const QRect header(0, 0, 7 * cs.width(), headerHeight());
    p.fillRect(header, pal.color(QPalette::AlternateBase));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QLocale loc;
    for (int d = 1; d <= 7; ++d) {
        // Abbreviations lose a trailing dot.
        QString name = loc.dayName(d, QLocale::ShortFormat);
        if (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        // Saturday and Sunday (6 and 7) are drawn in red, as are their day columns below.
        p.setPen(d >= 6 ? QColor(0xa0, 0x20, 0x20) : pal.color(QPalette::Text));
        p.drawText(QRect((d - 1) * cs.width(), 0, cs.width(), header.height()), Qt::AlignCenter, name);
    }
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(header.bottomLeft(), header.bottomRight());
    p.setFont(font());

    const QDate today = Clock::today();
    for (int c = 0; c < kCells; ++c) {
        const int day = dayInCell(c);
        if (day == 0)
            continue;
        const QRectF r = QRectF(cellRect(c)).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool selected = day == m_date.day();
        const QDate cellDate(m_date.year(), m_date.month(), day);
        // The selected day gets a filled highlight, using the inactive colour when the grid has no
        // focus; a hovered cell gets a faint tint instead.
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
            p.drawRoundedRect(r, 3, 3);
        } else if (c == m_hover) {
            p.setPen(Qt::NoPen);
            QColor h = pal.color(QPalette::Highlight);
            h.setAlpha(45);
            p.setBrush(h);
            p.drawRoundedRect(r, 3, 3);
        }
        // The ring for today is drawn over either fill, so it also shows on a selected or hovered
        // day.
        if (cellDate == today) {
            p.setPen(QPen(QColor(0xc9, 0x3c, 0x37), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 3, 3);
        }
        // Columns 5 and 6 are Saturday and Sunday because the grid starts on Monday.
        QColor text = (c % 7) >= 5 ? QColor(0xa0, 0x20, 0x20) : pal.color(QPalette::Text);
        if (selected)
            text = pal.color(QPalette::HighlightedText);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, QString::number(day));
    }
    // A dotted frame inside the selected cell marks keyboard focus. cellOfDay() cannot give -1
    // here, because m_date's day lies in its own month.
    if (hasFocus()) {
        const int cell = cellOfDay(m_date.day());
        p.setPen(QPen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(cellRect(cell)).adjusted(3.5, 3.5, -3.5, -3.5), 2, 2);
    }
}

void KalenderGridWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Clicks on empty cells or the header do nothing; a click on the already selected day
        // still emits dayChosen.
        if (const int day = dayInCell(cellAt(event->position().toPoint())); day > 0) {
            setDate(QDate(m_date.year(), m_date.month(), day));
            emit dayChosen(m_date);
        }
    }
    QWidget::mousePressEvent(event);
}

void KalenderGridWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt delivers the press before the double-click of the same pair, so dayChosen has already
        // been emitted once for this day when it is emitted again here.
        if (const int day = dayInCell(cellAt(event->position().toPoint())); day > 0) {
            setDate(QDate(m_date.year(), m_date.month(), day));
            emit dayChosen(m_date);
            emit dayDoubleClicked(m_date);
        }
    }
}

void KalenderGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int c = cellAt(event->position().toPoint());
    // Only day cells count as hovered, and a repaint is requested only when the hovered cell
    // changes.
    const int h = dayInCell(c) > 0 ? c : -1;
    if (h != m_hover) {
        m_hover = h;
        update();
    }
}

void KalenderGridWidget::leaveEvent(QEvent *)
{
    m_hover = -1;
    update();
}

// Arrows move by a day or a week and Page keys by a month, crossing into neighbouring months,
// whose grid is then shown; other keys go to QWidget.
void KalenderGridWidget::keyPressEvent(QKeyEvent *event)
{
    QDate d;
    switch (event->key()) {
    case Qt::Key_Left:
        d = m_date.addDays(-1);
        break;
    case Qt::Key_Right:
        d = m_date.addDays(1);
        break;
    case Qt::Key_Up:
        d = m_date.addDays(-7);
        break;
    case Qt::Key_Down:
        d = m_date.addDays(7);
        break;
    case Qt::Key_PageUp:
        // addMonths() keeps the day where the target month has it, and otherwise gives that
        // month's last day.
        d = m_date.addMonths(-1);
        break;
    case Qt::Key_PageDown:
        d = m_date.addMonths(1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Dates outside years 1..9999 are ignored. The key is accepted either way, so it does not
    // travel on to the parent.
    if (d.isValid() && d.year() >= 1 && d.year() <= 9999) {
        setDate(d);
        emit dayChosen(m_date);
    }
    event->accept();
}
