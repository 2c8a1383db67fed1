#pragma once
// Meter driver plug-ins: separate executables in "MeterDriver/" (program folder first, then the
// installed share folder) that speak one UTF-8 JSON object per line over their stdin/stdout,
// one process per step (listing, icon, import, terminate). See docs/meter-driver-protocol.md.
#include "imports/MeterMerge.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class QProcess;

// The folders searched for drivers, in order: <program folder>/MeterDriver/, then the shared one.
QStringList MeterDriverFolders();
// Tests: replaces the shared driver folder (empty: back to the installed / build one).
void SetSharedMeterDriverFolder(const QString &folder);

// Only regular executables directly in a driver folder, named [A-Za-z0-9._-]{1,64}, not
// world-writable, no symlink out of the folder. In folder order, then file-name order; a file
// name already found in an earlier folder is skipped.
QStringList DiscoverMeterDrivers();

struct MeterEntry {
    QString name;   // as the driver gives it
    QString driver; // executable file name
    QString path;   // executable path
    int index = 0;  // meter index within its driver
};

// How long a driver may take to answer a call outside GetData.
inline constexpr int kMeterCallTimeoutMs = 5000;
inline constexpr qsizetype kMeterMaxLine = 1024 * 1024;
inline constexpr int kMeterMaxMeters = 1000;
inline constexpr qint64 kMeterMaxIcon = 1024 * 1024;
// Error number of a driver that ended, hung or broke the protocol.
inline constexpr int kMeterDriverFailed = 440;

// The serial-port check: writes "MeterImport"/"CheckComm". False when serial ports cannot be used.
bool CheckSerialComponent(QString &problem);

// Runs every driver (Init with listing, MeterNums, MeterName) and returns the meters sorted by
// name without case. Names that cannot be used (see SanitizedMeterName) are left out.
QVector<MeterEntry> ListMeters();
// The first listed meter of that name (as ListMeters gives it), or nullptr.
const MeterEntry *FindMeter(const QVector<MeterEntry> &meters, const QString &name);

// One driver process, one step.
class MeterDriverProcess
{
  public:
    struct Result {
        bool ok = false;
        QJsonValue value;
        int error = 0;
        QString text;
    };
    // Answers one callback: the result, or outcome.error != 0.
    using Callbacks =
        std::function<QJsonValue(const QString &name, const QJsonObject &args, MeterCallOutcome &outcome)>;

    explicit MeterDriverProcess(const QString &program);
    ~MeterDriverProcess();
    bool start();
    // One call and its reply; callbacks arriving meanwhile go to `callbacks` (none: each is refused).
    // timeoutMs < 0: no time-out.
    Result call(const QString &name, const QJsonObject &args, int timeoutMs = kMeterCallTimeoutMs,
                const Callbacks &callbacks = {});
    // Closes the driver's input, waits 2 s, then kills it.
    void end();

    // While waiting for the driver, this runs (the window keeps painting). Set by the window.
    static void setIdleHook(std::function<void()> hook);

  private:
    bool readLine(QByteArray &line, int timeoutMs, const QElapsedTimer &since, Result &failure);
    void send(const QJsonObject &object);

    QString m_program;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_buffer;
    int m_nextId = 1;
};

// The host's Init arguments.
QJsonObject MeterInitArgs(bool listing);

// The import of one meter: Init (no listing), MeterName, then GetData with the callbacks placing
// the readings. `beforeGetData` runs after MeterName (save the day, stop the sync timer); false
// stops the import. The session is created with the driver's meter name.
struct MeterImportRun {
    int error = 0; // 0: done; -1: stopped without a message (driver not ready, day not saved)
    QString text;  // the driver's or the host's error text
    std::unique_ptr<MeterImportSession> session;
};
MeterImportRun RunMeterImport(const MeterEntry &meter, const std::function<bool()> &beforeGetData = {});

// Sends Terminate to the driver of every meter (errors ignored).
void TerminateMeterDrivers(const QVector<MeterEntry> &meters);

// The callbacks of an import over `session`.
MeterDriverProcess::Callbacks MeterCallbacks(MeterImportSession &session);
// Checks for a driver setting: empty when the key and value may be stored.
QString MeterSettingProblem(const QString &key, const QString &value);
