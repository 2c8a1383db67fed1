/*
 * Binds one process-wide HandheldSync to the main window. tick runs on each timer timeout and
 * decides whether a cycle is due. runHeld stops the timer, runs the cycle with hooks that drive an
 * overlay laid over the window, then restarts the timer. A sync-button press during a cycle is
 * remembered and replayed once the cycle ends. AttachSyncTimer must come first: until it runs, the
 * window and timer are null, so no overlay is built.
 */
#include "sync/SyncGui.h"

#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "sync/HandheldSync.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// Shared by every entry point through state(). inCycle is what keeps event processing inside a
// pass from starting a second cycle.
struct State {
    HandheldSync sync;
    QPointer<QWidget> window;
    QPointer<QTimer> timer;
    SyncGui::WindowHooks hooks;
    QPointer<QFrame> overlay;
    QPointer<QLabel> image, status;
    QPointer<QTimer> blink;
    QPointer<QWidget> focusBefore; // keys typed during a pass must not reach the hidden page
    QElapsedTimer clock;           // monotonic: a clock stepping back does not stop the sync
    qint64 lastCycleMs = -1;       // -1: none yet in this run
    bool postpone = false;         // a pass wrote into a handheld copy
    bool inCycle = false;
    bool manualPending = false; // the sync button was pressed during a pass
    QPointer<QWidget> manualParent;
};

// Created on first use and kept for the rest of the run.
State &state()
{
    static State s;
    return s;
}

