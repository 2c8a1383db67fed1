#pragma once
// The patient profile "GlykodoProfile.dat": diabetes type, insulin and tablet lists with the
// ones in use, glucose unit and target range, correction rules, BE factors, weight, chart
// limits and the start times of the measurement slots. ReadProfile gives the values as the
// profile page shows them (defaults and repairs applied); WriteProfile stores them in one
// atomic rewrite. Both are model code; the page (src/profile) binds them to its controls.
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

struct InsulinEntry {
    QString name;
    int duration = 0; // hours of action (bolus insulins)
    bool operator==(const InsulinEntry &o) const = default;
};

// Indices of the seven measurement slots (section "Zeiten").
enum MeasurementSlot {
    SlotBeforeBreakfast,
    SlotAfterBreakfast,
    SlotBeforeLunch,
    SlotAfterLunch,
    SlotBeforeDinner,
    SlotAfterDinner,
    SlotNight
};
// Profile keys of the slots, in slot order, and their default start times.
extern const std::array<const char *, 7> kSlotKeys;
extern const std::array<const char *, 7> kSlotDefaults;

struct ProfileData {
    bool type1 = true;
    QString name;                        // "Allgemein" / "Name"
    QVector<InsulinEntry> basalInsulins; // "Basis-Insuline"
    QVector<InsulinEntry> bolusInsulins; // "Bolus-Insuline"
    QStringList tablets;                 // "Tabletten", names without the list's leading blank
    // Selected insulins as they appear in the lists (a tablet carries its leading blank).
    QString basal, basal2, bolus, bolus2;
    QString unit = QStringLiteral("mg/dl");
    QString targetMin, targetMax;      // as shown
    std::array<QString, 3> correction; // morning, midday, evening, as shown
    std::array<QString, 3> beFactor;   // morning, midday, evening, as shown
    QString weight;                    // as shown
    double chartMin = 50, chartMax = 200, hba1cLimit = 7, insulinPerKg = 1;
    std::array<QString, 7> slotTimes; // "hh:mm" as stored
    QString handheldFolder;           // "CE-Sync" / "Datenverzeichnis"
    QString lastUpd;                  // "Ce-Sync" / "LastUpd"
};

// "<dataDirectory>/GlykodoProfile.dat".
QString ProfilePathOf(const QString &dataDirectory);

// Reads the profile; with writeDefaults the default insulin (and, for type 2, tablet) lists are
// written into a profile that lacks them, as the first read of a new patient does.
// Sets ValueSettings().profileUnit.
ProfileData ReadProfile(const QString &path, bool writeDefaults = true);

// Tablets of the profile (writes the default list first when there is none and writeDefaults).
QStringList ReadTablets(const QString &path, bool writeDefaults = true);
// The default lists.
QVector<InsulinEntry> DefaultBasalInsulins();
QVector<InsulinEntry> DefaultBolusInsulins();
QStringList DefaultTablets();

// Writes the profile. A weight above 0 that differs from the stored one also goes into today's
// month file of the profile's folder (weight history). Sets ValueSettings().profileUnit. False when the file
// could not be written.
bool WriteProfile(const QString &path, const ProfileData &data);

// Saves one insulin or tablet list (section "Basis-Insuline", "Bolus-Insuline" or
// "Tabletten"): "Anzahl", then "<n>-Name" (and "<n>-Wirkdauer" for bolus insulins).
bool WriteInsulinList(const QString &path, const QString &section, const QVector<InsulinEntry> &entries);

// The fields that change with the glucose unit.
struct UnitFields {
    QString targetMin, targetMax;
    std::array<QString, 3> correction;
    QString chartMin, chartMax;
};
// Converts the fields into `newUnit` when they are still in the other one (mg/dl values have
// a target minimum above 35; mmol/l values a target maximum below 35). Returns true when
// converted. To mmol/l: / 18.0182, one decimal half up. To mg/dl: * 18.0182, whole numbers
// (halves to even), the target range further to the nearest multiple of 5.
bool ConvertUnitFields(UnitFields &fields, const QString &newUnit);

// Tooltip ranges of the statistics' slot options: seven slots "start-end" and "Alle Zeiten".
QStringList SlotRanges(const std::array<QString, 7> &slotTimes);

// A stored insulin selection ("_" for a leading blank) to the list text, and back.
QString SelectionFromStore(const QString &stored);
QString SelectionToStore(const QString &listText);
// The entry of `names` that a stored selection means (empty when none).
QString MatchSelection(const QStringList &names, const QString &stored);
