// LIBS: store
// Feeds arbitrary bytes to the INI store as a desktop file, a handheld file and an offline text;
// every read and write must end without a crash or hang.
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString dir = QDir::tempPath() + QStringLiteral("/glykodo-fuzz");
    static bool init = [] {
        QDir().mkpath(dir);
        Paths::SetProgramFolder(dir);
        return true;
    }();
    (void)init;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = dir + QStringLiteral("/f.ini");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    cIniFile ini(path);
    ini.Load(QStringLiteral("S"), QStringLiteral("k"));
    ini.Keys(QStringLiteral("S"));
    ini.setCacheIniFile(true);
    ini.Load(QStringLiteral("S"), QStringLiteral("k"));
    ini.Save(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    ini.RemoveKey(QStringLiteral("S"), QStringLiteral("k"));
    ini.RemoveSection(QStringLiteral("S"));

    cIniFile offline;
    offline.setOffline(true);
    offline.setIniContent(QString::fromLatin1(bytes));
    offline.Load(QStringLiteral("S"), QStringLiteral("k"));
    offline.Save(QStringLiteral("S"), QStringLiteral("n"), QStringLiteral("1"));
    return 0;
}
