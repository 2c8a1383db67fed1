/*
 * Keeps the saved remarks in memory, newest first, and mirrors them to the settings section under
 * numbered keys. LoadRecentRemarks reads the stored positions from the highest down and passes
 * each text to AddRecentRemark without saving, so File 1 ends up on top and, among duplicates, the
 * lower position wins. write records the highest position it has touched in m_storedCount.
 * SaveRecentRemarks uses that mark to blank the positions left over after a removal.
 */
#include "daysheet/RecentRemarks.h"

#include "store/cIniFile.h"

namespace DaySheet
{

namespace
{
const QString kSection = QStringLiteral("RecentFiles");
QString keyOf(int position)
{
    return QStringLiteral("File ") + QString::number(position);
}
} // namespace

QString RecentRemarks::encode(const QString &text)
{
    QString s = text;
    // CR LF is replaced first, so a Windows line end becomes one "||" and not two.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("||"));
    s.replace(u'\n', QStringLiteral("||"));
    s.replace(u'\r', QStringLiteral("||"));
    return s;
}

QString RecentRemarks::decode(const QString &stored)
{
    QString s = stored;
    return s.replace(QStringLiteral("||"), QStringLiteral("\n"));
}

void RecentRemarks::write(int position, const QString &text)
{
    if (m_store)
        m_store->Save(kSection, keyOf(position), encode(text));
    // m_storedCount only grows here. It shrinks only in SaveRecentRemarks.
    m_storedCount = std::max(m_storedCount, position);
}

void RecentRemarks::AddRecentRemark(const QString &text, bool persist)
{
    if (text.trimmed().isEmpty())
        return;
    int found = -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].compare(text, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    QString top = text;
    // Example: items [a,b,c,d] and text matching c at index 2 gives [c,a,b,d] with movedUpTo 2.
    // With persist, a goes to File 2, b to File 3 and c to File 1, while d stays in File 4
    // untouched.
    int movedUpTo; // entries 0 .. movedUpTo-1 move down by one
    if (found >= 0) {
        // The text as just given replaces the entry: the user's latest spelling wins.
        m_items.removeAt(found);
        movedUpTo = found;
    } else {
        // When the list is full the oldest entry is dropped, so movedUpTo becomes 14 and positions
        // 2..15 are all rewritten.
        if (m_items.size() >= kMax)
            m_items.removeLast();
        movedUpTo = m_items.size();
    }
    m_items.prepend(top);
    if (persist) {
        for (int i = 1; i <= movedUpTo; ++i)
            write(i + 1, m_items[i]);
        write(1, m_items[0]);
    }
}

void RecentRemarks::LoadRecentRemarks()
{
    m_items.clear();
    if (!m_store)
        return;
    for (int n = kMax; n >= 1; --n) {
        const QString t = decode(m_store->Load(kSection, keyOf(n)));
        if (!t.trimmed().isEmpty()) {
            m_storedCount = std::max(m_storedCount, n);
            // persist is false because the stored order is already the order being rebuilt.
            AddRecentRemark(t, false);
        }
    }
}

void RecentRemarks::SaveRecentRemarks()
{
    const int previous = m_storedCount;
    for (int i = 0; i < m_items.size(); ++i)
        write(i + 1, m_items[i]);
    // Example: 5 positions were stored and 4 items remain, so File 5 is saved empty.
    for (int n = m_items.size() + 1; n <= previous; ++n)
        if (m_store)
            m_store->Save(kSection, keyOf(n), QString());
    m_storedCount = int(m_items.size());
}

void RecentRemarks::removeAt(int index)
{
    // Removal changes only memory until SaveRecentRemarks runs.
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

} // namespace DaySheet
