#pragma once
// The pump file "GlykodoPump.dat": basal-rate profiles (24 hourly rates on a scroll-bar grid),
// the pump type, the rate scale and the weekday assignment. The pump dialog, the command line,
// the statistics and the day sheet's pump mode all read and write it through this model.
// Every change is one atomic write of all its keys.
#include <QDate>
#include <QString>
#include <QVector>
#include <array>

// One of the four rate scales: a rate is 3 - position / factor, positions 0 ... max.
struct RateScale {
    int steps = 0;                  // "Steps" 0..3
    int max = 30;                   // SkalaMax
    int factor = 10;                // SkalaFaktor
    int decimals = 1;               // SkalaStellen
    static RateScale of(int steps); // outside 0..3 reads as 0
    int middle() const { return max / 2; }
    int largeChange() const { return max / 6; }
};

// Grid position of a rate text: (3 - rate) * factor in exact decimals, halves to even, kept
// within 0 ... max. An empty (or blank) text is the middle of the scale. A text without a
// leading number reads as 0 (as the stored files have always been read).
int RatePosition(const QString &rate, const RateScale &scale);
// True when the text is empty or a number with "," or "." as decimal separator.
bool IsRateText(const QString &rate);
// The rate a position stands for, formatted with the scale's decimals (locale separator).
QString RateText(int position, const RateScale &scale);
double RateValue(int position, const RateScale &scale);
// Daily total of 24 positions, exact, and as text with the scale's decimals.
double TotalOf(const std::array<int, 24> &positions, const RateScale &scale);
QString TotalText(const std::array<int, 24> &positions, const RateScale &scale);
// The 24 positions of a stored "Insulin" value (missing cells: middle; more than 24 ignored).
std::array<int, 24> PositionsOf(const QString &insulin, const RateScale &scale);
// The stored "Insulin" value of 24 positions: each rate followed by "#".
QString InsulinText(const std::array<int, 24> &positions, const RateScale &scale);

struct BasalProfile {
    int id = 0;
    QString name;    // "Name"
    QString insulin; // "Insulin" as stored
    QString remark;  // "Remark" with "||" turned into line breaks
    QString temp;    // "Temp" as stored
    QString sum;     // "Sum" as stored
    bool isTemp() const;
};

// The weekday names Monday ... Sunday (language texts 701-707).
QString WeekdayName(int day); // 1 = Monday

// One entry of the day sheet's basal pick list.
struct BasalListEntry {
    QString text;    // what the list shows
    int id = 0;      // profile ID; 0 for the temporary rate and the codes
    QString entered; // what choosing it enters: the profile's Sum, the code, "" for the temporary rate
    bool tempEntry = false;
};

class PumpFile
{
  public:
    explicit PumpFile(const QString &dataDirectory);
    static QString pathOf(const QString &dataDirectory);
    QString path() const { return m_path; }

    // Reads the whole file (a missing file reads as empty).
    void read();

    QString type;
    int steps = 0;
    RateScale scale() const { return RateScale::of(steps); }
    // Profiles in list order (by name without regard to case); each listed ID once.
    QVector<BasalProfile> profiles;
    // Weekday table, index 0 = Monday: the stored ID text and "Sum".
    std::array<QString, 7> weekdayId;
    std::array<QString, 7> weekdaySum;
    int maxSectionId = 0; // largest numeric section name in the file

    const BasalProfile *find(int id) const;
    int weekdayProfile(int day) const; // 1 = Monday; 0 = none
    // The ID a new profile gets: one above every ID listed, used as a section or on a weekday.
    int nextId() const;

    // Pump mode: a weekday holds a non-empty "Sum".
    bool pumpeAktiv() const;
    // Weekday i (1 = Monday) as the day sheet keeps it: "Sum:ID", the Sum alone or empty.
    QString wochentagsProfil(int day) const;
    // The basal pick list, sorted by text without regard to case (empty unless pump mode).
    QVector<BasalListEntry> basalList() const;

    // --- changes; each is one atomic write, false when the file could not be written ---
    // The weekday (1..7) among `days` that another existing profile holds, 0 when none.
    int weekdayConflict(int id, const std::array<bool, 7> &days) const;
    struct ProfileSave {
        int id = 0;
        QString name;
        std::array<int, 24> positions{};
        QString remark;
        bool temp = false;
        std::array<bool, 7> days{};
    };
    bool saveProfile(const QString &pumpType, const ProfileSave &p);
    // Adds a profile, copying "Insulin" of `copyFrom` (0: none). Returns the new ID, 0 on failure.
    int addProfile(const QString &name, int copyFrom);
    bool renameProfile(int id, const QString &name);
    // Removes the profile from the list and clears every weekday that holds it.
    bool deleteProfile(int id);
    // A one-day temporary rate for `day`: a new profile "Temp yyyy.MM.dd" with the rates of the
    // day's weekday profile (none: every hour in the middle of the scale). Returns its ID, 0 on
    // failure. Accepting it saves it with "Temp" 1 and no weekday; cancelling deletes it.
    int addTempProfile(const QDate &day);
    bool setSteps(int steps);
    bool setType(const QString &pumpType);

  private:
    void appendList(const QVector<BasalProfile> &list, QVector<struct SectionKeyWrite> &w) const;
    bool write(const QVector<struct SectionKeyWrite> &w);
    QString m_path;
    int m_storedNumber = 0;
    QVector<int> m_listKeys; // n of the "ID-n" keys within "Number"
};

// Pump mode of a data directory without reading the profiles (statistics, reports).
bool PumpeAktiv(const QString &dataDirectory);

// What the day sheet enters for an accepted temporary rate: its total rounded to 1 decimal.
QString TempEnteredText(const std::array<int, 24> &positions, const RateScale &scale);

// Helper for tests and the list order: sorts profiles by name without regard to case.
void SortProfiles(QVector<BasalProfile> &profiles);
