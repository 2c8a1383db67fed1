/*
 * Finds meter driver programs and talks to each one as a child process, using one JSON object per
 * line on its standard input and output. DiscoverMeterDrivers collects acceptable executables from
 * the program's driver folder and a shared one. ListMeters starts each driver and asks Init,
 * MeterNums and MeterName to build a sorted meter list, and RunMeterImport starts the chosen
 * driver and runs GetData. During a call the driver may send callback requests; MeterCallbacks
 * answers them from a MeterImportSession and the settings, each with a reply line, before the
 * call's own reply is awaited. Each MeterDriverProcess owns one process and ends it on
 * destruction.
 */
#include "imports/MeterDriverHost.h"

#include "store/DayGrid.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace
{
// When non-empty, replaces the search for the shared folder; set by SetSharedMeterDriverFolder.
QString g_sharedOverride;
// Run after every read wait in readLine and shared by all processes, so a caller can keep its
// window responsive during long calls.
std::function<void()> g_idle;

const QString kDriverFolder = QStringLiteral("MeterDriver");

QString sharedDriverFolder()
{
    if (!g_sharedOverride.isEmpty())
        return g_sharedOverride;
    // Candidates are tried in order: ../share next to the program, the install share, then the
    // build's driver folder. The first that is an existing directory wins.
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() +
                          QStringLiteral("/../share/glykodo/MeterDriver");
#ifdef GLYKODO_INSTALL_SHARE
    candidates << QStringLiteral(GLYKODO_INSTALL_SHARE "/MeterDriver");
#endif
#ifdef GLYKODO_BUILD_METER_DIR
    candidates << QStringLiteral(GLYKODO_BUILD_METER_DIR);
#endif
    for (const QString &c : candidates)
        if (QFileInfo(c).isDir())
            return QDir::cleanPath(c);
    return {};
}

bool acceptableDriver(const QFileInfo &file, const QString &canonicalFolder)
{
    // Accepts only names of 1 to 64 letters, digits, dots, underscores and hyphens; any other file
    // is skipped.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    if (!name.match(file.fileName()).hasMatch())
        return false;
    // Links are followed, and the resolved file must lie directly in the folder's canonical path,
    // so a link pointing out of the folder is refused.
    const QFileInfo target(file.canonicalFilePath());
    if (target.filePath().isEmpty() || target.absolutePath() != canonicalFolder)
        return false;
    if (!target.isFile() || !target.isExecutable() || target.size() == 0)
        return false;
    // Refused when either the file or its link target is writable by others.
    if (target.permissions() & QFileDevice::WriteOther || file.permissions() & QFileDevice::WriteOther)
        return false;
    return true;
}

QJsonObject errorObject(int number, const QString &text)
{
    return QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("text"), text}};
}

MeterDriverProcess::Result failed(int number, const QString &text)
{
    MeterDriverProcess::Result r;
    r.error = number;
    r.text = text;
    return r;
}

QString argText(const QJsonObject &args, const char *key)
{
    // Numbers arrive as JSON doubles and become text through NumberText; any other value is read
    // as a string, and a non-string gives an empty text.
    const QJsonValue v = args.value(QLatin1String(key));
    if (v.isDouble())
        return NumberText(v.toDouble());
    return v.toString();
}
} // namespace

QStringList MeterDriverFolders()
{
    // The program folder comes first, so in DiscoverMeterDrivers its drivers win over shared ones
    // with the same file name.
    QStringList folders{Paths::ProgramFolder() + kDriverFolder};
    const QString shared = sharedDriverFolder();
    if (!shared.isEmpty())
        folders << shared;
    return folders;
}

void SetSharedMeterDriverFolder(const QString &folder)
{
    g_sharedOverride = folder;
}

QStringList DiscoverMeterDrivers()
{
    QStringList paths, names;
    for (const QString &folder : MeterDriverFolders()) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty())
            continue;
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
        for (const QFileInfo &f : files) {
            // A file name already taken from an earlier folder is skipped; within one folder,
            // files come in name order.
            if (names.contains(f.fileName()) || !acceptableDriver(f, canonical))
                continue;
            names << f.fileName();
            paths << f.absoluteFilePath();
        }
    }
    return paths;
}

