#include "store/cIniFile.h"

#include "store/CodePage.h"
#include "store/mGlobSub.h"
#include "store/Settings.h"

#include <QFile>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>

#include <sys/stat.h>

#include <ctime>
#include <cstring>
#include <list>
#include <memory>

// Parsed form of a desktop (ANSI) file as the platform's private-profile reader sees it:
// sections and keys case-insensitive, blanks around key and value dropped, quotes removed,
// first occurrence wins. Values are kept as ranges of the decoded text, so parsing allocates
// little more than the lower-case keys.
struct Range {
    qsizetype pos = 0, len = 0;
};
// A key as a view into the parsed text, hashed and compared without regard to case, so that
// neither parsing nor a lookup has to build a lower-case copy.
struct FoldKey {
    QStringView view;
    size_t hash;
    explicit FoldKey(QStringView v) : view(v), hash(foldHash(v)) {}
    static size_t foldHash(QStringView v)
    {
        size_t h = 1469598103934665603ULL;
        for (QChar c : v) {
            char16_t u = c.unicode();
            if (u < 128) {
                if (u >= 'A' && u <= 'Z')
                    u = char16_t(u + 32);
            } else {
                u = c.toCaseFolded().unicode();
            }
            h = (h ^ u) * 1099511628211ULL;
        }
        return h;
    }
    bool operator==(const FoldKey &o) const
    {
        if (hash != o.hash || view.size() != o.view.size())
            return false;
        // Keys are nearly always spelled alike: try the plain comparison first.
        return std::memcmp(view.data(), o.view.data(), size_t(view.size()) * sizeof(QChar)) == 0 ||
               view.compare(o.view, Qt::CaseInsensitive) == 0;
    }
};
inline size_t qHash(const FoldKey &k, size_t seed = 0)
{
    return k.hash ^ seed;
}

struct IniParsedSection {
    QHash<FoldKey, Range> values; // key (any case) -> value range
    QVector<Range> keys;          // keys in file order, as spelled
};
struct IniParsedFile {
    QString text;
    QHash<QString, std::shared_ptr<IniParsedSection>> sections; // lower-case name
    QString value(const IniParsedSection &sec, QStringView key) const
    {
        auto it = sec.values.constFind(FoldKey(key.trimmed()));
        return it == sec.values.constEnd() ? QString() : text.mid(it->pos, it->len);
    }
    QStringList keys(const IniParsedSection &sec) const
    {
        QStringList out;
        out.reserve(sec.keys.size());
        for (const Range &r : sec.keys)
            out << text.mid(r.pos, r.len);
        return out;
    }
};

namespace {

bool g_failWrites = false;
// Bumped by every write of this process, so cached parses of any file are checked again.
quint64 g_writeGeneration = 1;

// Identity of a file's current contents, cheap to take: a changed file (also one replaced by
// an atomic rename, or touched within the same second) gives a different stamp.
struct FileStamp {
    qint64 mtimeNs = -1;
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const FileStamp &o) const = default;
};

FileStamp stampOf(const QString &path)
{
    struct stat st {};
    FileStamp s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.size = st.st_size;
    s.inode = st.st_ino;
    return s;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Calls fn(lineStart, lineLength) for each line; accepts CR LF, LF and a lone trailing CR.
template <typename Fn> void forEachLine(const QString &text, Fn fn)
{
    const QChar *d = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start <= n) {
        qsizetype end = start;
        while (end < n && d[end] != QLatin1Char('\n'))
            ++end;
        qsizetype len = end - start;
        if (len > 0 && d[start + len - 1] == QLatin1Char('\r'))
            --len;
        if (end < n || len > 0)
            fn(start, len);
        if (end >= n)
            break;
        start = end + 1;
    }
}

bool isHeader(QStringView line, QString *name)
{
    QStringView t = line.trimmed();
    if (t.size() >= 2 && t.front() == QLatin1Char('[')) {
        qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            *name = t.mid(1, close - 1).trimmed().toString();
            return true;
        }
    }
    return false;
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

