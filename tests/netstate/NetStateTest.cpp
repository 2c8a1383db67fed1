/*
 * Tests for the dial-up state check. The direct probe is given a folder laid out like the kernel's
 * per-interface network files and a list of pppd paths, and it answers 0 to 3; its traced twin
 * also writes numbered steps to a log. GetDialUpState can instead start an external probe program,
 * which writes its answer into the [UpdateCheck] AsyncRAS entry of the ini file in the program
 * folder, and it waits for that answer up to a timeout. The abort flag is process-wide, so the
 * abort test resets it before and after use.
 */
#include "netstate/NetState.h"

#include "netstate/DialUpProbe.h"
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
// The parent folders are created first; the owner execute bits make a script runnable and let a
// pppd file count as present.
void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}
} // namespace

// The cases show the answers: 0 without pppd, 1 with pppd but no ppp interface, 2 when the first
// ppp interface is down, and 3 when it is up. Flags 0x1091 and 0x1090 differ only in the lowest
// bit. An operstate of unknown still counts as up; only down fails. In natural order ppp2 comes
// before ppp10, so the down ppp2 decides.
TEST(DirectProbe, DecisionTable)
{
    struct Iface {
        const char *name, *flags, *oper;
    };
    struct Case {
        const char *name;
        bool pppd;
        QList<Iface> ifaces;
        int expected;
    } cases[] = {
        {"no pppd", false, {{"ppp0", "0x1091", "up"}}, 0},
        {"pppd, no ppp interface", true, {{"eth0", "0x1003", "up"}, {"lo", "0x9", "unknown"}}, 1},
        {"ppp0 up", true, {{"eth0", "0x1003", "up"}, {"ppp0", "0x1091", "unknown"}}, 3},
        {"ppp0 flag down", true, {{"ppp0", "0x1090", "up"}}, 2},
        {"ppp0 operstate down", true, {{"ppp0", "0x1091", "down"}}, 2},
        {"first in natural order decides", true, {{"ppp10", "0x1091", "up"}, {"ppp2", "0x1090", "down"}}, 2},
        {"unreadable flags", true, {{"ppp0", "garbage", "up"}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString sys = dir.filePath("net");
        QDir().mkpath(sys);
        for (const Iface &i : c.ifaces) {
            // Each value ends in a newline, as the kernel's files do.
            writeFile(sys + "/" + i.name + "/flags", QByteArray(i.flags) + "\n");
            writeFile(sys + "/" + i.name + "/operstate", QByteArray(i.oper) + "\n");
        }
        const QString pppd = dir.filePath("pppd");
        if (c.pppd)
            writeFile(pppd, "#!/bin/sh\n", true);
        EXPECT_EQ(NetState::ProbeDialUpDirectAt(sys, {pppd}), c.expected);
    }
    // Only absolute paths count: a relative pppd is never looked for through PATH.
    EXPECT_EQ(NetState::ProbeDialUpDirectAt("/nonexistent", {"pppd"}), 0);
}

TEST(DirectProbe, TracedTwinWritesItsSteps)
{
    QTemporaryDir dir;
    // The third argument names the folder for the log; with no interface and no pppd the steps are
    // 2, 3, 13 and 14.
    NetState::ProbeDialUpDirectAt(dir.filePath("none"), {dir.filePath("nopppd")}, dir.path());
    QFile log(dir.filePath("Glykodo.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Log lines end in CR LF and start with the step number, before the first colon.
    const QStringList lines = QString::fromLatin1(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QStringList steps;
    for (const QString &l : lines)
        steps << l.section(':', 0, 0);
    EXPECT_EQ(steps, QStringList({"2", "3", "13", "14"}));
}

TEST(ProbeCell, Rules)
{
    // Timeouts from 1 to 60 seconds are kept; 0, 90, non-numbers and empty text give 5.
    const std::pair<const char *, int> timeouts[] = {{"0", 5},   {"90", 5}, {"1", 1},
                                                     {"60", 60}, {"x", 5},  {"", 5}};
    for (const auto &[t, v] : timeouts)
        EXPECT_EQ(NetState::AsyncTimeoutSeconds(t), v) << t;
    // Cells are read as 0 to 255; anything else gives 0.
    const std::pair<const char *, int> cells[] = {{"3", 3},   {"0", 0},   {"255", 255},
                                                  {"300", 0}, {"abc", 0}, {"-1", 0}};
    for (const auto &[c, v] : cells)
        EXPECT_EQ(NetState::AnswerOfCell(c), v) << c;
}

class ProbeProgram : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString ini() { return dir.filePath("Glykodo.ini"); }
    void setting(const QString &key, const QString &value)
    {
        // Writes straight into the ini file inside the temporary folder.
        cIniFile(ini()).Save("UpdateCheck", key, value);
    }
    // A stand-in probe: a shell script that writes the cell as given (or sleeps).
    QString fakeProbe(const QByteArray &body)
    {
        const QString path = dir.filePath("fake-probe.sh");
        // Each call overwrites the same script.
        writeFile(path, "#!/bin/sh\n" + body, true);
        return path;
    }
    NetState::ProbeOutcome ask(const QString &program)
    {
        NetState::ProbeOptions o;
        o.programFolder = dir.path();
        o.probeProgram = program;
        // The program folder is the temporary folder, where the probe writes its answer.
        return NetState::GetDialUpState(true, o);
    }
};

// The scripts write into "$3/Glykodo.ini", so they rely on the program folder arriving as the
// third argument. An out-of-range or non-numeric cell still counts as answered but gives 0. A real
// answer must come well before the 5 s timeout, while hanging or silent probes give up after about
// the 1 s timeout.
TEST_F(ProbeProgram, AnswersTable)
{
    struct Case {
        const char *name;
        QByteArray script;
        int timeout;
        int expected;
        bool answered;
        qint64 minMs, maxMs;
    } cases[] = {
        {"answers 3", "printf '[UpdateCheck]\\r\\nAsyncRAS=3\\r\\n' > \"$3/Glykodo.ini\"\n", 5, 3, true, 0,
         4900},
        {"answers 300", "printf '[UpdateCheck]\\r\\nAsyncRAS=300\\r\\n' > \"$3/Glykodo.ini\"\n", 5, 0, true,
         0, 4900},
        {"answers abc", "printf '[UpdateCheck]\\r\\nAsyncRAS=abc\\r\\n' > \"$3/Glykodo.ini\"\n", 5, 0, true,
         0, 4900},
        {"hangs", "exec sleep 30\n", 1, 0, false, 950, 4000},
        {"exits without answer", "exit 1\n", 1, 0, false, 950, 4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setting("AsyncTimeout", QString::number(c.timeout));
        const auto out = ask(fakeProbe(c.script));
        EXPECT_TRUE(out.viaProbe);
        EXPECT_TRUE(out.started);
        EXPECT_EQ(out.dialUp, c.expected);
        EXPECT_EQ(out.answered, c.answered);
        EXPECT_GE(out.waitedMs, c.minMs);
        EXPECT_LE(out.waitedMs, c.maxMs);
    }
}

TEST_F(ProbeProgram, MissingProbeWaitsTheFullTimeoutAndOutOfRangeTimeoutIsFive)
{
    setting("AsyncTimeout", "90");
    const auto out = ask(dir.filePath("no-such-probe"));
    EXPECT_FALSE(out.started);
    EXPECT_EQ(out.dialUp, 0);
    // The missing program is never started, yet the full timeout is waited; 90 is out of range, so
    // 5 s apply.
    EXPECT_GE(out.waitedMs, 4950);
    EXPECT_LE(out.waitedMs, 20000); // far below the 90 s asked for
    // The cell is left at 200 afterwards.
    EXPECT_EQ(cIniFile(ini()).Load("UpdateCheck", "AsyncRAS"), "200");
}

TEST_F(ProbeProgram, AsyncOffAsksDirectlyAndStartsNothing)
{
    setting("Async", "0");
    const QString marker = dir.filePath("started");
    // The script would leave a marker file if it were run.
    const auto out = ask(fakeProbe("touch '" + marker.toUtf8() + "'\n"));
    EXPECT_FALSE(out.viaProbe);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(cIniFile(ini()).Load("UpdateCheck", "AsyncRAS"), "");
}

TEST_F(ProbeProgram, ClosingTheProgramEndsTheWaitAndTheProbe)
{
    setting("AsyncTimeout", "30");
    NetState::ResetAbort();
    const QString marker = dir.filePath("still-running");
    // The abort fires from the event loop, so it takes effect only if the wait keeps processing
    // events.
    QTimer::singleShot(200, [] { NetState::AbortWaits(); });
    const auto out = ask(fakeProbe("sleep 2; touch '" + marker.toUtf8() + "'\n"));
    NetState::ResetAbort();
    EXPECT_EQ(out.dialUp, 0);
    EXPECT_LT(out.waitedMs, 10000); // far below the 30 s timeout
    // The script sleeps 2 s before writing its marker, so after 2.5 s the marker is absent only if
    // the probe was ended.
    QThread::msleep(2500);
    EXPECT_FALSE(QFile::exists(marker)); // the probe was ended, not left behind
}
