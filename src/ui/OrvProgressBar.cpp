/*
 * A segmented progress bar that paints blocks laid out by its ProgressModel. The Flood calls pass
 * progress to the model and repaint at once. The block size and border setters change the model,
 * then geometryChanged resizes the widget to the model's control height and passes on the new
 * inner width. resizeEvent feeds the widget's real height and width back into the model, and
 * paintEvent draws each block the model reports as shown.
 */
#include "ui/OrvProgressBar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <qdrawutil.h>

OrvProgressBar::OrvProgressBar(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_model.floodInit(0);
}

int OrvProgressBar::frameWidth() const
{
    // Frame thickness per border style: none for 0, 3 for 2 (a 2 px raised panel plus a 1 px
    // shaded panel inside it), and 2 for any other style.
    switch (m_model.panelBorderStyle()) {
    case 0:
        return 0;
    case 2:
        return 3;
    default:
        return 2;
    }
}

void OrvProgressBar::refresh()
{
    // Callers often step the bar inside a long loop, so paint now rather than later.
    if (isVisible())
        repaint();
    else
        update();
}

void OrvProgressBar::FloodInit(int steps)
{
    m_model.floodInit(steps);
    refresh();
}

void OrvProgressBar::Flood(double percentDone, double remainingSteps)
{
    m_model.flood(percentDone, remainingSteps);
    refresh();
}

void OrvProgressBar::FloodEnd()
{
    m_model.floodEnd();
    refresh();
}

void OrvProgressBar::FloodStart()
{
    m_model.floodStart();
    refresh();
}

void OrvProgressBar::geometryChanged()
{
    // The height comes from the model; the width stays as it is. The inner width is then worked
    // out from the new border width.
    resize(width(), m_model.controlHeight());
    m_model.setInnerWidth(width() - 2 * frameWidth());
    updateGeometry();
    update();
}

void OrvProgressBar::setFloodWidth(int px)
{
    m_model.setFloodWidth(px);
    geometryChanged();
}

void OrvProgressBar::setFloodHeight(int px)
{
    m_model.setFloodHeight(px);
    geometryChanged();
}

void OrvProgressBar::setFloodSpace(int px)
{
    m_model.setFloodSpace(px);
    geometryChanged();
}

void OrvProgressBar::FloodSizeDefault()
{
    m_model.floodSizeDefault();
    geometryChanged();
}

void OrvProgressBar::setPanelBorderStyle(int style)
{
    m_model.setPanelBorderStyle(style);
    geometryChanged();
}

void OrvProgressBar::setProgressBarStyle(int style)
{
    m_model.setProgressBarStyle(style);
    update();
}

void OrvProgressBar::setProgressBarColor(const QColor &c)
{
    m_color = c;
    update();
}

QSize OrvProgressBar::sizeHint() const
{
    return QSize(200, m_model.controlHeight());
}

QSize OrvProgressBar::minimumSizeHint() const
{
    // Room for both frames, one block and 7 px more, at the model's control height.
    return QSize(2 * frameWidth() + 7 + m_model.floodWidth(), m_model.controlHeight());
}

void OrvProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The block height follows the control's height, and the control's height the blocks.
    if (event->size().height() > 0)
        m_model.setControlHeight(event->size().height());
    m_model.setInnerWidth(width() - 2 * frameWidth());
}

void OrvProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    switch (m_model.panelBorderStyle()) {
    case 1:
        qDrawWinPanel(&p, r, palette(), true);
        break;
    case 2:
        qDrawWinPanel(&p, r, palette(), false);
        qDrawShadePanel(&p, r.adjusted(2, 2, -2, -2), palette(), true, 1);
        break;
    default:
        break;
    }
    const int fw = frameWidth();
    const QRect inner = r.adjusted(fw, fw, -fw, -fw);
    // A block never grows taller than the inner area. It is centred vertically: with an inner
    // height of 20 and a block height of 12, it starts 4 px below the inner top.
    const int h = qMin(m_model.floodHeight(), inner.height());
    const int top = inner.top() + (inner.height() - h) / 2;
    const int last = m_model.lastShown();
    // The range includes lastShown; blocks after it are left unpainted.
    for (int i = 0; i <= last; ++i) {
        QColor c;
        switch (m_model.blockKind(i)) {
        case ProgressModel::Green:
            c = QColor(0x00, 0x80, 0x00);
            break;
        case ProgressModel::Orange:
            c = QColor(0xc0, 0x40, 0x00);
            break;
        case ProgressModel::Red:
            c = QColor(0xd0, 0x00, 0x00);
            break;
        default:
            c = m_color;
            break;
        }
        // A disabled bar paints every block in the palette's disabled text colour, whatever its
        // kind.
        if (!isEnabled())
            c = palette().color(QPalette::Disabled, QPalette::WindowText);
        const QRect block(inner.left() + m_model.blockX(i), top, m_model.floodWidth(), h);
        // A vertical gradient, lighter at the top and darker at the bottom, gives each block a
        // raised look in its base colour.
        QLinearGradient g(block.topLeft(), block.bottomLeft());
        g.setColorAt(0, c.lighter(150));
        g.setColorAt(0.45, c);
        g.setColorAt(1, c.darker(115));
        p.fillRect(block, g);
    }
}
