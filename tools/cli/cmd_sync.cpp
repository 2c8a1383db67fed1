// glykodo-cli sync: one handheld sync cycle as the timer (or, with --manual, the sync button)
// runs it, writing exactly the files, records, markers and log lines the program writes.
#include "Cli.h"
#include "store/Settings.h"
#include "sync/HandheldSync.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace
{
// Runs one handheld sync cycle. runSync takes its flags directly from ctx.args, rejects leftovers
// and selects the patient. It then fills SyncFolders from the settings paths and, from settings,
// the debug and recent-months values. The handheld folder comes from --handheld or from the stored
// folder, and sameFolder keeps it from matching the data folder. HandheldSync::runCycle does the
// work, with a settle hook that sleeps the thread. The per-file lines of the pocket PC pass and
// then the smartphone pass are printed as text, or as indented JSON together with the log.
QString canonicalFolder(const QString &dir)
{
    const QString c = QFileInfo(dir).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the code falls back to the
    // cleaned absolute path and comparisons still work.
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(dir).absoluteFilePath()) : c;
}

bool sameFolder(const QString &a, const QString &b)
{
    return canonicalFolder(a) == canonicalFolder(b);
}

QString withSlash(QString dir)
{
    // An empty path stays empty, and a path with a trailing slash gets no second one.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

int runSync(CliContext &ctx)
{
    const QString usage =
        QStringLiteral("usage: sync [--manual] [--handheld DIR] [--quick] [--settle-ms N] [--json]");
    SyncRequest request;
    request.manual = CliTakeFlag(ctx.args, QStringLiteral("--manual"));
    request.scan = CliTakeFlag(ctx.args, QStringLiteral("--quick")) ? SyncScan::Quick : SyncScan::Full;
    const bool json = CliTakeFlag(ctx.args, QStringLiteral("--json"));
    QString handheld, settle;
    if (ctx.args.contains(QStringLiteral("--handheld")) &&
        !CliTakeOption(ctx.args, QStringLiteral("--handheld"), handheld)) {
        ctx.error = usage;
        return 2;
    }
    if (ctx.args.contains(QStringLiteral("--settle-ms"))) {
        bool ok = CliTakeOption(ctx.args, QStringLiteral("--settle-ms"), settle);
        // A missing value gives -1 and a non-numeric value clears ok, so both are rejected, as is
        // "-5".
        request.settleMs = ok ? settle.toInt(&ok) : -1;
        if (!ok || request.settleMs < 0) {
            ctx.error = QStringLiteral("--settle-ms needs a whole number of milliseconds (0 or more)");
            return 2;
        }
    }
    if (!ctx.args.isEmpty()) {
        ctx.error = usage;
        return 2;
    }
    if (!CliSelectPatient(ctx))
        return 2;

    SyncFolders folders;
    folders.dataDirectory = Paths::DataDirectory();
    folders.smartphoneFolder = Paths::SmartphoneFolder();
    folders.programFolder = Paths::ProgramFolder();
    folders.dataRoot = Paths::GetDataRoot();
    // An explicit folder must exist and differ from the data folder; it is stored absolute with a
    // trailing slash.
    if (!handheld.isEmpty()) {
        if (!QFileInfo(handheld).isDir()) {
            ctx.error = QStringLiteral("no such handheld folder: %1").arg(handheld);
            return 2;
        }
        if (sameFolder(handheld, folders.dataDirectory)) {
            ctx.error = QStringLiteral("the handheld folder must not be the data folder: %1").arg(handheld);
            return 2;
        }
        folders.handheldFolder = withSlash(QFileInfo(handheld).absoluteFilePath());
    } else {
        folders.handheldFolder = StoredHandheldFolder(folders.dataDirectory, Settings().multiPatient);
        // A stored folder equal to the data folder would merge the diary with itself.
        if (!folders.handheldFolder.isEmpty() && QFileInfo(folders.handheldFolder).isDir() &&
            sameFolder(folders.handheldFolder, folders.dataDirectory))
            folders.handheldFolder.clear();
    }
    request.debug = Settings().debug;
    request.recentMonths = Settings().syncRecentDataFiles;

    SyncHooks hooks;
    hooks.settle = [](int ms) { QThread::msleep(ulong(ms)); };
    HandheldSync sync;
    const SyncCycleReport rep = sync.runCycle(folders, request, hooks);
    // Only a failed cycle returns 1; every argument or folder error before it returns 2.
    if (rep.failed()) {
        ctx.error = rep.error();
        return 1;
    }
    QVector<SyncFileLine> files = rep.pocketPc.files;
    files += rep.smartphone.files;
    QStringList log = rep.pocketPc.log;
    log += rep.smartphone.log;
    if (json) {
        QJsonArray fa;
        for (const SyncFileLine &f : std::as_const(files))
            fa.append(QJsonObject{{QStringLiteral("pass"), f.pass},
                                  {QStringLiteral("file"), f.file},
                                  {QStringLiteral("result"), f.result}});
        const QJsonObject o{{QStringLiteral("files"), fa},
                            {QStringLiteral("log"), QJsonArray::fromStringList(log)}};
        ctx.out = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
        return 0;
    }
    QString t;
    // Plain text shows only the file lines, while the log lines appear only in the JSON.
    for (const SyncFileLine &f : std::as_const(files))
        t += f.pass + QLatin1Char(' ') + f.file + QLatin1Char(' ') + f.result + QLatin1Char('\n');
    ctx.out = t;
    return 0;
}

const CliCommand syncCommand(
    "sync", "sync [--manual] [--handheld DIR] [--quick] [--settle-ms N] [--json]   one handheld sync cycle",
    runSync);
} // namespace
