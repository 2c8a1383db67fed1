/*
 * Converts between stored rate texts and whole-number grid positions on four scales, where
 * position p means a rate of 3 - p / factor. Also holds the pump file's profiles, weekday table
 * and pump settings. The constructor only resolves the path, so read() must run before any query.
 * Each change builds a list of section/key writes, passes them to WriteKeysOnce in one call, and
 * then reads the file again, so the model matches the file whether or not the write succeeded.
 * Profile IDs double as numeric section names, and the "Profile" section lists them as ID-1 …
 * ID-Number.
 */
#include "pump/BasalProfiles.h"

#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/StoredText.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace
{
const QString kPump = QStringLiteral("Pump");
const QString kProfile = QStringLiteral("Profile");
const QString kWeekday = QStringLiteral("Profile per weekday");

// Exact decimal value of a rate text: sign, digits, optional "," or "." and digits, as
// numerator / 10^scale. False when the text does not begin with a number.
bool exactDecimal(const QString &text, long long &numerator, int &scale)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    long long n = 0;
    int digits = 0;
    scale = 0;
    bool any = false;
    bool big = false;
    // Only ASCII digits count; isDigit alone would also accept digits from other scripts, which
    // subtracting '0' cannot convert.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        any = true;
        if (n > 1000000) // far above any rate; only "above 3" matters
            big = true;
        else
            n = n * 10 + (t[i].unicode() - '0');
    }
    if (i < t.size() && (t[i] == QLatin1Char(',') || t[i] == QLatin1Char('.'))) {
        for (++i; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            any = true;
            // At most nine decimals are kept, and none once the whole part is big, so n and
            // 10^scale stay well within long long.
            if (digits < 9 && !big) {
                n = n * 10 + (t[i].unicode() - '0');
                ++scale;
                ++digits;
            }
        }
    }
    // A sign or separator with no digit, such as "-" or ",", is not a number.
    if (!any)
        return false;
    numerator = negative ? -n : n;
    return true;
}

long long pow10(int e)
{
    long long p = 1;
    while (e-- > 0)
        p *= 10;
    return p;
}

// a / b rounded to the nearest whole number, halves to even (b > 0).
long long divideHalfEven(long long a, long long b)
{
    // C++ division truncates toward zero. For a negative a, this step turns q into the floor and r
    // into 0 … b-1. Example: -5 / 2 gives q = -3, r = 1; the half then goes to the even q = -2.
    long long q = a / b;
    long long r = a % b;
    if (r < 0) {
        r += b;
        --q;
    }
    if (2 * r > b || (2 * r == b && (q & 1)))
        ++q;
    return q;
}

int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // A blank or non-numeric text counts as 0.
    return ok ? v : 0;
}
} // namespace

RateScale RateScale::of(int steps)
{
    // In every scale max = 3 * factor, so position 0 is rate 3 and position max is rate 0. Steps 0
    // to 3 give rate steps of 0.1, 0.05, 0.01 and 0.001.
    switch (steps) {
    case 1:
        return {1, 60, 20, 2};
    case 2:
        return {2, 300, 100, 2};
    case 3:
        return {3, 3000, 1000, 3};
    default:
        return {0, 30, 10, 1};
    }
}

bool IsRateText(const QString &rate)
{
    if (rate.trimmed().isEmpty())
        return true;
    long long n = 0;
    int s = 0;
    // exactDecimal alone accepts trailing text, and the pattern alone would accept "-" or "."; a
    // rate text must pass both checks.
    if (!exactDecimal(rate, n, s))
        return false;
    // Nothing but the number itself.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?[0-9]*([.,][0-9]*)?\\s*$"));
    return re.match(rate).hasMatch();
}

