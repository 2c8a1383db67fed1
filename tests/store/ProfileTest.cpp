/*
 * Checks the profile store and the patient-folder functions against real files in a temporary data
 * folder. ReadProfile fills a ProfileData with defaults or repaired values and, unless passed
 * false, writes the default lists back. WriteProfile stores the data again and copies a changed
 * weight into the month file for the clock's current time. The smaller helpers are tested
 * separately: unit conversion, selection matching, slot ranges, and checking, creating and
 * deleting patient folders. Helpers such as dataPath, writeBytes, crlf and clock come from
 * DiaryFixture.h.
 */
#include "store/Profile.h"

#include "DiaryFixture.h"
#include "store/MonthFile.h"
#include "store/Patients.h"

namespace
{
// Adds the profile path and a raw read of one key from that file, so tests can check what reached
// the disk and not only what ReadProfile returns.
class ProfileTest : public DiaryFixture
{
  protected:
    QString profile() const { return dataPath(QStringLiteral("GlykodoProfile.dat")); }
    // Builds a new cIniFile on every call and returns an empty QString for a missing key, which is
    // how the tablet check below sees that nothing was written.
    QString load(const QString &sec, const QString &key) const { return cIniFile(profile()).Load(sec, key); }
};
} // namespace

TEST_F(ProfileTest, NewPatientGetsDefaultsAndTheDefaultListsAreWritten)
{
    // No profile file exists yet, so every field comes from defaults, and the default second
    // argument also writes the lists that the load calls check below.
    const ProfileData p = ReadProfile(profile());
    EXPECT_TRUE(p.type1);
    EXPECT_EQ(p.basalInsulins.size(), 11);
    EXPECT_EQ(p.bolusInsulins.size(), 7);
    EXPECT_EQ(p.bolusInsulins[0], (InsulinEntry{QStringLiteral("Lilly Humalog"), 2}));
    EXPECT_EQ(p.bolusInsulins[6], (InsulinEntry{QStringLiteral("Aventis Insuman Rapid"), 5}));
    EXPECT_EQ(p.unit, QStringLiteral("mg/dl"));
    EXPECT_EQ(p.targetMin, QStringLiteral("50"));
    EXPECT_EQ(p.targetMax, QStringLiteral("150"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.correction[i], QStringLiteral("0"));
        EXPECT_EQ(p.beFactor[i], QStringLiteral("0"));
    }
    EXPECT_EQ(p.weight, QStringLiteral("0"));
    EXPECT_EQ(p.chartMin, 50);
    EXPECT_EQ(p.chartMax, 200);
    EXPECT_EQ(p.hba1cLimit, 7);
    EXPECT_EQ(p.slotTimes[SlotNight], QStringLiteral("23:00"));
    // Counts and entries are stored as strings, and numbering starts at 1: the eleventh basal
    // entry sits under "11-Name".
    EXPECT_EQ(load(QStringLiteral("Basis-Insuline"), QStringLiteral("Anzahl")), QStringLiteral("11"));
    EXPECT_EQ(load(QStringLiteral("Basis-Insuline"), QStringLiteral("11-Name")),
              QStringLiteral("Lilly Humaject Basal"));
    EXPECT_EQ(load(QStringLiteral("Bolus-Insuline"), QStringLiteral("2-Wirkdauer")), QStringLiteral("2"));
    // Type 1: no tablets were written.
    EXPECT_EQ(load(QStringLiteral("Tabletten"), QStringLiteral("Anzahl")), QString());
    // Reading without writing leaves no file behind.
    EXPECT_EQ(ReadProfile(dataPath(QStringLiteral("x/GlykodoProfile.dat")), false).basalInsulins.size(), 11);
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("x/GlykodoProfile.dat"))));
}

// Each case writes only the Zielbereich section and reads it back without writing. Swapped bounds
// are exchanged (180/80 gives 80/180). A bound that is empty, unparsable, zero, negative or too
// high takes its default of 50 or 150, and the pair is ordered after that, so Min 200 with an
// empty Max gives 150/200. In mmol/l a dot is read as the decimal point, and values are shown with
// one comma decimal: 4.44 gives "4,4".
TEST_F(ProfileTest, TargetRangeIsRepaired)
{
    struct Case {
        const char *unit, *min, *max, *shownMin, *shownMax;
    } cases[] = {
        {"mg/dl", "180", "80", "80", "180"}, {"mg/dl", "0", "140", "50", "140"},
        {"mg/dl", "70", "400", "70", "150"}, {"mg/dl", "abc", "-3", "50", "150"},
        {"mg/dl", "200", "", "150", "200"},  {"mmol/l", "4,44", "8.26", "4,4", "8,3"},
        {"mmol/l", "", "", "2,8", "8,3"},    {"mmol/l", "9", "5", "5", "9"},
    };
    for (const Case &c : cases) {
        writeBytes(profile(),
                   crlf(QStringLiteral("[Zielbereich]\nEinheit=%1\nMin=%2\nMax=%3\n")
                            .arg(QLatin1String(c.unit), QLatin1String(c.min), QLatin1String(c.max))));
        const ProfileData p = ReadProfile(profile(), false);
        EXPECT_EQ(p.targetMin, QString::fromLatin1(c.shownMin)) << c.unit << " " << c.min << "-" << c.max;
        EXPECT_EQ(p.targetMax, QString::fromLatin1(c.shownMax)) << c.unit << " " << c.min << "-" << c.max;
        // Reading also records the profile's unit in ValueSettings.
        EXPECT_EQ(ValueSettings().profileUnit, QString::fromLatin1(c.unit));
    }
}

