#pragma once
// The program's keyed, ordered collection (statistics, reports, imports). Positions count from
// 0; keys are compared without regard to case. In sorted mode the items stay in key order.
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <stdexcept>

// Errors of the collection: 457 (key already present) and 5 (invalid call or argument).
struct CollectionError : std::runtime_error {
    int number;
    CollectionError(int n, const char *text) : std::runtime_error(text), number(n) {}
};

class cExtCollection
{
  public:
    // `before` / `after`: a position (number) or a key (text); an invalid QVariant means none.
    // Duplicate key: error 457 unless ignoreIfPresent (then nothing changes). Both given: error 5.
    void Add(const QVariant &item, const QString &key = QString(), const QVariant &before = QVariant(),
             const QVariant &after = QVariant(), bool ignoreIfPresent = false);
    // By position (number) or key (text). Missing: error 5, or an invalid QVariant with ignoreIfNotFound.
    QVariant Item(const QVariant &keyOrPosition, bool ignoreIfNotFound = false) const;
    qsizetype Index(const QString &key) const; // -1 when absent
    QString Key(qsizetype position) const;     // error 5 outside the range
    bool Exists(const QString &key) const { return Index(key) >= 0; }
    void Remove(const QVariant &keyOrPosition);
    void Clear();
    qsizetype Count() const { return m_items.size(); }
    bool Sorted() const { return m_sorted; }
    void setSorted(bool sorted);
    // Size hint for the key table (growth step and fill ratio are managed by the hash itself).
    void SetMemory(qsizetype initialSize, qsizetype growthStep = 0, double fillRatio = 0);

    struct Entry {
        QString key;
        QVariant item;
    };
    using const_iterator = QVector<Entry>::const_iterator;
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

  private:
    qsizetype positionOf(const QVariant &keyOrPosition) const; // -1 when not found
    void reindexFrom(qsizetype position);
    QVector<Entry> m_items;
    QHash<QString, qsizetype> m_index; // folded key -> position
    bool m_sorted = false;
};
