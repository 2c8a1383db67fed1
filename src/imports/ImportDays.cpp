/*
 * Turns imported values into day sheets and writes them into the month files. ImportCollector
 * gathers each value under its date, merging it into an earlier record within the time tolerance.
 * sorted() orders those records, BuildImportSheets cuts them into sheets of at most eight columns
 * per date, and WriteImportSheets writes each month in one batch. The remaining helpers clean,
 * round and parse single import fields.
 */
#include "imports/ImportDays.h"

#include "store/Clock.h"
#include "store/DayGrid.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/StoredText.h"
#include "store/mGlobSub.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>

QString ImportRecord::joined() const
{
    QString s;
    for (int i = 0; i < 10; ++i) {
        if (i)
            s += QLatin1Char('\t');
        s += f[i];
    }
    return s;
}

// Reads Import/Compress_Minutes with a default of 15 and clamps it to 5..60, so 2 becomes 5 and 90
// becomes 60.
int CompressMinutes()
{
    const long long v = WholeNumber(ReadSetting(QString(), QStringLiteral("Import"),
                                                QStringLiteral("Compress_Minutes"), QStringLiteral("15")));
    return int(std::clamp(v, 5LL, 60LL));
}

// m_byDate keeps indexes into m_records for each date. The returned reference is only valid until
// the next append, since QVector may reallocate.
ImportRecord &ImportCollector::append(const QDate &date, const QString &time)
{
    ImportRecord r;
    r.date = date;
    r.f[FieldDate] = date.toString(QStringLiteral("dd.MM.yyyy"));
    r.f[FieldTime] = time;
    m_byDate[date].append(int(m_records.size()));
    m_records.append(r);
    return m_records.last();
}

// Empty values and fields outside Glucose..Remark are dropped. A remark is joined with a space
// onto the first record of its date, whatever its time. Any other value fills the first empty cell
// of a record within the tolerance. A second bolus is joined with '+', so "4" then "2" gives
// "4+2"; a third goes on to later records. If no record takes the value, a new record is appended.
void ImportCollector::collect(const QDate &date, const QString &time, const QString &value, int field)
{
    if (value.isEmpty() || field < FieldGlucose || field > FieldRemark)
        return;
    const long minutes = MinutesOf(time);
    const auto it = m_byDate.constFind(date);
    if (it != m_byDate.constEnd()) {
        for (int idx : *it) {
            ImportRecord &r = m_records[idx];
            if (field == FieldRemark) {
                r.f[field] = (r.f[field] + QLatin1Char(' ') + value).trimmed();
                return;
            }
            if (std::labs(MinutesOf(r.f[FieldTime]) - minutes) >= m_tolerance)
                continue;
            QString &cell = r.f[field];
            if (cell.isEmpty()) {
                cell = value;
                return;
            }
            if (field == FieldBolus && !cell.contains(QLatin1Char('+'))) {
                cell += QLatin1Char('+') + value;
                return;
            }
        }
    }
    append(date, time).f[field] = value;
}

// Keys are built once, so To24h and joined() are not recomputed on each comparison. The order is
// day, 24-hour time, the full row text, then the original index, which makes equal rows keep their
// collection order.
QVector<ImportRecord> ImportCollector::sorted() const
{
    struct Key {
        int day;
        QString time;
        QString text;
        int index;
    };
    std::vector<Key> keys;
    keys.reserve(m_records.size());
    for (int i = 0; i < m_records.size(); ++i) {
        const ImportRecord &r = m_records[i];
        keys.push_back({int(r.date.toJulianDay()), To24h(r.f[FieldTime]), r.joined(), i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.time != b.time)
            return a.time < b.time;
        if (a.text != b.text)
            return a.text < b.text;
        return a.index < b.index;
    });
    QVector<ImportRecord> out;
    out.reserve(m_records.size());
    for (const Key &k : keys)
        out.append(m_records[k.index]);
    return out;
}

// Expects records sorted by date. A new sheet starts on a date change or at the ninth record of
// the same sheet. Sheets of one date are numbered 0, 1, 2, so ten records on one date give sheet 0
// with 8 columns and sheet 1 with 2.
QVector<ImportSheet> BuildImportSheets(const QVector<ImportRecord> &sorted)
{
    QVector<ImportSheet> sheets;
    sheets.reserve(sorted.size() / 4 + 1);
    ImportSheet cur;
    int counter = 0;
    for (const ImportRecord &r : sorted) {
        ++counter;
        if (cur.columns == 0 && sheets.isEmpty() && !cur.date.isValid()) {
            cur.date = r.date;
            cur.sheet = 0;
            counter = 1;
        } else if (r.date != cur.date || counter > 8) {
            sheets.append(cur);
            const bool sameDate = r.date == cur.date;
            const int next = sameDate ? cur.sheet + 1 : 0;
            cur = ImportSheet();
            cur.date = r.date;
            cur.sheet = next;
            counter = 1;
        }
        const int c = counter - 1;
        cur.rows[RowTimes][c] = r.f[FieldTime];
        cur.rows[RowGlucose][c] = r.f[FieldGlucose];
        cur.rows[RowAcetone][c] = r.f[FieldKetone];
        cur.rows[RowBE][c] = r.f[FieldBE];
        cur.rows[RowBolus][c] = r.f[FieldBolus];
        cur.rows[RowBasal][c] = r.f[FieldBasal];
        const QString &sys = r.f[FieldSystolic];
        const QString &dia = r.f[FieldDiastolic];
        // Pressure is stored as "sys/dia". With only a systolic value of 120 it reads "120/", and
        // with neither value the cell stays empty.
        cur.rows[RowPressure][c] = sys.isEmpty() && dia.isEmpty() ? QString() : sys + QLatin1Char('/') + dia;
        if (!r.f[FieldRemark].isEmpty())
            cur.remarks << r.f[FieldRemark];
        cur.columns = counter;
    }
    if (cur.date.isValid())
        sheets.append(cur);
    return sheets;
}