// An unrecognised Typ1 reads as false rather than as the new-patient default. A negative basal
// count falls back to the 11 defaults, and a huge bolus count is capped at 999. Numbers keep only
// their leading numeric part ("1,5x" gives "1,5", "7O" gives "7") or fall back to 0, 50 or 7 when
// none is left.
TEST_F(ProfileTest, GarbageNumbersShowDefaults)
{
    writeBytes(profile(),
               crlf(QStringLiteral("[Diabetes-Typ]\nTyp1=vielleicht\n[Basis-Insuline]\nAnzahl=-4\n"
                                   "[Bolus-Insuline]\nAnzahl=99999999\n1-Name=A\n1-Wirkdauer=xx\n"
                                   "[BE-Faktoren]\nMorgens=1,5x\nMittags=zwei\n[Grenzwerte]\nGrafikMin=abc\n"
                                   "HbA1C=\n[Weight]\nCurrent=7O\n")));
    const ProfileData p = ReadProfile(profile(), false);
    EXPECT_FALSE(p.type1);
    EXPECT_EQ(p.basalInsulins.size(), 11);
    EXPECT_EQ(p.bolusInsulins.size(), 999);
    EXPECT_EQ(p.bolusInsulins[0].duration, 0);
    EXPECT_EQ(p.beFactor[0], QStringLiteral("1,5"));
    EXPECT_EQ(p.beFactor[1], QStringLiteral("0"));
    EXPECT_EQ(p.chartMin, 50);
    EXPECT_EQ(p.hba1cLimit, 7);
    EXPECT_EQ(p.weight, QStringLiteral("7"));
    // With type1 false, the 18 default tablets are filled in although the file has no Tabletten
    // section.
    EXPECT_EQ(p.tablets.size(), 18);
}

TEST_F(ProfileTest, UnitChangeConvertsEveryGlucoseField)
{
    UnitFields f{QStringLiteral("60"),
                 QStringLiteral("150"),
                 {QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("0")},
                 QStringLiteral("50"),
                 QStringLiteral("200")};
    // Asking for the unit the fields are already in changes nothing and returns false.
    EXPECT_FALSE(ConvertUnitFields(f, QStringLiteral("mg/dl")));
    ASSERT_TRUE(ConvertUnitFields(f, QStringLiteral("mmol/l")));
    EXPECT_EQ(f.targetMin, QStringLiteral("3,3"));
    EXPECT_EQ(f.targetMax, QStringLiteral("8,3"));
    EXPECT_EQ(f.correction[0], QStringLiteral("1,7"));
    EXPECT_EQ(f.correction[1], QStringLiteral("2,2"));
    EXPECT_EQ(f.chartMin, QStringLiteral("2,8"));
    EXPECT_EQ(f.chartMax, QStringLiteral("11,1"));
    // Already in mmol/l: nothing changes.
    EXPECT_FALSE(ConvertUnitFields(f, QStringLiteral("mmol/l")));
    // Going back multiplies by about 18.018, as the numbers show: 1,7 gives 30.63 and 2,2 gives
    // 39.64. The corrections round to 31 and 40 but are not snapped to multiples of 5 the way the
    // targets are.
    ASSERT_TRUE(ConvertUnitFields(f, QStringLiteral("mg/dl")));
    // 59.46 and 149.55 become 59 and 150, then multiples of 5.
    EXPECT_EQ(f.targetMin, QStringLiteral("60"));
    EXPECT_EQ(f.targetMax, QStringLiteral("150"));
    EXPECT_EQ(f.correction[0], QStringLiteral("31"));
    EXPECT_EQ(f.correction[1], QStringLiteral("40"));
    EXPECT_EQ(f.chartMin, QStringLiteral("50"));
    EXPECT_EQ(f.chartMax, QStringLiteral("200"));
}

