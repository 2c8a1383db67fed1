#pragma once
// The rules of the insulin and tablet list editor: adding (a name that exists, in any letter
// case, only gets its duration updated), changing, and deleting (refused for an entry that the
// profile has selected). Saving writes the list into the profile file.
#include "store/Profile.h"

#include <QString>
#include <QStringList>
#include <QVector>

class InsulinListModel
{
  public:
    enum Kind { Basal, Bolus, Tablets };
    enum AddResult { EmptyName, Added, DurationUpdated, Unchanged };

    InsulinListModel() = default;
    InsulinListModel(Kind kind, const QVector<InsulinEntry> &entries) : m_kind(kind), m_entries(entries) {}

    Kind kind() const { return m_kind; }
    const QVector<InsulinEntry> &entries() const { return m_entries; }
    bool isChanged() const { return m_changed; }
    // Profile section of the list: "Basis-Insuline", "Bolus-Insuline" or "Tabletten".
    QString section() const;

    // `index` receives the row of the added or updated entry (-1 when none).
    AddResult add(const QString &name, const QString &durationText, int *index = nullptr);
    bool change(int index, const QString &name, const QString &durationText);
    // Language text id of the refusal (123 insulin, 136 tablet) when the entry is one of the
    // profile's selections, else 0.
    int deleteRefusal(int index, const QStringList &selections) const;
    bool remove(int index);

    // Writes "Anzahl" and the entries; clears the changed mark on success.
    bool save(const QString &profilePath);

    // Whole number of the duration field (empty: 0; at most two digits).
    static int durationOf(const QString &text);

  private:
    Kind m_kind = Basal;
    QVector<InsulinEntry> m_entries;
    bool m_changed = false;
};
