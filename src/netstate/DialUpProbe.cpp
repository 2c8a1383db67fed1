/*
 * Asks for the dial-up state through a separate probe program, or directly when that is turned
 * off. GetDialUpState writes the pending marker into the AsyncRAS cell of Glykodo.ini and starts
 * the probe with --home set to the program folder. It then waits in a nested event loop,
 * re-reading the cell every 25 ms and again when the probe ends, until the cell changes or the
 * "AsyncTimeout" deadline passes. The wait runs through RunWait, so AbortWaits ends it when the
 * program closes. A probe still running afterwards is killed.
 */
#include "netstate/DialUpProbe.h"

#include "netstate/NetState.h"
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace
{
const QString kSection = QStringLiteral("UpdateCheck");
const QString kCell = QStringLiteral("AsyncRAS");
// The pending marker: every other text in the cell counts as the probe's answer.
const QString kPending = QStringLiteral("200");

QString withSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool isProgram(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

// A fresh store for every read, so the other program's write is seen at once.
QString readCell(const QString &ini)
{
    cIniFile store(ini);
    // A missing cell reads as pending, so the wait goes on instead of taking an empty value as an
    // answer.
    return store.Load(kSection, kCell, kPending).trimmed();
}
} // namespace

int NetState::AsyncTimeoutSeconds(const QString &text)
{
    bool ok = false;
    // Fractions are cut, not rounded: "7.9" gives 7, while "0.5", "90" and "abc" give 5.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v < 1 || v > 60)
        return 5;
    return int(v);
}

int NetState::AnswerOfCell(const QString &cell)
{
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok);
    // The range is checked after parsing: "3" gives 3, while "-1", "300" and "x" give 0
    // (NoDialUp).
    return ok && v >= 0 && v <= 255 ? v : 0;
}

QString NetState::LocateProbeProgram(const QString &programFolder)
{
    const QString folder = withSlash(programFolder);
    const QString bin = Paths::ResolveCaseInsensitive(folder, QStringLiteral("Bin"));
    QStringList candidates{withSlash(bin) + QStringLiteral("GlykodoW"), folder + QStringLiteral("GlykodoW")};
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/GlykodoW");
    for (const QString &c : candidates)
        if (isProgram(c))
            return QFileInfo(c).absoluteFilePath();
    return {};
}

NetState::ProbeOutcome NetState::GetDialUpState(bool useProbe, const ProbeOptions &options)
{
    ProbeOutcome out;
    const QString folder = withSlash(options.programFolder);
    // An empty trace folder turns tracing off in ProbeDialUpDirect.
    const QString traceFolder = options.traced ? folder : QString();
    if (options.traced)
        AppendTrace(folder, 2);
    const QString ini = folder + QStringLiteral("Glykodo.ini");
    QElapsedTimer clock;
    clock.start();
    // A missing "Async" reads as "1", so the probe is used unless the setting turns it off.
    const bool async = FlagValue(cIniFile(ini).Load(kSection, QStringLiteral("Async"), QStringLiteral("1")));
    if (!useProbe || !async) {
        out.dialUp = ProbeDialUpDirect(traceFolder);
        out.waitedMs = clock.elapsed();
        return out;
    }
    if (options.traced)
        AppendTrace(folder, -1);
    out.viaProbe = true;
    const int timeoutSec =
        AsyncTimeoutSeconds(cIniFile(ini).Load(kSection, QStringLiteral("AsyncTimeout"), "5"));
    // The marker is written under the settings lock before the probe starts, so an answer left by
    // an earlier call cannot be read as this call's answer.
    WithSettingsFileLock(ini, [&] { cIniFile(ini).Save(kSection, kCell, kPending); });

    QProcess probe;
    const QString program =
        options.probeProgram.isEmpty() ? LocateProbeProgram(folder) : options.probeProgram;
    // When no program is found, nothing starts and `started` stays false. The cell then stays
    // pending, and the wait lasts until the deadline.
    if (!program.isEmpty()) {
        probe.setProgram(program);
        probe.setArguments({QStringLiteral("/RASStatus"), QStringLiteral("--home"), folder});
        probe.setWorkingDirectory(folder);
        probe.setStandardInputFile(QProcess::nullDevice());
        probe.setStandardOutputFile(QProcess::nullDevice());
        probe.setStandardErrorFile(QProcess::nullDevice());
        probe.start();
        out.started = probe.waitForStarted(2000);
    }

    // Wait with the window alive: the answer is polled, the deadline is a timer.
    // The deadline counts from the call, so the whole wait stays within "AsyncTimeout".
    const qint64 remainingMs = qMax<qint64>(0, qint64(timeoutSec) * 1000 - clock.elapsed());
    QEventLoop loop;
    bool timedOut = false;
    QString cell;
    auto check = [&] {
        cell = readCell(ini);
        if (cell != kPending)
            loop.exit(NetState::kWaitDone);
    };
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    QTimer limit;
    // A coarse timer may fire up to 5 % early, which would cut the probe's time short.
    limit.setTimerType(Qt::PreciseTimer);
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.exit(NetState::kWaitDone);
    });
    // When the probe exits, the cell is read at once, so an answer written just before the exit is
    // taken without waiting for the next poll.
    QObject::connect(&probe, &QProcess::finished, &loop, check);
    // If an answer is already there, the loop never runs.
    check();
    if (cell == kPending) {
        poll.start();
        limit.start(int(remainingMs));
        // After an abort the cell is still pending, so the result below is NoDialUp.
        RunWait(loop);
        poll.stop();
        limit.stop();
    }
    out.waitedMs = clock.elapsed();
    if (cell != kPending) {
        out.answered = true;
        out.dialUp = AnswerOfCell(cell);
    } else {
        out.dialUp = NoDialUp; // timed out, or the program is closing
        Q_UNUSED(timedOut);
    }
    if (probe.state() != QProcess::NotRunning) {
        // An answered probe ends by itself within moments; one that hangs is ended and reaped.
        if (!out.answered || !probe.waitForFinished(500)) {
            probe.kill();
            probe.waitForFinished(1000);
        }
    }
    return out;
}