// The n used columns are spread over the row. With 8 they stay at 0..7. With 5 to 7 they move one
// place right, to 1..n. With fewer than 5 they take every other place from 1, so n = 3 fills 1, 3
// and 5.
DayRow SpreadColumns(const DayRow &used, int n)
{
    DayRow out;
    n = std::clamp(n, 0, 8);
    if (n == 8)
        return used;
    for (int i = 0; i < n; ++i)
        out[n >= 5 ? i + 1 : 2 * i + 1] = used[i];
    return out;
}

namespace
{
// The entries must follow the row order RowTimes..RowPressure. The glucose row is stored under the
// bare sheet key.
const char *const kRowSuffix[kDataRows] = {"-Zeiten", "", "-Aceton", "-BE", "-Bolus", "-Basis", "-Blutdruck"};

bool anyValue(const DayRow &row)
{
    return std::any_of(row.begin(), row.end(), [](const QString &c) { return !c.isEmpty(); });
}
} // namespace

// Consecutive sheets of the same year and month are read against the stored file once and written
// in one WriteKeysOnce call, so the input should be sorted by date. A failed write stops at once
// and returns an error, while months already written stay written.
ImportWriteResult WriteImportSheets(const QVector<ImportSheet> &sheets, const QString &dataDirectory,
                                    ImportWriteMode mode)
{
    ImportWriteResult result;
    const QString stamp = FormatTimeStamp(Clock::now(), true);
    const QString emptyRow = QStringLiteral("########");
    int previousSheet = 0;
    QString previousTime;
    QDate lastDate;
    qsizetype i = 0;
    while (i < sheets.size()) {
        const MonthFileLocation loc = MonthFileOf(sheets[i].date, dataDirectory);
        const MonthFileReader stored(loc.path, loc.section);
        KeyWrites writes;
        const int year = sheets[i].date.year(), month = sheets[i].date.month();
        for (; i < sheets.size() && sheets[i].date.year() == year && sheets[i].date.month() == month; ++i) {
            const ImportSheet &sh = sheets[i];
            const int day = sh.date.day();
            const QString dayKey = QString::number(day);
            const QString base = SheetBaseKey(day, sh.sheet);
            // A sheet number that does not rise marks the first sheet of another day. FillTimes
            // then starts from 00:00 instead of carrying on from the previous sheet's times.
            if (sh.sheet <= previousSheet)
                previousTime = QStringLiteral("00:00");
            previousSheet = sh.sheet;
            for (int r = 0; r < kDataRows; ++r) {
                const DayRow cells = SpreadColumns(sh.rows[r], sh.columns);
                const QString key = base + QLatin1String(kRowSuffix[r]);
                if (r == RowTimes) {
                    writes.append({key, FillTimes(JoinRow(cells), previousTime)});
                    continue;
                }
                if (anyValue(cells)) {
                    writes.append({key, JoinRow(cells)});
                } else if (mode == ImportWriteMode::Files) {
                    const QString old = stored.value(key);
                    if (!old.isEmpty() && old != emptyRow)
                        writes.append({key, emptyRow});
                }
            }
            if (sh.sheet > 0) {
                const QString nsKey = dayKey + QStringLiteral("-NS");
                // The -NS count never drops: a stored count below 0 counts as 0, and a stored 3
                // stays 3 even when sheet 1 is written.
                const long long old = std::max(0LL, WholeNumber(stored.value(nsKey)));
                writes.append({nsKey, QString::number(std::max<long long>(old, sh.sheet))});
            }
            if (mode == ImportWriteMode::Files && !sh.remarks.isEmpty())
                writes.append(
                    {base + QStringLiteral("-Bem"), MultiLineForStore(sh.remarks.join(QLatin1Char('\n')))});
            writes.append({base + QStringLiteral("-LastUpd"), stamp});
            // The input is sorted, so counting date changes gives the number of distinct dates
            // written.
            if (sh.date != lastDate) {
                ++result.days;
                lastDate = sh.date;
            }
        }
        if (!WriteKeysOnce(loc.path, loc.section, writes)) {
            result.ok = false;
            result.error = QStringLiteral("The month file '%1' could not be written.").arg(loc.path);
            return result;
        }
    }
    return result;
}

// Replaces '#', CR and LF with spaces, so a field cannot break across lines or contain '#'.
QString CleanImportField(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('#'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

// Rounds to one decimal from the first two fraction digits. "2.75" gives 27 tenths plus 1, so 2.8,
// and "12,345" gives 12.3. Text that is not a plain number, or is only a sign, comes back
// unchanged. The sign is skipped when the tenths are 0, so "-0.04" gives 0 rather than -0.
QString RoundedImportNumber(const QString &text)
{
    static const QRegularExpression numeric(QStringLiteral("^([+-]?)(\\d{0,12})(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch m = numeric.match(text.trimmed());
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return text;
    const QString frac = m.captured(3);
    long long tenths = m.captured(2).toLongLong() * 10;
    if (!frac.isEmpty())
        tenths += frac[0].unicode() - '0';
    if (frac.size() > 1 && frac[1] >= QLatin1Char('5'))
        ++tenths; // half up, away from zero
    double v = double(tenths) / 10.0;
    if (m.captured(1) == QLatin1String("-") && tenths != 0)
        v = -v;
    return NumberText(v);
}

// Accepts d.m.yyyy or yyyy-mm-dd. Digits that form no real date, such as 31.02.2020, give an
// invalid QDate, as does any other text.
QDate ParseImportDay(const QString &text)
{
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = german.match(t);
    if (m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    m = iso.match(t);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}
