#include "evaluation/QPainterCanvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace
{
inline double px(int twips)
{
    return double(twips) / kTwipsPerPixel;
}
} // namespace

QPainterCanvas::QPainterCanvas(int widthPx, int heightPx)
    : m_image(qMax(1, widthPx), qMax(1, heightPx), QImage::Format_RGB32)
{
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_image.fill(Qt::white);
}

QPainterCanvas::QPainterCanvas(const QImage &image)
    : m_image(image.isNull() ? QImage(1, 1, QImage::Format_RGB32)
                             : image.convertToFormat(QImage::Format_RGB32))
{
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (image.isNull())
        m_image.fill(Qt::white);
}

QColor QPainterCanvas::toQColor(CanvasColor c)
{
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

void QPainterCanvas::clear()
{
    m_image.fill(toQColor(m_back));
}

void QPainterCanvas::setFont(const QString &family, double points, bool bold)
{
    // The classic bitmap faces do not exist here; the system's sans face stands in for them.
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (family != QLatin1String("MS Sans Serif") && family != QLatin1String("Small Fonts"))
        f.setFamily(family);
    // Sizes are meant at 96 dpi whatever the screen says, so twips stay exact.
    f.setPixelSize(qMax(1, qRound(points * 96.0 / 72.0)));
    f.setBold(bold);
    m_font = f;
}

int QPainterCanvas::textWidth(const QString &text) const
{
    return QFontMetrics(m_font).horizontalAdvance(text) * kTwipsPerPixel;
}

int QPainterCanvas::textHeight(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(m_font).height() * kTwipsPerPixel;
}

void QPainterCanvas::printText(int x, int y, const QString &text)
{
    QPainter p(&m_image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(toQColor(m_fore));
    p.drawText(QPointF(px(x), px(y) + QFontMetrics(m_font).ascent()), text);
}

void QPainterCanvas::line(int x1, int y1, int x2, int y2)
{
    QPainter p(&m_image);
    p.setPen(QPen(toQColor(m_fore), m_drawWidth));
    p.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
}

void QPainterCanvas::point(int x, int y)
{
    const int cx = int(px(x));
    const int cy = int(px(y));
    if (m_drawWidth <= 1) {
        if (m_image.valid(cx, cy))
            m_image.setPixel(cx, cy, toQColor(m_fore).rgb());
        return;
    }
    QPainter p(&m_image);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(m_fore));
    p.drawEllipse(QPointF(cx, cy), m_drawWidth / 2.0, m_drawWidth / 2.0);
}

void QPainterCanvas::box(int x1, int y1, int x2, int y2, CanvasColor color, bool filled)
{
    QPainter p(&m_image);
    const QRectF r = QRectF(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2))).normalized();
    if (filled) {
        p.fillRect(r, toQColor(color));
    } else {
        p.setPen(QPen(toQColor(color), m_drawWidth));
        p.drawRect(r);
    }
}

void QPainterCanvas::circle(int cx, int cy, int radius, CanvasColor color)
{
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(toQColor(color), m_drawWidth));
    p.drawEllipse(QPointF(px(cx), px(cy)), px(radius), px(radius));
}

CanvasColor QPainterCanvas::pixel(int x, int y) const
{
    const int cx = int(px(x));
    const int cy = int(px(y));
    if (!m_image.valid(cx, cy))
        return kCanvasWhite;
    const QRgb c = m_image.pixel(cx, cy);
    return CanvasRgb(qRed(c), qGreen(c), qBlue(c));
}
