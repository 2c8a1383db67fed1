#pragma once
// Where the program keeps its files, and the settings of "Glykodo.ini" as read at start-up.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class cIniFile;

namespace Paths
{
// Program folder with a trailing "/". Resolved from --home, GLYKODO_HOME, a portable folder
// (the executable's folder when writable and holding Glykodo.ini) or $XDG_DATA_HOME/Glykodo.
QString ProgramFolder();
void SetProgramFolder(const QString &folder);
// Resolves and sets the program folder from the command line and environment; returns it.
QString ResolveProgramFolder(const QStringList &arguments);
// "<program folder>Data/" (the parent when the program folder ends in "BIN/").
QString GetDataRoot();
// Current data directory with a trailing "/": "<root>" or "<root><patient>/".
QString DataDirectory();
void SetDataDirectory(const QString &dir);
// The data directory of one patient (empty name: the single-patient directory).
QString PatientDirectory(const QString &patient);
// Handheld folder chosen by the user (empty: none) and the smartphone sync folder.
QString HandheldFolder();
void SetHandheldFolder(const QString &dir);
QString SmartphoneFolder();
// A shipped read-only file: the program folder first, then the installed share folder.
QString SharedFile(const QString &relative);
// Case-insensitive lookup of an existing entry in a folder; returns the path as found on disk,
// or folder + name when there is none.
QString ResolveCaseInsensitive(const QString &folder, const QString &name);
} // namespace Paths

// The settings store bound to Glykodo.ini in the program folder.
cIniFile &SettingsStore();
void ResetSettingsStore(); // re-bind after the program folder changed (tests)

QString ReadSetting(const QString &app, const QString &section, const QString &key,
                    const QString &defaultValue = QString());
// Runs `change` while holding the lock file beside the settings file `iniPath` (shared with
// GlykodoW); false when the lock could not be had in time (the change still runs).
bool WithSettingsFileLock(const QString &iniPath, const std::function<void()> &change);
void WriteSetting(const QString &app, const QString &section, const QString &key, const QVariant &value);
QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &defaultValue = QString());
void WriteIniValue(const QString &file, const QString &section, const QString &key, const QVariant &value);
QString GetDataRoot();

// In-memory settings derived from "Einstellungen" and kept for the run.
struct AppSettings {
    QString language;                   // "Sprache"
    bool amPm = false;                  // "AM/PM"
    QString bolusFormula = "*";         // "Bolus": "*" or "/"
    int layout = 0;                     // "Layout" 0..2
    bool multiPatient = false;          // "MultiPatient"
    QString lastPatient;                // "LetzterPatient"
    bool debug = false;                 // "Debug"
    bool extendedDebug = false;         // "ExtendedDebug"
    int syncIntervalSec = 2;            // "SyncIntervallSek"
    int syncRecentDataFiles = 3;        // "SyncRecentDataFiles"
    int colourScheme = 0;               // "Farbe-Uebersicht": 0 blue, other: by range
    QString decimalChar;                // "DecimalChar"
    bool acetoneVisible = false;        // "UrinAcetonSichtbar"
    bool pressureVisible = false;       // "BlutdruckSichtbar"
    bool sysTray = false;               // "SysTray"
    bool showA1C = true;                // "ShowA1C"
    bool variableYAxis = false;         // "VariableYAchse"
    bool markTargetRange = false;       // "ZielbereichMarkieren"
    bool adjustTime = false;            // "UhrzeitAnpassen"
    bool adjustTimeAlways = false;      // "UhrzeitAnpassenImmer"
    bool convertUnits = false;          // "Einheiten-Umrechnen"
    float insulinMinDose = 0.5f;        // "InsulinMinDose"
    int suggestionSeconds = 0;          // "InsulinvorschlagZeigenMaxSekunden"
    bool roundTo5Minutes = true;        // "RoundTo5Minutes"
    QString exchangeUnitName = "BE";    // "ExchangeUnit2"
    double exchangeUnitGrams = 12;      // "ExchangeUnit"
    QString defaultTimes;               // "Default-Uhrzeiten", eight times each followed by "#"
    double bigFontFactor = 1;           // "BigFontSize" (gated by FeaturesEnabled)
    bool pageBreakSunday = false;       // "PageBrakeSunday"
    bool autoInsertBasalProfile = true; // "AutoInsertBasalProfile"
};
AppSettings &Settings();
// Reads every key of the table above into Settings() (and the value-routine settings).
void ReadAllSettings();
// Writes the defaults of the keys an earlier version would have migrated, when absent.
void MigrateSettings();

// The eight default column times of the whole program: each non-empty time of
// "Default-Uhrzeiten" replaces the built-in default of its column (AM/PM defaults in AM/PM mode).
// LoadDefaultTimes recomputes them into Settings().defaultTimes ("t1#t2#...#t8#").
void LoadDefaultTimes();
QStringList DefaultTimeList();

inline constexpr int kMajorVersion = 5;
inline constexpr const char *kVersionText = "5.0.0";
bool FeaturesEnabled();
