#include "store/MonthFile.h"

#include "store/Clock.h"
#include "store/CodePage.h"
#include "store/DayGrid.h"
#include "store/DeletionRecords.h"
#include "store/Settings.h"
#include "store/StoredText.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace
{

// Keeps a trailing hypoglycaemia mark ("-" or "--") of a glucose cell.
QString hypoMark(const QString &cell)
{
    if (cell.endsWith(QLatin1String("--")))
        return QStringLiteral("--");
    if (cell.endsWith(QLatin1Char('-')))
        return QStringLiteral("-");
    return {};
}

// A glucose cell as the day sheet shows it: 0 or unreadable shows empty; with the automatic
// conversion on, a number is converted from the day's unit into the profile unit.
QString shownGlucose(const QString &cell, const QString &fromUnit, bool convert)
{
    const QString c = cell.trimmed();
    if (c.isEmpty())
        return {};
    if (c == QLatin1String("-") || c == QLatin1String("--"))
        return c;
    const double v = ParseGlucose(c);
    if (v == 0 || !std::isfinite(v))
        return {};
    if (!convert || fromUnit == ValueSettings().profileUnit)
        return cell;
    const float converted = ConvertGlucose(v, ValueSettings().profileUnit, fromUnit);
    return NumberText(QString::number(converted, 'g', 7).toDouble()) + hypoMark(c);
}

QString timesKey(const QString &base)
{
    return base + QStringLiteral("-Zeiten");
}

// Filled header times of sheet `sheet` (FillTimes chained from the first sheet), and the
// last time, which seeds the next sheet.
DayRow sheetTimes(const MonthFileReader &r, int day, int sheet, const DayRow &defaults, QString *last)
{
    DayRow first = SplitRow(r.value(timesKey(SheetBaseKey(day, 0))));
    for (int i = 0; i < kColumns; ++i)
        if (first[i].trimmed().isEmpty())
            first[i] = defaults[i];
    if (sheet == 0) {
        *last = first[7];
        return first;
    }
    QString prev = first[7];
    DayRow filled;
    for (int k = 1; k <= sheet; ++k) {
        DayRow raw = SplitRow(r.value(timesKey(SheetBaseKey(day, k))));
        filled = SplitRow(FillTimes(JoinRow(raw), prev));
    }
    *last = prev;
    return filled;
}

// A row as stored: each cell single-line (a line break would cut the row's line).
QString rowForStore(const DayRow &cells)
{
    DayRow c = cells;
    for (QString &cell : c)
        cell = SingleLineForStore(cell);
    return RowValue(c);
}

// What the store's reader gives back for a written value: the store's line guard, the code
// page of the file (characters it lacks become "?"), blanks and one pair of quotes removed, at
// most 9999 characters.
QString readBackForm(const QString &written)
{
    QString v = CodePage::decode(CodePage::encode(SingleLineForStore(written))).trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v.left(9999);
}
// The same for a value as the store's parser gave it (blanks and quotes already removed).
QString parsedForm(const QString &parsed)
{
    return CodePage::decode(CodePage::encode(parsed)).left(9999);
}

} // namespace

MonthFileLocation MonthFileOf(const QDate &date)
{
    return MonthFileOf(date, Paths::DataDirectory());
}

MonthFileLocation MonthFileOf(const QDate &date, const QString &dataDirectory)
{
    QString dir = dataDirectory;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    MonthFileLocation loc;
    loc.path = dir + QStringLiteral("GlykodoData%1-%2.dat")
                         .arg(date.year(), 4, 10, QLatin1Char('0'))
                         .arg(date.month(), 2, 10, QLatin1Char('0'));
    loc.section = QString::number(date.month());
    loc.dayKey = QString::number(date.day());
    return loc;
}

QString SheetBaseKey(int day, int sheet)
{
    return sheet > 0 ? QStringLiteral("%1-%2").arg(day).arg(sheet) : QString::number(day);
}

