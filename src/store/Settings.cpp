/*
 * Finds where the program keeps its files and reads its settings. The program folder, data root
 * and data directory are cached in file-level globals, each derived lazily from the one before.
 * SetProgramFolder clears them all so they are derived again. The handheld folder is set from the
 * settings. The settings file is opened once through SettingsStore and shared by the readers and
 * writers here. ReadAllSettings copies its values, with range repairs, into the AppSettings
 * singleton and ValueSettings, while MigrateSettings fills a new file with defaults once.
 */
#include "store/Settings.h"

#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

namespace
{
QString g_programFolder;
QString g_dataRoot;
QString g_dataDirectory;
QString g_handheldFolder;
std::unique_ptr<cIniFile> g_settings;

QString withSlash(QString dir)
{
    // cleanPath removes doubled and trailing slashes first, so exactly one slash ends the result:
    // "/a//b/" becomes "/a/b/".
    dir = QDir::cleanPath(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

bool writableFolderWithIni(const QString &dir)
{
    QFileInfo fi(dir);
    // The executable's folder counts as the home only when it can be written and already holds the
    // settings file.
    return fi.isDir() && fi.isWritable() && QFileInfo::exists(dir + QStringLiteral("/Glykodo.ini"));
}

QString settingsSection()
{
    return QStringLiteral("Einstellungen");
}

QString S(const char *key, const QString &def = QString())
{
    return SettingsStore().Load(settingsSection(), QString::fromUtf8(key), def);
}
} // namespace

QString Paths::ProgramFolder()
{
    // This is resolved on first use. Before a QCoreApplication exists no arguments are available,
    // so only the environment and the fallback folders decide.
    if (g_programFolder.isEmpty())
        ResolveProgramFolder(QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList());
    return g_programFolder;
}

void Paths::SetProgramFolder(const QString &folder)
{
    // An empty folder is resolved again on next use.
    g_programFolder = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
    // The data root and data directory derive from the program folder, and the settings file lives
    // in it, so all three are dropped to be derived again.
    g_dataRoot.clear();
    g_dataDirectory.clear();
    ResetSettingsStore();
}

QString Paths::ResolveProgramFolder(const QStringList &arguments)
{
    QString dir;
    // Search order: "--home <dir>" or "--home=<dir>" on the command line, then GLYKODO_HOME, then
    // the executable's folder, then the XDG data folder. A final "--home" with no value after it
    // is ignored.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            dir = arguments[i + 1];
            break;
        }
        if (a.startsWith(QLatin1String("--home="))) {
            // 7 is the length of "--home=".
            dir = a.mid(7);
            break;
        }
    }
    if (dir.isEmpty())
        dir = qEnvironmentVariable("GLYKODO_HOME");
    if (dir.isEmpty() && QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (writableFolderWithIni(exeDir))
            dir = exeDir;
    }
    if (dir.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        // An unset XDG_DATA_HOME falls back to ~/.local/share, as the XDG base directory rules
        // define.
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.local/share");
        dir = base + QStringLiteral("/Glykodo");
    }
    // The folder is created before use, and SetProgramFolder stores it as an absolute path with a
    // trailing slash.
    QDir().mkpath(dir);
    SetProgramFolder(dir);
    return g_programFolder;
}

QString Paths::GetDataRoot()
{
    if (g_dataRoot.isEmpty()) {
        QString folder = ProgramFolder();
        // A program folder named BIN, in any letter case, puts the data beside it: "/opt/app/bin/"
        // gives "/opt/app/Data/".
        if (folder.endsWith(QLatin1String("/BIN/"), Qt::CaseInsensitive))
            folder = withSlash(QFileInfo(folder.chopped(1)).path());
        g_dataRoot = folder + QStringLiteral("Data/");
    }
    return g_dataRoot;
}