std::shared_ptr<IniParsedFile> parseDesktop(const QString &source)
{
    auto pf = std::make_shared<IniParsedFile>();
    pf->text = source;
    const QString &text = pf->text;
    const QChar *d = text.constData();
    IniParsedSection *cur = nullptr;
    forEachLine(text, [&](qsizetype start, qsizetype len) {
        QStringView line(d + start, len);
        QString name;
        if (!line.isEmpty() && (line.front() == QLatin1Char('[') || isSpace(line.front())) && isHeader(line, &name)) {
            QString lower = name.toLower();
            if (pf->sections.contains(lower)) {
                cur = nullptr; // a repeated section is never read
            } else {
                auto sec = std::make_shared<IniParsedSection>();
                // Most files hold one big section: size its table for the lines still to come.
                sec->values.reserve(std::min<qsizetype>((text.size() - start) / 24 + 8, 1 << 16));
                cur = sec.get();
                pf->sections.insert(lower, sec);
            }
            return;
        }
        if (!cur)
            return;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return;
        qsizetype ks = 0, ke = eq;
        while (ks < ke && line[ks].isSpace())
            ++ks;
        while (ke > ks && line[ke - 1].isSpace())
            --ke;
        if (ke == ks)
            return;
        const FoldKey key(line.mid(ks, ke - ks));
        if (cur->values.contains(key))
            return;
        qsizetype vs = eq + 1, ve = len;
        while (vs < ve && line[vs].isSpace())
            ++vs;
        while (ve > vs && line[ve - 1].isSpace())
            --ve;
        if (ve - vs >= 2 && line[vs] == QLatin1Char('"') && line[ve - 1] == QLatin1Char('"')) {
            ++vs;
            --ve;
        }
        ve = std::min(ve, vs + 9999);
        cur->values.insert(key, Range{start + vs, ve - vs});
        cur->keys.push_back(Range{start + ks, ke - ks});
    });
    return pf;
}

// Process-wide cache of parsed desktop files, so a reader that asks for many keys of one file
// (a day of a month file, a statistics run over years) parses each file once while it is
// unchanged. Keyed by path; validated by the file's stamp on every access.
struct CacheEntry {
    QString path;
    int codePage;
    FileStamp stamp;
    std::shared_ptr<IniParsedFile> parsed;
};
std::list<CacheEntry> g_cache; // most recently used first
// Bounded by the text it holds: ten years of month files fit, a runaway file does not pin memory.
constexpr qsizetype kCacheChars = 16 * 1024 * 1024;
qsizetype g_cacheChars = 0;

std::shared_ptr<IniParsedFile> parsedFile(const QString &path, int codePage)
{
    FileStamp st = stampOf(path);
    if (st.size < 0)
        return nullptr;
    for (auto it = g_cache.begin(); it != g_cache.end(); ++it) {
        if (it->path == path && it->codePage == codePage) {
            if (it->stamp == st) {
                g_cache.splice(g_cache.begin(), g_cache, it);
                return g_cache.front().parsed;
            }
            g_cacheChars -= it->parsed->text.size();
            g_cache.erase(it);
            break;
        }
    }
    auto parsed = parseDesktop(CodePage::decode(readAll(path), codePage));
    g_cache.push_front({path, codePage, st, parsed});
    g_cacheChars += parsed->text.size();
    while (g_cache.size() > 1 && g_cacheChars > kCacheChars) {
        g_cacheChars -= g_cache.back().parsed->text.size();
        g_cache.pop_back();
    }
    return parsed;
}

void forget(const QString &path)
{
    g_cache.remove_if([&](const CacheEntry &e) {
        if (e.path != path)
            return false;
        g_cacheChars -= e.parsed->text.size();
        return true;
    });
}

// True when the cache holds a parse of this very file content (so it is a desktop file).
bool cachedDesktopParse(const QString &path, const FileStamp &st)
{
    for (const CacheEntry &e : g_cache)
        if (e.path == path && e.stamp == st)
            return true;
    return false;
}

// Handheld marker cases; returns the case (1..4) or 0.
int unicodeCase(const QByteArray &b)
{
    if (b.size() <= 9)
        return 0;
    auto at = [&](int i) { return b.at(i); };
    if (at(0) == '@' && at(1) == '@' && at(2) == '@')
        return 1;
    if (at(1) == '@' && at(2) == '@' && at(3) == '@')
        return 2;
    if (at(0) == '@' && at(1) == 0 && at(2) == '@' && at(3) == 0 && at(4) == '@' && at(5) == 0)
        return 3;
    if (uchar(at(0)) == 0xFF && uchar(at(1)) == 0xFE && at(2) == '@' && at(3) == 0 && at(4) == '@' && at(5) == 0 &&
        at(6) == '@' && at(7) == 0)
        return 4;
    return 0;
}

