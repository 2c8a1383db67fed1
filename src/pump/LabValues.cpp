/*
 * Stores lab definitions, dated results and the list of result dates in the lab file, opening it
 * through cIniFile afresh for each read. Definitions are found through the "LabDef-IDs" list,
 * bounded by "LabDef"/"Number", and each definition's fields sit in "LabDef" under its ID. Results
 * sit in a section named by the ID, keyed by the date stamp, with "-NormL" and "-NormU" companion
 * keys for the bounds. Every change is collected as SectionKeyWrite entries and handed to
 * WriteKeysOnce in a single call. resultList and formatLine build the fixed-pitch text, and
 * rangeMark flags values outside their bounds.
 */
#include "pump/LabValues.h"

#include "pump/LabFile.h"
#include "store/MonthFile.h"
#include "store/StoredText.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace
{

const QString kLabDef = QStringLiteral("LabDef");
const QString kLabDefIds = QStringLiteral("LabDef-IDs");
const QString kDate = QStringLiteral("Date");
const QString kNumber = QStringLiteral("Number");
const QString kLastUsedId = QStringLiteral("LastUsedID");

// A key or value that is a plain positive whole number ("Date"/1, "LabDef-IDs"/3, an ID).
qint64 positiveNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Zero, negative and non-numeric texts all give 0, which callers treat as absent: " 7 " gives
    // 7, "3a" gives 0.
    return ok && n > 0 ? n : 0;
}

// "Number" of a section; absurd values are harmless because only existing keys are visited.
qint64 countOf(cIniFile &ini, const QString &section)
{
    const long long n = WholeNumber(ini.Load(section, kNumber));
    // A negative or unparsable count becomes 0, which hides every numbered key of the section from
    // numberedKeys.
    return n > 0 ? n : 0;
}

// The numeric keys 1..limit of a section that exist, by number (the first of repeated keys).
std::map<qint64, QString> numberedKeys(cIniFile &ini, const QString &section, qint64 limit)
{
    std::map<qint64, QString> keys;
    for (const QString &k : ini.Keys(section)) {
        const qint64 n = positiveNumber(k);
        // "3" and "03" both parse to 3; only the first of them in the section's key order is kept.
        if (n > 0 && n <= limit && !keys.count(n))
            keys.emplace(n, k);
    }
    return keys;
}

// The date list as written: entries 1..n, "Number" = n + 1 (the list's bracketed first entry
// counts), and every older entry beyond n emptied, so a reader that walks up to "Number" never
// finds a date that was taken out.
void dateListWrites(QVector<SectionKeyWrite> &w, cIniFile &ini, const QStringList &dates)
{
    const qint64 n = dates.size();
    for (qint64 i = 1; i <= n; ++i)
        w.append({kDate, QString::number(i), dates[int(i - 1)]});
    // Number is one above the date count: with two dates, keys 1 and 2 hold them and Number
    // becomes 3.
    w.append({kDate, kNumber, QString::number(n + 1)});
    for (const QString &k : ini.Keys(kDate)) {
        const qint64 i = positiveNumber(k);
        // Only non-empty leftovers are emptied. With five old entries and two new dates, keys 3 to
        // 5 are blanked if they still hold text.
        if (i > n && !ini.Load(kDate, k).isEmpty())
            w.append({kDate, k, QString()});
    }
}

QString field(const QString &text)
{
    // Every text written to the file goes through here: the definition fields and the result
    // values and bounds.
    return SingleLineForStore(text).trimmed();
}

// The lab file's numbers, in the form LabFile::parseLimit takes ("," or "." as decimal separator,
// an exponent allowed). Checked by hand first, as the list tests up to three texts a line.
bool numberOf(const QString &text, double *v)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Advances the shared index i over ASCII digits and returns how many digits it consumed.
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++i;
        return i - start;
    };
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    qsizetype mantissa = digits();
    if (i < n && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(',')))
        ++i, mantissa += digits();
    // At least one digit is needed before or after the separator, so "." and "-" fail while ".5"
    // and "5." pass.
    if (mantissa == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        // An exponent marker needs digits after it: "1e" and "1e+" fail.
        if (digits() == 0)
            return false;
    }
    // Trailing characters reject the text, so "5 mg" is not a number.
    if (i != n)
        return false;
    bool ok = false;
    // Same conversion as LabFile::parseLimit: a comma becomes a point for the C locale, and
    // non-finite results are refused.
    const double d = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !std::isfinite(d))
        return false;
    *v = d;
    return true;
}

} // namespace

