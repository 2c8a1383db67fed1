/*
 * Finds the dial-up state directly on Linux and keeps the shared state behind the program's nested
 * wait loops. The direct probe looks for pppd, then reads the lowest-numbered ppp* interface in
 * sysfs and writes numbered steps to Glykodo.log when tracing. IsOfflineMode relies only on the
 * NetworkManager reachability backend. RunWait, AbortWaits, ResetAbort and WaitsAborted share the
 * list of running loops and a sticky abort flag. Once that flag is set, every later wait returns
 * at once until ResetAbort clears it.
 */
#include "netstate/NetState.h"

#include "store/Clock.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <algorithm>

namespace
{
QString readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 256 bytes as Latin-1. A file that cannot be opened gives an empty string, and
    // the caller's number parse then fails.
    return QString::fromLatin1(f.read(256)).trimmed();
}

// Interface names in natural order: ppp2 before ppp10.
bool naturalLess(const QString &a, const QString &b)
{
    // Splits off the trailing digits: "ppp10" gives ("ppp", 10), and "ppp" gives ("ppp", -1), so a
    // name without a number sorts before numbered ones with the same prefix.
    auto split = [](const QString &s) {
        qsizetype i = s.size();
        while (i > 0 && s[i - 1].isDigit())
            --i;
        return std::pair<QString, qlonglong>(s.left(i), i < s.size() ? s.mid(i).toLongLong() : -1);
    };
    const auto sa = split(a), sb = split(b);
    if (sa.first != sb.first)
        return sa.first < sb.first;
    if (sa.second != sb.second)
        return sa.second < sb.second;
    // Names with the same prefix and number, such as "ppp02" and "ppp2", fall back to a plain
    // comparison so the order stays strict.
    return a < b;
}
} // namespace

QString NetState::SysfsRoot()
{
    const QString env = qEnvironmentVariable("GLYKODO_NET_SYSFS");
    return env.isEmpty() ? QStringLiteral("/sys/class/net") : env;
}

QStringList NetState::PppdCandidates()
{
    const QString env = qEnvironmentVariable("GLYKODO_PPPD");
    if (!env.isEmpty())
        return {env};
    return {QStringLiteral("/usr/sbin/pppd"), QStringLiteral("/sbin/pppd")};
}

int NetState::ProbeDialUpDirect(const QString &traceFolder)
{
    return ProbeDialUpDirectAt(SysfsRoot(), PppdCandidates(), traceFolder);
}

int NetState::ProbeDialUpDirectAt(const QString &sysfsRoot, const QStringList &pppdCandidates,
                                  const QString &traceFolder)
{
    auto trace = [&](int step) {
        if (!traceFolder.isEmpty())
            AppendTrace(traceFolder, step);
    };
    trace(2);
    trace(3);
    bool pppd = false;
    for (const QString &p : pppdCandidates) {
        // Absolute paths only: nothing found through PATH decides what we report.
        const QFileInfo fi(p);
        if (fi.isAbsolute() && fi.isFile() && fi.isExecutable()) {
            pppd = true;
            break;
        }
    }
    if (!pppd) {
        // Without pppd the step sequence jumps straight to 13 and then to the closing step 14.
        trace(13);
        trace(14);
        return NoDialUp;
    }
    trace(4);
    trace(5);
    trace(6);
    QStringList ppp;
    const QStringList entries =
        QDir(sysfsRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &e : entries)
        if (e.startsWith(QLatin1String("ppp")))
            ppp << e;
    int state = NoConnection;
    if (ppp.isEmpty()) {
        trace(7);
    } else {
        trace(8);
        // The lowest-numbered interface alone decides the state: ppp2 beats ppp10.
        std::sort(ppp.begin(), ppp.end(), naturalLess);
        const QString dir = sysfsRoot + QLatin1Char('/') + ppp.first() + QLatin1Char('/');
        trace(9);
        bool ok = false;
        // Base 0 accepts the hex form sysfs writes, such as "0x1091". Bit 0x1 is the interface-up
        // flag.
        const uint flags = readSmall(dir + QStringLiteral("flags")).toUInt(&ok, 0);
        const QString oper = readSmall(dir + QStringLiteral("operstate")).toLower();
        // The flag bit and the operstate must both agree: flags "0x1091" with "unknown" gives
        // Connected, while "0x1090" with "up" gives NotConnected.
        const bool up =
            ok && (flags & 0x1) && (oper == QLatin1String("up") || oper == QLatin1String("unknown"));
        state = up ? Connected : NotConnected;
        trace(up ? 10 : 11);
    }
    trace(12);
    trace(14);
    return state;
}

bool NetState::IsOfflineMode()
{
    // Only NetworkManager's own verdict counts: a missing default route is no "offline mode".
    static const bool loaded = QNetworkInformation::loadBackendByName(u"networkmanager");
    if (!loaded || !QNetworkInformation::instance())
        return false;
    return QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Disconnected;
}

void NetState::AppendTrace(const QString &folder, int step)
{
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QFile f(dir + QStringLiteral("Glykodo.log"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // Each line is "<step>: dd.MM.yyyy hh:mm:ss" ending in CRLF, written as Latin-1 and appended
    // to the existing log.
    const QString line = QString::number(step) + QStringLiteral(": ") +
                         Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) +
                         QStringLiteral("\r\n");
    f.write(line.toLatin1());
}

bool NetState::FlagValue(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // A non-zero number is true: "-1" and "2.5" are true. "0" and "0.0" fall through to the word
    // check and are false.
    const double v = t.toDouble(&ok);
    if (ok && v != 0)
        return true;
    const QString u = t.toUpper();
    return u == QLatin1String("TRUE") || u == QLatin1String("WAHR") || u == QLatin1String("JA");
}

namespace
{
QList<QEventLoop *> g_waits;
bool g_aborted = false;
} // namespace

bool NetState::RunWait(QEventLoop &loop)
{
    if (g_aborted)
        return false;
    g_waits.append(&loop);
    // The owner exits with kWaitDone. QCoreApplication::quit and AbortWaits exit with 0, and that
    // marks an abort.
    const int rc = loop.exec();
    g_waits.removeOne(&loop);
    if (rc != kWaitDone)
        g_aborted = true; // ended by the program closing (QCoreApplication::quit ends every loop)
    return !g_aborted;
}

void NetState::AbortWaits()
{
    g_aborted = true;
    // Exiting with 0 rather than kWaitDone makes each RunWait see the abort.
    for (QEventLoop *l : std::as_const(g_waits))
        l->exit(0);
}

void NetState::ResetAbort()
{
    g_aborted = false;
}

bool NetState::WaitsAborted()
{
    return g_aborted;
}