QString Paths::DataDirectory()
{
    // Until SetDataDirectory is called, the data directory is the data root.
    if (g_dataDirectory.isEmpty())
        g_dataDirectory = GetDataRoot();
    return g_dataDirectory;
}

void Paths::SetDataDirectory(const QString &dir)
{
    g_dataDirectory = withSlash(dir);
}

QString Paths::PatientDirectory(const QString &patient)
{
    // An empty name yields the root itself; otherwise the result is the patient's folder with a
    // trailing slash.
    if (patient.isEmpty())
        return GetDataRoot();
    return GetDataRoot() + patient + QLatin1Char('/');
}

QString Paths::HandheldFolder()
{
    return g_handheldFolder;
}

void Paths::SetHandheldFolder(const QString &dir)
{
    // An empty folder stays empty instead of becoming "/".
    g_handheldFolder = dir.isEmpty() ? QString() : withSlash(dir);
}

QString Paths::SmartphoneFolder()
{
    return DataDirectory() + QStringLiteral("SmartphoneSync/");
}

QString Paths::ResolveCaseInsensitive(const QString &folder, const QString &name)
{
    const QString direct = withSlash(folder) + name;
    // The exact name wins; otherwise the first entry that matches ignoring case is used, hidden
    // ones included. With no match the exact path is returned even though it does not exist, so
    // callers check for existence themselves.
    if (QFileInfo::exists(direct))
        return direct;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return withSlash(folder) + e;
    return direct;
}

QString Paths::SharedFile(const QString &relative)
{
    // Looks in the program folder first, then in share/glykodo beside the executable, then in the
    // folders fixed at build time. When none holds the file, the program-folder path is returned.
    const QString own = ResolveCaseInsensitive(ProgramFolder(), relative);
    if (QFileInfo::exists(own))
        return own;
    QStringList dirs;
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/glykodo");
#ifdef GLYKODO_INSTALL_SHARE
    dirs << QStringLiteral(GLYKODO_INSTALL_SHARE);
#endif
#ifdef GLYKODO_SOURCE_SHARE
    dirs << QStringLiteral(GLYKODO_SOURCE_SHARE);
#endif
    for (const QString &d : dirs) {
        const QString p = ResolveCaseInsensitive(d, relative);
        if (QFileInfo::exists(p))
            return QDir::cleanPath(p);
    }
    return own;
}

cIniFile &SettingsStore()
{
    if (!g_settings) {
        // Resolving the program folder resets the store, so the path comes first.
        const QString path = Paths::ProgramFolder() + QStringLiteral("Glykodo.ini");
        g_settings = std::make_unique<cIniFile>();
        g_settings->setIniFile(path);
    }
    return *g_settings;
}

void ResetSettingsStore()
{
    // The next SettingsStore call opens the file again from the current program folder.
    g_settings.reset();
}

// The first argument is ignored; every read goes to the shared settings file.
QString ReadSetting(const QString &, const QString &section, const QString &key, const QString &defaultValue)
{
    return SettingsStore().Load(section, key, defaultValue);
}

bool WithSettingsFileLock(const QString &iniPath, const std::function<void()> &change)
{
    // Glykodo and GlykodoW both rewrite the whole file; the lock keeps one from overwriting the
    // other's change. A lock left by a crashed program is taken over (QLockFile checks the pid).
    QLockFile lock(iniPath + QStringLiteral(".lock"));
    // A lock older than 10 seconds counts as stale, and the wait for a held lock lasts at most 3
    // seconds.
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(3000);
    change(); // a settings change is never dropped, even when the other program hangs
    // The result tells only whether the change ran under the lock; the lock is released when
    // QLockFile goes out of scope.
    return locked;
}

void WriteSetting(const QString &, const QString &section, const QString &key, const QVariant &value)
{
    cIniFile &ini = SettingsStore();
    // The lock file sits beside the settings file, with the same name plus ".lock".
    WithSettingsFileLock(ini.IniFile(), [&] { ini.Save(section, key, value); });
}

QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    cIniFile ini(file);
    return ini.Load(section, key, defaultValue);
}

void WriteIniValue(const QString &file, const QString &section, const QString &key, const QVariant &value)
{
    cIniFile ini(file);
    if (ini.CheckUnicodeFile())
        ini.Load(section, key, QString());
    ini.Save(section, key, value);
}

QString GetDataRoot()
{
    return Paths::GetDataRoot();
}

AppSettings &Settings()
{
    static AppSettings s;
    return s;
}

bool FeaturesEnabled()
{
    // True only for a major version above 4; ReadAllSettings uses it to decide whether the
    // large-font factor is read.
    return kMajorVersion > 4;
}

void MigrateSettings()
{
    // No earlier per-user store exists on this platform: the migration writes the defaults.
    if (!S("BlutdruckSichtbar").isEmpty())
        return;
    cIniFile &ini = SettingsStore();
    ini.BeginBatch();
    for (const char *key : {"BlutdruckSichtbar", "Layout", "SysTray", "UhrzeitAnpassen",
                            "UhrzeitAnpassenImmer", "Einheiten-Umrechnen", "Farbe-Uebersicht",
                            "UrinAcetonSichtbar", "InsulinvorschlagZeigenMaxSekunden"})
        ini.Save(settingsSection(), QString::fromUtf8(key), QStringLiteral("0"));
    // Language, clock format and bolus formula get an empty value only when they are absent, so an
    // existing choice is kept.
    for (const char *key : {"Sprache", "AM/PM", "Bolus"})
        if (S(key).isEmpty())
            ini.Save(settingsSection(), QString::fromUtf8(key), QString());
    ini.CommitBatch();
}