DayRow SplitRow(const QString &value)
{
    // Cells end in "#"; the last one's mark is optional. Cut in place: bulk readers split
    // every row of every day.
    DayRow row;
    QStringView v(value);
    if (v.endsWith(QLatin1Char('#')))
        v.chop(1);
    if (value.isEmpty())
        return row;
    qsizetype start = 0;
    for (int i = 0; i < kColumns; ++i) {
        const qsizetype mark = v.indexOf(QLatin1Char('#'), start);
        row[i] = v.mid(start, (mark < 0 ? v.size() : mark) - start).toString();
        if (mark < 0)
            break;
        start = mark + 1;
    }
    return row;
}

QString JoinRow(const DayRow &cells)
{
    QString s;
    for (const QString &c : cells) {
        s += c;
        s += QLatin1Char('#');
    }
    return s;
}

bool RowIsEmpty(const DayRow &cells)
{
    for (const QString &c : cells)
        if (!c.isEmpty())
            return false;
    return true;
}

QString RowValue(const DayRow &cells)
{
    return RowIsEmpty(cells) ? QString() : JoinRow(cells);
}

DayRow DefaultTimes()
{
    static const char *const k24[8] = {"03:00", "07:00", "10:00", "13:00",
                                       "16:00", "18:00", "20:00", "22:00"};
    static const char *const kAmPm[8] = {"3:00a", "7:00a", "10:00a", "1:00p",
                                         "4:00p", "6:00p", "8:00p",  "10:00p"};
    const QString setting = Settings().defaultTimes;
    const bool useAmPm = setting.trimmed().isEmpty() && ValueSettings().amPm;
    DayRow row;
    for (int i = 0; i < kColumns; ++i)
        row[i] = QString::fromLatin1(useAmPm ? kAmPm[i] : k24[i]);
    const DayRow custom = SplitRow(setting);
    for (int i = 0; i < kColumns; ++i)
        if (!custom[i].trimmed().isEmpty())
            row[i] = custom[i].trimmed();
    return row;
}

int ExtraSheetsOf(const QString &storedValue, const QStringList &sectionKeys, int day)
{
    const double v = NumericValue(storedValue);
    if (!std::isfinite(v) || v <= 0)
        return 0;
    if (v <= kMaxExtraSheets)
        return int(v);
    // Damaged count: trust the sheets that really have keys.
    const QString prefix = QString::number(day) + QLatin1Char('-');
    int highest = 0;
    for (const QString &k : sectionKeys) {
        if (!k.startsWith(prefix))
            continue;
        const QStringView rest = QStringView(k).mid(prefix.size());
        qsizetype n = 0;
        while (n < rest.size() && rest[n].isDigit())
            ++n;
        if (n == 0 || n > 3)
            continue;
        highest = qMax(highest, rest.left(n).toInt());
    }
    return qMin(highest, kMaxExtraSheets);
}

bool MonthFileReader::open(const QString &path, const QString &section)
{
    m_values.clear();
    m_keys.clear();
    m_handheld = false;
    if (!QFileInfo(path).isFile())
        return false;
    // The store reads desktop and handheld files alike, each section whole.
    cIniFile store(path);
    m_handheld = store.IsUnicode();
    const QStringList keys = store.Keys(section);
    m_values.reserve(keys.size());
    m_keys.reserve(keys.size());
    for (const QString &k : keys) {
        const QString lower = k.toLower();
        if (m_values.contains(lower))
            continue;
        m_values.insert(lower, store.Load(section, k));
        m_keys << k;
    }
    return true;
}

