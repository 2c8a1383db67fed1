// GlykodoW run as the real program, the way Glykodo starts it.
#include "store/cIniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
struct ProbeRun {
    int exitCode = -1;
    QString err;
    qint64 ms = 0;
};

ProbeRun run(const QString &program, const QStringList &args, const QStringList &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.remove("GLYKODO_HOME");
    e.insert("GLYKODO_PPPD", "/nonexistent/pppd");
    for (const QString &kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(10000);
    ProbeRun r;
    r.ms = t.elapsed();
    r.exitCode = p.exitCode();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString cell(const QString &folder)
{
    return cIniFile(folder + "/Glykodo.ini").Load("UpdateCheck", "AsyncRAS");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(GlykodoW, WithoutRasStatusOnlyTheNotice)
{
    QTemporaryDir dir;
    const ProbeRun r = run(GLYKODOW_PATH, {"--home", dir.path()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(
        r.err.contains("This binary is part of the application 'Glykodo - Diabetes Management-Software'."));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(GlykodoW, WritesTheStateOnceAndKeepsEverythingElse)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Glykodo.ini"),
              "[Einstellungen]\r\nSprache=EN\r\n[UpdateCheck]\r\nAsyncRAS=200\r\n");
    const QString sys = dir.filePath("net");
    writeFile(sys + "/ppp0/flags", "0x1091\n");
    writeFile(sys + "/ppp0/operstate", "unknown\n");
    writeFile(dir.filePath("pppd"), "");
    QFile(dir.filePath("pppd")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Case {
        QStringList args, env;
        const char *expected;
    } cases[] = {
        {{"/rasstatus", "--home", dir.path()}, {}, "0"}, // lower case accepted; no pppd
        {{"/RASStatus", "--home", dir.path()},
         {"GLYKODO_PPPD=" + dir.filePath("pppd"), "GLYKODO_NET_SYSFS=" + sys},
         "3"},
        {{"/RASSTATUS"},
         {"GLYKODO_HOME=" + dir.path(), "GLYKODO_PPPD=" + dir.filePath("pppd"),
          "GLYKODO_NET_SYSFS=" + dir.filePath("none")},
         "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProbeRun r = run(GLYKODOW_PATH, c.args, c.env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(cell(dir.path()), c.expected);
        EXPECT_EQ(cIniFile(dir.filePath("Glykodo.ini")).Load("Einstellungen", "Sprache"), "EN");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("Glykodo.log")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Glykodo.ini.lock")));
}

TEST(GlykodoW, InstalledInBinSharesTheParentsFilesAndTraces)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Glykodo.ini"), "[Einstellungen]\r\nExtendedDebug=Wahr\r\n");
    const QString bin = dir.filePath("BIN/GlykodoW");
    QDir().mkpath(dir.filePath("BIN"));
    ASSERT_TRUE(QFile::copy(GLYKODOW_PATH, bin));
    const ProbeRun r = run(bin, {"x", "/RASStatus"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(cell(dir.path()), "0");
    EXPECT_FALSE(QFile::exists(dir.filePath("BIN/Glykodo.ini")));
    QFile log(dir.filePath("Glykodo.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("2: "));
}

TEST(GlykodoW, AFailedWriteLeavesThePendingCell)
{
    QTemporaryDir dir;
    // Glykodo.ini is a folder here: no write can succeed, not even as root.
    QDir().mkpath(dir.filePath("Glykodo.ini"));
    const ProbeRun r = run(GLYKODOW_PATH, {"/RASStatus", "--home", dir.path()});
    EXPECT_EQ(r.exitCode, 1);
}