// Does nothing when the overlay already exists or no window is attached. The frame is a child of
// the window, so it is deleted with the window and the QPointer then reads null.
void ensureOverlay()
{
    State &s = state();
    if (s.overlay || !s.window)
        return;
    auto *pic = new QFrame(s.window);
    pic->setObjectName(QStringLiteral("picSync"));
    pic->setFrameShape(QFrame::Box);
    pic->setAutoFillBackground(true);
    auto *box = new QVBoxLayout(pic);
    box->addStretch();
    auto *row = new QHBoxLayout;
    auto *img = new QLabel(pic);
    img->setObjectName(QStringLiteral("imgSync"));
    img->setPixmap(pic->style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    QSizePolicy keep = img->sizePolicy();
    keep.setRetainSizeWhenHidden(true); // the text stays put while the picture blinks
    img->setSizePolicy(keep);
    auto *lbl = new QLabel(pic);
    lbl->setObjectName(QStringLiteral("lblSyncStatus"));
    QFont f = lbl->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    lbl->setFont(f);
    row->addStretch();
    row->addWidget(img);
    row->addSpacing(12);
    row->addWidget(lbl);
    row->addStretch();
    box->addLayout(row);
    box->addStretch();
    // Lets the overlay take keyboard focus away from the page underneath.
    pic->setFocusPolicy(Qt::StrongFocus);
    pic->hide();
    auto *blink = new QTimer(pic);
    blink->setObjectName(QStringLiteral("tmrBlinken"));
    blink->setInterval(500);
    // The blink timer stops itself once the overlay is hidden, so a hide done elsewhere cannot
    // leave it running.
    QObject::connect(blink, &QTimer::timeout, pic, [pic, img, blink] {
        if (!pic->isVisible()) {
            blink->stop();
            return;
        }
        img->setVisible(!img->isVisible());
    });
    s.overlay = pic;
    s.image = img;
    s.status = lbl;
    s.blink = blink;
}

// The overlay is sized to the window when it is shown, so a later resize during a pass is not
// followed. Focus is remembered on show and given back on hide, if that widget still exists.
void showOverlay(bool visible)
{
    State &s = state();
    ensureOverlay();
    if (!s.overlay)
        return;
    QWidget *tabs = s.window->findChild<QWidget *>(QStringLiteral("tabMain"));
    if (visible) {
        s.status->clear();
        s.overlay->setGeometry(s.window->rect());
        s.overlay->show();
        s.overlay->raise();
        s.focusBefore = QApplication::focusWidget();
        s.overlay->setFocus();
        s.image->show();
        s.blink->start();
        if (tabs)
            tabs->setEnabled(false);
    } else {
        s.overlay->hide();
        s.blink->stop();
        if (tabs)
            tabs->setEnabled(true);
        if (s.focusBefore)
            s.focusBefore->setFocus();
    }
}

SyncHooks passHooks()
{
    State &s = state();
    SyncHooks h;
    h.overlay = showOverlay;
    // Text id 0 clears the label. repaint draws at once because the pass does not return to the
    // event loop between steps.
    h.status = [](int id, const QString &arg) {
        State &st = state();
        if (!st.status)
            return;
        st.status->setText(id == 0 ? QString() : GetLanguageText(id, arg));
        st.status->repaint();
    };
    h.processEvents = [] { QCoreApplication::processEvents(); };
    // Keeps the window responsive during the wait by processing events in slices of at most 50 ms
    // until the time has passed.
    h.settle = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    // The window hooks are copied when the hooks are built. A missing save hook counts as saved,
    // and the Pocket PC pass asks for the edit-time stamp.
    h.saveChangedDay = [hooks = s.hooks](SyncPass pass) {
        return !hooks.saveChangedDay || hooks.saveChangedDay(pass == SyncPass::PocketPc);
    };
    h.afterPass = [hooks = s.hooks] {
        if (hooks.reloadAfterPass)
            hooks.reloadAfterPass();
    };
    return h;
}

SyncFolders currentFolders()
{
    SyncFolders f;
    f.dataDirectory = Paths::DataDirectory();
    f.handheldFolder = Paths::HandheldFolder();
    // A stored folder that HandheldFolderProblem rejects is treated as none chosen.
    if (!HandheldFolderProblem(f.handheldFolder, f.dataDirectory).isEmpty())
        f.handheldFolder.clear();
    f.smartphoneFolder = Paths::SmartphoneFolder();
    f.programFolder = Paths::ProgramFolder();
    f.dataRoot = Paths::GetDataRoot();
    return f;
}

// The scan stays Timed and the wait keeps its default of 3000 ms.
SyncRequest request(bool manual)
{
    SyncRequest r;
    r.manual = manual;
    r.debug = Settings().debug;
    r.recentMonths = Settings().syncRecentDataFiles;
    return r;
}

// One cycle with the timer held: no tick (and so no update check) can start inside it.
SyncCycleReport runHeld(bool manual)
{
    State &s = state();
    const bool timerWasActive = s.timer && s.timer->isActive();
    if (s.timer)
        s.timer->stop();
    s.inCycle = true;
    const SyncCycleReport r = s.sync.runCycle(currentFolders(), request(manual), passHooks());
    s.inCycle = false;
    if (r.pocketPc.refresh || r.smartphone.refresh)
        s.postpone = true;
    // A timer-driven cycle always restarts the timer. A manual cycle restarts it only if it was
    // running, so a stopped timer stays stopped.
    if (s.timer && (timerWasActive || !manual))
        s.timer->start();
    if (s.manualPending) {
        s.manualPending = false;
        // Posted with a zero delay so the forced cycle starts after this one has fully unwound,
        // not nested inside it.
        QTimer::singleShot(0, s.window, [] { SyncGui::RunManualSync(state().manualParent); });
    }
    return r;
}

void tick()
{
    State &s = state();
    if (s.inCycle)
        return;
    // Falls back to 2000 ms when no timer is attached.
    const qint64 interval = s.timer ? s.timer->interval() : 2000;
    if (s.postpone) {
        // Gives the handheld edition time to pick up the refresh marker.
        s.lastCycleMs = s.clock.elapsed() + 2 * interval;
        s.postpone = false;
    }
    // A cycle runs only when more than one interval has passed since the last one. A value of -1
    // runs at once.
    if (s.lastCycleMs >= 0 && s.clock.elapsed() - s.lastCycleMs <= interval)
        return;
    runHeld(false);
    // Only timer-driven cycles set this value. Manual ones leave it unchanged.
    s.lastCycleMs = s.clock.elapsed();
}
} // namespace

void SyncGui::AttachSyncTimer(QTimer *tmrCeSync, QWidget *mainWindow, const WindowHooks &hooks)
{
    State &s = state();
    s.window = mainWindow;
    s.timer = tmrCeSync;
    s.hooks = hooks;
    s.clock.start();
    // The window is the connection's context, so the tick stops when the window is destroyed.
    QObject::connect(tmrCeSync, &QTimer::timeout, mainWindow, [] { tick(); });
}

void SyncGui::RunManualSync(QWidget *parent)
{
    State &s = state();
    if (s.inCycle) {
        // No nested pass: the forced pass follows the one in progress.
        s.manualPending = true;
        s.manualParent = parent;
        return;
    }
    const SyncCycleReport r = runHeld(true);
    if (r.failed())
        MessageBox::warning(parent, r.error());
}

void SyncGui::TickNow()
{
    State &s = state();
    // Clearing the mark makes the interval check pass, so a cycle runs now unless one is already
    // in progress.
    s.lastCycleMs = -1;
    if (s.timer && !s.timer->isActive())
        s.timer->start();
    tick();
}

bool SyncGui::IsBusy()
{
    return state().inCycle;
}
