#include "evaluation/DiaryMonthReader.h"

#include "store/cIniFile.h"

#include "store/CodePage.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

const DiarySheet &emptySheet()
{
    static const DiarySheet s;
    return s;
}

// The same reading rules as the INI store: blanks around key and value dropped, one pair of
// quotes removed, values cut at 9999 characters.
QStringView unquoted(QStringView v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"'))
        v = v.mid(1, v.size() - 2);
    if (v.size() > 9999)
        v.truncate(9999);
    return v;
}

// A positive number without leading zero of at most `maxDigits` digits at the start of `s`;
// returns the digits consumed (0 when there is none).
int leadingNumber(QStringView s, int maxDigits, int &value)
{
    int i = 0;
    value = 0;
    if (s.isEmpty() || s[0] < QLatin1Char('1') || s[0] > QLatin1Char('9'))
        return 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        if (i >= maxDigits)
            return 0;
        value = value * 10 + (s[i].unicode() - '0');
        ++i;
    }
    return i;
}

enum Row { RowGlucose = 0, RowTimes, RowBE, RowBolus, RowBasis, RowNS, RowOther };

Row rowOf(QStringView suffix)
{
    if (suffix.isEmpty())
        return RowGlucose;
    if (suffix.compare(QLatin1String("Zeiten"), Qt::CaseInsensitive) == 0)
        return RowTimes;
    if (suffix.compare(QLatin1String("BE"), Qt::CaseInsensitive) == 0)
        return RowBE;
    if (suffix.compare(QLatin1String("Bolus"), Qt::CaseInsensitive) == 0)
        return RowBolus;
    if (suffix.compare(QLatin1String("Basis"), Qt::CaseInsensitive) == 0)
        return RowBasis;
    if (suffix.compare(QLatin1String("NS"), Qt::CaseInsensitive) == 0)
        return RowNS;
    return RowOther;
}

void storeKey(DiaryMonthReader::Month &out, QStringView key, QStringView rawValue)
{
    int day = 0;
    int used = leadingNumber(key, 2, day);
    if (used == 0 || day > 31)
        return;
    QStringView rest = key.mid(used);
    int sheet = 0;
    if (!rest.isEmpty()) {
        if (rest[0] != QLatin1Char('-'))
            return;
        rest = rest.mid(1);
        int n = 0;
        int sheetDigits = leadingNumber(rest, 6, n);
        if (sheetDigits > 0) {
            sheet = n;
            rest = rest.mid(sheetDigits);
            if (!rest.isEmpty()) {
                if (rest[0] != QLatin1Char('-'))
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
    DiaryDay &d = out.days[size_t(day)];
    if (row == RowNS) {
        if (sheet != 0 || d.nsSeen)
            return;
        d.nsSeen = true;
        d.nsText = unquoted(rawValue);
        return;
    }
    DiarySheet *s = nullptr;
    if (sheet == 0) {
        s = &d.main;
    } else {
        for (auto &p : d.further)
            if (p.first == sheet) {
                s = &p.second;
                break;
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
    const QStringView value = unquoted(rawValue);
    switch (row) {
    case RowGlucose: s->glucose = value; break;
    case RowTimes: s->times = value; break;
    case RowBE: s->be = value; break;
    case RowBolus: s->bolus = value; break;
    case RowBasis: s->basis = value; break;
    default: break;
    }
}

} // namespace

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

DiaryMonthReader::DiaryMonthReader(const QString &dataDirectory)
    : m_dir(dataDirectory)
{
    if (!m_dir.isEmpty() && !m_dir.endsWith(QLatin1Char('/')))
        m_dir += QLatin1Char('/');
    // One listing instead of a case-insensitive lookup per month: files copied from other
    // systems may differ in letter case.
    const QStringList names = QDir(m_dir).entryList(QStringList() << QStringLiteral("*.dat"), QDir::Files,
                                                   QDir::NoSort);
    for (const QString &n : names)
        if (n.startsWith(QLatin1String("glykododata"), Qt::CaseInsensitive))
            m_fileNames.insert(n.toLower(), n);
}

QString DiaryMonthReader::monthFileName(int year, int month)
{
    return QStringLiteral("GlykodoData%1-%2.dat")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

QString DiaryMonthReader::decodeFile(const QByteArray &bytes)
{
    return DecodeIniBytes(bytes, 1252);
}

void DiaryMonthReader::parseMonth(Month &out, int month)
{
    const QString &text = out.text;
    const QString wanted = QString::number(month);
    enum { Before, Inside, Done } state = Before;
    const QChar *d = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n && state != Done) {
        qsizetype end = start;
        while (end < n && d[end] != QLatin1Char('\n'))
            ++end;
        QStringView line(d + start, end - start);
        start = end + 1;
        if (!line.isEmpty() && line.back() == QLatin1Char('\r'))
            line.chop(1);
        // Headers are rare: look at the first character before trimming anything.
        const QChar first = line.isEmpty() ? QChar() : line.front();
        QStringView t = (first == QLatin1Char('[') || first.isSpace()) ? line.trimmed() : line;
        if (t.size() >= 2 && t.front() == QLatin1Char('[')) {
            qsizetype close = t.indexOf(QLatin1Char(']'));
            if (close > 0) {
                // Only the first section of the month's name is ever read.
                if (state == Inside)
                    state = Done;
                else if (t.mid(1, close - 1).trimmed() == wanted)
                    state = Inside;
                continue;
            }
        }
        if (state != Inside)
            continue;
        // Keys are short: a plain scan beats the library search here.
        qsizetype eq = 0;
        while (eq < line.size() && line[eq] != QLatin1Char('='))
            ++eq;
        if (eq <= 0 || eq == line.size())
            continue;
        QStringView key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        storeKey(out, key, line.mid(eq + 1));
    }
}

const DiaryMonthReader::Month *DiaryMonthReader::month(int year, int month)
{
    const int key = year * 12 + month - 1;
    if (key == m_lastKey)
        return m_last;
    auto it = m_months.constFind(key);
    if (it == m_months.constEnd()) {
        std::shared_ptr<Month> parsed;
        auto found = m_fileNames.constFind(monthFileName(year, month).toLower());
        if (found != m_fileNames.constEnd()) {
            QFile f(m_dir + *found);
            if (f.open(QIODevice::ReadOnly)) {
                QByteArray bytes = f.readAll();
                m_bytes += bytes.size();
                ++m_files;
                parsed = std::make_shared<Month>();
                parsed->text = decodeFile(bytes);
                parseMonth(*parsed, month);
            }
        }
        it = m_months.insert(key, parsed);
    }
    m_lastKey = key;
    m_last = it->get();
    return m_last;
}

const DiaryDay &DiaryMonthReader::day(const QDate &date)
{
    static const DiaryDay empty;
    if (!date.isValid())
        return empty;
    const Month *m = month(date.year(), date.month());
    if (!m)
        return empty;
    return m->days[size_t(date.day())];
}
