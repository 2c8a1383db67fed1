/*
 * Draws each page symbol with QPainter on a 32 by 32 logical canvas, so one routine serves every
 * pixel size. pixmap picks the routine from kDraw by page index and scales the painter to the
 * requested square. icon gathers such pixmaps at four sizes. wizardPicture paints a vertical
 * gradient and reuses dropPath for two translucent drops sized from the picture's width.
 */
#include "ui/PageIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace
{
const QColor kBlue(0x2e, 0x6d, 0xa4);
const QColor kBlueDark(0x1d, 0x4a, 0x75);
const QColor kRed(0xc9, 0x3c, 0x37);
const QColor kGreen(0x3c, 0x9a, 0x5f);
const QColor kOrange(0xe8, 0x93, 0x2d);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kInk(0x44, 0x4a, 0x52);

QPainterPath dropPath(QPointF tip, qreal r)
{
    // Tip at the top, round belly of radius r below it.
    QPainterPath p;
    const QPointF c(tip.x(), tip.y() + 2.2 * r);
    p.moveTo(tip);
    p.cubicTo(QPointF(tip.x() + 0.35 * r, tip.y() + 0.9 * r), QPointF(c.x() + r, c.y() - 0.6 * r),
              QPointF(c.x() + r, c.y()));
    p.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, -180);
    p.cubicTo(QPointF(c.x() - r, c.y() - 0.6 * r), QPointF(tip.x() - 0.35 * r, tip.y() + 0.9 * r), tip);
    return p;
}

// Coordinates are in 32-unit space; pixmap scales them to the real size.
void drawProfil(QPainter &p)
{
    p.setPen(QPen(kBlueDark, 1.2));
    // One vertical gradient spans both head and body, so they shade as a single figure.
    QLinearGradient g(0, 4, 0, 30);
    g.setColorAt(0, kBlue.lighter(135));
    g.setColorAt(1, kBlue);
    p.setBrush(g);
    p.drawEllipse(QRectF(10.5, 3, 11, 11));
    QPainterPath body;
    body.moveTo(4, 30);
    // The two cubics rise from (4, 30) to a shoulder top at y 16.5 and fall back to (28, 30);
    // closeSubpath adds the flat bottom edge.
    body.cubicTo(4, 20, 9, 16.5, 16, 16.5);
    body.cubicTo(23, 16.5, 28, 20, 28, 30);
    body.closeSubpath();
    p.drawPath(body);
}

void drawUebersicht(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(3, 4, 26, 24), 2, 2);
    // The band is inset 0.6 on each side, half the 1.2 outline pen, so it fills up to the stroke
    // without covering it.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(3.6, 4.6, 24.8, 5.5));
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb0), 1));
    for (qreal y : {15.0, 20.0, 25.0})
        p.drawLine(QPointF(5, y), QPointF(27, y));
    for (qreal x : {11.0, 19.0})
        p.drawLine(QPointF(x, 11), QPointF(x, 27));
    p.setPen(QPen(kRed.darker(130), 0.8));
    p.setBrush(kRed);
    p.drawPath(dropPath(QPointF(23.5, 13.5), 3.2));
}

void drawStatistik(QPainter &p)
{
    const struct {
        qreal x, top;
        QColor c;
    } bars[] = {{5, 17, kGreen}, {12, 9, kBlue}, {19, 13, kOrange}, {26, 5, kRed}};
    for (const auto &b : bars) {
        QLinearGradient g(b.x, 0, b.x + 5, 0);
        g.setColorAt(0, b.c.lighter(130));
        g.setColorAt(1, b.c);
        p.setPen(QPen(b.c.darker(140), 1));
        p.setBrush(g);
        p.drawRect(QRectF(b.x - 2.5, b.top, 5, 27 - b.top));
    }
    // The axis is drawn after the bars so it covers their bottom edges.
    p.setPen(QPen(kInk, 1.6));
    p.drawLine(QPointF(1.5, 27.5), QPointF(30.5, 27.5));
}

