// glykodo-cli: the diary from the command line, for scripting and for checking the files.
#include "Cli.h"
#include "store/Settings.h"
#include "store/StartUp.h"
#include "store/mGlobSub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <string>

namespace
{
struct Entry {
    std::string usage;
    CliHandler handler;
};
std::map<std::string, Entry> &registry()
{
    static std::map<std::string, Entry> r;
    return r;
}

void print(FILE *f, const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', f);
}

int usage()
{
    QString u = QStringLiteral("usage: glykodo-cli [--home DIR] [--patient NAME] COMMAND ...\ncommands:\n");
    for (const auto &[name, e] : registry())
        u += QStringLiteral("  ") + QString::fromStdString(e.usage) + QLatin1Char('\n');
    print(stderr, u);
    return 2;
}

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
    if (!StartUpSteps::WriteCheck(Paths::ProgramFolder())) {
        ctx.error = QStringLiteral("cannot write to %1").arg(Paths::ProgramFolder());
        return 1;
    }
    WriteSetting(QString(), ctx.args[0], ctx.args[1], ctx.args[2]);
    if (ReadSetting(QString(), ctx.args[0], ctx.args[1]) != ctx.args[2] && !ctx.args[2].isEmpty()) {
        ctx.error = QStringLiteral("the setting could not be written");
        return 1;
    }
    return 0;
});
} // namespace

CliCommand::CliCommand(const char *name, const char *usage, CliHandler handler)
{
    registry()[name] = Entry{usage, std::move(handler)};
}

bool CliTakeFlag(QStringList &args, const QString &flag)
{
    return args.removeAll(flag) > 0;
}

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
    ReadAllSettings();
    if (ctx.patient.isEmpty()) {
        StartUpSteps::ResolveDataDirectory();
        return true;
    }
    const QStringList patients = StartUpSteps::PatientList();
    for (const QString &p : patients) {
        if (p.compare(ctx.patient, Qt::CaseInsensitive) == 0) {
            Paths::SetDataDirectory(Paths::PatientDirectory(p));
            return true;
        }
    }
    ctx.error = QStringLiteral("no patient named \"%1\"").arg(ctx.patient);
    return false;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    CliContext ctx;
    QString home;
    if (args.contains(QStringLiteral("--home")) && !CliTakeOption(args, QStringLiteral("--home"), home)) {
        print(stderr, QStringLiteral("--home needs a folder"));
        return 2;
    }
    if (args.contains(QStringLiteral("--patient")) &&
        !CliTakeOption(args, QStringLiteral("--patient"), ctx.patient)) {
        print(stderr, QStringLiteral("--patient needs a name"));
        return 2;
    }
    if (!home.isEmpty()) {
        if (!QFileInfo(home).isDir()) {
            print(stderr, QStringLiteral("no such folder: %1").arg(home));
            return 2;
        }
        Paths::SetProgramFolder(home);
    } else {
        Paths::ResolveProgramFolder({});
    }
    if (args.isEmpty())
        return usage();
    const std::string name = args.takeFirst().toStdString();
    auto it = registry().find(name);
    if (it == registry().end()) {
        print(stderr, QStringLiteral("unknown command: %1").arg(QString::fromStdString(name)));
        return usage();
    }
    ctx.args = args;
    const int rc = it->second.handler(ctx);
    if (rc != 0) {
        print(stderr, ctx.error.isEmpty() ? QStringLiteral("failed") : ctx.error);
        return rc;
    }
    if (!ctx.out.isEmpty())
        print(stdout, ctx.out);
    return 0;
}