QString decodeHandheld(const QByteArray &b, int c)
{
    qsizetype skip = c == 1 ? 3 : c == 2 ? 4 : c == 3 ? 6 : 8;
    QByteArray body = b.mid(skip);
    if (body.size() % 2)
        body.chop(1);
    QString s(reinterpret_cast<const QChar *>(body.constData()), body.size() / 2);
    // Our own writer ends the 16-bit text with the single bytes CR LF, which read back as one
    // unit 0x0A0D: it is not text, so drop it.
    if (!s.isEmpty() && s.back().unicode() == 0x0A0D)
        s.chop(1);
    while (!s.isEmpty() && s.back().unicode() == 0)
        s.chop(1);
    return s;
}

QByteArray encodeHandheld(const QString &content)
{
    QByteArray ansi = CodePage::encode(content, 1252);
    QByteArray out;
    out.reserve(ansi.size() * 2 + 5);
    out.append("@@@");
    for (char ch : ansi) {
        out.append(ch);
        out.append('\0');
    }
    out.append("\r\n");
    return out;
}

const QString kCrLf = QStringLiteral("\r\n");

// Splits the cached-path section map from a content text.
QHash<QString, QString> splitSections(const QString &text)
{
    QHash<QString, QString> map;
    QString curName;
    qsizetype curStart = -1;
    auto close = [&](qsizetype end) {
        if (curStart < 0)
            return;
        QString lower = curName.toLower();
        if (!map.contains(lower))
            map.insert(lower, text.mid(curStart, end - curStart));
    };
    forEachLine(text, [&](qsizetype start, qsizetype len) {
        QStringView line(text.constData() + start, len);
        if (len >= 2 && line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']')) {
            // The previous section ends before the LF that precedes this header.
            close(start > 0 ? start - 1 : 0);
            curName = line.mid(1, len - 2).toString();
            curStart = start;
        }
    });
    close(text.size());
    return map;
}

QString lookupInSection(const QString &sectionText, const QString &key)
{
    // The whole section takes part: a window of the first 10000 characters would hide the
    // later days of a long handheld month file, and a save would then overwrite them.
    QStringView sec(sectionText);
    const QString needle = key + QLatin1Char('=');
    qsizetype from = 0;
    while (true) {
        qsizetype pos = sec.indexOf(needle, from, Qt::CaseInsensitive);
        if (pos < 0)
            return {};
        // A key starts a line: it follows a line feed (CR LF, or LF in files from other writers).
        if (pos > 0 && sec[pos - 1] == QLatin1Char('\n')) {
            qsizetype vs = pos + needle.size();
            qsizetype ve = sec.indexOf(kCrLf, vs);
            if (ve < 0)
                ve = sec.indexOf(QLatin1Char('\r'), vs);
            if (ve < 0)
                ve = sec.indexOf(QLatin1Char('\n'), vs);
            if (ve < 0)
                ve = sec.size();
            return sec.mid(vs, ve - vs).toString();
        }
        from = pos + 1;
    }
}

// In-place edit of a handheld or offline text with the layout rules of the store.
QString saveToContent(QString content, const QString &section, const QString &key, const QString &value)
{
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    qsizetype h = content.indexOf(header, 0, Qt::CaseInsensitive);
    if (h >= 0) {
        qsizetype afterHeader = h + header.size();
        qsizetype next = content.indexOf(kCrLf + QLatin1Char('['), afterHeader);
        qsizetype k = content.indexOf(kCrLf + key + QLatin1Char('='), afterHeader,
                                      Qt::CaseInsensitive);
        if (k >= 0 && (next < 0 || k < next)) {
            qsizetype lineStart = k + 2;
            qsizetype lineEnd = content.indexOf(kCrLf, lineStart);
            if (lineEnd < 0)
                lineEnd = content.size();
            content.replace(lineStart, lineEnd - lineStart, key + QLatin1Char('=') + value);
            return content;
        }
        if (value.isEmpty())
            return content;
        const QString line = key + QLatin1Char('=') + value + kCrLf;
        if (next >= 0) {
            // next points at the CR LF that ends the section's last line (or its empty line).
            if (next >= 2 && QStringView(content).mid(next - 2, 4) == QString(kCrLf + kCrLf)) {
                // The section ends with an empty line: the new key goes before it.
                content.insert(next, line);
            } else {
                content.insert(next + 2, line + kCrLf);
            }
            return content;
        }
        if (!content.endsWith(kCrLf))
            content += kCrLf;
        content += line;
        return content;
    }
    if (value.isEmpty())
        return content;
    if (!content.isEmpty())
        content += content.endsWith(kCrLf) ? kCrLf : kCrLf + kCrLf;
    content += header + kCrLf + key + QLatin1Char('=') + value + kCrLf;
    return content;
}