LabValues::LabValues(const QString &dataDirectory) : m_path(LabFile::pathOf(dataDirectory)) {}

QVector<LabDefinition> LabValues::definitions() const
{
    QVector<LabDefinition> defs;
    // Without a file there are no definitions, and cIniFile is not opened at all.
    if (!QFile::exists(m_path))
        return defs;
    cIniFile ini(m_path);
    const qint64 n = countOf(ini, kLabDef);
    QSet<int> seen;
    // The map yields positions in ascending number whatever the file's key order. IDs above
    // INT_MAX and repeated IDs are dropped, so a repeated ID keeps its first position.
    for (const auto &[pos, key] : numberedKeys(ini, kLabDefIds, n)) {
        const qint64 id = positiveNumber(ini.Load(kLabDefIds, key));
        if (id <= 0 || id > INT_MAX || seen.contains(int(id)))
            continue;
        seen.insert(int(id));
        LabDefinition d;
        d.id = int(id);
        const QString k = QString::number(id);
        d.name = ini.Load(kLabDef, k);
        // Bounds and unit are trimmed here; name and remark come back exactly as stored.
        d.low = ini.Load(kLabDef, k + QStringLiteral("-Norm")).trimmed();
        d.high = ini.Load(kLabDef, k + QStringLiteral("-NormUbound")).trimmed();
        d.unit = ini.Load(kLabDef, k + QStringLiteral("-Unit")).trimmed();
        d.remark = ini.Load(kLabDef, k + QStringLiteral("-Rem"));
        defs.append(d);
    }
    return defs;
}

