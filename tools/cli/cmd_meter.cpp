// glykodo-cli meter list|import|place: the meter drivers and the merge of their readings, through
// the same routines as the day sheet's meter button.
#include "Cli.h"
#include "imports/MeterDriverHost.h"
#include "imports/MeterMerge.h"
#include "store/Profile.h"
#include "store/Settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
// Printed after "usage: " for bad use, and used whole as the command's help line.
const char *const kUsage = "meter list [--json] | meter import NAME [--set KEY=VALUE]... [--json] | "
                           "meter place --readings FILE [--meter NAME] [--test] [--json]";

// Every bad use sets the message and ends with exit 2.
int bad(CliContext &ctx, const QString &message)
{
    ctx.error = message;
    return 2;
}

// The merge reads the profile's glucose unit.
bool prepare(CliContext &ctx)
{
    // A patient must be selected first, because the profile path comes from the data directory.
    if (!CliSelectPatient(ctx))
        return false;
    ReadProfile(ProfilePathOf(Paths::DataDirectory()), false);
    return true;
}

// place passes false, so its JSON has a null serial; the text form never shows the serial.
void report(CliContext &ctx, const MeterImportSession &session, bool json, bool withSerial)
{
    if (json) {
        QJsonObject o{
            {QStringLiteral("new"), session.newValues()},
            {QStringLiteral("corrected"), session.correctedValues()},
            {QStringLiteral("serial"), withSerial ? QJsonValue(session.serialNumber()) : QJsonValue()},
            {QStringLiteral("log"), QJsonArray::fromStringList(session.logLines())}};
        ctx.out = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
        return;
    }
    ctx.out = QStringLiteral("new %1 corrected %2\n").arg(session.newValues()).arg(session.correctedValues());
    for (const QString &line : session.logLines())
        ctx.out += line + QLatin1Char('\n');
}

// No patient is selected here; settings are read before the drivers are listed.
int list(CliContext &ctx, bool json)
{
    if (!ctx.args.isEmpty())
        return bad(ctx, QStringLiteral("usage: ") + QLatin1String(kUsage));
    ReadAllSettings();
    const QVector<MeterEntry> meters = ListMeters();
    if (json) {
        QJsonArray a;
        for (const MeterEntry &m : meters)
            a.append(QJsonObject{{QStringLiteral("name"), m.name}, {QStringLiteral("driver"), m.driver}});
        ctx.out = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
        return 0;
    }
    for (const MeterEntry &m : meters)
        ctx.out += m.name + QLatin1Char('\t') + m.driver + QLatin1Char('\n');
    if (meters.isEmpty())
        ctx.note = QStringLiteral("no meter driver found");
    return 0;
}

int import(CliContext &ctx, bool json)
{
    QVector<QPair<QString, QString>> settings;
    QString set;
    // Each --set must hold an '='; the key is the text before the first '=' and the value
    // everything after it, so "port=a=b" gives key port and value a=b. Every pair is checked
    // before anything is written.
    while (ctx.args.contains(QStringLiteral("--set"))) {
        if (!CliTakeOption(ctx.args, QStringLiteral("--set"), set) || !set.contains(QLatin1Char('=')))
            return bad(ctx, QStringLiteral("--set needs KEY=VALUE"));
        const QString key = set.section(QLatin1Char('='), 0, 0), value = set.section(QLatin1Char('='), 1);
        const QString problem = MeterSettingProblem(key, value);
        if (!problem.isEmpty())
            return bad(ctx, problem);
        settings.append({key, value});
    }
    if (ctx.args.size() != 1)
        return bad(ctx, QStringLiteral("usage: ") + QLatin1String(kUsage));
    if (!prepare(ctx))
        return 2;
    const QVector<MeterEntry> meters = ListMeters();
    const MeterEntry *meter = FindMeter(meters, ctx.args[0]);
    if (!meter)
        return bad(ctx, QStringLiteral("no meter named \"%1\" (see: meter list)").arg(ctx.args[0]));
    // The settings go into the meter's own section, "MeterDriver-" plus its sanitized name, and
    // are written before the import runs.
    const QString section = QStringLiteral("MeterDriver-") + SanitizedMeterName(meter->name);
    for (const auto &[key, value] : settings)
        WriteSetting({}, section, key, value);
    const MeterImportRun run = RunMeterImport(*meter);
    // The report is written whenever a session exists, even when the run then fails.
    if (run.session)
        report(ctx, *run.session, json, true);
    if (run.error != 0) {
        // A positive error code is appended to the text after " - "; a negative one leaves the
        // text alone.
        ctx.error = run.error > 0 ? run.text + QStringLiteral(" - ") + QString::number(run.error) : run.text;
        return 1;
    }
    return 0;
}

