/*
 * Tests the start-up helpers. They cover checking the '#'-separated default times in 24-hour and
 * am/pm form, MigrateSettings filling a new settings file, and the ranges ReadAllSettings
 * enforces. They also cover the folder write check, patient listing and selection, and finding the
 * program folder through an environment variable. Most tests point Paths at their own temporary
 * folder. The last one reaches it through the environment instead.
 */
#include "store/StartUp.h"

#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A valid field comes back normalised, with a dot accepted between hours and minutes. In 24-hour
// mode one-digit hours and 24:00 are rejected. In am/pm mode 13:00a and an entry without a or p
// are rejected. A bad entry gives textId 1 with that entry as arg1, and the field with an empty
// entry gives textId 2.
TEST(StartUp, DefaultTimesValidation)
{
    const struct {
        const char *field;
        bool amPm;
        bool ok;
        int textId;
        const char *arg1;
        const char *normalised;
    } cases[] = {
        {"03:00#07.30#10:00#13:00#16:00#18:00#20:00#22:00#", false, true, 0, "",
         "03:00#07:30#10:00#13:00#16:00#18:00#20:00#22:00#"},
        {"03:00#7:30#10:00#13:00#16:00#18:00#20:00#22:00#", false, false, 1, "7:30", ""},
        {"03:00#07:00#24:00#13:00#16:00#18:00#20:00#22:00", false, false, 1, "24:00", ""},
        {"03:00#07:00##13:00", false, false, 2, "2", ""},
        {"3:00a#7:00a#10:00a#1:00p#4:00p#6:00p#8:00p#10:00p#", true, true, 0, "",
         "3:00a#7:00a#10:00a#1:00p#4:00p#6:00p#8:00p#10:00p#"},
        {"3:00a#7:00a#13:00a#1:00p#4:00p#6:00p#8:00p#10:00p#", true, false, 1, "13:00a", ""},
        {"3:00a#7:00#10:00a#1:00p#4:00p#6:00p#8:00p#10:00p#", true, false, 1, "7:00", ""},
    };
    for (const auto &c : cases) {
        DefaultTimesCheck r = CheckDefaultTimes(QString::fromUtf8(c.field), c.amPm);
        EXPECT_EQ(r.ok, c.ok) << c.field;
        EXPECT_EQ(r.textId, c.textId) << c.field;
        // arg1 is checked only on failure, and normalised only on success.
        if (!c.ok)
            EXPECT_EQ(r.arg1, QString::fromUtf8(c.arg1)) << c.field;
        else
            EXPECT_EQ(r.normalised, QString::fromUtf8(c.normalised));
    }
    // arg2 carries the expected format for the mode, even for input that fails at once.
    EXPECT_EQ(CheckDefaultTimes("x#", false).arg2, "HH:MM");
    EXPECT_EQ(CheckDefaultTimes("x#", true).arg2, "HH:MMa/p");
}

