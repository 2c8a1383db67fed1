#pragma once
// The canvas over QPainter. It paints on any QPaintDevice (an image of its own, a widget, a PDF
// or SVG writer); the page, the zoom window, printed reports and the command line paint through
// this one class. Text uses the system's sans face, or a small built-in pixel face that looks
// the same on every machine and needs no font system (the command line's pictures).
#include "evaluation/Canvas.h"

#include <QFont>
#include <QImage>
#include <memory>
#include <optional>

class QPaintDevice;
class QPainter;

class QPainterCanvas : public Canvas
{
  public:
    enum class TextFace { System, BuiltIn };

    // An image of widthPx x heightPx pixels (at least 1 x 1), white.
    QPainterCanvas(int widthPx, int heightPx, TextFace face = TextFace::System);
    // Draws over a copy of an existing picture.
    explicit QPainterCanvas(const QImage &image, TextFace face = TextFace::System);
    // Draws on a device that outlives the canvas; its size in pixels is the device's.
    explicit QPainterCanvas(QPaintDevice *device, TextFace face = TextFace::System);
    // Draws through a painter someone else holds, inside `area` (pixels of its device): one
    // part of a page. The painter is left as it was when the canvas goes.
    QPainterCanvas(QPainter *shared, const QRect &area, TextFace face = TextFace::System);
    ~QPainterCanvas() override;
    QPainterCanvas(const QPainterCanvas &) = delete;
    QPainterCanvas &operator=(const QPainterCanvas &) = delete;

    // The own image with everything drawn so far (ends the painting; the next drawing call
    // starts it again).
    const QImage &image();
    // Ends the painting on the device (a PDF or SVG writer then writes its file).
    void finish();

    int width() const override { return m_widthPx * kTwipsPerPixel; }
    int height() const override { return m_heightPx * kTwipsPerPixel; }
    void clear() override;
    void setBackColor(CanvasColor c) override { m_back = c; }
    void setForeColor(CanvasColor c) override { m_fore = c; }
    CanvasColor foreColor() const override { return m_fore; }
    void setDrawWidth(int pixels) override { m_drawWidth = qMax(1, pixels); }
    int drawWidth() const override { return m_drawWidth; }
    void setFont(const QString &family, double points, bool bold = false) override;
    int textWidth(const QString &text) const override;
    int textHeight(const QString &text) const override;
    void printText(int x, int y, const QString &text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void point(int x, int y) override;
    void box(int x1, int y1, int x2, int y2, CanvasColor color, bool filled) override;
    void circle(int cx, int cy, int radius, CanvasColor color) override;
    void polygon(const QList<QPointF> &points, CanvasColor color) override;
    CanvasColor pixel(int x, int y) const override;

    static QColor toQColor(CanvasColor c);

  private:
    QPainter &painter();
    int builtInScale() const;

    QImage m_image;
    QPaintDevice *m_device = nullptr;
    std::unique_ptr<QPainter> m_painter;
    QPainter *m_shared = nullptr;
    TextFace m_face;
    int m_widthPx = 1, m_heightPx = 1;
    std::optional<QFont> m_font; // system face only: a QFont needs the font system
    int m_pixelSize = 9;
    bool m_bold = false;
    CanvasColor m_back = kCanvasWhite;
    CanvasColor m_fore = kCanvasBlack;
    int m_drawWidth = 1;
    // The pen the painter holds (width 0: unknown, set it again).
    CanvasColor m_penColor = 0;
    int m_penWidth = 0;
};
