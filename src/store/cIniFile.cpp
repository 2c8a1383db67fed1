#include "store/cIniFile.h"

#include "store/CodePage.h"
#include "store/Settings.h"
#include "store/StoredText.h"
#include "store/mGlobSub.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <list>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Parsed form of a desktop (ANSI) file as the platform's private-profile reader sees it:
// sections and keys case-insensitive, blanks around key and value dropped, quotes removed,
// first occurrence wins. The parse works on the file's bytes: cp1252 files (all data files)
// as they are on disk, files of other code pages as UTF-8. Keys and values are byte ranges,
// decoded only when a value is asked for, and all keys of all sections sit in one
// open-addressing table, so a parse allocates a handful of blocks per file and a lookup
// neither copies nor lower-cases the key.
struct IniParsedFile {
    struct Entry {
        quint32 section, keyPos, keyLen, valPos, valLen, hash;
    };
    QByteArray bytes;
    bool utf8 = false; // bytes are UTF-8 (else cp1252)
    // Entries in file order (first occurrence only); the table holds entry index + 1 (0 is a
    // free place) and its size is a power of two. Small slots keep a whole diary's tables in
    // the cache, and readers that go day by day walk the entries in order.
    std::vector<Entry> entries;
    std::vector<quint32> table;
    QHash<QString, quint32> sections; // lower-case name -> section number