int RatePosition(const QString &rate, const RateScale &scale)
{
    if (rate.trimmed().isEmpty())
        return scale.middle();
    long long n = 0;
    int s = 0;
    if (!exactDecimal(rate, n, s))
        n = 0, s = 0;
    // (3 - n / 10^s) * factor = (3 * 10^s - n) * factor / 10^s
    const long long d = pow10(s);
    // Example on scale 0: "1,25" gives n = 125, d = 100, so (300 - 125) * 10 = 1750. Divided by
    // 100 this is 17.5, which goes to the even 18, a rate of 1.2.
    const long long pos = divideHalfEven((3 * d - n) * scale.factor, d);
    // A rate above 3 clamps to 0, and a negative rate clamps to max.
    return int(std::clamp<long long>(pos, 0, scale.max));
}

double RateValue(int position, const RateScale &scale)
{
    // Unlike RateText, the position is not clamped here.
    return double(3LL * scale.factor - position) / scale.factor;
}

QString RateText(int position, const RateScale &scale)
{
    return FormatNumberGrouped(RateValue(std::clamp(position, 0, scale.max), scale), scale.decimals);
}

double TotalOf(const std::array<int, 24> &positions, const RateScale &scale)
{
    // Adding whole units avoids rounding drift over 24 additions. Example: scale 0 with every
    // position at 15 gives 24 * 15 = 360 units, a total of 36.0.
    long long units = 0; // in 1/factor
    for (int p : positions)
        units += 3LL * scale.factor - std::clamp(p, 0, scale.max);
    return double(units) / scale.factor;
}

QString TotalText(const std::array<int, 24> &positions, const RateScale &scale)
{
    return FormatNumberGrouped(TotalOf(positions, scale), scale.decimals);
}

std::array<int, 24> PositionsOf(const QString &insulin, const RateScale &scale)
{
    std::array<int, 24> p;
    p.fill(scale.middle());
    // The "#" after the last rate written by InsulinText yields a 25th, empty cell, which the
    // bound of 24 skips.
    const QStringList cells = insulin.split(QLatin1Char('#'));
    for (int i = 0; i < 24 && i < cells.size(); ++i)
        p[size_t(i)] = RatePosition(cells[i], scale);
    return p;
}

QString InsulinText(const std::array<int, 24> &positions, const RateScale &scale)
{
    QString s;
    for (int p : positions)
        s += RateText(p, scale) + QLatin1Char('#');
    return s;
}

bool BasalProfile::isTemp() const
{
    return ParseBool(temp);
}

QString WeekdayName(int day)
{
    static const char *const names[] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                        "Freitag", "Samstag",  "Sonntag"};
    // Days outside 1..7 give Monday or Sunday. The German name goes to ProvidedText together with
    // the text number.
    day = std::clamp(day, 1, 7);
    return ProvidedText(700 + day, QString::fromUtf8(names[day - 1]));
}

