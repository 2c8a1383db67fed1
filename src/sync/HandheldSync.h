#pragma once
// The handheld sync cycle: a Pocket PC pass over the chosen handheld folder and a smartphone
// pass over the data folder's "SmartphoneSync/", each handling the files whose copies changed
// since the last pass (records in Glykodo.ini, section "Synchronization"). Month files are
// merged by SyncMerge; profile, pump and lab files are copied whole. QtCore only: the main
// window supplies the overlay, the waits and the day-sheet save through SyncHooks.
#include "sync/SyncMerge.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct SyncFolders {
    QString dataDirectory;    // PC data folder of the patient, with "/"
    QString handheldFolder;   // Pocket PC folder, with "/"; empty: none chosen
    QString smartphoneFolder; // data folder + "SmartphoneSync/"
    QString programFolder;    // Glykodo.ini and GlykodoSync.log
    QString dataRoot;         // files inside it are written as desktop files
};

struct SyncHooks {
    std::function<void(int textId, const QString &arg)> status; // overlay label: text 540 / 600
    std::function<void(bool visible)> overlay;
    std::function<void()> processEvents;
    std::function<void(int ms)> settle; // the wait before a pass whose handheld copies changed
    // Saves a changed day sheet before a pass with work; false when it could not be saved.
    std::function<bool(SyncPass)> saveChangedDay;
    std::function<void()> afterPass; // reload the shown day and the profile
};

struct SyncFileLine {
    QString pass;   // "pocketpc" / "smartphone"
    QString file;   // as listed
    QString result; // merged, pc->handheld, handheld->pc, none
};

struct SyncPassReport {
    bool ran = false;       // the folder existed and the pass looked at it
    bool completed = false; // every listed file was handled
    bool refresh = false;   // something was written into a handheld copy
    QString error;          // the failed write, when not completed
    QVector<SyncFileLine> files;
    QStringList log;
};

struct SyncCycleReport {
    bool busy = false; // another cycle was running; nothing done
    SyncPassReport pocketPc, smartphone;
    bool deletionFilesRemoved = false;
    bool failed() const { return !pocketPc.error.isEmpty() || !smartphone.error.isEmpty(); }
    QString error() const { return pocketPc.error.isEmpty() ? smartphone.error : pocketPc.error; }
};

// Which months a pass looks at: by the full-scan clock (every 300 s, and the first pass of
// each kind), always all, or only the recent ones (and those a deletion record names).
enum class SyncScan { Timed, Full, Quick };

struct SyncRequest {
    bool manual = false; // cmdSync: force, deletion files stay
    SyncScan scan = SyncScan::Timed;
    bool debug = false;
    int recentMonths = 3; // SyncRecentDataFiles
    int settleMs = 3000;
};

// File time as the sync records it: "dd.MM.yyyy hh:mm:ss", empty when missing or empty.
QString SyncFileTime(const QString &path);
// True when the PC's pump file assigns a basal profile to a weekday.
bool SyncPumpMode(const QString &dataDirectory);
// The Pocket PC folder of the settings (single patient: Glykodo.ini; multi-patient: the
// patient's profile), with "/", or empty.
QString StoredHandheldFolder(const QString &dataDirectory, bool multiPatient);

// A Pocket PC folder the user chose, checked before it is stored: empty when acceptable, else
// why not (the data folder itself would merge the diary with itself; characters outside cp1252
// cannot be stored in the INI files).
QString HandheldFolderProblem(const QString &folder, const QString &dataDirectory);

class HandheldSync
{
  public:
    // One cycle: the Pocket PC pass, then (when it completed) the smartphone pass; after a
    // timer-driven cycle whose passes all completed the deletion files are removed.
    SyncCycleReport runCycle(const SyncFolders &folders, const SyncRequest &request,
                             const SyncHooks &hooks = {});
    // One pass (force: every file of the set, the recent-months limit still applies).
    SyncPassReport runPass(SyncPass pass, bool force, const SyncFolders &folders, const SyncRequest &request,
                           const SyncHooks &hooks, bool pumpMode);
    bool isBusy() const { return m_busy; }

  private:
    bool fullScanDue(SyncPass pass, SyncScan scan);
    QElapsedTimer m_fullScan[2];
    bool m_busy = false;
};
