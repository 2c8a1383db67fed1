#include "evaluation/RecordingCanvas.h"

#include <QStringList>

void RecordingCanvas::clear()
{
    ++clears;
    texts.clear();
    lines.clear();
    points.clear();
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
    texts.append({x, y, text, m_fore});
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2)
{
    lines.append({x1, y1, x2, y2, m_fore});
}

void RecordingCanvas::point(int x, int y)
{
    points.append({x, y, m_fore});
}

void RecordingCanvas::box(int x1, int y1, int x2, int y2, CanvasColor color, bool filled)
{
    if (filled) {
        lines.append({x1, y1, x2, y2, color});
        return;
    }
    lines.append({x1, y1, x2, y1, color});
    lines.append({x2, y1, x2, y2, color});
    lines.append({x2, y2, x1, y2, color});
    lines.append({x1, y2, x1, y1, color});
}

void RecordingCanvas::circle(int cx, int cy, int radius, CanvasColor color)
{
    lines.append({cx - radius, cy, cx + radius, cy, color});
}

QString RecordingCanvas::allText() const
{
    QStringList s;
    for (const Text &t : texts)
        s << t.text;
    return s.join(QLatin1Char('|'));
}
