/*
 * Holds an in-memory copy of one profile list and a changed mark. Every successful add, change or
 * remove sets the mark, and only a successful save clears it. Only bolus lists keep durations;
 * basal and tablet entries always store 0. m_kind selects the profile section, which decides where
 * save writes.
 */
#include "profile/InsulinListModel.h"

#include "store/mGlobSub.h"

QString InsulinListModel::section() const
{
    switch (m_kind) {
    case Bolus:
        return QStringLiteral("Bolus-Insuline");
    case Tablets:
        return QStringLiteral("Tabletten");
    default:
        return QStringLiteral("Basis-Insuline");
    }
}

int InsulinListModel::durationOf(const QString &text)
{
    // The value is clamped to 0..99, e.g. "150" becomes 99 and "-5" becomes 0.
    return int(qBound(0LL, WholeNumber(text), 99LL));
}

InsulinListModel::AddResult InsulinListModel::add(const QString &name, const QString &durationText,
                                                  int *index)
{
    if (index)
        *index = -1;
    const QString n = name.trimmed();
    if (n.isEmpty())
        return EmptyName;
    const int duration = m_kind == Bolus ? durationOf(durationText) : 0;
    // The match ignores case on the trimmed name, so adding "abc" finds an entry "ABC". That entry
    // keeps its old spelling, and only its duration may change.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name.compare(n, Qt::CaseInsensitive) != 0)
            continue;
        if (index)
            *index = i;
        if (m_entries[i].duration == duration)
            return Unchanged;
        m_entries[i].duration = duration;
        m_changed = true;
        return DurationUpdated;
    }
    m_entries.append({n, duration});
    m_changed = true;
    if (index)
        *index = int(m_entries.size()) - 1;
    return Added;
}

bool InsulinListModel::change(int index, const QString &name, const QString &durationText)
{
    // change checks no other entry for the same name, and it stores the trimmed name.
    if (index < 0 || index >= m_entries.size() || name.trimmed().isEmpty())
        return false;
    m_entries[index] = {name.trimmed(), m_kind == Bolus ? durationOf(durationText) : 0};
    m_changed = true;
    return true;
}

int InsulinListModel::deleteRefusal(int index, const QStringList &selections) const
{
    if (index < 0 || index >= m_entries.size())
        return 0;
    const QString n = m_entries[index].name.trimmed();
    for (const QString &s : selections)
        if (!s.trimmed().isEmpty() && s.trimmed() == n)
            return m_kind == Tablets ? 136 : 123;
    return 0;
}

bool InsulinListModel::remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    m_entries.removeAt(index);
    m_changed = true;
    return true;
}

bool InsulinListModel::save(const QString &profilePath)
{
    if (!WriteInsulinList(profilePath, section(), m_entries))
        return false;
    m_changed = false;
    return true;
}
