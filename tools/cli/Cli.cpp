// glykodo-cli: the diary from the command line, for scripting and for checking the files.
// The command table, the global options and the commands that need no file of their own.
#include "Cli.h"

#include "store/Clock.h"
#include "store/Settings.h"
#include "store/StartUp.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <string>

namespace
{
// A command's line for the usage text and the function that runs it.
struct Entry {
    std::string usage;
    CliHandler handler;
};
// A function-local static is built on first use, so CliCommand objects in other files can register
// during static initialisation whatever order the files start in. std::map keeps the commands
// sorted, so usage lists them alphabetically.
std::map<std::string, Entry> &registry()
{
    static std::map<std::string, Entry> r;
    return r;
}

// Built from the registry at call time, so it lists every command registered so far.
QString usageText()
{
    QString u =
        QStringLiteral("usage: glykodo-cli [--home DIR] [--patient NAME] [--now \"YYYY-MM-DD hh:mm:ss\"] "
                       "COMMAND ...\n"
                       "  --now  pins the present moment for every command (time stamps, deletion "
                       "records); a \"T\" may stand between date and time\n"
                       "commands:\n");
    for (const auto &[name, e] : registry())
        u += QStringLiteral("  ") + QString::fromStdString(e.usage) + QLatin1Char('\n');
    return u;
}

// "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DDThh:mm:ss", local time, 24-hour clock.
QDateTime parseNow(const QString &text)
{
    // Nineteen characters are the 10-character date, one separator and the 8-character time. Any
    // other length, separator or unparsable part gives an invalid QDateTime, which RunCli reports.
    if (text.size() != 19 || (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')))
        return {};
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

// The patient is selected before printing, so the data directory shown is the one --patient picks.
const CliCommand pathsCommand("paths", "paths", [](CliContext &ctx) {
    if (!ctx.args.isEmpty()) {
        ctx.error = QStringLiteral("paths takes no arguments");
        return 2;
    }
    if (!CliSelectPatient(ctx))
        return 2;
    ctx.out = QStringLiteral("program folder: %1\ndata root: %2\ndata directory: %3\n")
                  .arg(Paths::ProgramFolder(), Paths::GetDataRoot(), Paths::DataDirectory());
    return 0;
});

const CliCommand getSetting("get-setting", "get-setting SECTION KEY", [](CliContext &ctx) {
    if (ctx.args.size() != 2) {
        ctx.error = QStringLiteral("get-setting needs SECTION KEY");
        return 2;
    }
    ctx.out = ReadSetting(QString(), ctx.args[0], ctx.args[1]);
    return 0;
});

const CliCommand setSetting("set-setting", "set-setting SECTION KEY VALUE", [](CliContext &ctx) {
    if (ctx.args.size() != 3) {
        ctx.error = QStringLiteral("set-setting needs SECTION KEY VALUE");
        return 2;
    }
    // Checks first that the program folder is writable, so an unwritable folder gets its own
    // message and exit 1.
    if (!StartUpSteps::WriteCheck(Paths::ProgramFolder())) {
        ctx.error = QStringLiteral("cannot write to %1").arg(Paths::ProgramFolder());
        return 1;
    }
    WriteSetting(QString(), ctx.args[0], ctx.args[1], ctx.args[2]);
    // Reads the value back to confirm the write. An empty value is not compared, so it always
    // passes this check.
    if (ReadSetting(QString(), ctx.args[0], ctx.args[1]) != ctx.args[2] && !ctx.args[2].isEmpty()) {
        ctx.error = QStringLiteral("the setting could not be written");
        return 1;
    }
    return 0;
});
} // namespace

// Only records the command. A second registration under the same name replaces the first.
CliCommand::CliCommand(const char *name, const char *usage, CliHandler handler)
{
    registry()[name] = Entry{usage, std::move(handler)};
}

bool CliTakeFlag(QStringList &args, const QString &flag)
{
    // Removes every occurrence of the flag; true if there was at least one.
    return args.removeAll(flag) > 0;
}

// Takes the first occurrence only. It fails when the option is absent or is the last argument, and
// in that case args is left unchanged.
bool CliTakeOption(QStringList &args, const QString &option, QString &value)
{
    const qsizetype i = args.indexOf(option);
    if (i < 0 || i + 1 >= args.size())
        return false;
    value = args[i + 1];
    args.remove(i, 2);
    return true;
}

bool CliSelectPatient(CliContext &ctx)
{
    // Settings are read before the data directory is chosen, whether or not a patient was named.
    ReadAllSettings();
    if (ctx.patient.isEmpty()) {
        StartUpSteps::ResolveDataDirectory();
        return true;
    }
    const QStringList patients = StartUpSteps::PatientList();
    for (const QString &p : patients) {
        // Names match case-insensitively, and the first patient in PatientList that matches wins.
        if (p.compare(ctx.patient, Qt::CaseInsensitive) == 0) {
            Paths::SetDataDirectory(Paths::PatientDirectory(p));
            return true;
        }
    }
    ctx.error = QStringLiteral("no patient named \"%1\"").arg(ctx.patient);
    return false;
}

// Global options are taken out wherever they stand, even after the command name, before the first
// remaining argument is read as the command.
int RunCli(const QStringList &arguments, QString &out, QString &err)
{
    QStringList args = arguments;
    CliContext ctx;
    QString home, now;
    // The contains check separates an absent option, which is fine, from one given without a
    // value, which is exit 2.
    if (args.contains(QStringLiteral("--home")) && !CliTakeOption(args, QStringLiteral("--home"), home)) {
        err = QStringLiteral("--home needs a folder");
        return 2;
    }
    if (args.contains(QStringLiteral("--patient")) &&
        !CliTakeOption(args, QStringLiteral("--patient"), ctx.patient)) {
        err = QStringLiteral("--patient needs a name");
        return 2;
    }
    if (args.contains(QStringLiteral("--now"))) {
        const bool given = CliTakeOption(args, QStringLiteral("--now"), now);
        const QDateTime moment = given ? parseNow(now) : QDateTime();
        if (!moment.isValid()) {
            err = QStringLiteral("--now needs \"YYYY-MM-DD hh:mm:ss\" (24-hour clock), got \"%1\"").arg(now);
            return 2;
        }
        // Fixed before the program folder and the command run, so every step after this sees the
        // same moment.
        Clock::setFixed(moment);
    }
    if (!home.isEmpty()) {
        if (!QFileInfo(home).isDir()) {
            err = QStringLiteral("no such folder: %1").arg(home);
            return 2;
        }
        Paths::SetProgramFolder(home);
    } else {
        Paths::ResolveProgramFolder({});
    }
    // With no command left, the usage text goes to standard error with exit 2.
    if (args.isEmpty()) {
        err = usageText();
        return 2;
    }
    const std::string name = args.takeFirst().toStdString();
    auto it = registry().find(name);
    if (it == registry().end()) {
        err = QStringLiteral("unknown command: %1\n").arg(QString::fromStdString(name)) + usageText();
        return 2;
    }
    ctx.args = args;
    // Handlers return 0, 1 or 2, and RunCli passes that code on unchanged.
    const int rc = it->second.handler(ctx);
    // A command that fails part-way may still have done and reported some of its work.
    out = ctx.out;
    if (rc != 0) {
        // A failing handler that set no message still yields the text "failed".
        err = ctx.error.isEmpty() ? QStringLiteral("failed") : ctx.error;
        return rc;
    }
    // On success the note, possibly empty, is the standard-error text.
    err = ctx.note;
    return 0;
}
