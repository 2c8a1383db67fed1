#pragma once
// The drawing surface of the statistics table and the charts, in twips (15 twips = 1 pixel at
// 96 dpi). One implementation paints with QPainter (page, zoom window, printed reports); a
// recording one keeps the operations for tests. Colours are 0xRRGGBB.
#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>

using CanvasColor = std::uint32_t;

constexpr CanvasColor CanvasRgb(int r, int g, int b)
{
    return (CanvasColor(r & 0xFF) << 16) | (CanvasColor(g & 0xFF) << 8) | CanvasColor(b & 0xFF);
}
inline constexpr CanvasColor kCanvasBlack = 0x000000;
inline constexpr CanvasColor kCanvasWhite = 0xFFFFFF;
inline constexpr CanvasColor kCanvasDarkRed = CanvasRgb(192, 0, 0); // colour value 192

inline constexpr int kTwipsPerPixel = 15;

class Canvas
{
  public:
    virtual ~Canvas() = default;

    // Size of the surface.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Fills the whole surface with the background colour.
    virtual void clear() = 0;
    virtual void setBackColor(CanvasColor c) = 0;
    virtual void setForeColor(CanvasColor c) = 0;
    virtual CanvasColor foreColor() const = 0;
    // Pen width in pixels.
    virtual void setDrawWidth(int pixels) = 0;
    virtual int drawWidth() const = 0;
    // Font family and size in points ("MS Sans Serif", "Small Fonts" map to the system's sans font).
    virtual void setFont(const QString &family, double points, bool bold = false) = 0;

    virtual int textWidth(const QString &text) const = 0;
    virtual int textHeight(const QString &text) const = 0;
    // Text with its top-left corner at (x, y) in the foreground colour.
    virtual void printText(int x, int y, const QString &text) = 0;

    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // One pixel (or a dot of the pen width) at (x, y).
    virtual void point(int x, int y) = 0;
    // Rectangle between two corners; filled with the colour or outlined in the foreground.
    virtual void box(int x1, int y1, int x2, int y2, CanvasColor color, bool filled) = 0;
    // Circle outline with the pen width.
    virtual void circle(int cx, int cy, int radius, CanvasColor color) = 0;
    // Filled polygon (pie wedges).
    virtual void polygon(const QList<QPointF> &points, CanvasColor color) = 0;
    // Colour of the pixel at (x, y); white outside.
    virtual CanvasColor pixel(int x, int y) const = 0;
};