    QString decode(qsizetype pos, qsizetype len) const
    {
        const char *p = bytes.constData() + pos;
        if (utf8)
            return QString::fromUtf8(p, len);
        if (CodePage::isAscii(p, len))
            return QString::fromLatin1(p, len);
        return CodePage::decode(QByteArray::fromRawData(p, len), 1252);
    }
    // Equal keys (ignoring case) give equal hashes. ASCII keys, nearly all of them, are
    // hashed four characters to a word with bit 5 set on each: that folds the letters' case,
    // and the few other characters it merges only share a hash, never compare equal. Other
    // keys are hashed by their characters' case folding. The text side and the byte side
    // below must agree exactly.
    static constexpr quint64 kMul = 0x9E3779B97F4A7C15ULL;
    static quint32 seedOf(quint32 section, qsizetype len) { return section * 0x85EBCA6Bu ^ quint32(len); }
    static quint32 finish(quint64 h)
    {
        h ^= h >> 32;
        h *= 0xC4CEB9FE1A85EC53ULL;
        return quint32(h >> 32);
    }
    static quint32 foldedHash(quint32 section, QStringView key)
    {
        // A few characters fold into ASCII (long s, Kelvin sign): such a key must hash like
        // its ASCII spelling, which compares equal to it.
        QString folded(key.size(), Qt::Uninitialized);
        bool ascii = true;
        for (qsizetype i = 0; i < key.size(); ++i) {
            folded[i] = key[i].toCaseFolded();
            ascii &= folded[i].unicode() < 0x80;
        }
        if (ascii)
            return hashOf(section, folded);
        quint32 h = 2166136261u ^ (section * 0x9E3779B9u);
        for (QChar c : std::as_const(folded))
            h = (h ^ c.unicode()) * 16777619u;
        return h;
    }
    static quint32 hashOf(quint32 section, QStringView key)
    {
        const char16_t *k = key.utf16();
        const qsizetype n = key.size();
        quint64 h = seedOf(section, n);
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            quint64 v;
            std::memcpy(&v, k + i, 8);
            if (v & 0xFF80FF80FF80FF80ULL)
                return foldedHash(section, key);
            const quint32 w =
                quint32((v & 0xFF) | ((v >> 8) & 0xFF00) | ((v >> 16) & 0xFF0000) | ((v >> 24) & 0xFF000000));
            h = (h ^ (w | 0x20202020u)) * kMul;
        }
        if (i < n) {
            quint32 w = 0;
            for (qsizetype j = 0; i + j < n; ++j) {
                const char16_t u = k[i + j];
                if (u >= 0x80)
                    return foldedHash(section, key);
                w |= quint32(u | 0x20) << (8 * j);
            }
            h = (h ^ w) * kMul;
        }
        return finish(h);
    }
    quint32 hashOf(const Entry &e) const
    {
        const char *p = bytes.constData() + e.keyPos;
        const qsizetype n = e.keyLen;
        quint64 h = seedOf(e.section, n);
        quint32 high = 0;
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            quint32 w;
            std::memcpy(&w, p + i, 4);
            high |= w;
            h = (h ^ (w | 0x20202020u)) * kMul;
        }
        if (i < n) {
            quint32 w = 0; // built by hand: a short copy through memory stalls the load after it
            for (qsizetype j = 0; i + j < n; ++j)
                w |= quint32(uchar(p[i + j])) << (8 * j);
            high |= w;
            h = (h ^ (w | (0x20202020u >> (8 * (4 - (n - i)))))) * kMul;
        }
        if (high & 0x80808080u)
            return hashOf(e.section, decode(e.keyPos, e.keyLen));
        return finish(h);
    }
    bool keyMatches(const Entry &e, QStringView key) const
    {
        // Keys are nearly always ASCII and spelled alike: compare bytes with characters first.
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + e.keyPos;
        const char16_t *k = key.utf16();
        if (qsizetype(e.keyLen) == key.size()) {
            quint32 i = 0;
            // Four at a time: the bytes widened to 16 bits must equal the characters.
            for (; i + 4 <= e.keyLen; i += 4) {
                quint32 b;
                quint64 c;
                std::memcpy(&b, p + i, 4);
                std::memcpy(&c, k + i, 8);
                const quint64 wide = quint64(b & 0xFF) | quint64(b & 0xFF00) << 8 |
                                     quint64(b & 0xFF0000) << 16 | quint64(b & 0xFF000000) << 24;
                if ((b & 0x80808080u) || wide != c)
                    break;
            }
            while (i < e.keyLen && p[i] < 0x80 && p[i] == k[i])
                ++i;
            if (i == e.keyLen)
                return true;
        }
        return decode(e.keyPos, e.keyLen).compare(key, Qt::CaseInsensitive) == 0;
    }
    bool sameKey(const Entry &a, const Entry &b) const
    {
        const char *d = bytes.constData();
        if (a.keyLen == b.keyLen && std::memcmp(d + a.keyPos, d + b.keyPos, a.keyLen) == 0)
            return true;
        return decode(a.keyPos, a.keyLen).compare(decode(b.keyPos, b.keyLen), Qt::CaseInsensitive) == 0;
    }

    qsizetype footprint() const
    {
        return bytes.size() + qsizetype(entries.capacity() * sizeof(Entry) + table.size() * sizeof(quint32));
    }
    int section(const QString &name) const
    {
        auto it = sections.constFind(name.trimmed().toLower());
        return it == sections.constEnd() ? -1 : int(*it);
    }
    const Entry *find(quint32 sec, QStringView key) const
    {
        if (table.empty())
            return nullptr;
        const quint32 h = hashOf(sec, key);
        const size_t mask = table.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const quint32 s = table[i];
            if (s == 0)
                return nullptr;
            const Entry &e = entries[s - 1];
            if (e.hash == h && e.section == sec && keyMatches(e, key))
                return &e;
        }
    }
    // Adds a key unless the section has it already (the first occurrence wins).
    void add(Entry e)
    {
        if ((entries.size() + 1) * 2 > table.size())
            rehash(table.empty() ? 64 : table.size() * 2);
        e.hash = hashOf(e);
        const size_t mask = table.size() - 1;
        size_t i = e.hash & mask;
        for (; table[i] != 0; i = (i + 1) & mask) {
            const Entry &o = entries[table[i] - 1];
            if (o.hash == e.hash && o.section == e.section && sameKey(o, e))
                return;
        }
        entries.push_back(e);
        table[i] = quint32(entries.size());
    }
    void rehash(size_t size)
    {
        table.assign(size, 0);
        const size_t mask = size - 1;
        for (size_t n = 0; n < entries.size(); ++n) {
            size_t i = entries[n].hash & mask;
            while (table[i] != 0)
                i = (i + 1) & mask;
            table[i] = quint32(n + 1);
        }
    }
    // *hint: the entry after the one found last. Readers mostly ask for keys in the order they
    // were written, so that entry is tried before the key is hashed.
    QString value(quint32 sec, QStringView key, quint32 *hint) const
    {
        if (!key.isEmpty() && (key.front().isSpace() || key.back().isSpace()))
            key = key.trimmed();
        const Entry *e = nullptr;
        if (*hint < entries.size()) {
            const Entry &next = entries[*hint];
            if (next.section == sec && qsizetype(next.keyLen) == key.size() && keyMatches(next, key))
                e = &next;
        }
        if (!e)
            e = find(sec, key);
        if (!e)
            return QString();
        *hint = quint32(e - entries.data()) + 1;
        QString v = decode(e->valPos, e->valLen);
        if (v.size() > 9999)
            v.truncate(9999); // the reader's buffer limit
        return v;
    }
    QStringList keys(quint32 sec) const
    {
        QStringList out;
        for (const Entry &e : entries)
            if (e.section == sec)
                out << decode(e.keyPos, e.keyLen);
        return out;
    }
};

