// The saved remark list: order, case-insensitive merging, the limit of 15 and persistence.
#include "daysheet/RecentRemarks.h"

#include "store/cIniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DaySheet;

TEST(RecentRemarks, NewestFirstAndMergedWithoutCase)
{
    // The list is built without an ini file, so only its in-memory items are checked. The newest
    // remark goes to the front.
    RecentRemarks list;
    list.AddRecentRemark("Sport", false);
    list.AddRecentRemark("Pizza", false);
    list.AddRecentRemark("Kopfweh", false);
    EXPECT_EQ(list.items(), QStringList({"Kopfweh", "Pizza", "Sport"}));
    list.AddRecentRemark("PIZZA", false); // the latest spelling replaces the entry
    EXPECT_EQ(list.items(), QStringList({"PIZZA", "Kopfweh", "Sport"}));
    // A remark of only blanks is not added, and the list keeps its three entries.
    list.AddRecentRemark("  ", false);
    EXPECT_EQ(list.items().size(), 3);
}

TEST(RecentRemarks, SixteenthDropsTheOldest)
{
    RecentRemarks list;
    // The sixteen remarks T1 to T16 go in oldest first, so T16 ends up in front. T1 falls off the
    // end, which leaves T2 as the last of the 15.
    for (int i = 1; i <= 16; ++i)
        list.AddRecentRemark(QStringLiteral("T%1").arg(i), false);
    ASSERT_EQ(list.items().size(), 15);
    EXPECT_EQ(list.items().front(), "T16");
    EXPECT_EQ(list.items().back(), "T2");
}

TEST(RecentRemarks, PersistLoadAndSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Glykodo.ini");
    {
        cIniFile ini(path);
        // The list writes to the ini passed by pointer. The ini is declared before the list in the
        // same block, so it is destroyed after the list and outlives it.
        RecentRemarks list(&ini);
        list.AddRecentRemark("Sport", true);
        list.AddRecentRemark("Pizza", true);
        list.AddRecentRemark("Zwei\nZeilen", true);
        list.AddRecentRemark("sport", true); // moves "Sport" up, rewriting the moved entries
        EXPECT_EQ(ini.Load("RecentFiles", "File 1"), "sport");
        // A line break is stored as "||" in the file, and loading turns it back into "\n", as the
        // second block shows.
        EXPECT_EQ(ini.Load("RecentFiles", "File 2"), "Zwei||Zeilen");
        EXPECT_EQ(ini.Load("RecentFiles", "File 3"), "Pizza");
    }
    {
        cIniFile ini(path);
        RecentRemarks list(&ini);
        list.LoadRecentRemarks();
        EXPECT_EQ(list.items(), QStringList({"sport", "Zwei\nZeilen", "Pizza"}));
        list.removeAt(0);
        list.SaveRecentRemarks();
        EXPECT_EQ(ini.Load("RecentFiles", "File 1"), "Zwei||Zeilen");
        EXPECT_EQ(ini.Load("RecentFiles", "File 2"), "Pizza");
        // After removing the first entry and saving, the two remaining entries move up. File 3
        // then reads empty, so no stale third entry is left.
        EXPECT_EQ(ini.Load("RecentFiles", "File 3"), "");
    }
    {
        // Duplicates in the stored list (without case) merge on load; the newest position wins.
        cIniFile ini(path);
        ini.Save("RecentFiles", "File 1", "Arzt");
        ini.Save("RecentFiles", "File 2", "arzt");
        ini.Save("RecentFiles", "File 3", "Pizza");
        RecentRemarks list(&ini);
        list.LoadRecentRemarks();
        // "Arzt" in File 1 and "arzt" in File 2 differ only in case. File 1 is the newest
        // position, so that spelling is kept and the list shrinks to two.
        EXPECT_EQ(list.items(), QStringList({"Arzt", "Pizza"}));
    }
}
