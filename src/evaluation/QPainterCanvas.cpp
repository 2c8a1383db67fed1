#include "evaluation/QPainterCanvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace
{
inline double px(int twips)
{
    return double(twips) / kTwipsPerPixel;
}

// The built-in face: 5 x 8 pixel glyphs, one byte per column, lowest bit at the top (row 7
// carries descenders), in a cell of 6 x 10 pixels.
constexpr int kCellW = 6;
constexpr int kCellH = 10;
constexpr int kGlyphTop = 1;

const unsigned char kAscii[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x80, 0x80, 0x80, 0x80, 0x80}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x18, 0xA4, 0xA4, 0xA4, 0x7C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x40, 0x80, 0x84, 0x7D, 0x00},
    {0x7F, 0x10, 0x28, 0x44, 0x00}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0xFC, 0x24, 0x24, 0x24, 0x18},
    {0x18, 0x24, 0x24, 0x18, 0xFC}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x1C, 0xA0, 0xA0, 0xA0, 0x7C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x08, 0x04, 0x08, 0x10, 0x08},
};

struct ExtraGlyph {
    char16_t ch;
    unsigned char cols[5];
};
const ExtraGlyph kExtra[] = {
    {u'ä', {0x20, 0x55, 0x54, 0x55, 0x78}}, {u'ö', {0x38, 0x45, 0x44, 0x45, 0x38}},
    {u'ü', {0x3C, 0x41, 0x40, 0x21, 0x7D}}, {u'Ä', {0x7D, 0x12, 0x11, 0x12, 0x7D}},
    {u'Ö', {0x3D, 0x42, 0x42, 0x42, 0x3D}}, {u'Ü', {0x3D, 0x40, 0x40, 0x40, 0x3D}},
    {u'ß', {0xFE, 0x01, 0x49, 0x56, 0x20}}, {u'°', {0x00, 0x06, 0x09, 0x09, 0x06}},
    {u'µ', {0xFC, 0x20, 0x40, 0x20, 0x3C}}, {u'Ø', {0x3E, 0x51, 0x49, 0x45, 0x3E}},
};

const unsigned char *glyph(QChar ch)
{
    static const unsigned char box[5] = {0x7F, 0x41, 0x41, 0x41, 0x7F};
    const char16_t u = ch.unicode();
    if (u >= 0x20 && u < 0x7F)
        return kAscii[u - 0x20];
    for (const ExtraGlyph &g : kExtra)
        if (g.ch == u)
            return g.cols;
    // Accented letters fall back to their base letter.
    const QString dec = ch.decomposition();
    if (!dec.isEmpty() && dec.at(0).unicode() >= 0x20 && dec.at(0).unicode() < 0x7F)
        return kAscii[dec.at(0).unicode() - 0x20];
    if (ch.isSpace())
        return kAscii[0];
    return box;
}

} // namespace

QPainterCanvas::QPainterCanvas(int widthPx, int heightPx, TextFace face)
    : m_image(qMax(1, widthPx), qMax(1, heightPx), QImage::Format_RGB32), m_face(face)
{
    m_widthPx = m_image.width();
    m_heightPx = m_image.height();
    m_image.fill(Qt::white);
    setFont(QStringLiteral("MS Sans Serif"), 8);
}

QPainterCanvas::QPainterCanvas(const QImage &image, TextFace face)
    : m_image(image.isNull() ? QImage(1, 1, QImage::Format_RGB32)
                             : image.convertToFormat(QImage::Format_RGB32)),
      m_face(face)
{
    m_widthPx = m_image.width();
    m_heightPx = m_image.height();
    if (image.isNull())
        m_image.fill(Qt::white);
    setFont(QStringLiteral("MS Sans Serif"), 8);
}

QPainterCanvas::QPainterCanvas(QPaintDevice *device, TextFace face) : m_device(device), m_face(face)
{
    if (m_device) {
        m_widthPx = qMax(1, m_device->width());
        m_heightPx = qMax(1, m_device->height());
    }
    setFont(QStringLiteral("MS Sans Serif"), 8);
}

QPainterCanvas::QPainterCanvas(QPainter *shared, const QRect &area, TextFace face)
    : m_shared(shared), m_face(face), m_widthPx(qMax(1, area.width())), m_heightPx(qMax(1, area.height()))
{
    m_shared->save();
    m_shared->translate(area.topLeft());
    m_shared->setClipRect(QRect(0, 0, m_widthPx, m_heightPx));
    setFont(QStringLiteral("MS Sans Serif"), 8);
}

QPainterCanvas::~QPainterCanvas()
{
    finish();
    if (m_shared)
        m_shared->restore();
}

QPainter &QPainterCanvas::painter()
{
    if (m_shared)
        return *m_shared;
    if (!m_painter)
        m_painter = std::make_unique<QPainter>();
    if (!m_painter->isActive()) {
        QPaintDevice *dev = m_device ? m_device : static_cast<QPaintDevice *>(&m_image);
        m_painter->begin(dev);
    }
    return *m_painter;
}

void QPainterCanvas::finish()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_penWidth = 0;
}

const QImage &QPainterCanvas::image()
{
    finish();
    return m_image;
}

