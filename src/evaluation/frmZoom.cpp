/*
 * A top-level window that shows an enlarged StatPictureWidget filling it without margins, and that
 * deletes itself when closed. Each resize restarts a 500 ms single-shot timer, and its timeout
 * emits redrawRequested, so the owner redraws once the size settles. Closing stops the timer and
 * emits closed, and Escape closes the window. The static Platzierung picks a rectangle beside the
 * main window.
 */
#include "evaluation/frmZoom.h"

#include "evaluation/Canvas.h"
#include "evaluation/StatisticsPage.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

frmZoom::frmZoom(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmZoom"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new StatPictureWidget(this, true);
    m_picture->setObjectName(QStringLiteral("picStatistik"));
    m_picture->setMinimumSize(120, 90);
    layout->addWidget(m_picture);
    m_tmrRedraw = new QTimer(this);
    m_tmrRedraw->setObjectName(QStringLiteral("tmrRedraw"));
    m_tmrRedraw->setInterval(500);
    m_tmrRedraw->setSingleShot(true);
    connect(m_tmrRedraw, &QTimer::timeout, this, [this] {
        m_tmrRedraw->stop();
        emit redrawRequested();
    });
    resize(600, 420);
}

frmZoom::~frmZoom() = default;

QRect frmZoom::Platzierung(const QRect &screen, const QRect &main, int pictureWidth)
{
    // Twip distances of the rule in pixels.
    constexpr int room = 2800 / kTwipsPerPixel;
    constexpr int taskMargin = 480 / kTwipsPerPixel;
    constexpr int gap = 120 / kTwipsPerPixel;
    // The main window's offsets from the usable area's top-left corner.
    const int top = main.top() - screen.top();
    const int left = main.left() - screen.left();
    // The candidates are tried in order: above, below, left, right. The first with room wins.
    if (top > room)
        return QRect(screen.left(), screen.top(), screen.width(), top);
    const int below = screen.height() - top - main.height();
    // The strip below must exceed room plus the task margin, and its height leaves a small gap.
    if (below - taskMargin > room)
        return QRect(screen.left(), main.top() + main.height(), screen.width(), below - gap);
    // A side strip counts only if it is wider than two pictures.
    if (left > 2 * pictureWidth)
        return QRect(screen.left(), main.top(), left, main.height());
    const int right = screen.width() - left - main.width();
    if (right > 2 * pictureWidth)
        return QRect(main.left() + main.width(), main.top(), right, main.height());
    return QRect();
}

void frmZoom::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Many size changes in a row (dragging the border) give one redraw when they stop.
    m_tmrRedraw->start();
}

void frmZoom::closeEvent(QCloseEvent *event)
{
    // Stopping the timer keeps a pending timeout from asking for a redraw of a window that is
    // being closed and deleted.
    m_tmrRedraw->stop();
    emit closed();
    QWidget::closeEvent(event);
}

void frmZoom::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