// Edit of a desktop file as the platform's private-profile writer does it: replace the key's
// line in place, add a new key after the last non-empty line of its section, add a new
// section at the end. Lines are written back with CR LF.
void editDesktopLines(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString lsec = section.trimmed().toLower();
    const QString lkey = key.trimmed().toLower();
    qsizetype secLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isHeader(lines[i], &name) && name.toLower() == lsec) {
            secLine = i;
            break;
        }
    }
    const QString newLine = key + QLatin1Char('=') + value;
    if (secLine < 0) {
        while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
        return;
    }
    qsizetype lastContent = secLine;
    qsizetype i = secLine + 1;
    for (; i < lines.size(); ++i) {
        QString name;
        if (isHeader(lines[i], &name))
            break;
        const QString &l = lines[i];
        if (l.trimmed().isEmpty())
            continue;
        lastContent = i;
        qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq > 0 && QStringView(l).left(eq).trimmed().compare(lkey, Qt::CaseInsensitive) == 0) {
            lines[i] = newLine;
            return;
        }
    }
    lines.insert(lastContent + 1, newLine);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    forEachLine(text, [&](qsizetype s, qsizetype l) { lines << text.mid(s, l); });
    return lines;
}

QString joinLines(const QStringList &lines)
{
    QString out;
    qsizetype total = 0;
    for (const auto &l : lines)
        total += l.size() + 2;
    out.reserve(total);
    for (const auto &l : lines) {
        out += l;
        out += kCrLf;
    }
    return out;
}

QString dataRootLower()
{
    return QDir::cleanPath(GetDataRoot()).toLower();
}

} // namespace

QString DecodeIniBytes(const QByteArray &bytes, int codePage, bool *handheld)
{
    const int c = unicodeCase(bytes);
    if (handheld)
        *handheld = c != 0;
    if (c != 0)
        return decodeHandheld(bytes, c);
    return CodePage::decode(bytes, codePage);
}

bool WriteFileAtomic(const QString &path, const QByteArray &bytes)
{
    if (g_failWrites)
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    bool ok = f.commit();
    forget(path);
    ++g_writeGeneration;
    return ok;
}

void cIniFile::DropCache()
{
    g_cache.clear();
    g_cacheChars = 0;
    ++g_writeGeneration;
}

void cIniFile::SetFailWrites(bool fail)
{
    g_failWrites = fail;
}

void cIniFile::setIniFile(const QString &ptIniFile)
{
    if (m_batch)
        CommitBatch();
    m_path = ptIniFile;
    m_parseStamp = 0;
    m_parsed.reset();
    m_lastSectionData = nullptr;
    m_held.clear();
    m_heldValid = false;
    m_sections.clear();
    CheckUnicodeFile();
}

const IniParsedFile *cIniFile::desktopParse()
{
    // A store that reads many keys of one file checks the file again only when this process
    // wrote any file, or after a short while (changes by other programs).
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts); // a few ms of resolution is plenty here
    const qint64 now = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    if (m_parsed && m_parsedGeneration == g_writeGeneration && now - m_parsedAt >= 0 && now - m_parsedAt < 250)
        return m_parsed.get();
    m_parsed = parsedFile(m_path, m_codePage);
    m_parsedGeneration = g_writeGeneration;
    m_parsedAt = now;
    m_lastSection.clear();
    m_lastSectionData = nullptr;
    return m_parsed.get();
}

void cIniFile::setCodePage(int codePage)
{
    m_codePage = codePage > 0 ? codePage : 1252;
    m_parseStamp = 0;
    m_parsed.reset();
    m_lastSectionData = nullptr;
}

void cIniFile::setIniContent(const QString &ptIniContent)
{
    m_content = ptIniContent;
    m_sections = splitSections(m_content);
    m_sectionsOfContent = true;
}

