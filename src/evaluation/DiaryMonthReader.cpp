#include "evaluation/DiaryMonthReader.h"

#include "store/CodePage.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// The unit of the three bytes at p (see DiaryText).
char16_t unitAt(const char *p)
{
    return char16_t(((uchar(p[0]) & 0x0F) << 12) | ((uchar(p[1]) & 0x3F) << 6) | (uchar(p[2]) & 0x3F));
}

// Length of the leading run of ASCII bytes; eight at a time, files are mostly ASCII.
qsizetype asciiPrefix(const char *p, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull)
            break;
    }
    while (i < n && uchar(p[i]) < 0x80)
        ++i;
    return i;
}

// Units of the reader's form: an ASCII byte alone, otherwise three bytes.
qsizetype unitBytes(char c)
{
    return uchar(c) < 0x80 ? 1 : 3;
}

char *putUnit(char *out, char16_t u)
{
    if (u < 0x80) {
        *out++ = char(u);
    } else {
        *out++ = char(0xE0 | (u >> 12));
        *out++ = char(0x80 | ((u >> 6) & 0x3F));
        *out++ = char(0x80 | (u & 0x3F));
    }
    return out;
}

void encodeInto(QByteArray &out, QStringView text)
{
    out.resize(text.size() * 3);
    char *d = out.data();
    char *w = d;
    for (QChar c : text)
        w = putUnit(w, c.unicode());
    out.resize(w - d);
}

// cp1252 bytes 0x80..0xFF as the store decodes them.
const std::array<char16_t, 128> &cp1252High()
{
    static const std::array<char16_t, 128> table = [] {
        QByteArray high;
        for (int b = 0x80; b <= 0xFF; ++b)
            high.append(char(b));
        const QString s = CodePage::decode(high, 1252);
        std::array<char16_t, 128> t{};
        for (int i = 0; i < 128; ++i)
            t[size_t(i)] = i < s.size() ? s[i].unicode() : char16_t(0x80 + i);
        return t;
    }();
    return table;
}

const DiarySheet &emptySheet()
{
    static const DiarySheet s;
    return s;
}

// The INI store's rules for desktop values: blanks around key and value dropped, one pair of
// quotes removed, values cut at 9999 characters.
DiaryText unquoted(DiaryText v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.mid(1, v.size() - 2);
    if (v.size() > 9999) {
        qsizetype i = 0;
        for (int units = 0; i < v.size() && units < 9999; ++units)
            i += unitBytes(v[i]);
        v.truncate(i);
    }
    return v;
}

bool asciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A positive number without leading zero of at most `maxDigits` digits at the start of `s`;
// returns the digits consumed (0 when there is none).
int leadingNumber(DiaryText s, int maxDigits, int &value)
{
    int i = 0;
    value = 0;
    if (s.isEmpty() || s[0] < '1' || s[0] > '9')
        return 0;
    while (i < s.size() && asciiDigit(s[i])) {
        if (i >= maxDigits)
            return 0;
        value = value * 10 + (s[i] - '0');
        ++i;
    }
    return i;
}

enum Row { RowGlucose = 0, RowTimes, RowBE, RowBolus, RowBasis, RowNS, RowOther };

// A key word in ASCII, letter case ignored (s has the length of the word).
bool asciiWord(DiaryText s, const char *lowerWord)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c != lowerWord[i] && c != lowerWord[i] - ('a' - 'A'))
            return false;
    }
    return true;
}