// A tablet chosen as basal is held with a leading space. It is written to Insuline/Basis with an
// underscore in place of the space and comes back with the space on the next read. Saving as type
// 2 first makes WriteProfile store the tablet list.
TEST_F(ProfileTest, TabletSelectedAsBasalIsStoredWithUnderscoreAndFoundAgain)
{
    ProfileData p = ReadProfile(profile());
    p.type1 = false;
    ASSERT_TRUE(WriteProfile(profile(), p));
    p = ReadProfile(profile());
    ASSERT_EQ(p.tablets.size(), 18);
    EXPECT_EQ(load(QStringLiteral("Tabletten"), QStringLiteral("12-Name")),
              QStringLiteral("Amaryl (Glimepirid)"));
    p.basal = QStringLiteral(" Amaryl (Glimepirid)");
    p.bolus = QStringLiteral("Novo Novorapid");
    ASSERT_TRUE(WriteProfile(profile(), p));
    EXPECT_EQ(load(QStringLiteral("Insuline"), QStringLiteral("Basis")),
              QStringLiteral("_Amaryl (Glimepirid)"));
    const ProfileData again = ReadProfile(profile());
    EXPECT_EQ(again.basal, QStringLiteral(" Amaryl (Glimepirid)"));
    EXPECT_EQ(again.bolus, QStringLiteral("Novo Novorapid"));
    // Tablets never become insulin list entries.
    EXPECT_EQ(load(QStringLiteral("Basis-Insuline"), QStringLiteral("Anzahl")), QStringLiteral("11"));
}

// MatchSelection returns the list's own spelling. It ignores case, lets an underscore in the
// request match a space, still matches a name that really contains an underscore, and returns an
// empty string when nothing matches.
TEST_F(ProfileTest, SelectionMatchesWithoutCaseAndOldUnderscoreForm)
{
    const QStringList names = {QStringLiteral("Novo Rapid"), QStringLiteral("My_Insulin"),
                               QStringLiteral(" Tab")};
    EXPECT_EQ(MatchSelection(names, QStringLiteral("novo rapid")), QStringLiteral("Novo Rapid"));
    EXPECT_EQ(MatchSelection(names, QStringLiteral("Novo_Rapid")), QStringLiteral("Novo Rapid"));
    EXPECT_EQ(MatchSelection(names, QStringLiteral("My_Insulin")), QStringLiteral("My_Insulin"));
    EXPECT_EQ(MatchSelection(names, QStringLiteral("_Tab")), QStringLiteral(" Tab"));
    EXPECT_EQ(MatchSelection(names, QStringLiteral("gone")), QString());
}

// The first write stores 80, so the second write at the set clock time counts as a change. That
// write puts the new weight into the month file for the clock's year and month, in the section
// named by the month number, under keys built from the day number, with a yyyy.MM.dd HH:mm:ss
// stamp.
TEST_F(ProfileTest, ChangedWeightGoesIntoTodaysMonthFileOnce)
{
    ProfileData p = ReadProfile(profile());
    p.weight = QStringLiteral("80");
    ASSERT_TRUE(WriteProfile(profile(), p));
    p.weight = QStringLiteral("81,5");
    clock.set(QDateTime(QDate(2004, 4, 9), QTime(8, 0)));
    ASSERT_TRUE(WriteProfile(profile(), p));
    EXPECT_EQ(load(QStringLiteral("Weight"), QStringLiteral("Current")), QStringLiteral("81,5"));
    const QString month = dataPath(QStringLiteral("GlykodoData2004-04.dat"));
    EXPECT_EQ(cIniFile(month).Load(QStringLiteral("4"), QStringLiteral("9-Gew")), QStringLiteral("81,5"));
    EXPECT_EQ(cIniFile(month).Load(QStringLiteral("4"), QStringLiteral("9-LastUpd")),
              QStringLiteral("2004.04.09 08:00:00"));
    // Writing the unchanged profile an hour later leaves the month file byte for byte the same,
    // yet the profile's Ce-Sync stamp still moves to the new time.
    const QByteArray before = readBytes(month);
    clock.set(QDateTime(QDate(2004, 4, 9), QTime(9, 0)));
    ASSERT_TRUE(WriteProfile(profile(), ReadProfile(profile())));
    EXPECT_EQ(readBytes(month), before);
    EXPECT_EQ(load(QStringLiteral("Ce-Sync"), QStringLiteral("LastUpd")),
              QStringLiteral("2004.04.09 09:00:00"));
}

