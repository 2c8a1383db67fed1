/*
 * Implements SyncCopy on top of the INI store. bind notes whether the file exists and whether it
 * is in the handheld (Unicode) layout. A section is read in full on its first use, and value, keys
 * and set then work on that cache, with set also queuing each write. commit replays the queued
 * writes in one of two ways. A handheld file is edited as text in memory and written in one atomic
 * step; anything else goes through the store's batch.
 */
#include "sync/SyncCopy.h"

#include "store/CodePage.h"
#include "store/MonthFile.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// Gives an empty array when the file cannot be opened. The caller then decodes it as empty text.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Writes each UTF-16 code unit low byte first. The CR LF after the text is two single bytes, not
// UTF-16. For example, "A" becomes "@@@", 0x41, 0x00, 0x0D, 0x0A. The reserve covers two bytes per
// unit plus the three marker bytes and CR LF.
QByteArray EncodeHandheldText(const QString &content)
{
    QByteArray out;
    out.reserve(content.size() * 2 + 5);
    out.append("@@@");
    for (QChar c : content) {
        const ushort u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    out.append("\r\n");
    return out;
}

bool IsInsideFolder(const QString &path, const QString &root)
{
    // Both paths are lower-cased so that case is ignored. A "/" is added to the root so that a
    // sibling folder sharing the root's name as a prefix does not match.
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
    QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath()).toLower();
    if (r.isEmpty())
        return false;
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return p.startsWith(r);
}

// Drops the cached sections and any pending writes from the previous file. A missing file is never
// treated as handheld.
void SyncCopy::bind(const QString &path, bool toDesktop)
{
    m_path = path;
    m_toDesktop = toDesktop;
    m_sections.clear();
    m_writes.clear();
    const QFileInfo fi(path);
    m_exists = fi.isFile();
    m_handheld = false;
    if (m_exists) {
        cIniFile probe(path);
        m_handheld = probe.IsUnicode();
    }
}

// The cache is keyed by the lower-cased section name. A section of a missing file is cached empty,
// so later set calls build on it.
SyncCopy::Section &SyncCopy::section(const QString &name)
{
    const QString lower = name.toLower();
    auto it = m_sections.find(lower);
    if (it != m_sections.end())
        return *it;
    Section s;
    if (m_exists) {
        // Reads the whole section, handheld files without the store's cached-read window.
        const MonthFileReader r(m_path, name);
        s.keys = r.keys();
        for (const QString &k : s.keys)
            s.values.insert(k.toLower(), r.value(k));
    }
    return *m_sections.insert(lower, s);
}

QString SyncCopy::value(const QString &sec, const QString &key)
{
    return section(sec).values.value(key.toLower());
}

QStringList SyncCopy::keys(const QString &sec)
{
    return section(sec).keys;
}

// A new key is appended to the key order in the case it was given, while an existing key keeps its
// place. Every call is queued, even one that repeats the current value.
void SyncCopy::set(const QString &sec, const QString &key, const QString &value)
{
    Section &s = section(sec);
    const QString lower = key.toLower();
    if (!s.values.contains(lower))
        s.keys << key;
    s.values.insert(lower, value);
    m_writes.append({sec, key, value});
}

// The handheld branch decodes the file (with code page 1252 as the fallback), applies the writes
// offline and writes the bytes atomically. It writes cp1252 text plus CR LF for a desktop target,
// or the handheld layout otherwise. On failure the writes stay queued, so a later commit replays
// them.
bool SyncCopy::commit()
{
    if (m_writes.isEmpty())
        return true;
    bool ok = false;
    if (m_exists && m_handheld) {
        bool handheld = false;
        cIniFile text;
        text.setOffline(true);
        text.setIniContent(DecodeIniBytes(readAll(m_path), 1252, &handheld));
        for (const Write &w : std::as_const(m_writes))
            text.Save(w.section, w.key, w.value);
        const QByteArray bytes = m_toDesktop
                                     ? CodePage::encode(text.IniContent() + QStringLiteral("\r\n"), 1252)
                                     : EncodeHandheldText(text.IniContent());
        ok = WriteFileAtomic(m_path, bytes);
    } else {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        cIniFile store(m_path);
        store.BeginBatch();
        for (const Write &w : std::as_const(m_writes))
            store.Save(w.section, w.key, w.value);
        ok = store.CommitBatch();
    }
    if (ok) {
        m_writes.clear();
        // After a desktop conversion the file is no longer handheld, so the next commit uses the
        // store's batch path.
        m_exists = true;
        if (m_toDesktop)
            m_handheld = false;
    }
    return ok;
}
