/*
 * Keeps the items in a vector, in insertion order or in key order, beside a hash from case-folded
 * key to position. Every insert or removal shifts the positions after it, so reindexFrom rewrites
 * the hash from that position on. positionOf accepts either a numeric position or a key and gives
 * -1 when nothing matches; callers turn that into error 5.
 */
#include "store/cExtCollection.h"

#include <algorithm>

namespace
{
QString fold(const QString &key)
{
    return key.toCaseFolded();
}
bool isPosition(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}
[[noreturn]] void invalid()
{
    throw CollectionError(5, "Invalid procedure call or argument");
}
} // namespace

qsizetype cExtCollection::positionOf(const QVariant &keyOrPosition) const
{
    if (!keyOrPosition.isValid())
        return -1;
    // Only numeric types are positions. Any other valid variant, such as the text "3", is looked
    // up as a key.
    if (isPosition(keyOrPosition)) {
        const qsizetype p = keyOrPosition.toLongLong();
        return p >= 0 && p < m_items.size() ? p : -1;
    }
    return Index(keyOrPosition.toString());
}

void cExtCollection::reindexFrom(qsizetype position)
{
    // Keyless entries are never indexed. QHash::insert overwrites the old position of each moved
    // key.
    for (qsizetype i = position; i < m_items.size(); ++i)
        if (!m_items[i].key.isEmpty())
            m_index.insert(fold(m_items[i].key), i);
}

void cExtCollection::Add(const QVariant &item, const QString &key, const QVariant &before,
                         const QVariant &after, bool ignoreIfPresent)
{
    // An empty key never counts as a duplicate, so many keyless items may coexist.
    if (!key.isEmpty() && Exists(key)) {
        if (ignoreIfPresent)
            return;
        throw CollectionError(457, "This key is already associated with an element of this collection");
    }
    qsizetype at = m_items.size();
    // upper_bound puts the new item after existing equal keys, so equal keys keep their insertion
    // order.
    if (m_sorted) {
        // Key order decides; before/after are not used.
        auto it =
            std::upper_bound(m_items.cbegin(), m_items.cend(), key, [](const QString &k, const Entry &e) {
                return k.compare(e.key, Qt::CaseInsensitive) < 0;
            });
        at = it - m_items.cbegin();
    } else if (before.isValid() && after.isValid()) {
        invalid();
    } else if (before.isValid()) {
        // "before p" inserts at p and "after p" at p+1. For example, adding after 0 in [A,B] gives
        // [A,new,B].
        at = positionOf(before);
        if (at < 0)
            invalid();
    } else if (after.isValid()) {
        const qsizetype p = positionOf(after);
        if (p < 0)
            invalid();
        at = p + 1;
    }
    m_items.insert(at, Entry{key, item});
    reindexFrom(at);
}

QVariant cExtCollection::Item(const QVariant &keyOrPosition, bool ignoreIfNotFound) const
{
    const qsizetype p = positionOf(keyOrPosition);
    if (p < 0) {
        if (ignoreIfNotFound)
            return {};
        invalid();
    }
    return m_items[p].item;
}

qsizetype cExtCollection::Index(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    return m_index.value(fold(key), -1);
}

QString cExtCollection::Key(qsizetype position) const
{
    if (position < 0 || position >= m_items.size())
        invalid();
    return m_items[position].key;
}

void cExtCollection::Remove(const QVariant &keyOrPosition)
{
    const qsizetype p = positionOf(keyOrPosition);
    if (p < 0)
        invalid();
    // The removed key is dropped from the hash first, because reindexFrom only inserts and would
    // leave it pointing at a shifted position.
    if (!m_items[p].key.isEmpty())
        m_index.remove(fold(m_items[p].key));
    m_items.removeAt(p);
    reindexFrom(p);
}

void cExtCollection::Clear()
{
    m_items.clear();
    m_index.clear();
}

void cExtCollection::setSorted(bool sorted)
{
    m_sorted = sorted;
    if (!sorted)
        return;
    // A stable sort keeps equal keys in their previous order. The hash is rebuilt from scratch
    // because any position may have moved.
    std::stable_sort(m_items.begin(), m_items.end(), [](const Entry &a, const Entry &b) {
        return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
    });
    m_index.clear();
    reindexFrom(0);
}

void cExtCollection::SetMemory(qsizetype initialSize, qsizetype, double)
{
    // Hints outside 1..16777215 leave the capacity unchanged.
    if (initialSize > 0 && initialSize < (1 << 24)) {
        m_index.reserve(initialSize);
        m_items.reserve(initialSize);
    }
}