bool CheckSerialComponent(QString &problem)
{
    // CheckComm is set to "Start" before the port query and to "Already registered" after it, so a
    // crash during the query leaves "Start" stored. The function returns true with an empty
    // problem.
    WriteSetting({}, QStringLiteral("MeterImport"), QStringLiteral("CheckComm"), QStringLiteral("Start"));
    // Asking for the ports is what proves the serial-port support usable.
    (void)QSerialPortInfo::availablePorts();
    WriteSetting({}, QStringLiteral("MeterImport"), QStringLiteral("CheckComm"),
                 QStringLiteral("Already registered"));
    problem.clear();
    return true;
}

QJsonObject MeterInitArgs(bool listing)
{
    // An empty language setting is sent as "DE". listing is true from ListMeters and false from
    // RunMeterImport.
    return QJsonObject{{QStringLiteral("version"), QString::fromLatin1(kVersionText)},
                       {QStringLiteral("language"),
                        Settings().language.isEmpty() ? QStringLiteral("DE") : Settings().language},
                       {QStringLiteral("listing"), listing}};
}

// ---- one process ---------------------------------------------------------------------------

MeterDriverProcess::MeterDriverProcess(const QString &program) : m_program(program) {}

MeterDriverProcess::~MeterDriverProcess()
{
    end();
}

void MeterDriverProcess::setIdleHook(std::function<void()> hook)
{
    g_idle = std::move(hook);
}

bool MeterDriverProcess::start()
{
    // A fresh QProcess on each start. The working directory is the driver's own folder, and its
    // error output is discarded.
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_program);
    m_process->setArguments({});
    m_process->setWorkingDirectory(QFileInfo(m_program).absolutePath());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QIODevice::ReadWrite);
    // If the process does not start within kMeterCallTimeoutMs it is dropped, and a later call
    // then reports that the driver is not running.
    if (!m_process->waitForStarted(kMeterCallTimeoutMs)) {
        m_process.reset();
        return false;
    }
    return true;
}

void MeterDriverProcess::end()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Closing its input first lets the driver end on its own. It gets 2 s; after that it is
        // killed and waited on for up to 1 s more.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(2000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
    m_process.reset();
}

void MeterDriverProcess::send(const QJsonObject &object)
{
    // One compact JSON object per line. Compact output holds no raw newline, so the added newline
    // ends the message.
    m_process->write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    m_process->waitForBytesWritten(kMeterCallTimeoutMs);
}

