// GlykodoW: the connectivity probe started by Glykodo. It asks for the dial-up state and leaves
// the answer in [UpdateCheck] AsyncRAS of the shared Glykodo.ini; it never waits for anything.
#include "netstate/NetState.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace
{
// Shown, on stderr or in a message box, whenever the program is started without the probe switch;
// the exit code is then 2.
const char *const kNotice =
    "This binary is part of the application 'Glykodo - Diabetes Management-Software'. "
    "Please execute the main application file 'Glykodo.exe'";

QString withSlash(const QString &dir)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

// --home, GLYKODO_HOME, the program's own folder (its parent when it is called "Bin") when it
// holds Glykodo.ini, else the per-user default, as the main program resolves it.
QString baseFolder(const QStringList &args)
{
    // --home wins over everything else, in either "--home DIR" or "--home=DIR" form. A final
    // "--home" with no value is skipped and the search goes on.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home") && i + 1 < args.size())
            return withSlash(args[i + 1]);
        if (args[i].startsWith(QLatin1String("--home=")))
            return withSlash(args[i].mid(7));
    }
    const QString env = qEnvironmentVariable("GLYKODO_HOME");
    if (!env.isEmpty())
        return withSlash(env);
    QDir exe(QCoreApplication::applicationDirPath());
    // When the executable sits in a folder named Bin (any letter case), its parent is the
    // candidate. It is used only when the settings file exists there.
    if (exe.dirName().compare(QLatin1String("Bin"), Qt::CaseInsensitive) == 0)
        exe.cdUp();
    if (QFileInfo::exists(exe.filePath(QStringLiteral("Glykodo.ini"))))
        return withSlash(exe.path());
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(base + QStringLiteral("/Glykodo"));
}

bool hasDisplay()
{
    // The offscreen platform counts as no display even when DISPLAY is set, so the notice goes to
    // stderr instead of a message box.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    bool probe = false;
    for (qsizetype i = 1; i < args.size(); ++i)
        probe |= args[i].contains(QLatin1String("/RASStatus"), Qt::CaseInsensitive);

    if (!probe) {
        if (!hasDisplay()) {
            std::fprintf(stderr, "%s\n", kNotice);
            return 2;
        }
        QApplication app(argc, argv);
        MessageBox::warning(nullptr, QString::fromLatin1(kNotice), QStringLiteral("GlykodoW"));
        return 2;
    }

    QCoreApplication app(argc, argv);
    const QString folder = baseFolder(args);
    const QString ini = folder + QStringLiteral("Glykodo.ini");
    // The ExtendedDebug flag is read from the same file before probing. When it is on, the base
    // folder is passed to the probe; otherwise an empty string is passed.
    const bool traced = NetState::FlagValue(
        cIniFile(ini).Load(QStringLiteral("Einstellungen"), QStringLiteral("ExtendedDebug")));
    const int state = NetState::ProbeDialUpDirect(traced ? folder : QString());
    const QString answer = QString::number(state);
    bool written = false;
    WithSettingsFileLock(ini, [&] {
        try {
            cIniFile store(ini);
            store.Save(QStringLiteral("UpdateCheck"), QStringLiteral("AsyncRAS"), answer);
            // Success is judged by reading the key back through a fresh cIniFile and comparing it
            // with what was written. An exception inside the lock counts as failure, and the exit
            // code is 0 only when the read-back matches.
            written = cIniFile(ini).Load(QStringLiteral("UpdateCheck"), QStringLiteral("AsyncRAS")) == answer;
        } catch (...) {
            written = false;
        }
    });
    return written ? 0 : 1;
}
