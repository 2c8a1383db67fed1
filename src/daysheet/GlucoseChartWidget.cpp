/*
 * Builds the chart from 7 x 8 frames that ignore the mouse, plus 8 hidden bold labels. All of them
 * are laid out from the widget's current width and height. setBandColours styles every frame with
 * its band's colour. placeValue records a column's band, tints that column's label with the band
 * colour and positions it. resizeEvent re-lays out frames and labels, then emits cellsMoved. Mouse
 * presses are hit-tested against the cell rectangles and reported through cellClicked.
 */
#include "daysheet/GlucoseChartWidget.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

namespace
{
QString colourCss(quint32 rgb)
{
    // Formats 0xRRGGBB as a six-digit, zero-padded hex colour: 0xFF becomes "#0000ff".
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}
} // namespace

GlucoseChartWidget::GlucoseChartWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picBZ"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Sizing before the cells are created lets cellRect lay them out for 513 x 155 pixels (64*8+1
    // by 22*7+1).
    resize(minimumSizeHint());
    setCursor(Qt::IBeamCursor);
    for (int band = 1; band <= 7; ++band)
        for (int col = 1; col <= 8; ++col) {
            auto *cell = new QFrame(this);
            cell->setObjectName(QStringLiteral("shpZ%1%2").arg(band).arg(col));
            cell->setGeometry(cellRect(col, band));
            cell->setFrameShape(QFrame::NoFrame);
            cell->setAutoFillBackground(false);
            // Lets presses fall through to this widget's mousePressEvent; the labels do the same.
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_cells[band - 1][col - 1] = cell;
        }
    for (int col = 1; col <= 8; ++col) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblBZ%1").arg(col));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->hide();
        m_values[col - 1] = label;
    }
    // No 0xRRGGBB colour equals 0xFFFFFFFF, so the first comparison in setBandColours cannot
    // match.
    m_colours.fill(0xFFFFFFFF); // not yet set: the first setBandColours always applies
}

namespace
{
// Left edge of column `column` (1..9) in a chart `width` pixels wide; neighbouring cells share
// their border pixel, as the 64-pixel cells of the smallest chart do.
int columnLeft(int column, int width)
{
    // Example for width 513: column 1 starts at 0, column 2 at 64, and column 9 at 512, the last
    // pixel.
    return (column - 1) * (width - 1) / 8;
}
} // namespace

int GlucoseChartWidget::bandTop(int band, int height)
{
    // Band 7 is at the top and band 1 at the bottom. For height 155: band 7 starts at 0, band 1 at
    // 132, and band 0 gives 154.
    return (7 - band) * (height - 1) / 7;
}

QRect GlucoseChartWidget::cellRect(int column, int band) const
{
    const int left = columnLeft(column, width());
    const int right = columnLeft(column + 1, width());
    const int top = bandTop(band, height());
    const int bottom = bandTop(band - 1, height());
    // The +1 makes the rectangle include the border pixel it shares with its neighbour: column 1,
    // band 1 covers x 0..64 and y 132..154, which is 65 x 23.
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

QSize GlucoseChartWidget::minimumSizeHint() const
{
    return QSize(kCellWidth * 8 + 1, kCellHeight * 7 + 1);
}

QSize GlucoseChartWidget::sizeHint() const
{
    return minimumSizeHint();
}

void GlucoseChartWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (int band = 1; band <= 7; ++band)
        for (int col = 1; col <= 8; ++col)
            m_cells[band - 1][col - 1]->setGeometry(cellRect(col, band));
    for (int col = 1; col <= 8; ++col)
        placeLabel(col);
    emit cellsMoved();
}

std::pair<int, int> GlucoseChartWidget::cellAt(const QPoint &pos) const
{
    // Because borders are shared, a point on a border between columns is reported as the
    // lower-numbered column; within a column, the lower band wins, since it is checked first.
    for (int col = 1; col <= 8; ++col)
        for (int band = 1; band <= 7; ++band)
            if (cellRect(col, band).contains(pos))
                return {col, band};
    return {0, 0};
}

void GlucoseChartWidget::setBandColours(const std::array<quint32, 8> &colours)
{
    // Only when the top-left cell does not show the scheme already.
    if (m_colours[7] == colours[7] && m_colours == colours)
        return;
    m_colours = colours;
    for (int band = 1; band <= 7; ++band)
        for (int col = 1; col <= 8; ++col)
            m_cells[band - 1][col - 1]->setStyleSheet(
                QStringLiteral("QFrame { background: %1; border: 1px solid #8a8a8a; }")
                    .arg(colourCss(colours[band])));
}

void GlucoseChartWidget::placeValue(int column, const QString &text, int band)
{
    QLabel *label = m_values[column - 1];
    label->hide();
    // A negative band is stored as 0, the same as hidden.
    m_valueBands[column - 1] = band > 0 ? band : 0;
    // The label was hidden above, so band 0 leaves the column without a value.
    if (band <= 0)
        return;
    label->setText(text);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; padding-left: 3px; }").arg(colourCss(m_colours[band])));
    placeLabel(column);
    label->raise();
    label->show();
}

void GlucoseChartWidget::placeLabel(int column)
{
    const int band = m_valueBands[column - 1];
    if (band <= 0)
        return;
    // At the left edge of its cell, centred vertically.
    QLabel *label = m_values[column - 1];
    const QRect cell = cellRect(column, band);
    // Sizes the label to its text, then clamps it to the cell less 1 pixel on each side.
    label->adjustSize();
    const int h = qMin(label->height(), cell.height() - 2);
    label->setGeometry(cell.left() + 1, cell.top() + (cell.height() - h) / 2,
                       qMin(label->width(), cell.width() - 2), h);
}

void GlucoseChartWidget::hideValue(int column)
{
    m_values[column - 1]->hide();
    m_valueBands[column - 1] = 0;
}

void GlucoseChartWidget::mousePressEvent(QMouseEvent *event)
{
    const auto [col, band] = cellAt(event->position().toPoint());
    if (col > 0)
        emit cellClicked(col, band);
    event->accept();
}
