#include "evaluation/RecordingCanvas.h"

#include <QStringList>

void RecordingCanvas::clear()
{
    ++clears;
    texts.clear();
    lines.clear();
    points.clear();
    boxes.clear();
    circles.clear();
    polygons.clear();
}

void RecordingCanvas::setFont(const QString &family, double points, bool)
{
    fontFamily = family;
    fontPoints = points;
}

int RecordingCanvas::textWidth(const QString &text) const
{
    // Half the point size in pixels per character.
    return int(text.size() * fontPoints * 0.5 * kTwipsPerPixel * 96 / 72);
}

int RecordingCanvas::textHeight(const QString &text) const
{
    return text.isEmpty() ? 0 : int(fontPoints * 20 * 1.2);
}

void RecordingCanvas::printText(int x, int y, const QString &text)
{
    texts.append({x, y, text, m_fore, fontPoints});
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2)
{
    lines.append({x1, y1, x2, y2, m_fore, m_drawWidth});
}

void RecordingCanvas::point(int x, int y)
{
    points.append({x, y, m_fore, m_drawWidth});
}

void RecordingCanvas::box(int x1, int y1, int x2, int y2, CanvasColor color, bool filled)
{
    boxes.append({x1, y1, x2, y2, color, filled, m_drawWidth});
}

void RecordingCanvas::circle(int cx, int cy, int radius, CanvasColor color)
{
    circles.append({cx, cy, radius, color, m_drawWidth});
}

void RecordingCanvas::polygon(const QList<QPointF> &pts, CanvasColor color)
{
    polygons.append({pts, color});
}

QString RecordingCanvas::allText() const
{
    QStringList s;
    for (const Text &t : texts)
        s << t.text;
    return s.join(QLatin1Char('|'));
}

const RecordingCanvas::Text *RecordingCanvas::findText(const QString &text) const
{
    for (const Text &t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}
