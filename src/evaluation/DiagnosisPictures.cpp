/*
 * Draws the diagnosis pictures in code and shows them in a clickable box. Each picture is painted
 * with QPainter into a unit box from -0.5 to 0.5 that is scaled to the requested size, and its
 * colour comes from the grade index. DiagBildWidget keeps a kind and an index, renders the image
 * through DiagBildZeichnen and caches it by side length and device pixel ratio, so the image is
 * rebuilt only when one of those or the picture changes. A left click released inside the box, or
 * Space, Return or Enter, emits clicked.
 */
#include "evaluation/DiagnosisPictures.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <cmath>

namespace
{

// Logical side of the picture; sizeHint adds 4 so paintEvent, which subtracts 4, leaves a 2-pixel
// margin on each side for the focus frame.
constexpr int kLogicalSize = 32;

// Qt's y axis points down, so a negative angle turns the arrow up and to the right, and a positive
// one turns it down and to the right.
void arrow(QPainter &p, double angle, const QColor &fill)
{
    // An arrow pointing right in a box from -0.5 to 0.5, turned by `angle` degrees.
    QPainterPath path;
    path.moveTo(-0.40, -0.12);
    path.lineTo(0.06, -0.12);
    path.lineTo(0.06, -0.30);
    path.lineTo(0.44, 0.0);
    path.lineTo(0.06, 0.30);
    path.lineTo(0.06, 0.12);
    path.lineTo(-0.40, 0.12);
    path.closeSubpath();
    p.save();
    p.rotate(angle);
    // Pen width is in unit-box coordinates, so 0.05 is 5% of the picture's side at any size.
    p.setPen(QPen(fill.darker(170), 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

void noData(QPainter &p, const QColor &c)
{
    // Three dots: nothing to compare.
    p.setPen(Qt::NoPen);
    p.setBrush(c.darker(130));
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(i * 0.28, 0.0), 0.09, 0.09);
}

// Indices 0..3 pick a mouth shape; any other index falls to the default small round mouth.
void smiley(QPainter &p, int index, const QColor &fill)
{
    const QColor line = fill.darker(220);
    p.setPen(QPen(line, 0.05));
    p.setBrush(fill);
    p.drawEllipse(QPointF(0, 0), 0.44, 0.44);
    // Eyes
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(-0.15, -0.12), 0.06, 0.08);
    p.drawEllipse(QPointF(0.15, -0.12), 0.06, 0.08);
    // Mouth: broad smile, smile, straight, frown; not enough data: a small round mouth.
    QPen mouth(QColor(40, 40, 40), 0.06, Qt::SolidLine, Qt::RoundCap);
    p.setPen(mouth);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (index) {
    case 0:
        path.moveTo(-0.24, 0.08);
        // The control point lies below the end points, and y grows downwards, so the curve bends
        // into a smile; case 3 puts it above for a frown.
        path.quadTo(0, 0.40, 0.24, 0.08);
        break;
    case 1:
        path.moveTo(-0.20, 0.14);
        path.quadTo(0, 0.30, 0.20, 0.14);
        break;
    case 2:
        path.moveTo(-0.19, 0.20);
        path.lineTo(0.19, 0.20);
        break;
    case 3:
        path.moveTo(-0.21, 0.28);
        path.quadTo(0, 0.06, 0.21, 0.28);
        break;
    default:
        path.addEllipse(QPointF(0, 0.20), 0.06, 0.05);
        break;
    }
    p.drawPath(path);
}

} // namespace

QColor DiagNotenFarbe(int index)
{
    switch (index) {
    case 0:
        return QColor(0x2e, 0xa0, 0x3c); // very good: green
    case 1:
        return QColor(0xa6, 0xd0, 0x3c); // good: yellow-green
    case 2:
        return QColor(0xf5, 0xa6, 0x23); // fair: orange
    case 3:
        return QColor(0xd8, 0x2c, 0x20); // poor: red
    default:
        return QColor(0xb0, 0xb0, 0xb0); // not enough data: grey
    }
}

int DiagBildAnzahl(DiagBild kind)
{
    // Only Gleich and Smiley have an index 4 (not enough data), so index 4 on Besser or Schlechter
    // draws nothing.
    return kind == DiagBild::Gleich || kind == DiagBild::Smiley ? 5 : 4;
}

QImage DiagBildZeichnen(DiagBild kind, int index, int size, qreal ratio)
{
    // Example: size 32 at ratio 1.5 gives a 48-pixel image, which the device ratio shows at 32
    // logical pixels.
    size = std::clamp(size, 8, 1024);
    ratio = std::clamp(ratio, 0.5, 8.0);
    const int px = int(std::lround(size * ratio));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(ratio);
    // An index out of range still returns a full-size transparent image, so callers always get the
    // requested dimensions.
    if (index < 0 || index >= DiagBildAnzahl(kind))
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Unit box centred in the picture.
    p.translate(size / 2.0, size / 2.0);
    p.scale(size, size);
    const QColor c = DiagNotenFarbe(index);
    switch (kind) {
    case DiagBild::Besser:
        arrow(p, -45, c);
        break;
    case DiagBild::Schlechter:
        arrow(p, 45, c);
        break;
    case DiagBild::Gleich:
        if (index == 4)
            noData(p, c);
        else
            arrow(p, 0, c);
        break;
    case DiagBild::Smiley:
        smiley(p, index, c);
        break;
    }
    return img;
}

DiagBildWidget::DiagBildWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DiagBildWidget::setBild(DiagBild kind, int index)
{
    m_kind = kind;
    // Any invalid index becomes -1, so hasBild is false and paintEvent draws only the focus frame.
    m_index = index >= 0 && index < DiagBildAnzahl(kind) ? index : -1;
    // A ratio of 0 forces the next paint to render the new picture instead of reusing the cache.
    m_cacheRatio = 0;
    update();
}

QSize DiagBildWidget::sizeHint() const
{
    return {kLogicalSize + 4, kLogicalSize + 4};
}

void DiagBildWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Example: a 36×36 widget gives side 32, drawn at offset (2, 2); a side of 0 or less draws no
    // picture.
    const int side = std::min(width(), height()) - 4;
    if (m_index >= 0 && side > 0) {
        const qreal ratio = devicePixelRatioF();
        if (m_cacheRatio != ratio || m_cacheSize != side) {
            m_cache = DiagBildZeichnen(m_kind, m_index, side, ratio);
            m_cacheRatio = ratio;
            m_cacheSize = side;
        }
        p.drawImage(QPointF((width() - side) / 2.0, (height() - side) / 2.0), m_cache);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void DiagBildWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the box counts, so dragging off the widget before releasing cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void DiagBildWidget::keyPressEvent(QKeyEvent *event)
{
    // These keys are consumed here; all other keys go to QWidget, so focus navigation still works.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
