#pragma once
// The handheld sync in the main window: the cycle on the tick of tmrCeSync, the overlay picSync
// (blinking imgSync, status lblSyncStatus) while a pass works, and the sync button's forced pass.
#include <QString>
#include <functional>

class QTimer;
class QWidget;

namespace SyncGui
{
struct WindowHooks {
    // Saves a changed day sheet before a pass; `atChangeTime`: stamp it with the time of the
    // edit (Pocket PC pass) rather than now (smartphone pass). False: not saved, no pass runs.
    std::function<bool(bool atChangeTime)> saveChangedDay;
    std::function<void()> reloadAfterPass; // the shown day and the profile
};

// Connects the sync cycle to the timer's tick. Call it before anything else is connected to the
// tick (the update check), so that the cycle runs first in each tick.
void AttachSyncTimer(QTimer *tmrCeSync, QWidget *mainWindow, const WindowHooks &hooks);
// cmdSync: both passes with force, now; waits for a running pass instead of nesting.
void RunManualSync(QWidget *parent);
// Runs one timer-driven cycle at once (after the handheld folder was set or cleared).
void TickNow();
bool IsBusy();

} // namespace SyncGui