void ReadAllSettings()
{
    AppSettings &s = Settings();
    s.language = S("Sprache");
    s.amPm = ParseBool(S("AM/PM"));
    // Only "/" selects the dividing bolus formula; any other value, none included, gives "*".
    s.bolusFormula = S("Bolus") == QLatin1String("/") ? QStringLiteral("/") : QStringLiteral("*");
    long long layout = WholeNumber(S("Layout", QStringLiteral("0")));
    // Layouts 0 to 2 are kept; anything else falls back to 0.
    s.layout = (layout < 0 || layout > 2) ? 0 : int(layout);
    s.multiPatient = ParseBool(S("MultiPatient"));
    s.lastPatient = S("LetzterPatient");
    s.debug = ParseBool(S("Debug"));
    s.extendedDebug = ParseBool(S("ExtendedDebug"));
    long long sync = WholeNumber(S("SyncIntervallSek"));
    // Intervals from 1 to 29 seconds are kept; 0, negative values and 30 or more give 2.
    s.syncIntervalSec = (sync <= 0 || sync >= 30) ? 2 : int(sync);
    const QString recent = S("SyncRecentDataFiles");
    long long r = WholeNumber(recent);
    // An empty value or one outside -1..24 gives 3.
    s.syncRecentDataFiles = (recent.isEmpty() || r < -1 || r > 24) ? 3 : int(r);
    s.colourScheme = int(WholeNumber(S("Farbe-Uebersicht", QStringLiteral("0"))));
    const QString dc = S("DecimalChar").trimmed();
    s.decimalChar = (dc == QLatin1String(",") || dc == QLatin1String(".")) ? dc : QString();
    s.acetoneVisible = WholeNumber(S("UrinAcetonSichtbar")) == 1;
    s.pressureVisible = WholeNumber(S("BlutdruckSichtbar")) == 1;
    s.sysTray = WholeNumber(S("SysTray")) == 1;
    const QString a1c = S("ShowA1C");
    // A missing ShowA1C key shows the value; a stored one shows it only when it is 1.
    s.showA1C = a1c.isEmpty() || WholeNumber(a1c) == 1;
    s.variableYAxis = ParseBool(S("VariableYAchse"));
    s.markTargetRange = ParseBool(S("ZielbereichMarkieren"));
    s.adjustTime = NumericValue(S("UhrzeitAnpassen")) != 0;
    s.adjustTimeAlways = NumericValue(S("UhrzeitAnpassenImmer")) != 0;
    s.convertUnits = WholeNumber(S("Einheiten-Umrechnen")) == 1;
    s.insulinMinDose = ParseNumber(S("InsulinMinDose", QStringLiteral("0.5")));
    long long secs = WholeNumber(S("InsulinvorschlagZeigenMaxSekunden"));
    // 0 to 30 seconds are kept; anything else gives 0.
    s.suggestionSeconds = (secs < 0 || secs > 30) ? 0 : int(secs);
    s.roundTo5Minutes = ParseBool(S("RoundTo5Minutes", QStringLiteral("1")));
    s.exchangeUnitName = S("ExchangeUnit2", QStringLiteral("BE"));
    s.exchangeUnitGrams = NumericValue(S("ExchangeUnit", QStringLiteral("12")));
    // A zero or negative gram count falls back to 12.
    if (s.exchangeUnitGrams <= 0)
        s.exchangeUnitGrams = 12;
    // The font factor is read only when FeaturesEnabled is true. The range check below also
    // catches NaN, because NaN fails both comparisons.
    s.bigFontFactor = FeaturesEnabled() ? ParseNumber(S("BigFontSize", QStringLiteral("1"))) : 1.0;
    if (!(s.bigFontFactor >= 0.5 && s.bigFontFactor <= 4))
        s.bigFontFactor = 1; // a garbage factor must not blow the window up or shrink it to nothing
    s.pageBreakSunday = ParseBool(S("PageBrakeSunday", QStringLiteral("0")));
    s.autoInsertBasalProfile = ParseBool(S("AutoInsertBasalProfile", QStringLiteral("1")));
    // In multi-patient mode the global handheld folder is cleared; ProfileData carries a
    // handheldFolder of its own.
    Paths::SetHandheldFolder(s.multiPatient ? QString() : S("Datenverzeichnis"));

    GlobalValueSettings &v = ValueSettings();
    v.amPm = s.amPm;
    v.convertUnits = s.convertUnits;
    v.decimalChar = s.decimalChar;
    v.roundTo5Minutes = s.roundTo5Minutes;
    // Called last because it reads Settings().amPm, which is set above.
    LoadDefaultTimes();
}

QStringList DefaultTimeList()
{
    // The result always has eight cells: missing ones are padded with empty strings and any extras
    // are dropped.
    QStringList t = SplitFields(Settings().defaultTimes);
    while (t.size() < 8)
        t << QString();
    return t.mid(0, 8);
}

void LoadDefaultTimes()
{
    static const char *const h24[] = {"03:00", "07:00", "10:00", "13:00", "16:00", "18:00", "20:00", "22:00"};
    static const char *const ampm[] = {"3:00a", "7:00a", "10:00a", "1:00p",
                                       "4:00p", "6:00p", "8:00p",  "10:00p"};
    // Each of the eight cells is trimmed, and an empty or missing cell takes its default. The
    // AM/PM defaults apply only when nothing is stored at all, so a partly filled list keeps
    // 24-hour defaults.
    const QString stored = S("Default-Uhrzeiten");
    QStringList cells = SplitFields(stored);
    QString result;
    for (int i = 0; i < 8; ++i) {
        QString t = i < cells.size() ? cells[i].trimmed() : QString();
        if (t.isEmpty())
            t = QString::fromLatin1(Settings().amPm && stored.isEmpty() ? ampm[i] : h24[i]);
        // Every cell, the last included, is followed by "#". With nothing stored and 24-hour
        // display, the result is "03:00#07:00#...#22:00#".
        result += t + QLatin1Char('#');
    }
    Settings().defaultTimes = result;
}