void drawDiagnose(QPainter &p)
{
    // Clipboard with a pulse line.
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(0xc8, 0x9b, 0x62));
    p.drawRoundedRect(QRectF(5, 3.5, 22, 26), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7.5, 7, 17, 20));
    p.setBrush(QColor(0x9a, 0xa2, 0xaa));
    p.drawRoundedRect(QRectF(11.5, 2, 9, 4), 1, 1);
    QPainterPath pulse;
    pulse.moveTo(8.5, 18);
    pulse.lineTo(12, 18);
    pulse.lineTo(14, 12);
    pulse.lineTo(17, 23);
    pulse.lineTo(19, 16);
    pulse.lineTo(20.5, 18);
    pulse.lineTo(23.5, 18);
    // Without NoBrush the open pulse path would be filled as if closed.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRed, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(pulse);
}

void drawEinstellungen(QPainter &p)
{
    QPainterPath gear;
    const QPointF c(16, 16);
    const int teeth = 8;
    // Sixteen segments of pi/8 each alternate between radius 14 (teeth) and 10.5 (gaps). Pulling
    // both ends in by 0.08 rad makes the connecting lines slant, so the teeth taper. For i = 0, a0
    // = -pi/16, a1 = pi/16 and r = 14.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i - 0.5) * M_PI / teeth;
        const qreal a1 = (i + 0.5) * M_PI / teeth;
        const qreal r = (i % 2 == 0) ? 14.0 : 10.5;
        const QPointF p0 = c + QPointF(r * qCos(a0 + 0.08), r * qSin(a0 + 0.08));
        const QPointF p1 = c + QPointF(r * qCos(a1 - 0.08), r * qSin(a1 - 0.08));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 4.5, 4.5);
    // Odd-even filling turns the inner circle of radius 4.5 into a hole instead of a filled disc.
    gear.setFillRule(Qt::OddEvenFill);
    QLinearGradient g(0, 2, 0, 30);
    g.setColorAt(0, QColor(0xa9, 0xb4, 0xbf));
    g.setColorAt(1, QColor(0x5f, 0x6b, 0x78));
    p.setPen(QPen(QColor(0x3c, 0x45, 0x4f), 1));
    p.setBrush(g);
    p.drawPath(gear);
}

void drawUeber(QPainter &p)
{
    QRadialGradient g(QPointF(12, 10), 18);
    g.setColorAt(0, kBlue.lighter(140));
    g.setColorAt(1, kBlue);
    p.setPen(QPen(kBlueDark, 1.2));
    p.setBrush(g);
    p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 7, 4, 4));
    p.drawRoundedRect(QRectF(14, 13, 4, 12.5), 1, 1);
}

using DrawFn = void (*)(QPainter &);
// pixmap indexes this table directly, so its order must match the Page values 0 to 5 in
// PageIcon.h.
const DrawFn kDraw[] = {drawProfil,   drawUebersicht,    drawStatistik,
                        drawDiagnose, drawEinstellungen, drawUeber};
} // namespace

namespace PageIcon
{
QPixmap pixmap(int page, int size)
{
    // An out-of-range page or a size of zero or less yields a null pixmap.
    if (page < 0 || page >= int(std::size(kDraw)) || size <= 0)
        return {};
    QPixmap pm(size, size);
    // A new QPixmap has undefined content, so it is cleared to transparent before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The factor maps the 32-unit drawing onto the pixmap: 16 gives 0.5, 48 gives 1.5.
    p.scale(size / 32.0, size / 32.0);
    kDraw[page](p);
    return pm;
}

QIcon icon(int page)
{
    QIcon ic;
    for (int s : {16, 24, 32, 48})
        ic.addPixmap(pixmap(page, s));
    return ic;
}

QPixmap wizardPicture(QSize size)
{
    if (size.isEmpty())
        return {};
    // No transparent fill is needed here because the gradient fillRect covers every pixel.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, kBlue.lighter(125));
    g.setColorAt(1, kBlueDark);
    p.fillRect(pm.rect(), g);
    // A large pale drop as the program's mark.
    const qreal r = size.width() * 0.28;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPath(dropPath(QPointF(size.width() / 2.0, size.height() * 0.12), r));
    p.setBrush(QColor(255, 255, 255, 200));
    // The second drop is smaller (0.45 r) and more opaque, placed right of centre.
    p.drawPath(dropPath(QPointF(size.width() * 0.62, size.height() * 0.45), r * 0.45));
    return pm;
}
} // namespace PageIcon