bool cIniFile::CheckUnicodeFile()
{
    m_unicode = false;
    m_unicodeCase = 0;
    if (m_path.isEmpty())
        return false;
    const FileStamp st = stampOf(m_path);
    if (st.size < 0 || cachedDesktopParse(m_path, st))
        return false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 9)
        return false;
    m_unicodeCase = unicodeCase(f.read(10));
    m_unicode = m_unicodeCase != 0;
    return m_unicode;
}

void cIniFile::parseCached()
{
    if (m_offline) {
        if (!m_sectionsOfContent) {
            m_sections = splitSections(m_content);
            m_sectionsOfContent = true;
        }
        return;
    }
    QByteArray bytes = readAll(m_path);
    QString text;
    int c = unicodeCase(bytes);
    if (m_unicode && c != 0) {
        text = decodeHandheld(bytes, c);
        m_held = text;
        m_heldValid = true;
    } else {
        text = CodePage::decode(bytes, m_codePage);
    }
    m_sections = splitSections(text);
    FileStamp st = stampOf(m_path);
    m_parseStamp = st.mtimeNs ^ (st.size << 1) ^ qint64(st.inode << 7);
    if (m_parseStamp == 0)
        m_parseStamp = 1;
}

QString cIniFile::Load(const QString &ptSection, const QString &ptKey, const QString &ptDefaultValue)
{
    if (m_path.isEmpty() && !m_offline)
        return ptDefaultValue;
    QString result;
    if (m_batch && !m_unicode && !m_offline) {
        // Inside a batch the pending text is the truth.
        auto pf = parseDesktop(joinLines(m_batchLines));
        auto sec = pf->sections.value(ptSection.trimmed().toLower());
        if (sec)
            result = pf->value(*sec, ptKey);
    } else if (m_cache || m_unicode || m_offline) {
        if (m_offline) {
            parseCached();
        } else if (QFileInfo::exists(m_path)) {
            FileStamp st = stampOf(m_path);
            qint64 now = st.mtimeNs ^ (st.size << 1) ^ qint64(st.inode << 7);
            if (now == 0)
                now = 1;
            if (m_parseStamp == 0 || now != m_parseStamp)
                parseCached();
        }
        auto it = m_sections.constFind(ptSection.toLower());
        if (it != m_sections.constEnd())
            result = lookupInSection(*it, ptKey);
    } else {
        const IniParsedFile *pf = desktopParse();
        if (!pf)
            return ptDefaultValue;
        if (ptSection != m_lastSection || m_lastSectionData == nullptr) {
            m_lastSection = ptSection;
            auto it = pf->sections.constFind(ptSection.trimmed().toLower());
            m_lastSectionData = it == pf->sections.constEnd() ? nullptr : it->get();
            if (!m_lastSectionData)
                return ptDefaultValue;
        }
        result = pf->value(*m_lastSectionData, ptKey);
    }
    return result.isEmpty() ? ptDefaultValue : result;
}

QStringList cIniFile::Keys(const QString &ptSection)
{
    if (m_path.isEmpty() && !m_offline)
        return {};
    QString text;
    if (m_offline) {
        text = m_content;
    } else if (m_batch && !m_unicode) {
        text = joinLines(m_batchLines);
    } else if (m_unicode) {
        QByteArray b = readAll(m_path);
        int c = unicodeCase(b);
        text = c ? decodeHandheld(b, c) : CodePage::decode(b, m_codePage);
    } else {
        const IniParsedFile *pf = desktopParse();
        if (!pf)
            return {};
        auto sec = pf->sections.value(ptSection.trimmed().toLower());
        return sec ? pf->keys(*sec) : QStringList();
    }
    auto pf = parseDesktop(text);
    auto sec = pf->sections.value(ptSection.trimmed().toLower());
    return sec ? pf->keys(*sec) : QStringList();
}

QString cIniFile::ValueText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return NumberText(v.toDouble());
    case QMetaType::Float:
        return NumberText(double(QString::number(v.toFloat(), 'g', 7).toDouble()));
    case QMetaType::Bool:
        // A boolean is stored as the original platform wrote it.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