QColor QPainterCanvas::toQColor(CanvasColor c)
{
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

void QPainterCanvas::clear()
{
    QPainter &p = painter();
    if (m_shared) {
        // Part of a page: vector devices know no composition modes, and nothing lies below.
        p.fillRect(QRect(0, 0, m_widthPx, m_heightPx), toQColor(m_back));
        return;
    }
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, m_widthPx, m_heightPx), toQColor(m_back));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void QPainterCanvas::setFont(const QString &family, double points, bool bold)
{
    // Sizes are meant at 96 dpi whatever the screen says, so twips stay exact.
    m_pixelSize = qMax(1, qRound(points * 96.0 / 72.0));
    m_bold = bold;
    if (m_face == TextFace::BuiltIn)
        return;
    // The classic bitmap faces do not exist here; the system's sans face stands in for them.
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (family != QLatin1String("MS Sans Serif") && family != QLatin1String("Small Fonts"))
        f.setFamily(family);
    f.setPixelSize(m_pixelSize);
    f.setBold(bold);
    m_font = f;
}

int QPainterCanvas::builtInScale() const
{
    return qMax(1, qRound(m_pixelSize / 9.0));
}

int QPainterCanvas::textWidth(const QString &text) const
{
    if (m_face == TextFace::BuiltIn)
        return int(text.size()) * kCellW * builtInScale() * kTwipsPerPixel;
    return QFontMetrics(*m_font).horizontalAdvance(text) * kTwipsPerPixel;
}

int QPainterCanvas::textHeight(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    if (m_face == TextFace::BuiltIn)
        return kCellH * builtInScale() * kTwipsPerPixel;
    return QFontMetrics(*m_font).height() * kTwipsPerPixel;
}

void QPainterCanvas::printText(int x, int y, const QString &text)
{
    QPainter &p = painter();
    if (m_face == TextFace::System) {
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(*m_font);
        p.setPen(toQColor(m_fore));
        m_penWidth = 0;
        p.drawText(QPointF(px(x), px(y) + QFontMetrics(*m_font).ascent()), text);
        return;
    }
    // One path per text: a vector device (SVG) gets one shape instead of one per pixel.
    const int s = builtInScale();
    const int x0 = int(std::floor(px(x)));
    const int y0 = int(std::floor(px(y))) + kGlyphTop * s;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char *cols = glyph(text.at(i));
        const int gx = x0 + int(i) * kCellW * s;
        for (int cx = 0; cx < 5; ++cx) {
            const unsigned c = cols[cx];
            for (int row = 0; row < 8; ++row)
                if (c & (1u << row))
                    path.addRect(QRectF(gx + cx * s, y0 + row * s, s + (m_bold ? s : 0), s));
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(path, toQColor(m_fore));
}

void QPainterCanvas::line(int x1, int y1, int x2, int y2)
{
    QPainter &p = painter();
    // Charts draw tens of thousands of lines in one colour: the pen is set only when it changes.
    if (m_penColor != m_fore || m_penWidth != m_drawWidth ||
        p.renderHints().testFlag(QPainter::Antialiasing)) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(toQColor(m_fore), m_drawWidth, Qt::SolidLine, Qt::RoundCap));
        m_penColor = m_fore;
        m_penWidth = m_drawWidth;
    }
    p.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
}

void QPainterCanvas::point(int x, int y)
{
    QPainter &p = painter();
    const double cx = std::floor(px(x));
    const double cy = std::floor(px(y));
    if (m_drawWidth <= 3) {
        // Small dots are squares, as a pen of that width makes them.
        const double half = std::floor(m_drawWidth / 2.0);
        p.fillRect(QRectF(cx - half, cy - half, m_drawWidth, m_drawWidth), toQColor(m_fore));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    m_penWidth = 0;
    p.setBrush(toQColor(m_fore));
    p.drawEllipse(QPointF(cx + 0.5, cy + 0.5), m_drawWidth / 2.0, m_drawWidth / 2.0);
    p.setBrush(Qt::NoBrush);
}

void QPainterCanvas::box(int x1, int y1, int x2, int y2, CanvasColor color, bool filled)
{
    QPainter &p = painter();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF r = QRectF(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2))).normalized();
    if (filled) {
        p.fillRect(r, toQColor(color));
    } else {
        p.setPen(QPen(toQColor(color), m_drawWidth));
        m_penWidth = 0;
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
}

void QPainterCanvas::circle(int cx, int cy, int radius, CanvasColor color)
{
    QPainter &p = painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(toQColor(color), m_drawWidth));
    m_penWidth = 0;
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(px(cx), px(cy)), px(radius), px(radius));
}

void QPainterCanvas::polygon(const QList<QPointF> &points, CanvasColor color)
{
    QPainter &p = painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF poly;
    poly.reserve(points.size());
    for (const QPointF &pt : points)
        poly << QPointF(pt.x() / kTwipsPerPixel, pt.y() / kTwipsPerPixel);
    p.setPen(QPen(toQColor(color), 1));
    m_penWidth = 0;
    p.setBrush(toQColor(color));
    p.drawPolygon(poly);
    p.setBrush(Qt::NoBrush);
}

CanvasColor QPainterCanvas::pixel(int x, int y) const
{
    if (m_device)
        return kCanvasWhite;
    const int cx = int(px(x));
    const int cy = int(px(y));
    if (!m_image.valid(cx, cy))
        return kCanvasWhite;
    const QRgb c = m_image.pixel(cx, cy);
    return CanvasRgb(qRed(c), qGreen(c), qBlue(c));
}
