#include "reports/OrvReplacePlan.h"

#include <QHash>

namespace
{

// One replace-all pass per entry, in order: the reference behaviour, used whenever the single
// pass could differ from it.
bool replaceInTurn(QString &text, const QStringList &raws, const QStringList &values, qsizetype maxLength)
{
    QString work = text;
    for (qsizetype i = 0; i < raws.size(); ++i) {
        const QString &raw = raws.at(i);
        const QString &value = values.at(i);
        if (raw.isEmpty())
            continue;
        if (value.size() > raw.size()) {
            const qsizetype count = work.count(raw);
            if (work.size() + count * (value.size() - raw.size()) > maxLength)
                return false;
        }
        work.replace(raw, value);
    }
    text = work;
    return true;
}

} // namespace

void OrvReplacePlan::build(QStringView text, const QStringList &raws, QChar open, QChar close)
{
    m_occurrences.clear();
    m_open = open;
    m_singlePass = false;
    if (open == close || raws.isEmpty())
        return;

    // A raw text is "[" + x + "]" where x holds no "]" except perhaps as its first character,
    // so at any "[" at most one raw text can start: the one that ends at the first "]" found
    // from two characters on.
    QHash<QStringView, int> index;
    qsizetype longest = 0;
    for (qsizetype i = 0; i < raws.size(); ++i) {
        const QString &raw = raws.at(i);
        if (raw.size() < 3 || raw.front() != open || raw.back() != close)
            return;
        if (raw.indexOf(close, 2) != raw.size() - 1)
            return;
        longest = std::max(longest, raw.size());
        if (!index.contains(QStringView(raw)))
            index.insert(QStringView(raw), int(i));
    }

    const qsizetype n = text.size();
    const QChar *d = text.data();
    qsizetype nextClose = -1; // first close at or after the position asked for last
    for (qsizetype q = 0; q < n; ++q) {
        if (d[q] != open)
            continue;
        if (nextClose < q + 2) {
            nextClose = text.indexOf(close, q + 2);
            if (nextClose < 0)
                break; // no closing delimiter after here: nothing more can match
        }
        const qsizetype len = nextClose - q + 1;
        if (len > longest)
            continue;
        const auto hit = index.constFind(text.mid(q, len));
        if (hit == index.constEnd())
            continue;
        // Filling this occurrence could join with text before it into a new placeholder (or it
        // overlaps another one) when an opening delimiter stands shortly before it without a
        // closing one between. Such texts take the pass-by-pass route.
        const qsizetype stop = std::max<qsizetype>(0, q - 200);
        for (qsizetype k = q - 1; k >= stop; --k) {
            if (d[k] == open) {
                m_occurrences.clear();
                return;
            }
            if (d[k] == close) {
                if (k > 0 && d[k - 1] == open) {
                    m_occurrences.clear();
                    return;
                }
                break;
            }
        }
        m_occurrences.push_back({q, len, hit.value()});
    }
    m_singlePass = true;
}

bool OrvReplacePlan::apply(QString &text, const QStringList &raws, const QStringList &values,
                           qsizetype maxLength) const
{
    bool single = m_singlePass;
    if (single) {
        // A value holding an opening delimiter could form a placeholder that a later pass replaces.
        for (const QString &v : values)
            if (v.contains(m_open)) {
                single = false;
                break;
            }
    }
    if (!single)
        return replaceInTurn(text, raws, values, maxLength);
    if (m_occurrences.empty())
        return text.size() <= maxLength;

    qsizetype size = text.size();
    for (const Occurrence &o : m_occurrences)
        size += values.at(o.entry).size() - o.len;
    if (size > maxLength)
        return false;
    QString out;
    out.reserve(size);
    qsizetype at = 0;
    for (const Occurrence &o : m_occurrences) {
        out.append(QStringView(text).mid(at, o.pos - at));
        out.append(values.at(o.entry));
        at = o.pos + o.len;
    }
    out.append(QStringView(text).mid(at));
    text = std::move(out);
    return true;
}