TEST(StartUp, SettingsRangesAndMigration)
{
    QTemporaryDir dir;
    Paths::SetProgramFolder(dir.path());
    // On an empty folder MigrateSettings creates the ini file. It sets the listed Einstellungen
    // switches to "0" and writes empty Sprache, AM/PM and Bolus lines in that order with CR LF
    // endings.
    MigrateSettings();
    cIniFile ini(dir.path() + "/Glykodo.ini");
    for (const char *k : {"BlutdruckSichtbar", "Layout", "SysTray", "UhrzeitAnpassen", "UhrzeitAnpassenImmer",
                          "Einheiten-Umrechnen", "Farbe-Uebersicht", "UrinAcetonSichtbar",
                          "InsulinvorschlagZeigenMaxSekunden"})
        EXPECT_EQ(ini.Load("Einstellungen", k), "0") << k;
    QFile f(dir.path() + "/Glykodo.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("\r\nSprache=\r\nAM/PM=\r\nBolus=\r\n"));

    // Each row names a setting, a raw value, the AppSettings field it lands in and the value
    // expected after reading. Out-of-range values fall back to a default instead of being clamped:
    // SyncIntervallSek 45 and 0 both become 2 while 29 stays, and 25 recent files become 3.
    const struct {
        const char *key, *value;
        int AppSettings::*field;
        int expected;
    } ranges[] = {
        {"SyncIntervallSek", "45", &AppSettings::syncIntervalSec, 2},
        {"SyncIntervallSek", "0", &AppSettings::syncIntervalSec, 2},
        {"SyncIntervallSek", "29", &AppSettings::syncIntervalSec, 29},
        {"SyncRecentDataFiles", "-1", &AppSettings::syncRecentDataFiles, -1},
        {"SyncRecentDataFiles", "25", &AppSettings::syncRecentDataFiles, 3},
        {"SyncRecentDataFiles", "", &AppSettings::syncRecentDataFiles, 3},
        {"InsulinvorschlagZeigenMaxSekunden", "31", &AppSettings::suggestionSeconds, 0},
        {"InsulinvorschlagZeigenMaxSekunden", "12", &AppSettings::suggestionSeconds, 12},
        {"Layout", "7", &AppSettings::layout, 0},
        {"Layout", "2", &AppSettings::layout, 2},
    };
    for (const auto &r : ranges) {
        WriteSetting("", "Einstellungen", r.key, QString::fromUtf8(r.value));
        // Settings are read again after each write, so the field reflects the row just stored.
        ReadAllSettings();
        EXPECT_EQ(Settings().*(r.field), r.expected) << r.key << "=" << r.value;
    }
    // SuggestionSecondsOf accepts 30, but 31 read through ReadAllSettings gives 0, so 30 is the
    // top of the range. Text and negative values give 0.
    EXPECT_EQ(SuggestionSecondsOf("abc"), 0);
    EXPECT_EQ(SuggestionSecondsOf("-1"), 0);
    EXPECT_EQ(SuggestionSecondsOf("30"), 30);
}

TEST(StartUp, PatientsAndWriteCheck)
{
    QTemporaryDir dir;
    Paths::SetProgramFolder(dir.path());
    // The check leaves no probe file behind, and it fails for a folder that does not exist.
    EXPECT_TRUE(StartUpSteps::WriteCheck(dir.path()));
    EXPECT_FALSE(QFile::exists(dir.path() + "/GlykodoWriteCheck.txt"));
    EXPECT_FALSE(StartUpSteps::WriteCheck(dir.path() + "/missing/folder"));
    for (const char *p : {"zoe", "Anna", "bernd"})
        QDir().mkpath(dir.path() + "/Data/" + p);
    // Patients are the folders under Data, listed alphabetically without regard to case.
    EXPECT_EQ(StartUpSteps::PatientList(), (QStringList{"Anna", "bernd", "zoe"}));
    EXPECT_EQ(StartUpSteps::SelectPatient(StartUpSteps::PatientList(), "ZOE"), "zoe");
    // Matching ignores case and returns the folder's own spelling. An unknown name falls back to
    // the first patient.
    EXPECT_EQ(StartUpSteps::SelectPatient(StartUpSteps::PatientList(), "gone"), "Anna");
    Settings().multiPatient = true;
    Settings().lastPatient = "gone";
    // In multi-patient mode an unknown last patient also falls back to the first one. The data
    // directory then switches to that folder, with a trailing slash.
    EXPECT_EQ(StartUpSteps::ResolveDataDirectory(), "Anna");
    EXPECT_EQ(Paths::DataDirectory(), Paths::GetDataRoot() + "Anna/");
    // Settings() keeps its values across tests, so the mode is switched back.
    Settings().multiPatient = false;
}

TEST(StartUp, FirstSettingReadResolvesTheProgramFolder)
{
    // The first read of a setting may be what resolves the program folder (GLYKODO_HOME here).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ini(dir.filePath(QStringLiteral("Glykodo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Allgemein]\r\nSprache=EN\r\n");
    ini.close();
    const QByteArray old = qgetenv("GLYKODO_HOME");
    qputenv("GLYKODO_HOME", dir.path().toLocal8Bit());
    // With the folder unset, ReadSetting has to locate it itself.
    Paths::SetProgramFolder(QString());
    EXPECT_EQ(ReadSetting(QString(), QStringLiteral("Allgemein"), QStringLiteral("Sprache")),
              QStringLiteral("EN"));
    // The resolved folder is absolute and ends with a slash.
    EXPECT_EQ(Paths::ProgramFolder(), QDir(dir.path()).absolutePath() + QLatin1Char('/'));
    // The variable is restored, so later tests in the same process see its old value.
    if (old.isEmpty())
        qunsetenv("GLYKODO_HOME");
    else
        qputenv("GLYKODO_HOME", old);
}