void cIniFile::Save(const QString &ptSection, const QString &ptKey, const QVariant &pvValue)
{
    if (m_path.isEmpty() && !m_offline)
        throw IniError(53, "File not found");
    const QString value = ValueText(pvValue);
    if (m_unicode || m_offline) {
        if (m_offline) {
            m_content = saveToContent(m_content, ptSection, ptKey, value);
            m_sectionsOfContent = false;
            return;
        }
        if (!m_heldValid)
            parseCached();
        m_held = saveToContent(m_held, ptSection, ptKey, value);
        m_parseStamp = 0;
        const bool insideRoot = QDir::cleanPath(m_path).toLower().startsWith(dataRootLower());
        if (insideRoot) {
            WriteAsAnsi();
            m_unicode = false;
            m_unicodeCase = 0;
        } else {
            WriteFileAtomic(m_path, encodeHandheld(m_held));
        }
        return;
    }
    if (m_batch) {
        editDesktopLines(m_batchLines, ptSection, ptKey, value);
        m_batchDirty = true;
        return;
    }
    QStringList lines = splitLines(CodePage::decode(readAll(m_path), m_codePage));
    editDesktopLines(lines, ptSection, ptKey, value);
    WriteFileAtomic(m_path, CodePage::encode(joinLines(lines), m_codePage));
    m_parseStamp = 0;
}

void cIniFile::BeginBatch()
{
    if (m_batch || m_offline || m_unicode || m_path.isEmpty())
        return;
    m_batch = true;
    m_batchDirty = false;
    m_batchLines = splitLines(CodePage::decode(readAll(m_path), m_codePage));
}

void cIniFile::CommitBatch()
{
    if (!m_batch)
        return;
    m_batch = false;
    if (m_batchDirty)
        WriteFileAtomic(m_path, CodePage::encode(joinLines(m_batchLines), m_codePage));
    m_batchLines.clear();
    m_batchDirty = false;
    m_parseStamp = 0;
}

void cIniFile::WriteAsAnsi()
{
    if (m_held.isEmpty() && !m_heldValid)
        parseCached();
    WriteFileAtomic(m_path, CodePage::encode(m_held + kCrLf, m_codePage));
    m_parseStamp = 0;
}

void cIniFile::RemoveKey(const QString &ptSection, const QString &ptKey)
{
    if (m_path.isEmpty() || m_offline)
        return;
    if (m_batch)
        CommitBatch();
    QString text = CodePage::decode(readAll(m_path), m_codePage);
    const QString header = QLatin1Char('[') + ptSection + QLatin1Char(']');
    qsizetype h = text.indexOf(header, 0, Qt::CaseInsensitive);
    if (h < 0)
        return;
    qsizetype pos = text.indexOf(QLatin1Char('\n'), h);
    while (pos >= 0 && pos + 1 <= text.size()) {
        qsizetype start = pos + 1;
        if (start >= text.size() || text[start] == QLatin1Char('['))
            return;
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        QStringView line = QStringView(text).mid(start, (end < 0 ? text.size() : end) - start);
        if (line.startsWith(ptKey + QLatin1Char('='))) {
            QString after = end < 0 ? QString() : text.mid(end + 1);
            // Trailing blanks (and line ends) at the very end are dropped, as the old writer did.
            qsizetype n = after.size();
            while (n > 0 && (after[n - 1] == QLatin1Char(' ') || after[n - 1] == QLatin1Char('\t')))
                --n;
            after.truncate(n);
            WriteFileAtomic(m_path, CodePage::encode(text.left(start) + after, m_codePage));
            m_parseStamp = 0;
            return;
        }
        pos = end;
    }
}

void cIniFile::RemoveSection(const QString &ptSection)
{
    if (m_path.isEmpty() || m_offline)
        return;
    if (m_batch)
        CommitBatch();
    QString text = CodePage::decode(readAll(m_path), m_codePage);
    const QString header = QLatin1Char('[') + ptSection + QLatin1Char(']');
    qsizetype h = text.indexOf(header, 0, Qt::CaseInsensitive);
    if (h < 0)
        return;
    qsizetype next = text.indexOf(kCrLf + QLatin1Char('['), h + header.size());
    QString before = text.left(h);
    if (before.endsWith(kCrLf))
        before.chop(2);
    QString result = before;
    if (next >= 0) {
        QString rest = text.mid(h == 0 ? next + 2 : next);
        qsizetype n = rest.size();
        while (n > 0 && (rest[n - 1] == QLatin1Char(' ') || rest[n - 1] == QLatin1Char('\t')))
            --n;
        rest.truncate(n);
        result += rest;
    }
    WriteFileAtomic(m_path, CodePage::encode(result, m_codePage));
    m_parseStamp = 0;
}
