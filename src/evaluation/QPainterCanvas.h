#pragma once
// The canvas over QPainter, drawing into an image that keeps its content (auto-redraw): the
// page, the zoom window and printed reports paint through this one class.
#include "evaluation/Canvas.h"

#include <QFont>
#include <QImage>

class QPainterCanvas : public Canvas
{
  public:
    // An image of widthPx x heightPx pixels (at least 1 x 1).
    QPainterCanvas(int widthPx, int heightPx);
    // Draws over an existing picture.
    explicit QPainterCanvas(const QImage &image);

    const QImage &image() const { return m_image; }

    int width() const override { return m_image.width() * kTwipsPerPixel; }
    int height() const override { return m_image.height() * kTwipsPerPixel; }
    void clear() override;
    void setBackColor(CanvasColor c) override { m_back = c; }
    void setForeColor(CanvasColor c) override { m_fore = c; }
    CanvasColor foreColor() const override { return m_fore; }
    void setDrawWidth(int pixels) override { m_drawWidth = qMax(1, pixels); }
    void setFont(const QString &family, double points, bool bold = false) override;
    int textWidth(const QString &text) const override;
    int textHeight(const QString &text) const override;
    void printText(int x, int y, const QString &text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void point(int x, int y) override;
    void box(int x1, int y1, int x2, int y2, CanvasColor color, bool filled) override;
    void circle(int cx, int cy, int radius, CanvasColor color) override;
    CanvasColor pixel(int x, int y) const override;

    static QColor toQColor(CanvasColor c);

  private:
    QImage m_image;
    QFont m_font;
    CanvasColor m_back = kCanvasWhite;
    CanvasColor m_fore = kCanvasBlack;
    int m_drawWidth = 1;
};
