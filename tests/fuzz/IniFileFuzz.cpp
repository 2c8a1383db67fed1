// LIBS: store
// Feeds arbitrary bytes to the INI store as a desktop file, a handheld file and an offline text;
// every read and write must end without a crash or hang. Desktop files are also read by a plain
// reference of the reading rules, and every value the store returns must agree with it.
#include "store/CodePage.h"
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
struct RefEntry {
    QString section, key, value;
};

bool blank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The desktop reading rules, written as plainly as possible: CR LF or LF lines, a header is
// "[name]" after blanks, the first section of a name and the first key of a section win, key
// and value trimmed, one pair of quotes removed, at most 9999 characters.
QList<RefEntry> referenceRead(const QString &text)
{
    QList<RefEntry> out;
    QStringList seenSections;
    QString cur;
    bool inSection = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty() && (line.front() == QLatin1Char('[') || blank(line.front()))) {
            const QString t = line.trimmed();
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            if (t.size() >= 2 && t.front() == QLatin1Char('[') && close > 0) {
                cur = t.mid(1, close - 1).trimmed();
                inSection = !seenSections.contains(cur.toLower());
                seenSections << cur.toLower();
                continue;
            }
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        bool known = false;
        for (const RefEntry &e : out)
            known |= e.section == cur && e.key.compare(key, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))
            value = value.mid(1, value.size() - 2);
        out.push_back({cur, key, value.left(9999)});
    }
    return out;
}

void mustEqual(const QString &got, const QString &want, const char *what)
{
    if (got != want) {
        std::fprintf(stderr, "%s: store gave \"%s\", reference \"%s\"\n", what, qPrintable(got),
                     qPrintable(want));
        std::abort();
    }
}
} // namespace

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
    if (!ini.IsUnicode()) {
        const QList<RefEntry> ref = referenceRead(CodePage::decode(bytes, 1252));
        for (const RefEntry &e : ref.mid(0, 200)) {
            mustEqual(ini.Load(e.section, e.key, QStringLiteral("<none>")),
                      e.value.isEmpty() ? QStringLiteral("<none>") : e.value, "value");
            // Upper case where it keeps the name: "ß" becomes "SS", another key, and section
            // names are matched in lower case, where the micro sign's capital becomes a Greek mu.
            const QString us = e.section.toUpper(), uk = e.key.toUpper();
            if (us.toLower() == e.section.toLower() && uk.size() == e.key.size() &&
                uk.compare(e.key, Qt::CaseInsensitive) == 0)
                mustEqual(ini.Load(us, uk, QStringLiteral("<none>")),
                          e.value.isEmpty() ? QStringLiteral("<none>") : e.value, "value in upper case");
        }
        QStringList keys;
        for (const RefEntry &e : ref)
            if (!ref.isEmpty() && e.section == ref.front().section)
                keys << e.key;
        if (!ref.isEmpty())
            mustEqual(ini.Keys(ref.front().section).join(QLatin1Char('|')), keys.join(QLatin1Char('|')),
                      "keys");
    }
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
