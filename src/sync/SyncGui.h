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
    std::function<bool()> saveChangedDay;  // false: the day could not be saved, no pass runs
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