int place(CliContext &ctx, bool json)
{
    // "Glykodo Demo" is the meter name used when --meter is not given.
    QString path, meterName = QStringLiteral("Glykodo Demo");
    const bool test = CliTakeFlag(ctx.args, QStringLiteral("--test"));
    if (!CliTakeOption(ctx.args, QStringLiteral("--readings"), path))
        return bad(ctx, QStringLiteral("meter place needs --readings FILE"));
    if (ctx.args.contains(QStringLiteral("--meter")) &&
        !CliTakeOption(ctx.args, QStringLiteral("--meter"), meterName))
        return bad(ctx, QStringLiteral("--meter needs a name"));
    if (!ctx.args.isEmpty())
        return bad(ctx, QStringLiteral("usage: ") + QLatin1String(kUsage));
    // A name that sanitizes to nothing is refused; the echoed name is cut to 64 characters.
    if (SanitizedMeterName(meterName).isEmpty())
        return bad(ctx, QStringLiteral("not a usable meter name: %1").arg(meterName.left(64)));
    // The file is read in full before a patient is selected, so an unreadable file fails with exit
    // 2 first.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return bad(ctx, QStringLiteral("cannot read %1").arg(path));
    const QByteArray data = f.readAll();
    if (!prepare(ctx))
        return 2;
    MeterImportSession session(meterName);
    bool refused = false;
    bool failed = false;
    // Lines may end in LF or CRLF, and blank lines are skipped; a missing field becomes an empty
    // string, and a second field that is not a number gives 0.
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        if (text.trimmed().isEmpty())
            continue;
        const QStringList fields = text.split(QLatin1Char(';'));
        // The same reading a driver would send from this line.
        const MeterCallOutcome outcome =
            session.sendData(fields.value(0), fields.value(1).trimmed().toInt(), fields.value(2),
                             test || fields.value(3).trimmed() == QLatin1String("T"));
        // Every line is sent even after a refusal or failure; the flags only remember that one
        // happened.
        refused |= outcome.error == kMeterRefused;
        failed |= outcome.error != 0 && outcome.error != kMeterRefused;
    }
    report(ctx, session, json, false);
    // A write failure takes precedence over refusals in the error text; both give exit 1 after the
    // report.
    if (failed) {
        ctx.error = QStringLiteral("a reading could not be written");
        return 1;
    }
    if (refused) {
        ctx.error = QStringLiteral("some readings were refused (see the log lines)");
        return 1;
    }
    return 0;
}

int runMeter(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return bad(ctx, QStringLiteral("usage: ") + QLatin1String(kUsage));
    const QString op = ctx.args.takeFirst();
    // --json is taken once here for all three subcommands, before each does its own parsing.
    const bool json = CliTakeFlag(ctx.args, QStringLiteral("--json"));
    if (op == QLatin1String("list"))
        return list(ctx, json);
    if (op == QLatin1String("import"))
        return import(ctx, json);
    if (op == QLatin1String("place"))
        return place(ctx, json);
    return bad(ctx, QStringLiteral("unknown meter command: %1 (list, import or place)").arg(op));
}

const CliCommand meterCommand("meter", kUsage, runMeter);
} // namespace