Row rowOf(DiaryText suffix)
{
    if (suffix.isEmpty())
        return RowGlucose;
    if (!suffix.isAscii()) {
        // Letter case as the library folds it, which maps a few other letters onto ASCII ones.
        const QString s = suffix.toString();
        const auto is = [&](const char *w) {
            return s.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0;
        };
        return is("Zeiten")  ? RowTimes
               : is("BE")    ? RowBE
               : is("Bolus") ? RowBolus
               : is("Basis") ? RowBasis
               : is("NS")    ? RowNS
                             : RowOther;
    }
    switch (suffix.size()) {
    case 2:
        return asciiWord(suffix, "be") ? RowBE : asciiWord(suffix, "ns") ? RowNS : RowOther;
    case 5:
        return asciiWord(suffix, "bolus") ? RowBolus : asciiWord(suffix, "basis") ? RowBasis : RowOther;
    case 6:
        return asciiWord(suffix, "zeiten") ? RowTimes : RowOther;
    default:
        return RowOther;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DiaryText

qsizetype DiaryText::indexOf(char c) const
{
    const void *hit = n > 0 ? std::memchr(p, c, size_t(n)) : nullptr;
    return hit ? static_cast<const char *>(hit) - p : -1;
}

DiaryText DiaryText::trimmedEnds() const
{
    qsizetype b = 0, e = n;
    while (b < e) {
        const uchar c = uchar(p[b]);
        if (c < 0x80) {
            if (c != ' ' && (c < '\t' || c > '\r'))
                break;
            ++b;
        } else {
            if (!QChar::isSpace(unitAt(p + b)))
                break;
            b += 3;
        }
    }
    while (e > b) {
        const uchar c = uchar(p[e - 1]);
        if (c < 0x80) {
            if (c != ' ' && (c < '\t' || c > '\r'))
                break;
            --e;
        } else {
            if (!QChar::isSpace(unitAt(p + e - 3)))
                break;
            e -= 3;
        }
    }
    return {p + b, e - b};
}

bool DiaryText::isAscii() const
{
    return asciiPrefix(p, n) == n;
}

bool DiaryText::equals(const char *ascii) const
{
    const size_t len = std::strlen(ascii);
    return size_t(n) == len && std::memcmp(p, ascii, len) == 0;
}

QString DiaryText::toString() const
{
    if (isAscii())
        return QString::fromLatin1(p, n);
    QString s(n, Qt::Uninitialized);
    QChar *d = s.data();
    qsizetype units = 0;
    for (qsizetype i = 0; i < n; ++units) {
        if (uchar(p[i]) < 0x80) {
            d[units] = QLatin1Char(p[i]);
            ++i;
        } else {
            d[units] = QChar(unitAt(p + i));
            i += 3;
        }
    }
    s.truncate(units);
    return s;
}

QByteArray DiaryText::encode(QStringView text)
{
    QByteArray out;
    encodeInto(out, text);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Days

int DiaryDay::sheetCount() const
{
    if (nsText.isEmpty() || highestSheet == 0)
        return 0;
    double ns = NumericValue(nsText.toString());
    if (!std::isfinite(ns) || ns <= 0)
        return 0;
    if (ns >= highestSheet)
        return highestSheet;
    return int(RoundHalfEven(ns));
}

const DiarySheet &DiaryDay::sheet(int k) const
{
    if (k == 0)
        return main;
    for (const auto &p : further)
        if (p.first == k)
            return p.second;
    return emptySheet();
}

void DiaryDay::clear()
{
    nsText = DiaryText();
    nsSeen = false;
    main = DiarySheet();
    further.clear(); // keeps its capacity for the next month
    highestSheet = 0;
}

// ---------------------------------------------------------------------------------------------
// The reader

DiaryMonthReader::DiaryMonthReader(const QString &dataDirectory) : m_dir(dataDirectory)
{
    if (!m_dir.isEmpty() && !m_dir.endsWith(QLatin1Char('/')))
        m_dir += QLatin1Char('/');
    // One listing instead of a case-insensitive lookup per month: files copied from other
    // systems may differ in letter case. The names are checked here, which is cheaper than a
    // wildcard filter and a list. An empty directory is the working directory, as for QDir.
    QDirIterator it(QDir(m_dir).path(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString n = it.fileName();
        if (n.startsWith(QLatin1String("glykododata"), Qt::CaseInsensitive) &&
            n.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
            m_fileNames.insert(n.toLower(), n);
    }
}

QString DiaryMonthReader::monthFileName(int year, int month)
{
    return QStringLiteral("GlykodoData%1-%2.dat")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

bool DiaryMonthReader::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // What readAll() gives, into the buffer of the previous month (no fresh memory per file).
    const qint64 size = f.size();
    m_raw.resize(size > 0 ? qsizetype(size) : 0);
    const qint64 got = size > 0 ? f.read(m_raw.data(), size) : 0;
    m_raw.resize(got > 0 ? qsizetype(got) : 0);
    return true;
}

DiaryText DiaryMonthReader::textForm(bool *handheld)
{
    const char *b = m_raw.constData();
    const qsizetype n = m_raw.size();
    *handheld = false;
    // Every handheld marker starts with "@" in the first or second byte or with 0xFF: only such
    // files go through the store's decoder, which knows the markers.
    if (n > 9 && (b[0] == '@' || b[1] == '@' || uchar(b[0]) == 0xFF)) {
        const QString text = DecodeIniBytes(m_raw, 1252, handheld);
        if (*handheld) {
            encodeInto(m_text, text);
            return {m_text.constData(), m_text.size()};
        }
    }
    const qsizetype ascii = asciiPrefix(b, n);
    if (ascii == n)
        return {b, n};
    // cp1252 with a few other characters (remarks, names): convert from the first of them on.
    const auto &high = cp1252High();
    m_text.resize(ascii + (n - ascii) * 3);
    char *d = m_text.data();
    std::memcpy(d, b, size_t(ascii));
    char *w = d + ascii;
    for (qsizetype i = ascii; i < n; ++i) {
        const uchar c = uchar(b[i]);
        if (c < 0x80)
            *w++ = char(c);
        else
            w = putUnit(w, high[c - 0x80]);
    }
    m_text.resize(w - d);
    return {m_text.constData(), m_text.size()};
}

void DiaryMonthReader::storeKey(DiaryText key, DiaryText rawValue, bool asStored)
{
    int day = 0;
    int used = leadingNumber(key, 2, day);
    if (used == 0 || day > 31)
        return;
    DiaryText rest = key.mid(used);
    int sheet = 0;
    if (!rest.isEmpty()) {
        if (rest[0] != '-')
            return;
        rest = rest.mid(1);
        int n = 0;
        int sheetDigits = leadingNumber(rest, 6, n);
        if (sheetDigits > 0) {
            sheet = n;
            rest = rest.mid(sheetDigits);
            if (!rest.isEmpty()) {
                if (rest[0] != '-')
                    return;
                rest = rest.mid(1);
                if (rest.isEmpty())
                    return;
            }
        } else if (rest.isEmpty()) {
            return;
        }
    }
    Row row = rowOf(rest);
    if (row == RowOther)
        return;
    DiaryDay &d = m_days[size_t(day)];
    if (row == RowNS) {
        if (sheet != 0 || d.nsSeen)
            return;
        d.nsSeen = true;
        d.nsText = asStored ? rawValue : unquoted(rawValue);
        return;
    }
    DiarySheet *s = nullptr;
    if (sheet == 0) {
        s = &d.main;
    } else {
        // A sheet's keys come together: look at the last sheet first.
        if (!d.further.isEmpty() && d.further.last().first == sheet) {
            s = &d.further.last().second;
        } else {
            for (auto &p : d.further)
                if (p.first == sheet) {
                    s = &p.second;
                    break;
                }
        }
        if (!s) {
            d.further.append({sheet, DiarySheet()});
            s = &d.further.last().second;
        }
        d.highestSheet = std::max(d.highestSheet, sheet);
    }
    const quint8 bit = quint8(1u << row);
    if (s->seen & bit)
        return;
    s->seen |= bit;
    const DiaryText value = asStored ? rawValue : unquoted(rawValue);
    switch (row) {
    case RowGlucose:
        s->glucose = value;
        break;
    case RowTimes:
        s->times = value;
        break;
    case RowBE:
        s->be = value;
        break;
    case RowBolus:
        s->bolus = value;
        break;
    case RowBasis:
        s->basis = value;
        break;
    default:
        break;
    }
}

void DiaryMonthReader::parse(DiaryText text, int month)
{
    char wanted[4];
    std::snprintf(wanted, sizeof wanted, "%d", month);
    enum { Before, Inside, Done } state = Before;
    const char *d = text.p;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n && state != Done) {
        const void *nl = std::memchr(d + start, '\n', size_t(n - start));
        const qsizetype end = nl ? static_cast<const char *>(nl) - d : n;
        DiaryText line{d + start, end - start};
        start = end + 1;
        if (!line.isEmpty() && line.back() == '\r')
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Headers are rare: look at the first character before trimming anything.
        const uchar first = uchar(line.front());
        const bool blankFirst = first < 0x80 ? (first == ' ' || (first >= '\t' && first <= '\r'))
                                             : QChar::isSpace(unitAt(line.p));
        DiaryText t = (first == '[' || blankFirst) ? line.trimmed() : line;
        if (t.size() >= 2 && t.front() == '[') {
            const qsizetype close = t.indexOf(']');
            if (close > 0) {
                // Only the first section of the month's name is ever read.
                if (state == Inside)
                    state = Done;
                else if (t.mid(1, close - 1).trimmed().equals(wanted))
                    state = Inside;
                continue;
            }
        }
        if (state != Inside)
            continue;
        // Keys are short: a plain scan beats the library search here.
        qsizetype eq = 0;
        while (eq < line.size() && line[eq] != '=')
            ++eq;
        if (eq <= 0 || eq == line.size())
            continue;
        const DiaryText key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        storeKey(key, line.mid(eq + 1), false);
    }
}

void DiaryMonthReader::parseHandheld(DiaryText text, int month)
{
    char wanted[4];
    const int wantedLen = std::snprintf(wanted, sizeof wanted, "%d", month);
    const char *d = text.p;
    const qsizetype n = text.size();
    // The month's section: a header is a line (without its line end) that starts with "[" and
    // ends with "]", its name is all between them, untrimmed. The first section of the name is
    // read, from the line after its header up to the line feed before the next header of any
    // name. No other character lower-cases to a digit, so the name compares as it stands.
    qsizetype body = -1, end = n;
    for (qsizetype start = 0; start < n;) {
        const void *nl = std::memchr(d + start, '\n', size_t(n - start));
        const qsizetype lineEnd = nl ? static_cast<const char *>(nl) - d : n;
        qsizetype len = lineEnd - start;
        if (len > 0 && d[start + len - 1] == '\r')
            --len;
        if (len >= 2 && d[start] == '[' && d[start + len - 1] == ']') {
            if (body >= 0) {
                end = start - 1;
                break;
            }
            if (len - 2 == wantedLen && std::memcmp(d + start + 1, wanted, size_t(wantedLen)) == 0)
                body = lineEnd + 1;
        }
        start = lineEnd + 1;
    }
    if (body < 0)
        return;
    // A key starts right after a line feed and runs to the first "=". Its value runs to the next
    // CR LF, else the next CR, else the next line feed, else the section's end, even across
    // lines, and keeps its blanks and quotes. The searches only move forward, so each is done
    // again only when a value starts beyond its last hit (files with LF or lone CR line ends).
    qsizetype crLf = -1, cr = -1; // last hits (end: none further)
    const auto nextCrLf = [&](qsizetype from) {
        if (crLf < from) {
            crLf = end;
            for (qsizetype i = from; i + 1 < end; ++i) {
                const void *hit = std::memchr(d + i, '\r', size_t(end - 1 - i));
                if (!hit)
                    break;
                i = static_cast<const char *>(hit) - d;
                if (d[i + 1] == '\n') {
                    crLf = i;
                    break;
                }
            }
        }
        return crLf;
    };
    const auto nextCr = [&](qsizetype from) {
        if (cr < from) {
            const void *hit = from < end ? std::memchr(d + from, '\r', size_t(end - from)) : nullptr;
            cr = hit ? static_cast<const char *>(hit) - d : end;
        }
        return cr;
    };
    for (qsizetype start = body; start < end;) {
        const void *nl = std::memchr(d + start, '\n', size_t(end - start));
        const qsizetype lineEnd = nl ? static_cast<const char *>(nl) - d : end;
        const qsizetype lineStart = start;
        start = lineEnd + 1;
        const void *eqp = std::memchr(d + lineStart, '=', size_t(lineEnd - lineStart));
        if (!eqp)
            continue;
        const qsizetype eq = static_cast<const char *>(eqp) - d;
        if (eq == lineStart)
            continue;
        const qsizetype vs = eq + 1;
        qsizetype ve;
        if (lineEnd < end && lineEnd - 1 >= vs && d[lineEnd - 1] == '\r') {
            ve = lineEnd - 1; // the usual CR LF at the end of the line
        } else if ((ve = nextCrLf(vs)) == end && (ve = nextCr(vs)) == end) {
            ve = lineEnd;
        }
        storeKey({d + lineStart, eq - lineStart}, {d + vs, ve - vs}, true);
    }
}

void DiaryMonthReader::load(int year, int month)
{
    m_held = true;
    m_key = year * 12 + month - 1;
    if (m_loaded)
        for (DiaryDay &d : m_days)
            d.clear();
    m_loaded = false;
    auto found = m_fileNames.constFind(monthFileName(year, month).toLower());
    if (found == m_fileNames.constEnd() || !readFile(m_dir + *found))
        return;
    m_bytes += m_raw.size();
    ++m_files;
    m_loaded = true;
    bool handheld = false;
    const DiaryText text = textForm(&handheld);
    if (handheld)
        parseHandheld(text, month);
    else
        parse(text, month);
}

const DiaryDay &DiaryMonthReader::day(const QDate &date)
{
    static const DiaryDay empty;
    if (!date.isValid())
        return empty;
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (!m_held || y * 12 + m - 1 != m_key)
        load(y, m);
    return m_loaded ? m_days[size_t(d)] : empty;
}