void SortProfiles(QVector<BasalProfile> &profiles)
{
    // A stable sort keeps profiles whose names differ only in case in their list-number order from
    // read().
    std::stable_sort(profiles.begin(), profiles.end(), [](const BasalProfile &a, const BasalProfile &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

PumpFile::PumpFile(const QString &dataDirectory) : m_path(pathOf(dataDirectory)) {}

QString PumpFile::pathOf(const QString &dataDirectory)
{
    QString dir = dataDirectory;
    // An empty directory stays empty and gets no separator.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return Paths::ResolveCaseInsensitive(dir, QStringLiteral("GlykodoPump.dat"));
}

void PumpFile::read()
{
    // Resetting everything first means a missing file leaves an empty model rather than stale
    // data.
    profiles.clear();
    weekdayId.fill(QString());
    weekdaySum.fill(QString());
    maxSectionId = 0;
    m_storedNumber = 0;
    m_listKeys.clear();
    cIniFile ini(m_path);
    type = ini.Load(kPump, QStringLiteral("Type"));
    // Passing the value through RateScale::of turns any Steps outside 0..3 into 0.
    steps = RateScale::of(toInt(ini.Load(kPump, QStringLiteral("Steps")))).steps;
    // The list keys that exist, so that an absurd "Number" costs nothing.
    m_storedNumber = std::max(0, toInt(ini.Load(kProfile, QStringLiteral("Number"))));
    QVector<QPair<int, int>> listed; // n, ID
    QSet<int> seenN;
    for (const QString &key : ini.Keys(kProfile)) {
        if (!key.startsWith(QLatin1String("ID-"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = key.mid(3).toInt(&ok);
        // Keys are skipped when they are non-numeric, outside 1..Number, or repeat an n; "ID-2"
        // and "id-02" both give n = 2, and only the first is kept.
        if (!ok || n < 1 || n > m_storedNumber || seenN.contains(n))
            continue;
        seenN.insert(n);
        m_listKeys.append(n);
        listed.append({n, toInt(ini.Load(kProfile, key))});
    }
    // Sorting by n means the first listing of an ID wins in the next loop.
    std::sort(listed.begin(), listed.end());
    QSet<int> seenId;
    for (const auto &[n, id] : listed) {
        // An ID of 0 or less (also an emptied key) or a repeated ID is dropped.
        if (id <= 0 || seenId.contains(id))
            continue;
        seenId.insert(id);
        BasalProfile p;
        p.id = id;
        const QString sec = QString::number(id);
        p.name = ini.Load(sec, QStringLiteral("Name"));
        p.insulin = ini.Load(sec, QStringLiteral("Insulin"));
        p.remark = MultiLineFromStore(ini.Load(sec, QStringLiteral("Remark")));
        p.temp = ini.Load(sec, QStringLiteral("Temp"));
        p.sum = ini.Load(sec, QStringLiteral("Sum"));
        profiles.append(p);
    }
    SortProfiles(profiles);
    for (int i = 0; i < 7; ++i) {
        weekdayId[size_t(i)] = ini.Load(kWeekday, QString::number(i + 1));
        weekdaySum[size_t(i)] = ini.Load(kWeekday, QStringLiteral("Sum") + QString::number(i + 1));
    }
    // Numeric section names: a new profile must not inherit an old section's keys.
    QFile f(m_path);
    // The raw file is scanned for "[n]" headers, so sections no longer listed still count. An
    // unreadable file leaves maxSectionId at 0.
    if (f.open(QIODevice::ReadOnly)) {
        const QString text = DecodeIniBytes(f.readAll());
        for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
            const QStringView l = line.trimmed();
            if (l.size() > 2 && l.front() == QLatin1Char('[') && l.back() == QLatin1Char(']')) {
                bool ok = false;
                const int id = l.mid(1, l.size() - 2).trimmed().toInt(&ok);
                if (ok && id > maxSectionId)
                    maxSectionId = id;
            }
        }
    }
}

// The pointer points into `profiles`; every change runs read(), which clears that vector, so the
// pointer must not be kept past a change.
const BasalProfile *PumpFile::find(int id) const
{
    for (const BasalProfile &p : profiles)
        if (p.id == id)
            return &p;
    return nullptr;
}

int PumpFile::weekdayProfile(int day) const
{
    if (day < 1 || day > 7)
        return 0;
    // A blank, non-numeric or negative stored ID gives 0.
    return std::max(0, toInt(weekdayId[size_t(day - 1)]));
}

int PumpFile::nextId() const
{
    // Example: sections 1, 2 and 5 exist, and a weekday holds 7; the next ID is 8.
    int m = maxSectionId;
    for (const BasalProfile &p : profiles)
        m = std::max(m, p.id);
    for (int d = 1; d <= 7; ++d)
        m = std::max(m, weekdayProfile(d));
    return m + 1;
}

bool PumpFile::pumpeAktiv() const
{
    for (const QString &s : weekdaySum)
        if (!s.trimmed().isEmpty())
            return true;
    return false;
}

QString PumpFile::wochentagsProfil(int day) const
{
    if (day < 1 || day > 7)
        return {};
    const QString t = weekdaySum[size_t(day - 1)].trimmed();
    // A weekday whose Sum is blank gives an empty text even when an ID is stored.
    if (t.isEmpty())
        return {};
    return (t + QLatin1Char(':') + weekdayId[size_t(day - 1)]).trimmed();
}

QVector<BasalListEntry> PumpFile::basalList() const
{
    QVector<BasalListEntry> list;
    if (!pumpeAktiv())
        return list;
    for (const BasalProfile &p : profiles) {
        // Temporary profiles are left out; the single temporary-rate entry below stands for them.
        if (p.isTemp())
            continue;
        list.append({p.name + QStringLiteral(" (") + p.sum + QLatin1Char(')'), p.id, p.sum.trimmed(), false});
    }
    list.append(
        {QLatin1Char('[') + ProvidedText(575, QString::fromUtf8("Temporäre Basalrate")) + QLatin1Char(']'), 0,
         QString(), true});
    const QPair<int, const char *> codes[] = {{571, "KW - Katheterwechsel"},
                                              {572, "AW - Ampullenwechsel"},
                                              {573, "BW - Batteriewechsel"},
                                              {584, "PAb - Pumpe abgelegt"},
                                              {585, "PAn - Pumpe angelegt"}};
    for (const auto &[id, text] : codes) {
        const QString t = ProvidedText(id, QString::fromUtf8(text));
        const qsizetype dash = t.indexOf(QStringLiteral(" - "));
        // The entry enters the text before " - ", so "KW - Katheterwechsel" enters "KW"; a text
        // with no " - " enters whole.
        list.append({t, 0, dash >= 0 ? t.left(dash) : t, false});
    }
    std::stable_sort(list.begin(), list.end(), [](const BasalListEntry &a, const BasalListEntry &b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    return list;
}

int PumpFile::weekdayConflict(int id, const std::array<bool, 7> &days) const
{
    for (int d = 1; d <= 7; ++d) {
        // Only selected days with a stored ID are checked. Holding this same ID, or an ID with no
        // profile, is no conflict. The first such day from Monday on is returned.
        if (!days[size_t(d - 1)] || weekdayId[size_t(d - 1)].trimmed().isEmpty())
            continue;
        const int stored = weekdayProfile(d);
        if (stored != id && find(stored))
            return d;
    }
    return 0;
}

bool PumpFile::write(const QVector<SectionKeyWrite> &w)
{
    const bool ok = WriteKeysOnce(m_path, w);
    read(); // the model shows what the file holds, written or not
    return ok;
}

void PumpFile::appendList(const QVector<BasalProfile> &list, QVector<SectionKeyWrite> &w) const
{
    // Number and ID-1 … ID-n are rewritten in list order.
    w.append({kProfile, QStringLiteral("Number"), QString::number(list.size())});
    for (int n = 0; n < list.size(); ++n)
        w.append({kProfile, QStringLiteral("ID-") + QString::number(n + 1), QString::number(list[n].id)});
    // List keys beyond the new end no longer name a profile.
    for (int n : m_listKeys)
        if (n > list.size())
            w.append({kProfile, QStringLiteral("ID-") + QString::number(n), QString()});
}

bool PumpFile::saveProfile(const QString &pumpType, const ProfileSave &p)
{
    const RateScale sc = scale();
    const QString sec = QString::number(p.id);
    // The same total text goes to the profile's Sum and to the Sum of every weekday it is
    // assigned.
    const QString total = TotalText(p.positions, sc);
    QVector<SectionKeyWrite> w;
    w.append({kPump, QStringLiteral("Type"), SingleLineForStore(pumpType)});
    w.append({sec, QStringLiteral("Name"), SingleLineForStore(p.name)});
    w.append({sec, QStringLiteral("Insulin"), InsulinText(p.positions, sc)});
    w.append({sec, QStringLiteral("Remark"), MultiLineForStore(p.remark)});
    w.append({sec, QStringLiteral("Temp"), p.temp ? QStringLiteral("1") : QStringLiteral("0")});
    w.append({sec, QStringLiteral("Sum"), total});
    for (int d = 1; d <= 7; ++d) {
        const QString day = QString::number(d);
        // Selected days take this profile even when another profile holds them. Unselected days
        // are cleared only if they held this profile; other days stay as they are.
        if (p.days[size_t(d - 1)]) {
            w.append({kWeekday, day, sec});
            w.append({kWeekday, QStringLiteral("Sum") + day, total});
        } else if (weekdayProfile(d) == p.id) {
            w.append({kWeekday, day, QString()});
            w.append({kWeekday, QStringLiteral("Sum") + day, QString()});
        }
    }
    return write(w);
}

int PumpFile::addProfile(const QString &name, int copyFrom)
{
    // Taking an ID above every section in the file ensures the new profile inherits no old keys.
    // Only Name and Insulin are written.
    const int id = nextId();
    QVector<BasalProfile> list = profiles;
    BasalProfile p;
    p.id = id;
    p.name = SingleLineForStore(name).trimmed();
    // With no source, or an unknown one, Insulin stays empty, and PositionsOf reads that as the
    // middle of the scale for every hour.
    if (const BasalProfile *src = copyFrom > 0 ? find(copyFrom) : nullptr)
        p.insulin = src->insulin;
    list.append(p);
    SortProfiles(list);
    QVector<SectionKeyWrite> w;
    appendList(list, w);
    const QString sec = QString::number(id);
    w.append({sec, QStringLiteral("Name"), p.name});
    w.append({sec, QStringLiteral("Insulin"), p.insulin});
    return write(w) ? id : 0;
}

bool PumpFile::renameProfile(int id, const QString &name)
{
    if (!find(id))
        return false;
    // Only Name changes; the next read() sorts the list by the new name.
    return write({{QString::number(id), QStringLiteral("Name"), SingleLineForStore(name).trimmed()}});
}

bool PumpFile::deleteProfile(int id)
{
    if (!find(id))
        return false;
    // The profile's section keys stay in the file. maxSectionId still counts that section, so the
    // ID is not handed out again.
    QVector<BasalProfile> list = profiles;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const BasalProfile &p) { return p.id == id; }),
               list.end());
    QVector<SectionKeyWrite> w;
    appendList(list, w);
    for (int d = 1; d <= 7; ++d)
        if (weekdayProfile(d) == id) {
            w.append({kWeekday, QString::number(d), QString()});
            w.append({kWeekday, QStringLiteral("Sum") + QString::number(d), QString()});
        }
    return write(w);
}

int PumpFile::addTempProfile(const QDate &day)
{
    // QDate numbers days 1 = Monday, as the weekday table does; a day with no weekday profile
    // copies nothing.
    return addProfile(QStringLiteral("Temp ") + day.toString(QStringLiteral("yyyy.MM.dd")),
                      weekdayProfile(day.dayOfWeek()));
}

QString TempEnteredText(const std::array<int, 24> &positions, const RateScale &scale)
{
    // The total is rounded to one decimal whatever the scale's decimal places are.
    return NumberText(RoundHalfUp(TotalOf(positions, scale), 1));
}

bool PumpFile::setSteps(int s)
{
    // Stored Insulin texts are rates, not positions, so after a change of scale they are read on
    // the new scale, rounded to its steps.
    return write({{kPump, QStringLiteral("Steps"), QString::number(RateScale::of(s).steps)}});
}

bool PumpFile::setType(const QString &pumpType)
{
    return write({{kPump, QStringLiteral("Type"), SingleLineForStore(pumpType)}});
}

bool PumpeAktiv(const QString &dataDirectory)
{
    // Uses the same test as pumpeAktiv, but loads only the seven Sum keys.
    cIniFile ini(PumpFile::pathOf(dataDirectory));
    for (int i = 1; i <= 7; ++i)
        if (!ini.Load(kWeekday, QStringLiteral("Sum") + QString::number(i)).trimmed().isEmpty())
            return true;
    return false;
}