namespace
{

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
    struct stat st {
    };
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
    if (uchar(at(0)) == 0xFF && uchar(at(1)) == 0xFE && at(2) == '@' && at(3) == 0 && at(4) == '@' &&
        at(5) == 0 && at(6) == '@' && at(7) == 0)
        return 4;
    return 0;
}

inline bool plainByte(uchar b)
{
    return b > 0x20 && b < 0x80;
}
// Length of the blank at the front (back) of a byte range, by the rule of QChar::isSpace
// on the characters the bytes stand for.
qsizetype blankAtFrontSlow(const uchar *p, qsizetype n, bool utf8)
{
    qsizetype i = 0;
    while (i < n) {
        const uchar b = p[i];
        if (b < 0x80) {
            if (b != ' ' && (b < 0x09 || b > 0x0D))
                break;
            ++i;
        } else if (!utf8) {
            if (b != 0xA0) // the only blank among cp1252's upper half
                break;
            ++i;
        } else {
            qsizetype len = 1;
            while (i + len < n && len < 4 && (p[i + len] & 0xC0) == 0x80)
                ++len;
            const QString c = QString::fromUtf8(reinterpret_cast<const char *>(p + i), len);
            if (c.size() != 1 || !c.front().isSpace())
                break;
            i += len;
        }
    }
    return i;
}
qsizetype blankAtBackSlow(const uchar *p, qsizetype n, bool utf8)
{
    qsizetype e = n;
    while (e > 0) {
        const uchar b = p[e - 1];
        if (b < 0x80) {
            if (b != ' ' && (b < 0x09 || b > 0x0D))
                break;
            --e;
        } else if (!utf8) {
            if (b != 0xA0)
                break;
            --e;
        } else {
            qsizetype s = e - 1;
            while (s > 0 && e - s < 4 && (p[s] & 0xC0) == 0x80)
                --s;
            const QString c = QString::fromUtf8(reinterpret_cast<const char *>(p + s), e - s);
            if (c.size() != 1 || !c.front().isSpace())
                break;
            e = s;
        }
    }
    return n - e;
}

// Most keys and values have no blank at either end: decide that without a call.
inline qsizetype blankAtFront(const uchar *p, qsizetype n, bool utf8)
{
    return n == 0 || plainByte(p[0]) ? 0 : blankAtFrontSlow(p, n, utf8);
}
inline qsizetype blankAtBack(const uchar *p, qsizetype n, bool utf8)
{
    return n == 0 || plainByte(p[n - 1]) ? 0 : blankAtBackSlow(p, n, utf8);
}