bool MeterDriverProcess::readLine(QByteArray &line, int timeoutMs, const QElapsedTimer &since,
                                  Result &failure)
{
    for (;;) {
        // A complete line already in the buffer is returned first; the bytes after it stay for the
        // next read.
        const qsizetype nl = m_buffer.indexOf('\n');
        if (nl >= 0) {
            // A line longer than kMeterMaxLine fails the call, and so does a buffer past that size
            // with no newline.
            if (nl > kMeterMaxLine) {
                failure = failed(kMeterDriverFailed,
                                 QStringLiteral("The meter driver sent a line longer than 1 MiB."));
                return false;
            }
            line = m_buffer.left(nl);
            m_buffer.remove(0, nl + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return true;
        }
        if (m_buffer.size() > kMeterMaxLine) {
            failure =
                failed(kMeterDriverFailed, QStringLiteral("The meter driver sent a line longer than 1 MiB."));
            return false;
        }
        // A negative timeout waits without limit. The time counts from the start of the call, not
        // from this line, so callback traffic does not extend it.
        if (timeoutMs >= 0 && since.elapsed() > timeoutMs) {
            failure = failed(kMeterDriverFailed, QStringLiteral("The meter driver did not answer in time."));
            return false;
        }
        // The driver's exit fails the call only once all of its output has been read.
        if (m_process->state() == QProcess::NotRunning && m_process->bytesAvailable() == 0) {
            failure = failed(kMeterDriverFailed, QStringLiteral("The meter driver ended unexpectedly."));
            return false;
        }
        // Waits 20 ms with an idle hook and 100 ms without. Each read is capped so the buffer
        // never grows past kMeterMaxLine + 2 bytes.
        m_process->waitForReadyRead(g_idle ? 20 : 100);
        m_buffer += m_process->read(kMeterMaxLine + 2 - m_buffer.size());
        if (g_idle)
            g_idle();
    }
}

MeterDriverProcess::Result MeterDriverProcess::call(const QString &name, const QJsonObject &args,
                                                    int timeoutMs, const Callbacks &callbacks)
{
    if (!m_process)
        return failed(kMeterDriverFailed, QStringLiteral("The meter driver is not running."));
    // What the driver sent while no call was outstanding is never acted on.
    m_buffer.clear();
    m_process->readAllStandardOutput();
    // Ids rise per process. A reply carrying any other id is not taken as this call's answer and
    // ends the call as a protocol error.
    const int id = m_nextId++;
    send(QJsonObject{
        {QStringLiteral("call"), name}, {QStringLiteral("id"), id}, {QStringLiteral("args"), args}});
    QElapsedTimer since;
    since.start();
    for (;;) {
        QByteArray line;
        Result failure;
        if (!readLine(line, timeoutMs, since, failure))
            return failure;
        // Blank lines are ignored.
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject())
            return failed(kMeterDriverFailed,
                          QStringLiteral("The meter driver sent a line that is not a JSON object."));
        const QJsonObject o = doc.object();
        // A line with "cb" is a driver request made during this call. It is answered with a
        // "reply" line carrying the request's id and either "error" {number, text} or "result",
        // and then the wait goes on. Without callbacks, every request is refused with
        // kMeterRefused.
        if (o.contains(QStringLiteral("cb"))) {
            const QJsonValue cbId = o.value(QStringLiteral("id"));
            const QString cb = o.value(QStringLiteral("cb")).toString();
            MeterCallOutcome outcome;
            QJsonValue result;
            if (callbacks)
                result = callbacks(cb, o.value(QStringLiteral("args")).toObject(), outcome);
            else
                outcome = {kMeterRefused, QStringLiteral("%1 is not available now.").arg(cb)};
            QJsonObject reply{{QStringLiteral("reply"), cbId}};
            if (outcome.error != 0)
                reply.insert(QStringLiteral("error"), errorObject(outcome.error, outcome.text));
            else
                reply.insert(QStringLiteral("result"), result);
            send(reply);
            continue;
        }
        // Only a reply with this call's id ends the call. A reply without a numeric id reads as -1
        // and, like any other line, falls through to the protocol error.
        if (o.contains(QStringLiteral("reply")) && o.value(QStringLiteral("reply")).toInt(-1) == id) {
            if (o.contains(QStringLiteral("error"))) {
                const QJsonObject e = o.value(QStringLiteral("error")).toObject();
                // An error without a number is reported as kMeterDriverFailed.
                return failed(e.value(QStringLiteral("number")).toInt(kMeterDriverFailed),
                              e.value(QStringLiteral("text")).toString());
            }
            Result r;
            r.ok = true;
            r.value = o.value(QStringLiteral("result"));
            return r;
        }
        return failed(kMeterDriverFailed, QStringLiteral("The meter driver broke the protocol."));
    }
}

// ---- listing -------------------------------------------------------------------------------

