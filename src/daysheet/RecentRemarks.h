#pragma once
// The saved remark texts: up to 15, newest first, kept in the settings file under
// [RecentFiles] "File 1" .. "File 15".
#include <QStringList>

class cIniFile;

namespace DaySheet
{

class RecentRemarks
{
  public:
    static constexpr int kMax = 15;

    explicit RecentRemarks(cIniFile *store = nullptr) : m_store(store) {}
    const QStringList &items() const { return m_items; }

    // Equal text (without case) moves to the top; a new text goes on top and the oldest falls
    // off beyond 15. With persist, every moved entry is written to its new position.
    void AddRecentRemark(const QString &text, bool persist);
    // Reads "File 15" .. "File 1"; keeps the stored order and merges duplicates.
    void LoadRecentRemarks();
    // Rewrites the stored list and empties positions beyond the new count.
    void SaveRecentRemarks();
    void removeAt(int index);

    // Line breaks cannot live in one settings line: they are stored as "||".
    static QString encode(const QString &text);
    static QString decode(const QString &stored);

  private:
    void write(int position, const QString &text);
    cIniFile *m_store;
    QStringList m_items;
    int m_storedCount = 0; // positions the settings file may hold
};

} // namespace DaySheet