namespace
{

// The keys of a day, by their suffix after the day or sheet number ("5", "5-Zeiten", "5-2-BE",
// "5-NS"); the last two belong to the day (sheet 0) only.
enum DayField {
    FieldGlucose,
    FieldTimes,
    FieldAcetone,
    FieldBE,
    FieldBolus,
    FieldBasal,
    FieldPressure,
    FieldRemark,
    FieldLastUpd,
    FieldSheets,
    FieldWeight,
    DayFields
};
// Lower case, as the lookups compare.
const char *const kFieldSuffix[DayFields] = {"",           "-zeiten", "-aceton",  "-be", "-bolus", "-basis",
                                             "-blutdruck", "-bem",    "-lastupd", "-ns", "-gew"};

// One day record from value(sheet, field); the one place that knows which key fills what.
template <typename Lookup> DayRecord assembleDay(int day, const QStringList &keys, const Lookup &value)
{
    DayRecord rec;
    rec.day = day;
    rec.extraSheets = ExtraSheetsOf(value(0, FieldSheets), keys, day);
    rec.weight = value(0, FieldWeight);
    rec.sheets.resize(rec.extraSheets + 1);
    for (int s = 0; s <= rec.extraSheets; ++s) {
        SheetRecord &sh = rec.sheets[s];
        sh.rows[RowTimes] = SplitRow(value(s, FieldTimes));
        sh.rows[RowGlucose] = SplitRow(value(s, FieldGlucose));
        sh.rows[RowAcetone] = SplitRow(value(s, FieldAcetone));
        sh.rows[RowBE] = SplitRow(value(s, FieldBE));
        sh.rows[RowBolus] = SplitRow(value(s, FieldBolus));
        sh.rows[RowBasal] = SplitRow(value(s, FieldBasal));
        sh.rows[RowPressure] = SplitRow(value(s, FieldPressure));
        sh.remark = MultiLineFromStore(value(s, FieldRemark));
        sh.lastUpd = value(s, FieldLastUpd);
    }
    return rec;
}

// The field of a key's suffix (without its "-"), or -1.
int fieldOfSuffix(QStringView suffix, bool ofDay)
{
    for (int f = FieldTimes; f < DayFields; ++f)
        if ((ofDay || f < FieldSheets) &&
            suffix.compare(QLatin1String(kFieldSuffix[f] + 1), Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

// A number as QString::number writes it (no sign, no leading zero), or -1.
int plainNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 3 || digits[0] == QLatin1Char('0'))
        return -1;
    int v = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

DayRecord ReadDayRecord(const MonthFileReader &r, int day)
{
    // Keys spelled in lower case already (day and sheet numbers are digits), so no lookup
    // has to fold them.
    return assembleDay(day, r.keys(), [&r, day](int sheet, int field) {
        return r.lowerValue(SheetBaseKey(day, sheet) + QLatin1String(kFieldSuffix[field]));
    });
}

// One pass over the section's keys, each placed by its day, sheet and field: the same values
// ReadDayRecord finds through its lookups (first of case-variant keys wins), without a
// string table per month.
QVector<DayRecord> ReadMonthDays(const QString &path, int month)
{
    QVector<DayRecord> days;
    if (!QFileInfo(path).isFile())
        return days;
    cIniFile store(path);
    const QString section = QString::number(month);
    const QStringList keys = store.Keys(section);
    QHash<int, QString> values;
    values.reserve(keys.size());
    bool present[32] = {};
    for (const QString &k : keys) {
        // Which days have keys at all: the leading number of each key.
        qsizetype n = 0;
        while (n < k.size() && k[n].isDigit() && n < 3)
            ++n;
        const int leading = n ? QStringView(k).left(n).toInt() : 0;
        if (leading >= 1 && leading <= 31 && (n == k.size() || k[n] == QLatin1Char('-')))
            present[leading] = true;
        // Where ReadDayRecord would look it up: "D", "D-Suffix", "D-S", "D-S-Suffix".
        const QStringView key(k);
        const qsizetype dash = key.indexOf(QLatin1Char('-'));
        const int day = plainNumber(dash < 0 ? key : key.left(dash));
        if (day < 1 || day > 31)
            continue;
        int sheet = 0, field = FieldGlucose;
        if (dash >= 0) {
            const QStringView rest = key.mid(dash + 1);
            const qsizetype dash2 = rest.indexOf(QLatin1Char('-'));
            const int s = plainNumber(dash2 < 0 ? rest : rest.left(dash2));
            if (s >= 1) {
                sheet = s;
                field = dash2 < 0 ? FieldGlucose : fieldOfSuffix(rest.mid(dash2 + 1), false);
            } else {
                field = fieldOfSuffix(rest, true);
            }
        }
        if (field < 0 || sheet > kMaxExtraSheets)
            continue;
        const int code = (day * (kMaxExtraSheets + 1) + sheet) * DayFields + field;
        if (!values.contains(code))
            values.insert(code, store.Load(section, k));
    }
    for (int day = 1; day <= 31; ++day)
        if (present[day])
            days.append(assembleDay(day, keys, [&values, day](int sheet, int field) {
                return values.value((day * (kMaxExtraSheets + 1) + sheet) * DayFields + field);
            }));
    return days;
}

QVector<DayRecord> ReadMonthDays(int year, int month, const QString &dataDirectory)
{
    return ReadMonthDays(MonthFileOf(QDate(year, month, 1), dataDirectory).path, month);
}

void LoadDay(DaySheetState &state, const LoadDayOptions &options)
{
    const MonthFileLocation loc = MonthFileOf(state.date);
    const MonthFileReader r(loc.path, loc.section);
    const int day = state.date.day();
    if (RowIsEmpty(state.defaultTimes))
        state.defaultTimes = DefaultTimes();
    state.sheet = qBound(0, state.sheet, kMaxExtraSheets);
    state.extraSheets =
        qMax(ExtraSheetsOf(r.value(loc.dayKey + QStringLiteral("-NS")), r.keys(), day), state.sheet);
    const QString base = SheetBaseKey(day, state.sheet);

    // Glucose, converted into the profile's unit when the option is on.
    const DayRow stored = SplitRow(r.value(base));
    const bool convert = ValueSettings().convertUnits;
    const QString unit = convert ? DetectUnit(QStringList(stored.begin(), stored.end())) : QString();
    for (int i = 0; i < kColumns; ++i)
        state.rows[RowGlucose][i] = shownGlucose(stored[i], unit, convert);

    state.remark = MultiLineFromStore(r.value(base + QStringLiteral("-Bem")));

    QString last;
    const DayRow times = sheetTimes(r, day, state.sheet, state.defaultTimes, &last);
    for (int i = 0; i < kColumns; ++i) {
        const QString t = times[i].trimmed().isEmpty() ? state.defaultTimes[i] : times[i];
        state.rows[RowTimes][i] = FormatTime(t);
    }

    state.rows[RowAcetone] = SplitRow(r.value(base + QStringLiteral("-Aceton")));
    state.rows[RowBE] = SplitRow(r.value(base + QStringLiteral("-BE")));
    state.rows[RowBolus] = SplitRow(r.value(base + QStringLiteral("-Bolus")));
    state.rows[RowBasal] = SplitRow(r.value(base + QStringLiteral("-Basis")));
    state.rows[RowPressure] = SplitRow(r.value(base + QStringLiteral("-Blutdruck")));
    state.basalProfile = 0;
    state.basalProfileColumn = -1;
    if (options.pumpMode) {
        for (int i = 0; i < kColumns; ++i) {
            QString &cell = state.rows[RowBasal][i];
            const qsizetype colon = cell.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            state.basalProfile = int(WholeNumber(cell.mid(colon + 1)));
            state.basalProfileColumn = i;
            cell.truncate(colon);
        }
    }
    state.loadedRows = state.rows;
    state.loadedRemark = state.remark;
    state.clearChanged();
}

bool SaveDay(DaySheetState &state, const SaveDayOptions &options)
{
    const MonthFileLocation loc = MonthFileOf(state.date);
    const QString base = state.baseKey();
    DeletionFile deletions(Paths::DataDirectory());

    KeyWrites writes;
    writes.append({loc.dayKey + QStringLiteral("-NS"), QString::number(state.extraSheets)});
    if (state.extraSheets > 0)
        RecordSheetRemoval(state, false, deletions);

    static const struct {
        int row;
        const char *suffix;
    } kOrder[] = {{RowAcetone, "-Aceton"}, {RowBE, "-BE"}, {RowBolus, "-Bolus"}, {RowBasal, "-Basis"}};

    RecordRowDeletions(state, RowTimes + 1, state.rows[RowTimes], deletions);
    DayRow times = state.rows[RowTimes];
    for (QString &t : times)
        t = SingleLineForStore(t);
    writes.append({base + QStringLiteral("-Zeiten"), JoinRow(times)});
    for (const auto &o : kOrder) {
        DayRow cells = state.rows[o.row];
        RecordRowDeletions(state, o.row + 1, cells, deletions);
        if (o.row == RowBasal && options.pumpMode && state.basalProfileColumn >= 0 &&
            state.basalProfileColumn < kColumns && state.basalProfile != 0 &&
            !cells[state.basalProfileColumn].isEmpty())
            cells[state.basalProfileColumn] += QLatin1Char(':') + QString::number(state.basalProfile);
        writes.append({base + QString::fromLatin1(o.suffix), rowForStore(cells)});
    }
    RecordRemarkDeletion(state, state.remark, deletions);
    writes.append({base + QStringLiteral("-Bem"), MultiLineForStore(state.remark)});
    RecordRowDeletions(state, RowPressure + 1, state.rows[RowPressure], deletions);
    writes.append({base + QStringLiteral("-Blutdruck"), rowForStore(state.rows[RowPressure])});
    RecordRowDeletions(state, RowGlucose + 1, state.rows[RowGlucose], deletions);
    writes.append({base, rowForStore(state.rows[RowGlucose])});

    // Weight history lives on the day itself, whatever sheet is shown.
    if (state.date.day() == 1 && ParseNumber(options.profileWeight) > 0)
        writes.append({loc.dayKey + QStringLiteral("-Gew"), SingleLineForStore(options.profileWeight)});
    if (!options.skipTimeStamp) {
        const QDateTime t = options.changeTime.isValid() ? options.changeTime : Clock::now();
        writes.append({base + QStringLiteral("-LastUpd"), FormatTimeStamp(t, true)});
    }

    // Only what really reached the disk counts as saved; deletion records follow the data.
    if (!WriteKeysOnce(loc.path, loc.section, writes))
        return false;
    deletions.save();
    state.clearChanged();
    return true;
}

bool WriteKeysOnce(const QString &path, const QString &section, const KeyWrites &writes)
{
    QVector<SectionKeyWrite> all;
    all.reserve(writes.size());
    for (const auto &w : writes)
        all.append({section, w.first, w.second});
    return WriteKeysOnce(path, all);
}

bool WriteKeysOnce(const QString &path, const QVector<SectionKeyWrite> &writes)
{
    if (writes.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // What each key must read back as once everything is written (a later write of the same
    // key wins).
    QHash<QString, QHash<QString, QString>> finalValues;
    for (const auto &w : writes)
        finalValues[w.section.toLower()].insert(w.key.toLower(), readBackForm(w.value));
    cIniFile store(path);
    qsizetype first = 0;
    if (store.IsUnicode()) {
        // A handheld file turns into a desktop file with its first write.
        store.Save(writes[0].section, writes[0].key, writes[0].value);
        first = 1;
    }
    store.BeginBatch();
    for (qsizetype i = first; i < writes.size(); ++i)
        store.Save(writes[i].section, writes[i].key, writes[i].value);
    if (store.InBatch()) {
        // Check the new text before it replaces the file: a value that would not read back
        // leaves the file as it was.
        for (auto s = finalValues.cbegin(); s != finalValues.cend(); ++s)
            for (auto it = s->cbegin(); it != s->cend(); ++it)
                if (parsedForm(store.Load(s.key(), it.key())) != it.value()) {
                    store.CancelBatch();
                    return false;
                }
        if (!store.CommitBatch())
            return false;
    }
    // Check every written value against a fresh read of the file (only the written keys are
    // looked up: a long deletion file need not be tabled for a few records).
    cIniFile check(path);
    for (auto s = finalValues.cbegin(); s != finalValues.cend(); ++s)
        for (auto it = s->cbegin(); it != s->cend(); ++it)
            if (check.Load(s.key(), it.key()) != it.value())
                return false;
    return true;
}

bool WriteWeightHistory(const QDate &day, const QString &weightText, const QString &dataDirectory)
{
    const MonthFileLocation loc = MonthFileOf(day, dataDirectory);
    return WriteKeysOnce(loc.path, loc.section,
                         {{loc.dayKey + QStringLiteral("-Gew"), SingleLineForStore(weightText)},
                          {loc.dayKey + QStringLiteral("-LastUpd"), FormatTimeStamp(Clock::now(), true)}});
}