// SlotRanges turns seven start times into eight range strings. Each slot ends one minute before
// the next one starts, and the eighth entry covers the whole day.
TEST_F(ProfileTest, SlotRangesEndOneMinuteBeforeTheNextSlot)
{
    std::array<QString, 7> t;
    for (int i = 0; i < 7; ++i)
        t[i] = QString::fromLatin1(kSlotDefaults[i]);
    // With the first slot at 00:00, its range ends at 08:59, so the next default start is 09:00.
    // The night slot then ends one minute before 00:00, at 23:59.
    t[SlotBeforeBreakfast] = QStringLiteral("00:00");
    const QStringList r = SlotRanges(t);
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(r[0], QStringLiteral("00:00-08:59"));
    EXPECT_EQ(r[6], QStringLiteral("23:00-23:59"));
    EXPECT_EQ(r[7], QStringLiteral("00:00-23:59"));
}

// Creating "Anna" beforehand makes both spellings of that name report Exists. The characters /, \,
// " and | are forbidden. "." and "..", leading or trailing blanks, and control characters cannot
// form a folder name. A name that merely starts with dots, or that holds non-ASCII letters, is
// accepted.
TEST_F(ProfileTest, PatientNamesAreCheckedAsFolderNames)
{
    QDir().mkpath(Paths::GetDataRoot() + QStringLiteral("Anna"));
    struct Case {
        QString name;
        PatientNameCheck expected;
    } cases[] = {
        {QString(), PatientNameCheck::Empty},
        {QStringLiteral("a/b"), PatientNameCheck::ForbiddenChar},
        {QStringLiteral("a\\b"), PatientNameCheck::ForbiddenChar},
        {QStringLiteral("\"x\""), PatientNameCheck::ForbiddenChar},
        {QStringLiteral("a|b"), PatientNameCheck::ForbiddenChar},
        {QStringLiteral("."), PatientNameCheck::NotAFolderName},
        {QStringLiteral(".."), PatientNameCheck::NotAFolderName},
        {QStringLiteral(" Max"), PatientNameCheck::NotAFolderName},
        {QStringLiteral("Max "), PatientNameCheck::NotAFolderName},
        {QStringLiteral("Ma\tx"), PatientNameCheck::NotAFolderName},
        {QStringLiteral("Ma\nx"), PatientNameCheck::NotAFolderName},
        {QStringLiteral("Anna"), PatientNameCheck::Exists},
        {QStringLiteral("anna"), PatientNameCheck::Exists},
        {QStringLiteral("Max Müller"), PatientNameCheck::Ok},
        {QStringLiteral("..Max"), PatientNameCheck::Ok},
    };
    for (const Case &c : cases)
        EXPECT_EQ(int(CheckNewPatientName(c.name)), int(c.expected)) << c.name.toStdString();
    EXPECT_TRUE(CreatePatient(QStringLiteral("Bert")));
    // A name that leads out of the data root is refused, and the listing afterwards holds only the
    // two real patient folders.
    EXPECT_FALSE(CreatePatient(QStringLiteral("../Bert")));
    EXPECT_EQ(ListPatients(), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert")}));
}

TEST_F(ProfileTest, DeletingAPatientStaysInsideItsFolder)
{
    const QString root = Paths::GetDataRoot();
    // A file outside the data root that must survive every delete below, including the refused
    // ones.
    const QString outside = tmp.path() + QStringLiteral("/keep.txt");
    writeBytes(outside, "keep");
    writeBytes(root + QStringLiteral("Anna/GlykodoProfile.dat"), "x");
    writeBytes(root + QStringLiteral("Anna/GlykodoData2004-04.dat"), "x");
    EXPECT_EQ(DeletePatient(QStringLiteral("Anna")), PatientDeleteResult::Deleted);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Anna")));

    // Subfolders stay, and so does the folder.
    writeBytes(root + QStringLiteral("Bert/GlykodoProfile.dat"), "x");
    writeBytes(root + QStringLiteral("Bert/SmartphoneSync/a.dat"), "x");
    // Because a subfolder is left untouched, the files go but the folder stays, and the result is
    // FolderKept.
    EXPECT_EQ(DeletePatient(QStringLiteral("Bert")), PatientDeleteResult::FolderKept);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("Bert/GlykodoProfile.dat")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("Bert/SmartphoneSync/a.dat")));

    // A link posing as a patient folder is not followed; names leading outside are refused.
    ASSERT_TRUE(QFile::link(tmp.path(), root + QStringLiteral("Link")));
    // The link, ".." and an empty name all report Failed, and the last check shows that none of
    // them reached keep.txt.
    EXPECT_EQ(DeletePatient(QStringLiteral("Link")), PatientDeleteResult::Failed);
    EXPECT_EQ(DeletePatient(QStringLiteral("..")), PatientDeleteResult::Failed);
    EXPECT_EQ(DeletePatient(QStringLiteral("")), PatientDeleteResult::Failed);
    EXPECT_TRUE(QFileInfo::exists(outside));
}
