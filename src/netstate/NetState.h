#pragma once
// The dial-up state and the offline flag, asked directly. Both Glykodo and GlykodoW run this.
//
// On Linux a dial-up line is a pppd interface: no pppd installed -> 0, no ppp* interface -> 1,
// the first ppp* interface down -> 2, up -> 3.
#include <QString>
#include <QStringList>

class QEventLoop;

namespace NetState
{
enum DialUpState { NoDialUp = 0, NoConnection = 1, NotConnected = 2, Connected = 3 };

// Where interfaces are listed: GLYKODO_NET_SYSFS, else /sys/class/net.
QString SysfsRoot();
// The pppd programs looked for, by absolute path only: GLYKODO_PPPD alone when set, else
// /usr/sbin/pppd and /sbin/pppd.
QStringList PppdCandidates();

// The direct probe. With a non-empty `traceFolder` the traced twin appends its steps to
// "Glykodo.log" there.
int ProbeDialUpDirect(const QString &traceFolder = QString());
// The same with explicit seams (tests).
int ProbeDialUpDirectAt(const QString &sysfsRoot, const QStringList &pppdCandidates,
                        const QString &traceFolder = QString());

// True only when NetworkManager reports the machine disconnected; false when it is not running
// or cannot tell.
bool IsOfflineMode();

// Appends "<step>: <date time>" to "<folder>Glykodo.log" (the shared trace log).
void AppendTrace(const QString &folder, int step);

// Waits for the network or the probe program end at once when the program is closing.
// A wait's owner ends its loop with loop.exit(kWaitDone); any other end is an abort.
inline constexpr int kWaitDone = 1;
// Runs `loop` unless the waits were aborted; returns false when it ended through an abort.
bool RunWait(QEventLoop &loop);
// Ends every running wait; later waits end at once until ResetAbort (tests).
void AbortWaits();
void ResetAbort();
bool WaitsAborted();

// A setting read the way the probe program reads flags: numeric value not 0, or TRUE/WAHR/JA.
bool FlagValue(const QString &text);
} // namespace NetState
