#pragma once
// A canvas that keeps what was drawn instead of painting it: texts with position, colour and
// size, lines, points, boxes, circles and polygons with their pen widths. Text measures are
// fixed per font size so results do not depend on the fonts installed. Used for golden-data
// tests and exports of the drawn figures.
#include "evaluation/Canvas.h"

#include <QList>

class RecordingCanvas : public Canvas
{
  public:
    struct Text {
        int x, y;
        QString text;
        CanvasColor color;
        double points;
    };
    struct Line {
        int x1, y1, x2, y2;
        CanvasColor color;
        int width;
    };
    struct Point {
        int x, y;
        CanvasColor color;
        int width;
    };
    struct Box {
        int x1, y1, x2, y2;
        CanvasColor color;
        bool filled;
        int width;
    };
    struct Circle {
        int cx, cy, radius;
        CanvasColor color;
        int width;
    };
    struct Polygon {
        QList<QPointF> points;
        CanvasColor color;
    };

    RecordingCanvas(int width, int height) : m_width(width), m_height(height) {}

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void clear() override;
    void setBackColor(CanvasColor c) override { m_back = c; }
    void setForeColor(CanvasColor c) override { m_fore = c; }
    CanvasColor foreColor() const override { return m_fore; }
    void setDrawWidth(int pixels) override { m_drawWidth = pixels < 1 ? 1 : pixels; }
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
    CanvasColor pixel(int, int) const override { return m_back; }

    QList<Text> texts;
    QList<Line> lines;
    QList<Point> points;
    QList<Box> boxes;
    QList<Circle> circles;
    QList<Polygon> polygons;
    int clears = 0;
    QString fontFamily;
    double fontPoints = 0;

    // The recorded texts joined by "|" (for compact assertions).
    QString allText() const;
    // The first text equal to `text` (nullptr when none).
    const Text *findText(const QString &text) const;

  private:
    int m_width, m_height;
    CanvasColor m_back = kCanvasWhite;
    CanvasColor m_fore = kCanvasBlack;
    int m_drawWidth = 1;
};
