/*
 * A page container for the tab strip, with an optional scaling mode for pages built without a
 * layout. The first non-empty resize records the container's size and the geometry of each direct
 * child. Each later resize places those children at their recorded rectangles, scaled by the ratio
 * of new size to recorded size. Children added after that first resize are not scaled.
 */
#include "ui/OrvContainer.h"

#include <QLayout>
#include <QResizeEvent>

OrvContainer::OrvContainer(QWidget *parent) : QWidget(parent) {}

void OrvContainer::setPlacedOnTab(int tab)
{
    // Setting the same page again emits nothing.
    if (m_placedOnTab == tab)
        return;
    m_placedOnTab = tab;
    emit placedOnTabChanged();
}

void OrvContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A layout already sizes its children; scaling on top of it would fight it.
    if (!m_autoSize || layout() || event->size().isEmpty())
        return;
    if (m_recordedSize.isEmpty()) {
        m_recordedSize = event->size();
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            m_recorded.append({QPointer<QWidget>(w), w->geometry()});
        return;
    }
    // Scaling always starts from the recorded geometry, so rounding does not build up over many
    // resizes. For example, with 400x300 recorded and a new size of 600x300, a child at
    // (20,30,100,40) becomes (30,30,150,40).
    const double fx = double(event->size().width()) / m_recordedSize.width();
    const double fy = double(event->size().height()) / m_recordedSize.height();
    for (const auto &entry : std::as_const(m_recorded)) {
        QWidget *w = entry.first.data();
        // A child deleted since recording leaves a null QPointer and is skipped.
        if (!w)
            continue;
        const QRect &r = entry.second;
        w->setGeometry(qRound(r.x() * fx), qRound(r.y() * fy), qRound(r.width() * fx),
                       qRound(r.height() * fy));
    }
}
