/*
 * Tests cExtCollection, an ordered collection addressed by case-insensitive key or by 0-based
 * position. It reports failures by throwing CollectionError with a number. errorOf turns such a
 * throw into its number, or 0 when the call succeeds, and keys lists the keys in iteration order.
 */
#include "store/cExtCollection.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const CollectionError &e) {
        return e.number;
    }
    return 0;
}
QStringList keys(const cExtCollection &c)
{
    QStringList k;
    for (const auto &e : c)
        k << e.key;
    return k;
}
} // namespace

TEST(ExtCollection, OrderKeysAndPositions)
{
    cExtCollection c;
    c.Add(1, "b");
    c.Add(2, "d");
    c.Add(0, "a", QVariant("b"));         // before key
    c.Add(3, "c", QVariant(), 1);         // after position 1 ("b")
    c.Add(9, "", QVariant(), QVariant()); // no key: appended
    EXPECT_EQ(keys(c), (QStringList{"a", "b", "c", "d", ""}));
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c.Index("D"), 3);
    EXPECT_EQ(c.Index("x"), -1);
    EXPECT_EQ(c.Item("C").toInt(), 3);
    EXPECT_EQ(c.Item(4).toInt(), 9);
    EXPECT_EQ(c.Key(0), "a");
    c.Remove("b");
    // Removing "b" shifts every later position down by one.
    EXPECT_EQ(c.Index("d"), 2);
    c.Remove(0);
    EXPECT_EQ(keys(c), (QStringList{"c", "d", ""}));
    EXPECT_FALSE(c.Exists("a"));
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(ExtCollection, ErrorsAndSortedMode)
{
    cExtCollection c;
    c.Add(1, "k");
    // A duplicate key in any case raises 457. Passing true as the last argument skips the
    // duplicate silently and keeps the first value.
    EXPECT_EQ(errorOf([&] { c.Add(2, "K"); }), 457);
    EXPECT_EQ(errorOf([&] { c.Add(2, "K", QVariant(), QVariant(), true); }), 0);
    EXPECT_EQ(c.Item("k").toInt(), 1);
    // Giving both a before and an after position raises 5, as do a missing key and an out-of-range
    // position. Item with true returns an invalid QVariant instead of throwing.
    EXPECT_EQ(errorOf([&] { c.Add(3, "z", 0, 0); }), 5);
    EXPECT_EQ(errorOf([&] { c.Item("missing"); }), 5);
    EXPECT_FALSE(c.Item("missing", true).isValid());
    EXPECT_EQ(errorOf([&] { c.Key(7); }), 5);
    EXPECT_EQ(errorOf([&] { c.Remove("missing"); }), 5);

    cExtCollection s;
    s.SetMemory(100, 10, 0.8);
    // In sorted mode keys are placed in case-insensitive order.
    s.setSorted(true);
    for (const char *k : {"m", "B", "z", "a"})
        s.Add(QString::fromLatin1(k), QString::fromLatin1(k), 0); // before/after ignored when sorted
    EXPECT_EQ(keys(s), (QStringList{"a", "B", "m", "z"}));
    EXPECT_EQ(s.Index("z"), 3);
}