QVector<MeterEntry> ListMeters()
{
    QString problem;
    // The serial check runs first; its problem text is not used.
    CheckSerialComponent(problem);
    QVector<MeterEntry> meters;
    for (const QString &path : DiscoverMeterDrivers()) {
        MeterDriverProcess p(path);
        // Skipped: a driver that does not start, answers Init with anything but true, or gives a
        // count that is not a number or lies outside 0..kMeterMaxMeters.
        if (!p.start())
            continue;
        const auto init = p.call(QStringLiteral("Init"), MeterInitArgs(true));
        if (!init.ok || !init.value.toBool())
            continue;
        const auto nums = p.call(QStringLiteral("MeterNums"), {});
        if (!nums.ok || !nums.value.isDouble())
            continue;
        const double count = nums.value.toDouble();
        if (count < 0 || count > kMeterMaxMeters)
            continue;
        // int(count) drops a fraction, so 2.7 lists meters 0 and 1. A failed MeterName ends this
        // driver's list, while a name that SanitizedMeterName empties is skipped.
        for (int j = 0; j < int(count); ++j) {
            const auto name = p.call(QStringLiteral("MeterName"), {{QStringLiteral("index"), j}});
            if (!name.ok)
                break;
            const QString text = name.value.toString();
            if (SanitizedMeterName(text).isEmpty())
                continue;
            // The entry keeps the name as the driver sent it, the driver's file name, its path and
            // its index.
            meters.append({text, QFileInfo(path).fileName(), path, j});
        }
    }
    // Names are ordered without regard to case, and stable_sort keeps discovery order among equal
    // names.
    std::stable_sort(meters.begin(), meters.end(), [](const MeterEntry &a, const MeterEntry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return meters;
}

const MeterEntry *FindMeter(const QVector<MeterEntry> &meters, const QString &name)
{
    // The listing keeps driver order among equal names: the driver found first serves a name.
    for (const MeterEntry &m : meters)
        if (m.name == name)
            return &m;
    return nullptr;
}

void TerminateMeterDrivers(const QVector<MeterEntry> &meters)
{
    for (const MeterEntry &m : meters) {
        // Each driver gets a new process that is sent Terminate and is ended when p goes out of
        // scope.
        MeterDriverProcess p(m.path);
        if (p.start())
            p.call(QStringLiteral("Terminate"), {});
    }
}

// ---- import --------------------------------------------------------------------------------

QString MeterSettingProblem(const QString &key, const QString &value)
{
    // A key is refused when blank, longer than 255 characters, or holding '=', '[', ']' or a line
    // break; only its first 64 characters are quoted. A value is refused when longer than 9999
    // characters or holding a line break.
    static const QRegularExpression badKey(QStringLiteral("[=\\[\\]\\r\\n]"));
    if (key.trimmed().isEmpty() || key.size() > 255 || key.contains(badKey))
        return QStringLiteral("The setting name \"%1\" cannot be stored.").arg(key.left(64));
    if (value.size() > 9999 || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("The value of setting \"%1\" cannot be stored.").arg(key);
    return {};
}

MeterDriverProcess::Callbacks MeterCallbacks(MeterImportSession &session)
{
    return [&session](const QString &name, const QJsonObject &args, MeterCallOutcome &outcome) -> QJsonValue {
        // The driver's settings sit in a section named after the session's meter, so each meter
        // keeps its own.
        const QString section = QStringLiteral("MeterDriver-") + session.meterName();
        if (name == QLatin1String("BGMeterSendData")) {
            const QJsonValue typ = args.value(QStringLiteral("piTyp"));
            // piTyp is clamped to -1..1000 and truncated, so 3.9 gives 3; a value that is not a
            // number gives 0.
            outcome = session.sendData(args.value(QStringLiteral("ptDatum")).toString(),
                                       typ.isDouble() ? int(qBound(-1.0, typ.toDouble(), 1000.0)) : 0,
                                       argText(args, "ptWert"),
                                       args.value(QStringLiteral("pbDatenNurTesten")).toBool());
            return QJsonValue::Null;
        }
        if (name == QLatin1String("BGMeterSerialNo")) {
            session.setSerialNumber(argText(args, "ptSNo"));
            return QJsonValue::Null;
        }
        if (name == QLatin1String("BGMeterCharsetUnicode"))
            return int(WholeNumber(ProvidedText(999, QStringLiteral("0"))));
        if (name == QLatin1String("BGMeterGetLanguageText")) {
            const int id = args.value(QStringLiteral("piID")).toInt();
            // An id of 0 or less gives an empty text. Otherwise %1, %2 and so on in the text are
            // replaced by the parameters in order, with numbers formatted through NumberText.
            if (id <= 0)
                return QString();
            QString text = ProvidedText(id, QString());
            const QJsonArray paras = args.value(QStringLiteral("pvParas")).toArray();
            for (int i = 0; i < paras.size(); ++i) {
                const QJsonValue p = paras[i];
                text.replace(QStringLiteral("%") + QString::number(i + 1),
                             p.isDouble() ? NumberText(p.toDouble()) : p.toVariant().toString());
            }
            return text;
        }
        if (name == QLatin1String("BGMeterGetSetting")) {
            const QString key = argText(args, "ptKey");
            // The key is checked as for saving, with an empty value.
            const QString problem = MeterSettingProblem(key, QString());
            if (!problem.isEmpty()) {
                outcome = {kMeterRefused, problem};
                return {};
            }
            return ReadSetting({}, section, key, argText(args, "ptDefault"));
        }
        if (name == QLatin1String("BGMeterSaveSetting")) {
            const QString key = argText(args, "ptKey"), value = argText(args, "ptWert");
            const QString problem = MeterSettingProblem(key, value);
            if (!problem.isEmpty()) {
                outcome = {kMeterRefused, problem};
                return {};
            }
            WriteSetting({}, section, key, value);
            return QJsonValue::Null;
        }
        if (name == QLatin1String("BGMeterGetStatistic"))
            return QJsonObject{{QStringLiteral("piAnzahlNeu"), session.newValues()},
                               {QStringLiteral("piAnzahlKorrigiert"), session.correctedValues()}};
        if (name == QLatin1String("BGMeterLog")) {
            outcome = session.log(argText(args, "ptText"));
            return QJsonValue::Null;
        }
        // Any other callback name is refused, quoting at most 64 characters of it.
        outcome = {438,
                   QStringLiteral("Object doesn't support this property or method: %1").arg(name.left(64))};
        return {};
    };
}

MeterImportRun RunMeterImport(const MeterEntry &meter, const std::function<bool()> &beforeGetData)
{
    MeterImportRun run;
    MeterDriverProcess p(meter.path);
    if (!p.start()) {
        run.error = kMeterDriverFailed;
        run.text = QStringLiteral("The meter driver %1 cannot be started.").arg(meter.driver);
        return run;
    }
    const auto init = p.call(QStringLiteral("Init"), MeterInitArgs(false));
    // Each step stops at its first failure and copies the driver's error number and text into run.
    if (!init.ok) {
        run.error = init.error;
        run.text = init.text;
        return run;
    }
    if (!init.value.toBool()) {
        // A driver that is not ready has said so to its user; nothing more to show.
        run.error = -1;
        run.text = QStringLiteral("The meter driver is not ready.");
        return run;
    }
    const auto name = p.call(QStringLiteral("MeterName"), {{QStringLiteral("index"), meter.index}});
    if (!name.ok || SanitizedMeterName(name.value.toString()).isEmpty()) {
        run.error = name.ok ? kMeterDriverFailed : name.error;
        run.text = name.ok ? QStringLiteral("The meter driver gave no usable meter name.") : name.text;
        return run;
    }
    // The session exists from here on, so the caller gets it even when beforeGetData cancels or
    // GetData fails.
    run.session = std::make_unique<MeterImportSession>(name.value.toString());
    // beforeGetData returning false cancels with error -1 and no text, before any data is asked
    // for.
    if (beforeGetData && !beforeGetData()) {
        run.error = -1;
        return run;
    }
    // -1 lets GetData wait without a time limit. Readings and other driver requests arrive through
    // MeterCallbacks into the session.
    const auto data = p.call(QStringLiteral("GetData"), {{QStringLiteral("index"), meter.index}}, -1,
                             MeterCallbacks(*run.session));
    // The day grid's test mode is switched off after GetData, whether or not it succeeded.
    SetDayGridTestMode(false);
    if (!data.ok) {
        // A failure without a number becomes kMeterDriverFailed.
        run.error = data.error == 0 ? kMeterDriverFailed : data.error;
        run.text = data.text;
    }
    return run;
}
