// The pump file model: the rate grid, reading damaged files, and each change as one write.
#include "pump/BasalProfiles.h"

#include "common/TestSeams.h"
#include "store/CodePage.h"
#include "store/DiaryFixture.h"

#include <QFile>

namespace
{

// The cases fit position = max − rate × factor, rounded half to even, and shown rate = (max −
// position) / factor. For steps 0 (max 30, factor 10), 0,85 gives 30 − 8,5 = 21.5 → 22, shown as
// 0,8. For steps 1 (max 60, factor 20), 0,825 gives 60 − 16,5 = 43.5 → 44, shown as 0,80. Rates
// above the scale clamp to 0, negative or unreadable ones to the max, and empty text to the
// middle.
TEST(RateGrid, PositionsAndShownRates)
{
    struct Case {
        int steps;
        const char *rate;
        int position;
        const char *shown;
    } cases[] = {
        {0, "0,85", 22, "0,8"}, // 21.5 -> even; single precision would give 21
        {0, "0.85", 22, "0,8"},
        {0, "0,95", 20, "1,0"}, // 20.5 -> 20
        {0, "1,5", 15, "1,5"},
        {0, "", 15, "1,5"}, // empty: middle of the scale
        {1, "", 30, "1,50"},
        {2, "", 150, "1,50"},
        {3, "", 1500, "1,500"},
        {1, "0,825", 44, "0,80"}, // 43.5 -> 44
        {2, "1,234", 177, "1,23"},
        {3, "0,0005", 3000, "0,000"},
        {0, "3,5", 0, "3,0"},  // above the scale: 3,0
        {0, "-1", 30, "0,0"},  // negative: 0
        {0, "abc", 30, "0,0"}, // no number reads as 0
        {0, "99999999999999", 0, "3,0"},
        {3, "2,9995", 0, "3,000"}, // 0.5 -> 0
        {3, "2,9985", 2, "2,998"}, // 1.5 -> 2
    };
    for (const Case &c : cases) {
        const RateScale s = RateScale::of(c.steps);
        // At steps 3 (max 3000, factor 1000), 0,0005 gives 2999.5, which rounds to the even 3000
        // and shows as 0,000.
        const int pos = RatePosition(QString::fromUtf8(c.rate), s);
        EXPECT_EQ(pos, c.position) << c.steps << " " << c.rate;
        EXPECT_EQ(RateText(pos, s), QString::fromUtf8(c.shown)) << c.steps << " " << c.rate;
    }
}

TEST(RateGrid, ScalesAndTotals)
{
    EXPECT_EQ(RateScale::of(0).max, 30);
    EXPECT_EQ(RateScale::of(1).factor, 20);
    EXPECT_EQ(RateScale::of(2).max, 300);
    EXPECT_EQ(RateScale::of(3).decimals, 3);
    // Any steps value outside 0..3 falls back to the steps 0 scale.
    EXPECT_EQ(RateScale::of(7).steps, 0); // outside 0..3 reads as 0
    EXPECT_EQ(RateScale::of(-1).steps, 0);
    EXPECT_EQ(RateScale::of(0).largeChange(), 5);

    const RateScale s = RateScale::of(2);
    std::array<int, 24> p;
    // At steps 2 (max 300, factor 100), 0,1 is position 290. The insulin text repeats "0,10#" for
    // each of the 24 cells, using two decimals.
    p.fill(RatePosition(QStringLiteral("0,1"), s)); // 24 x 0,1 must be exactly 2,40
    EXPECT_EQ(TotalText(p, s), QStringLiteral("2,40"));
    EXPECT_DOUBLE_EQ(TotalOf(p, s), 2.4);
    EXPECT_EQ(InsulinText(p, s), QStringLiteral("0,10#").repeated(24));
    // Stored cells beyond 24 are ignored, missing cells are the middle.
    const auto q = PositionsOf(QStringLiteral("1#2#") + QStringLiteral("0#").repeated(28), RateScale::of(0));
    EXPECT_EQ(q[0], 20);
    EXPECT_EQ(q[23], 30);
    const auto r = PositionsOf(QStringLiteral("1#"), RateScale::of(0));
    EXPECT_EQ(r[0], 20);
    EXPECT_EQ(r[1], 15);
    EXPECT_EQ(r[23], 15);
}

TEST(RateGrid, RateTexts)
{
    // Accepted: blank text, a comma or dot decimal with or without leading digits, and a single
    // leading minus. Refused: trailing letters, a semicolon, a second separator and a doubled
    // minus.
    for (const char *ok : {"", " ", "1", "1,5", "0.05", ",5", "-1"})
        EXPECT_TRUE(IsRateText(QString::fromUtf8(ok))) << ok;
    for (const char *bad : {"abc", "1,5x", "1;5", "1,2,3", "--1"})
        EXPECT_FALSE(IsRateText(QString::fromUtf8(bad))) << bad;
}

// The data directory lies inside the data root, where handheld files become desktop files.
class PumpFileTest : public DiaryFixture
{
  protected:
    QString dirPath() const { return Paths::DataDirectory(); }
    QString path() const { return dataPath(QStringLiteral("GlykodoPump.dat")); }
    void write(const QString &text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Replaces the whole file. LF becomes CRLF and the text is encoded through CodePage, so
        // tests can write plain literals.
        f.write(CodePage::encode(QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n"))));
    }
    QString text() const
    {
        QFile f(path());
        // A missing file reads as empty text.
        return f.open(QIODevice::ReadOnly) ? CodePage::decode(f.readAll()) : QString();
    }
    PumpFile file()
    {
        // Each call builds and reads a new model, so tests call file() again to see what the last
        // write left on disk.
        PumpFile f(dirPath());
        f.read();
        return f;
    }
    // Two listed profiles (3 "Standard", 5 "sport"), a deleted section 9, Monday = 3.
    void seed()
    {
        write(QStringLiteral("[Pump]\nType=X1\nSteps=0\n\n[Profile]\nNumber=2\nID-1=5\nID-2=3\n\n"
                             "[3]\nName=Standard\nInsulin=1#1#0,85#\nRemark=a||b\nTemp=0\nSum=24,5\n\n"
                             "[5]\nName=sport\nInsulin=0,5#\nTemp=0\nSum=12\n\n"
                             "[9]\nName=old\n\n"
                             "[Profile per weekday]\n1=3\nSum1=24,5\n"));
    }
};

TEST_F(PumpFileTest, MissingFileReadsEmpty)
{
    // A missing file gives an empty model: no profiles, steps 0, no type, inactive, and the first
    // new ID is 1.
    const PumpFile f = file();
    EXPECT_TRUE(f.profiles.isEmpty());
    EXPECT_EQ(f.steps, 0);
    EXPECT_TRUE(f.type.isEmpty());
    EXPECT_FALSE(f.pumpeAktiv());
    EXPECT_TRUE(f.basalList().isEmpty());
    EXPECT_EQ(f.nextId(), 1);
    EXPECT_FALSE(PumpeAktiv(dirPath()));
}

TEST_F(PumpFileTest, ReadsProfilesInNameOrderAndTheWeekdays)
{
    seed();
    const PumpFile f = file();
    ASSERT_EQ(f.profiles.size(), 2);
    EXPECT_EQ(f.profiles[0].name, QStringLiteral("sport")); // without regard to case
    EXPECT_EQ(f.profiles[1].name, QStringLiteral("Standard"));
    // "||" in a stored remark reads as a line break.
    EXPECT_EQ(f.profiles[1].remark, QStringLiteral("a\nb"));
    EXPECT_EQ(f.type, QStringLiteral("X1"));
    EXPECT_TRUE(f.pumpeAktiv());
    EXPECT_TRUE(PumpeAktiv(dirPath()));
    EXPECT_EQ(f.weekdayProfile(1), 3);
    // The weekday text joins that day's sum and profile ID with a colon; a day with no entry gives
    // empty text.
    EXPECT_EQ(f.wochentagsProfil(1), QStringLiteral("24,5:3"));
    EXPECT_EQ(f.wochentagsProfil(2), QString());
    EXPECT_EQ(f.nextId(), 10); // above the deleted section 9
}

TEST_F(PumpFileTest, DamagedListsAreReadSensibly)
{
    // Absurd Number, a gap, a duplicate ID, a duplicate key, a non-numeric ID, bad Steps.
    write(QStringLiteral("[Pump]\nSteps=9\n[Profile]\nNumber=1000000000\nID-1=4\nID-3=2\nID-4=4\nID-1=7\n"
                         "ID-5=abc\n[2]\nName=B\n[4]\nName=a\n[Profile per weekday]\n3=12\n"));
    // Only IDs that are numeric, unique and have a section count, so profiles 4 and 2 remain. They
    // come in name order, "a" before "B". Steps 9 is outside 0..3 and reads as 0.
    const PumpFile f = file();
    ASSERT_EQ(f.profiles.size(), 2);
    EXPECT_EQ(f.profiles[0].id, 4);
    EXPECT_EQ(f.profiles[1].id, 2);
    EXPECT_EQ(f.steps, 0);
    EXPECT_FALSE(f.pumpeAktiv()); // no Sum on any weekday
    EXPECT_EQ(f.nextId(), 13);    // the weekday's ID counts too
    // Adding rewrites the list; the duplicate's key no longer names a profile.
    ASSERT_EQ(file().addProfile(QStringLiteral("c"), 0), 13);
    EXPECT_TRUE(text().contains(QStringLiteral("ID-4=\r\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("Number=3\r\n")));
    EXPECT_EQ(file().profiles.size(), 3);
}

TEST_F(PumpFileTest, BasalListIsSortedAndSkipsTemporaryRates)
{
    seed();
    // Section 9 becomes a temporary rate (Temp=-1) and is listed as ID-3.
    write(text()
              .replace(QStringLiteral("[9]\r\nName=old"),
                       QStringLiteral("[9]\r\nName=Temp 2004.04.07\r\nTemp=-1"))
              .replace(QStringLiteral("Number=2\r\n"), QStringLiteral("Number=3\r\nID-3=9\r\n")));
    const QVector<BasalListEntry> list = file().basalList();
    QStringList texts, entered;
    for (const auto &e : list) {
        texts << e.text;
        entered << e.entered;
    }
    // A fixed temporary-rate entry comes first, then the fixed event entries, then the profiles by
    // name with their sums. The temporary section 9 is left out.
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("[Temporäre Basalrate]"), "AW - Ampullenwechsel",
                                  "BW - Batteriewechsel", "KW - Katheterwechsel", "PAb - Pumpe abgelegt",
                                  "PAn - Pumpe angelegt", "sport (12)", "Standard (24,5)"}));
    // entered holds each event's short code or each profile's sum, and an empty text for the
    // temporary entry.
    EXPECT_EQ(entered, (QStringList{"", "AW", "BW", "KW", "PAb", "PAn", "12", "24,5"}));
    EXPECT_EQ(list.last().id, 3);
}

TEST_F(PumpFileTest, SaveWritesTheSectionAndTheWeekdaysAtOnce)
{
    seed();
    PumpFile f = file();
    // The save writes the profile section and the weekdays in one go. days[0] is Monday (weekday
    // 1).
    PumpFile::ProfileSave s;
    s.id = 5;
    s.name = QStringLiteral("sport");
    s.positions = PositionsOf(f.find(5)->insulin, f.scale());
    s.remark = QStringLiteral("x\r\ny");
    s.days = {false, true, false, false, false, false, false};
    EXPECT_EQ(f.weekdayConflict(5, s.days), 0);
    s.days[0] = true;
    // A conflict is a ticked day that already holds a different profile that still exists.
    EXPECT_EQ(f.weekdayConflict(5, s.days), 1); // Monday holds 3, which exists
    // The line break in the type is dropped, so "Y\n2" becomes "Y2". Of the 24 cells, only the
    // first is given; the 23 missing cells read as the middle 1,5, so the sum is 0,5 + 23 × 1,5 =
    // 35,0. The remark's CRLF is read back as "\n".
    ASSERT_TRUE(f.saveProfile(QStringLiteral("Y\n2"), s));
    const PumpFile g = file();
    EXPECT_EQ(g.type, QStringLiteral("Y2"));
    EXPECT_EQ(g.find(5)->insulin, QStringLiteral("0,5#") + QStringLiteral("1,5#").repeated(23));
    EXPECT_EQ(g.find(5)->sum, QStringLiteral("35,0"));
    EXPECT_EQ(g.find(5)->remark, QStringLiteral("x\ny"));
    EXPECT_EQ(g.weekdayProfile(1), 5);
    EXPECT_EQ(g.wochentagsProfil(2), QStringLiteral("35,0:5"));
    EXPECT_TRUE(text().contains(QStringLiteral("[5]\r\nName=sport\r\nInsulin=0,5#")));

    // Unticking clears the weekdays that hold it.
    s.days.fill(false);
    // With no day ticked, Monday is cleared. No weekday keeps a sum, so the pump no longer counts
    // as active.
    ASSERT_TRUE(file().saveProfile(QString(), s));
    EXPECT_EQ(file().weekdayProfile(1), 0);
    EXPECT_FALSE(file().pumpeAktiv());
}

TEST_F(PumpFileTest, WeekdayOfADeletedProfileIsNoConflict)
{
    seed();
    // Monday now points at section 9, which is not a listed profile, so ticking every day
    // conflicts with nothing.
    write(text().replace(QStringLiteral("1=3\r\n"), QStringLiteral("1=9\r\n")));
    EXPECT_EQ(file().weekdayConflict(5, {true, true, true, true, true, true, true}), 0);
}

TEST_F(PumpFileTest, AddRenameDelete)
{
    seed();
    // The name is trimmed and its line breaks removed, and the new profile copies profile 3's
    // cells. The ID list is rewritten in name order, and the new ID is 10, one above the deleted
    // section 9.
    const int id = file().addProfile(QStringLiteral("  Basal\r\nneu "), 3);
    EXPECT_EQ(id, 10);
    PumpFile f = file();
    ASSERT_EQ(f.profiles.size(), 3);
    EXPECT_EQ(f.profiles[0].name, QStringLiteral("Basalneu"));
    EXPECT_EQ(f.profiles[0].insulin, QStringLiteral("1#1#0,85#"));
    EXPECT_TRUE(text().contains(QStringLiteral("Number=3\r\nID-1=10\r\nID-2=5\r\nID-3=3\r\n")));

    ASSERT_TRUE(f.renameProfile(10, QStringLiteral("Zzz")));
    EXPECT_EQ(file().profiles.last().name, QStringLiteral("Zzz"));
    // Renaming fails for an ID that is not listed.
    EXPECT_FALSE(file().renameProfile(42, QStringLiteral("x")));

    // Deleting rewrites the list one entry shorter, leaves the last key empty, and clears the
    // weekdays that held the profile.
    ASSERT_TRUE(file().deleteProfile(3));
    f = file();
    ASSERT_EQ(f.profiles.size(), 2);
    EXPECT_EQ(f.weekdayProfile(1), 0); // Monday held the deleted profile
    EXPECT_FALSE(f.pumpeAktiv());
    EXPECT_TRUE(text().contains(QStringLiteral("Number=2\r\nID-1=5\r\nID-2=10\r\nID-3=\r\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("[3]\r\nName=Standard"))); // the section stays
    EXPECT_EQ(f.nextId(), 11);                                            // never reuses 3 or 10
}

TEST_F(PumpFileTest, FailedWriteChangesNothing)
{
    seed();
    const QString before = text();
    {
        ScopedWriteFailure fail;
        // While writes fail, adding returns 0 and deleting and changing steps return false;
        // afterwards the file text matches the earlier text.
        EXPECT_EQ(file().addProfile(QStringLiteral("x"), 0), 0);
        EXPECT_FALSE(file().deleteProfile(3));
        EXPECT_FALSE(file().setSteps(2));
    }
    EXPECT_EQ(text(), before);
}

TEST_F(PumpFileTest, HandheldFileTurnsIntoADesktopFile)
{
    // The file is "@@@" followed by each character's low byte and then a zero byte. The profile is
    // still read from it, and the first change rewrites the file so that it no longer starts with
    // "@@@", keeping the name and the new steps.
    QString t = QStringLiteral("[Profile]\r\nNumber=1\r\nID-1=2\r\n\r\n[2]\r\nName=Hand\r\nSum=20\r\n");
    QByteArray bytes("@@@");
    for (QChar c : t) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append('\0');
    }
    bytes.append("\r\n");
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    PumpFile f = file();
    ASSERT_EQ(f.profiles.size(), 1);
    EXPECT_EQ(f.profiles[0].name, QStringLiteral("Hand"));
    ASSERT_TRUE(f.setSteps(1));
    EXPECT_FALSE(text().startsWith(QStringLiteral("@@@")));
    EXPECT_EQ(file().steps, 1);
    EXPECT_EQ(file().profiles[0].name, QStringLiteral("Hand"));
}

} // namespace