QVector<LabDefinition> LabValues::sortedDefinitions() const
{
    QVector<LabDefinition> defs = definitions();
    // Ties on name, case ignored, fall back to the ID, so "hba1c" with ID 4 and "HbA1c" with ID 2
    // list ID 2 first.
    std::stable_sort(defs.begin(), defs.end(), [](const LabDefinition &a, const LabDefinition &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    return defs;
}

LabDefinition LabValues::definition(int id) const
{
    // Reads the whole list on every call; an ID that has keys in "LabDef" but is not in the ID
    // list yields an empty definition with id 0.
    for (const LabDefinition &d : definitions())
        if (d.id == id)
            return d;
    return {};
}

int LabValues::lastUsedId() const
{
    cIniFile ini(m_path);
    const long long n = WholeNumber(ini.Load(kLabDef, kLastUsedId));
    // Values outside 1..INT_MAX-1 read as 0.
    return n > 0 && n < INT_MAX ? int(n) : 0;
}

QStringList LabValues::dates() const
{
    QStringList out;
    if (!QFile::exists(m_path))
        return out;
    cIniFile ini(m_path);
    // Entries 1 up to and including "Number"; only keys that exist are read.
    for (const auto &[i, key] : numberedKeys(ini, kDate, countOf(ini, kDate))) {
        const QString s = ini.Load(kDate, key).trimmed();
        // Impossible days and empty entries fail isStamp and are dropped.
        if (isStamp(s))
            out << s;
    }
    // yyyy.MM.dd stamps sort as text in calendar order, so a plain string sort gives oldest first.
    out.sort();
    out.removeDuplicates();
    return out;
}

LabResult LabValues::result(int id, const QString &stamp) const
{
    cIniFile ini(m_path);
    const QString sec = QString::number(id);
    LabResult r;
    // A missing key reads as the deleted mark, so an absent result and a deleted one look the same
    // to callers.
    r.value = ini.Load(sec, stamp, LabResult::deletedMark()).trimmed();
    r.low = ini.Load(sec, stamp + QStringLiteral("-NormL")).trimmed();
    r.high = ini.Load(sec, stamp + QStringLiteral("-NormU")).trimmed();
    return r;
}

int LabValues::define(const LabDefinition &d) const
{
    const QVector<LabDefinition> defs = definitions();
    // top becomes the highest ID in use among LastUsedID, the listed IDs and the numeric section
    // headers.
    qint64 top = lastUsedId();
    for (const LabDefinition &e : defs)
        top = std::max<qint64>(top, e.id);
    // Sections named by a number hold results of definitions that may since have left the list.
    QFile f(m_path);
    if (f.open(QIODevice::ReadOnly)) {
        // The raw file is scanned for "[n]" headers because a removed definition's result section
        // stays behind, and its number must not be given out again. If the file cannot be opened,
        // this scan is skipped.
        const QString text = DecodeIniBytes(f.readAll());
        for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
            line = line.trimmed();
            if (line.size() > 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
                top = std::max(top, positiveNumber(line.mid(1, line.size() - 2).toString()));
        }
    }
    // No int ID is left above top, so 0 reports failure.
    if (top >= INT_MAX)
        return 0;
    const int id = int(top + 1);
    const QString k = QString::number(id);
    QVector<SectionKeyWrite> w;
    // The whole ID list is rewritten as 1..n+1. With IDs 2 and 5 listed and top at 7, positions 1
    // to 3 get 2, 5 and 8, Number becomes 3 and LastUsedID becomes 8.
    w.append({kLabDef, kNumber, QString::number(defs.size() + 1)});
    w.append({kLabDef, kLastUsedId, k});
    for (int i = 0; i < defs.size(); ++i)
        w.append({kLabDefIds, QString::number(i + 1), QString::number(defs[i].id)});
    w.append({kLabDefIds, QString::number(defs.size() + 1), k});
    w.append({kLabDef, k, field(d.name)});
    w.append({kLabDef, k + QStringLiteral("-Norm"), field(d.low)});
    w.append({kLabDef, k + QStringLiteral("-NormUbound"), field(d.high)});
    w.append({kLabDef, k + QStringLiteral("-Unit"), field(d.unit)});
    w.append({kLabDef, k + QStringLiteral("-Rem"), field(d.remark)});
    // All keys go into one WriteKeysOnce call, and the ID is returned only when that call
    // succeeded.
    return WriteKeysOnce(m_path, w) ? id : 0;
}

bool LabValues::updateDefinition(const LabDefinition &d) const
{
    // Only the LabDef keys of the ID are rewritten; the ID list and Number stay untouched.
    if (d.id <= 0)
        return false;
    const QString k = QString::number(d.id);
    QVector<SectionKeyWrite> w;
    w.append({kLabDef, k, field(d.name)});
    w.append({kLabDef, k + QStringLiteral("-Norm"), field(d.low)});
    w.append({kLabDef, k + QStringLiteral("-NormUbound"), field(d.high)});
    w.append({kLabDef, k + QStringLiteral("-Unit"), field(d.unit)});
    w.append({kLabDef, k + QStringLiteral("-Rem"), field(d.remark)});
    return WriteKeysOnce(m_path, w);
}

bool LabValues::removeDefinition(int id, const QVector<LabDefinition> &order) const
{
    QVector<SectionKeyWrite> w;
    int n = 0;
    QVector<SectionKeyWrite> ids;
    // Positions are renumbered from 1 in the caller's order, skipping the removed ID. With order
    // 4, 7, 9 and id 7, the list becomes 1=4, 2=9 with Number 2. Keys above the new Number remain
    // but are no longer visited.
    for (const LabDefinition &d : order)
        if (d.id != id)
            ids.append({kLabDefIds, QString::number(++n), QString::number(d.id)});
    w.append({kLabDef, kNumber, QString::number(n)});
    w += ids;
    return WriteKeysOnce(m_path, w);
}

bool LabValues::saveResult(QStringList &dates, int id, const QString &stamp, const QString &value,
                           const QString &low, const QString &high) const
{
    if (id <= 0 || !isStamp(stamp))
        return false;
    // Works on a copy, so the caller's list changes only after the write succeeds. A new stamp
    // goes in first, not in sorted position.
    QStringList next = dates;
    if (!next.contains(stamp))
        next.prepend(stamp);
    cIniFile ini(m_path);
    QVector<SectionKeyWrite> w;
    // The whole date list is rewritten even when the stamp was already listed.
    dateListWrites(w, ini, next);
    const QString sec = QString::number(id);
    w.append({sec, stamp, field(value)});
    w.append({sec, stamp + QStringLiteral("-NormL"), field(low)});
    w.append({sec, stamp + QStringLiteral("-NormU"), field(high)});
    if (!WriteKeysOnce(m_path, w))
        return false;
    dates = next;
    return true;
}

bool LabValues::deleteResult(int id, const QString &stamp) const
{
    if (id <= 0 || !isStamp(stamp))
        return false;
    // Only the value key is overwritten with the mark; the date list and the bound keys remain.
    return WriteKeysOnce(m_path, QString::number(id), {{stamp, LabResult::deletedMark()}});
}

bool LabValues::removeDate(QStringList &dates, const QString &stamp) const
{
    QStringList next = dates;
    // removeAll drops every copy of the stamp; if the stamp is not listed, the unchanged list is
    // still written.
    next.removeAll(stamp);
    cIniFile ini(m_path);
    QVector<SectionKeyWrite> w;
    dateListWrites(w, ini, next);
    if (!WriteKeysOnce(m_path, w))
        return false;
    dates = next;
    return true;
}

QVector<LabLine> LabValues::resultList(const QVector<LabDefinition> &defs, const QStringList &dates,
                                       int onlyId, const QString &onlyStamp) const
{
    QVector<LabLine> lines;
    QStringList shown;
    shown.reserve(dates.size());
    int width = 0;
    // The column width comes from all given dates, not only the lines that pass the filters, so
    // filtering never shifts the columns.
    for (const QString &s : dates) {
        shown << displayDate(s);
        width = std::max(width, int(shown.back().size()));
    }
    cIniFile ini(m_path);
    for (const LabDefinition &d : defs) {
        if (onlyId != 0 && d.id != onlyId)
            continue;
        const QString sec = QString::number(d.id);
        for (int j = 0; j < dates.size(); ++j) {
            const QString &stamp = dates[j];
            if (!onlyStamp.isEmpty() && stamp != onlyStamp)
                continue;
            const QString value = ini.Load(sec, stamp, LabResult::deletedMark()).trimmed();
            // A missing key defaults to the deleted mark, so both missing and deleted results are
            // left out of the list.
            if (value == LabResult::deletedMark())
                continue;
            const QString low = ini.Load(sec, stamp + QStringLiteral("-NormL")).trimmed();
            const QString high = ini.Load(sec, stamp + QStringLiteral("-NormU")).trimmed();
            // shown[j] pairs with dates[j] because shown was built from dates in the same order.
            lines.append({formatLine(d.name, shown[j], width, value, d.unit, low, high), d.id, stamp});
        }
    }
    return lines;
}

QString LabValues::formatLine(const QString &name, const QString &dateText, int dateWidth,
                              const QString &value, const QString &unit, const QString &low,
                              const QString &high)
{
    QString line;
    line.reserve(80);
    // The name is padded or cut to 25 characters, then comes the date column dateWidth+1 wide,
    // then the one-character range mark.
    line += name.leftJustified(25, QLatin1Char(' '), true);
    line += QLatin1Char(' ');
    line += dateText.leftJustified(dateWidth + 1, QLatin1Char(' '), true);
    line += QLatin1Char(' ');
    line += rangeMark(value, low, high);
    const QString u = unit.trimmed();
    // A numeric value is right-aligned in 8 columns with the unit cut to 7. Any other text fills a
    // 15-column field of space, value, space and unit. For example, "5.2" with "mg/dl" gives five
    // spaces, "5.2", a space and "mg/dl  ".
    if (isNumber(value)) {
        line += value.rightJustified(8, QLatin1Char(' '));
        line += QLatin1Char(' ');
        line += u.leftJustified(7, QLatin1Char(' '), true);
    } else {
        line += (QLatin1Char(' ') + value + QLatin1Char(' ') + u).leftJustified(15, QLatin1Char(' '), true);
    }
    // Bounds are appended as stored, so two empty bounds show as "(-)".
    line += QStringLiteral(" (") + low + QLatin1Char('-') + high + QLatin1Char(')');
    return line;
}

QChar LabValues::rangeMark(const QString &value, const QString &low, const QString &high)
{
    double v = 0, lo = 0, hi = 0;
    if (!numberOf(value, &v))
        return QLatin1Char(' ');
    // An empty bound is ignored, but a non-empty non-numeric bound suppresses the mark: value 5
    // with low "n/a" gives ' '.
    const bool hasLow = !low.trimmed().isEmpty();
    const bool hasHigh = !high.trimmed().isEmpty();
    if ((hasLow && !numberOf(low, &lo)) || (hasHigh && !numberOf(high, &hi)))
        return QLatin1Char(' ');
    // The upper bound is checked first, so with low 10, high 5 and value 7 the mark is '+'.
    if (hasHigh && v > hi)
        return QLatin1Char('+');
    if (hasLow && lo > v)
        return QLatin1Char('-');
    return QLatin1Char(' ');
}

bool LabValues::isNumber(const QString &text)
{
    double v = 0;
    return numberOf(text, &v);
}

bool LabValues::isStamp(const QString &stamp)
{
    // The shape check runs before the calendar check, which then rules out impossible days.
    if (stamp.size() != 10 || stamp[4] != QLatin1Char('.') || stamp[7] != QLatin1Char('.'))
        return false;
    return QDate::fromString(stamp, QStringLiteral("yyyy.MM.dd")).isValid();
}

QString LabValues::displayDate(const QString &stamp)
{
    return StampToShortDate(stamp);
}