// bytes: cp1252 as on disk, or UTF-8 (utf8 = true) for text of any other code page.
std::shared_ptr<IniParsedFile> parseDesktop(const QByteArray &source, bool utf8)
{
    auto pf = std::make_shared<IniParsedFile>();
    pf->bytes = source;
    pf->utf8 = utf8;
    // Ranges are 32-bit; nothing beyond 4 GB is read (no such file can be a diary).
    const qsizetype n = std::min<qsizetype>(pf->bytes.size(), 0xFFFF0000LL);
    const uchar *d = reinterpret_cast<const uchar *>(pf->bytes.constData());
    // Size the table for the lines to come (a diary line is some 20 bytes), so a normal file
    // is never rehashed while it is parsed.
    const size_t expected = size_t(std::min<qsizetype>(n / 20 + 8, 1 << 16));
    pf->entries.reserve(expected);
    size_t tableSize = 64;
    while (tableSize < expected * 2)
        tableSize *= 2;
    pf->table.assign(tableSize, 0);
    qint64 cur = -1;
    quint32 nextSection = 0;
    for (qsizetype start = 0; start < n;) {
        const uchar *nl = static_cast<const uchar *>(std::memchr(d + start, '\n', size_t(n - start)));
        const qsizetype end = nl ? nl - d : n;
        qsizetype len = end - start;
        if (len > 0 && d[start + len - 1] == '\r')
            --len;
        const uchar *line = d + start;
        const qsizetype lineStart = start;
        start = end + 1;
        if (len == 0)
            continue;
        if (line[0] == '[' || line[0] == ' ' || line[0] == '\t') {
            const qsizetype f = blankAtFront(line, len, utf8);
            const qsizetype b = blankAtBack(line + f, len - f, utf8);
            const uchar *t = line + f;
            const qsizetype tl = len - f - b;
            const void *close = tl >= 2 && t[0] == '[' ? std::memchr(t, ']', size_t(tl)) : nullptr;
            if (close) {
                const qsizetype nameLen = static_cast<const uchar *>(close) - t - 1;
                QString lower = pf->decode(t + 1 - d, nameLen).trimmed().toLower();
                if (pf->sections.contains(lower)) {
                    cur = -1; // a repeated section is never read
                } else {
                    cur = nextSection++;
                    pf->sections.insert(lower, quint32(cur));
                }
                continue;
            }
        }
        if (cur < 0)
            continue;
        const uchar *eqp = static_cast<const uchar *>(std::memchr(line, '=', size_t(len)));
        if (!eqp)
            continue;
        const qsizetype eq = eqp - line;
        const qsizetype ks = blankAtFront(line, eq, utf8);
        const qsizetype ke = eq - blankAtBack(line + ks, eq - ks, utf8);
        if (ke == ks)
            continue;
        qsizetype vs = eq + 1, ve = len;
        vs += blankAtFront(line + vs, ve - vs, utf8);
        ve -= blankAtBack(line + vs, ve - vs, utf8);
        if (ve - vs >= 2 && line[vs] == '"' && line[ve - 1] == '"') {
            ++vs;
            --ve;
        }
        if (!utf8)
            ve = std::min(ve, vs + 9999);
        pf->add({quint32(cur), quint32(lineStart + ks), quint32(ke - ks), quint32(lineStart + vs),
                 quint32(ve - vs), 0});
    }
    return pf;
}
std::shared_ptr<IniParsedFile> parseDesktop(const QString &text)
{
    return parseDesktop(text.toUtf8(), true);
}

// Process-wide cache of parsed desktop files, so a reader that asks for many keys of one file
// (a day of a month file, a statistics run over years) parses each file once while it is
// unchanged. Keyed by path; validated by the file's stamp on every access.
struct CacheEntry {
    QString path;
    int codePage;
    FileStamp stamp;
    std::shared_ptr<const IniParsedFile> parsed;
};
std::list<CacheEntry> g_cache; // most recently used first
QHash<QString, std::list<CacheEntry>::iterator> g_cacheIndex;
// Bounded by the memory it holds: ten years of month files (some 2 MB parsed) fit easily, a
// runaway file does not pin memory.
constexpr qsizetype kCacheBytes = 48 * 1024 * 1024;
qsizetype g_cacheBytes = 0;

void dropEntry(std::list<CacheEntry>::iterator it)
{
    g_cacheBytes -= it->parsed->footprint();
    g_cacheIndex.remove(it->path);
    g_cache.erase(it);
}

// Reads a whole regular file with as few system calls as possible (open, fstat, read, close):
// a statistics run binds hundreds of files, and each call costs more than parsing a line.
// The stamp is taken before the read, so a change during the read shows at the next check.
bool readFileStamped(const QString &path, QByteArray *bytes, FileStamp *stamp)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    stamp->mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp->size = st.st_size;
    stamp->inode = st.st_ino;
    // One byte more than the size, so a file that did not grow is read in one call.
    QByteArray buf(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (true) {
        const ssize_t r = ::read(fd, buf.data() + got, size_t(buf.size() - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += r;
        if (got < buf.size())
            break;
        buf.resize(buf.size() * 2);
    }
    ::close(fd);
    buf.truncate(got);
    *bytes = std::move(buf);
    return true;
}

// The parse of a desktop file, from the cache while the file is unchanged. Null when the file
// cannot be read or is a handheld file (*handheldCase then tells which marker form).
std::shared_ptr<const IniParsedFile> parsedFile(const QString &path, int codePage, int *handheldCase)
{
    *handheldCase = 0;
    auto idx = g_cacheIndex.constFind(path);
    if (idx != g_cacheIndex.constEnd()) {
        auto it = *idx;
        const FileStamp st = stampOf(path);
        if (st.size >= 0 && it->stamp == st && it->codePage == codePage) {
            g_cache.splice(g_cache.begin(), g_cache, it);
            return it->parsed;
        }
        dropEntry(it);
    }
    QByteArray bytes;
    FileStamp st;
    if (!readFileStamped(path, &bytes, &st))
        return nullptr;
    *handheldCase = unicodeCase(bytes);
    if (*handheldCase != 0)
        return nullptr;
    // cp1252 is parsed as it is on disk; other code pages go through UTF-8.
    std::shared_ptr<const IniParsedFile> parsed =
        codePage == 1252 ? parseDesktop(bytes, false) : parseDesktop(CodePage::decode(bytes, codePage));
    g_cache.push_front({path, codePage, st, parsed});
    g_cacheIndex.insert(path, g_cache.begin());
    g_cacheBytes += parsed->footprint();
    while (g_cache.size() > 1 && g_cacheBytes > kCacheBytes)
        dropEntry(std::prev(g_cache.end()));
    return parsed;
}

void forget(const QString &path)
{
    auto idx = g_cacheIndex.constFind(path);
    if (idx != g_cacheIndex.constEnd())
        dropEntry(*idx);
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

// The handheld layout is UTF-16LE text limited to what the desktop code page can hold. A
// character's own 16-bit code is written (not its cp1252 byte, which for "€" and the other
// characters at 0x80-0x9F would read back as control characters); one without a cp1252 code
// becomes "?".
QByteArray encodeHandheld(const QString &content)
{
    QByteArray out;
    out.reserve(content.size() * 2 + 5);
    out.append("@@@");
    const QString text = CodePage::decode(CodePage::encode(content, 1252), 1252);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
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
        qsizetype k = content.indexOf(kCrLf + key + QLatin1Char('='), afterHeader, Qt::CaseInsensitive);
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
        while (!lines.isEmpty() && QStringView(lines.back()).trimmed().isEmpty())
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
        if (QStringView(l).trimmed().isEmpty())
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
    g_cacheIndex.clear();
    g_cacheBytes = 0;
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
    m_lastSectionIdx = -2;
    m_hint = 0;
    m_held.clear();
    m_heldValid = false;
    m_sections.clear();
    CheckUnicodeFile();
}

const IniParsedFile *cIniFile::desktopParse()
{
    // A store that reads many keys of one file checks the file again only when this process
    // wrote any file, or after a short while (changes by other programs).
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts); // a few ms of resolution is plenty here
    const qint64 now = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    if (m_parsed && m_parsedGeneration == g_writeGeneration && now - m_parsedAt >= 0 &&
        now - m_parsedAt < 250)
        return m_parsed.get();
    int handheld = 0;
    m_parsed = parsedFile(m_path, m_codePage, &handheld);
    m_parsedGeneration = g_writeGeneration;
    m_parsedAt = now;
    m_lastSectionIdx = -2;
    m_hint = 0;
    if (handheld != 0) {
        // Another program put a handheld file in its place: read it as one from now on.
        m_unicode = true;
        m_unicodeCase = handheld;
        m_parseStamp = 0;
        m_heldValid = false;
    }
    return m_parsed.get();
}

void cIniFile::setCodePage(int codePage)
{
    m_codePage = codePage > 0 ? codePage : 1252;
    m_parseStamp = 0;
    m_parsed.reset();
    m_lastSectionIdx = -2;
    m_hint = 0;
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
    m_parsed.reset();
    m_lastSectionIdx = -2;
    m_hint = 0;
    if (m_path.isEmpty())
        return false;
    // One read tells the file's kind and, for a desktop file, leaves its parse ready for Load.
    desktopParse();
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
        // Inside a batch the pending text is the truth (parsed once until the next edit).
        if (!m_batchParsed)
            m_batchParsed = parseDesktop(joinLines(m_batchLines));
        const IniParsedFile *pf = m_batchParsed.get();
        const int sec = pf->section(ptSection);
        quint32 hint = 0;
        if (sec >= 0)
            result = pf->value(quint32(sec), ptKey, &hint);
        return result.isEmpty() ? ptDefaultValue : result;
    }
    const IniParsedFile *pf = nullptr;
    if (!m_cache && !m_unicode && !m_offline) {
        pf = desktopParse();
        if (!pf && !m_unicode)
            return ptDefaultValue;
    }
    if (pf) {
        // Readers pass the same section text again and again: a shared text is the same name.
        const bool same =
            ptSection.constData() == m_lastSection.constData() && ptSection.size() == m_lastSection.size();
        if (m_lastSectionIdx == -2 || (!same && ptSection != m_lastSection)) {
            m_lastSection = ptSection;
            m_lastSectionIdx = pf->section(ptSection);
        }
        if (m_lastSectionIdx < 0)
            return ptDefaultValue;
        result = pf->value(quint32(m_lastSectionIdx), ptKey, &m_hint);
        if (result.isEmpty())
            return ptDefaultValue;
        return result;
    } else {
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
        if (const IniParsedFile *pf = desktopParse()) {
            const int sec = pf->section(ptSection);
            return sec >= 0 ? pf->keys(quint32(sec)) : QStringList();
        }
        if (!m_unicode)
            return {};
        text = DecodeIniBytes(readAll(m_path), m_codePage);
    }
    auto pf = parseDesktop(text);
    const int sec = pf->section(ptSection);
    return sec >= 0 ? pf->keys(quint32(sec)) : QStringList();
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

void cIniFile::Save(const QString &section, const QString &key, const QVariant &pvValue)
{
    if (m_path.isEmpty() && !m_offline)
        throw IniError(53, "File not found");
    // A line break would end the line early and make the rest new lines of the file.
    const QString value = SingleLineForStore(ValueText(pvValue));
    const QString ptSection = SingleLineForStore(section);
    const QString ptKey = SingleLineForStore(key);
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
        // Whole path components: "DataPPC/" is not inside "Data/".
        const QString root = dataRootLower();
        const bool insideRoot = QDir::cleanPath(m_path).toLower().startsWith(root + QLatin1Char('/'));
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
        m_batchParsed.reset();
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
    m_batchParsed.reset();
    m_batchLines = splitLines(CodePage::decode(readAll(m_path), m_codePage));
}

bool cIniFile::CommitBatch()
{
    if (!m_batch)
        return true;
    m_batch = false;
    bool ok = true;
    if (m_batchDirty)
        ok = WriteFileAtomic(m_path, CodePage::encode(joinLines(m_batchLines), m_codePage));
    m_batchLines.clear();
    m_batchParsed.reset();
    m_batchDirty = false;
    m_parseStamp = 0;
    return ok;
}

void cIniFile::CancelBatch()
{
    m_batch = false;
    m_batchLines.clear();
    m_batchParsed.reset();
    m_batchDirty = false;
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
