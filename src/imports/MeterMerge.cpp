/*
 * Places single meter readings into day grids. sendData checks a reading with refusal and derives
 * its day and time. Early readings up to the previous-day limit try the previous day, then their
 * own day, and finally go into a new column on the previous day; later readings go only to their
 * own day. placeReading reads a grid, matches a column by time and glucose, fills or corrects a
 * cell or inserts a column, writes the grid back and lets tidy drop one empty column. Placements
 * and refusals are logged to the meter's log file, and m_new and m_corrected count the writes.
 * TestModeScope keeps the writer's test flag on only for the duration of one reading.
 */
#include "imports/MeterMerge.h"

#include "store/Clock.h"
#include "store/CodePage.h"
#include "store/DayGrid.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

namespace
{
// The unit that readings arrive in and that glucose comparisons use.
const QString kMgdl = QStringLiteral("mg/dl");

// Resets the writer's test mode on every way out of a reading, so that nothing after the
// import (a column operation, the next import) silently writes nothing.
struct TestModeScope {
    explicit TestModeScope(bool on) { SetDayGridTestMode(on); }
    // The destructor clears the flag on every return path of sendData.
    ~TestModeScope() { SetDayGridTestMode(false); }
};

QString dateTimeText(const QDateTime &moment)
{
    // The form used in log prefixes, for example "06.03.2024 02:10:00".
    return moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// A glucose cell in mg/dl, single precision.
float cellInMgdl(const QString &cell)
{
    return ConvertGlucose(ParseNumber(cell), kMgdl, ValueSettings().profileUnit, true);
}

// The reading's glucose in the profile unit, single precision.
float readingInProfileUnit(float mgdl)
{
    return ConvertGlucose(mgdl, ValueSettings().profileUnit, kMgdl, true);
}

// A single-precision number as the data files store it: at most 7 significant digits, the
// system's decimal separator (never 6.69999980926514 for 6.7).
QString singleText(float value)
{
    // Printed with 7 significant digits and parsed back as a double, so NumberText gets 6.7
    // instead of the float's 6.69999980926514.
    return NumberText(QString::number(double(value), 'g', 7).toDouble());
}

bool hasTime(const QString &time)
{
    // A time cell holding only spaces counts as having no time.
    return !time.trimmed().isEmpty();
}

long distance(const QString &a24, const QString &b24)
{
    // Plain difference in minutes with no wrap at midnight: 23:50 against 00:10 gives 1420, not
    // 20. placeReading's third pass corrects this for the previous day.
    return std::labs(MinutesOf(a24) - MinutesOf(b24));
}

// Why a reading cannot be taken, or empty. Checked before anything is written.
QString refusal(const QString &datum, int type, const QString &value, QDateTime &moment)
{
    // Exactly "dd.MM.yyyy hh:mm", for example "05.03.2024 07:30"; static, so it is compiled once.
    static const QRegularExpression shape(
        QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d{4}) (\\d\\d):(\\d\\d)$"));
    const auto m = shape.match(datum);
    if (!m.hasMatch())
        return QStringLiteral("malformed date");
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt();
    // The pattern allows 99:99 and 31.02., so QDate validity and the hour and minute bounds reject
    // those.
    if (!date.isValid() || hour > 23 || minute > 59)
        return QStringLiteral("impossible date");
    // Types 1 to 6 are grid rows 1 to 6; row 0 holds the times.
    if (type < 1 || type > 6)
        return QStringLiteral("row type %1").arg(type);
    if (value.contains(QLatin1Char('#')) || value.contains(QLatin1Char('\r')) ||
        value.contains(QLatin1Char('\n')))
        return QStringLiteral("invalid character in value");
    if (value.trimmed().isEmpty())
        return QStringLiteral("empty value");
    if (type == 1) {
        // Glucose values have up to six digits with an optional part after "." or ",", and must
        // parse above zero. "0", "-5" and "1e3" are refused.
        static const QRegularExpression number(QStringLiteral("^\\d{1,6}([.,]\\d{1,6})?$"));
        if (!number.match(value.trimmed()).hasMatch() || !(ParseNumber(value) > 0))
            return QStringLiteral("not a glucose value");
    }
    // moment is set only for an accepted reading.
    moment = QDateTime(date, QTime(hour, minute));
    return {};
}
} // namespace

MeterMergeOptions ReadMeterMergeOptions()
{
    MeterMergeOptions o;
    const QString section = QStringLiteral("MeterImport");
    o.toleranceMinutes =
        int(NumericValue(ReadSetting({}, section, QStringLiteral("CompressMinutes"), QStringLiteral("15"))));
    o.checkPrevDay = ParseBool(ReadSetting({}, section, QStringLiteral("CheckPrevDay"), QStringLiteral("1")));
    o.prevDayLimit =
        ReadSetting({}, section, QStringLiteral("CheckPrevDayTimeLimit"), QStringLiteral("03:00"));
    return o;
}

QString SanitizedMeterName(const QString &name)
{
    // Unusable names give empty. Otherwise characters are replaced one by one: "../x" gives
    // "_._x", because only the first dot is leading.
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('\r')) ||
        name.contains(QLatin1Char('\n')))
        return {};
    QString s = name;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f ||
            (i == 0 && c == QLatin1Char('.')))
            s[i] = QLatin1Char('_');
    }
    return s;
}

MeterImportSession::MeterImportSession(const QString &meterName, const MeterMergeOptions &options)
    : m_name(SanitizedMeterName(meterName)), m_options(options)
{
    // A name that sanitises to empty becomes "_", so the log path always has a file name.
    if (m_name.isEmpty())
        m_name = QStringLiteral("_");
}

MeterImportSession::~MeterImportSession()
{
    // Clears the test flag again in case the session ends mid-reading.
    SetDayGridTestMode(false);
}

QString MeterImportSession::logPath() const
{
    return Paths::ProgramFolder() + QStringLiteral("MeterDriver/") + m_name + QStringLiteral(".log");
}

MeterCallOutcome MeterImportSession::log(const QString &text)
{
    // Line breaks become spaces so one call writes one log line. CRLF is replaced first, giving
    // one space instead of two.
    QString oneLine = text;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line =
        Clock::now().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(": ") + oneLine;
    // The folder is created on every call; the line is encoded with the code page and ends in
    // CRLF.
    QDir().mkpath(Paths::ProgramFolder() + QStringLiteral("MeterDriver"));
    QFile f(logPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) ||
        f.write(CodePage::encode(line + QStringLiteral("\r\n"))) < 0 || !f.flush())
        return {kMeterWriteFailed, QStringLiteral("The log file %1 cannot be written.").arg(logPath())};
    // A line is kept in m_lines only after it was written and flushed.
    m_lines << line;
    return {};
}

MeterCallOutcome MeterImportSession::sendData(const QString &datum, int type, const QString &value,
                                              bool testOnly)
{
    QDateTime stamp;
    // Checked before anything is written. A refusal is logged, but a failure to log it is not
    // reported.
    const QString why = refusal(datum, type, value, stamp);
    if (!why.isEmpty()) {
        const QString line = QStringLiteral("Meter value from %1: refused (%2).").arg(datum, why);
        log(line);
        return {kMeterRefused, line};
    }
    const TestModeScope testMode(testOnly);
    // Characters 11 to 15 of the datum are "hh:mm".
    QString time = datum.mid(11, 5);
    if (ValueSettings().roundTo5Minutes)
        time = FormatTime(time, true);
    // Day and previous-day test from the 24-hour form ("1:30a" is 01:30).
    const QString t24 = To24h(time);
    // d2 is the reading's own day at the time that may have been rounded; d1 is the same time one
    // day earlier.
    const QDateTime d2 = QDateTime(stamp.date(), QTime(0, 0)).addSecs(qint64(MinutesOf(t24)) * 60);
    const QDateTime d1 = d2.addDays(-1);
    // m_moved is non-empty only during the third attempt, so only that attempt's log lines say
    // "moved to".
    m_moved.clear();
    Placed placed;
    // For example, with limit 03:00 a reading at 02:10 on 06.03. first looks for a match on
    // 05.03., then on 06.03., and only then is inserted on 05.03. Times are compared as strings.
    if (m_options.checkPrevDay && t24 <= To24h(m_options.prevDayLimit)) {
        placed = placeReading(d1, time, true, false, type, value);
        if (placed == Placed::Absent)
            placed = placeReading(d2, time, false, false, type, value);
        if (placed == Placed::Absent) {
            m_moved = dateTimeText(d2) + QStringLiteral(" moved to ");
            placed = placeReading(d1, time, true, true, type, value);
        }
    } else {
        placed = placeReading(d2, time, false, true, type, value);
    }
    m_moved.clear();
    // A full day is refused and logged; a failed write is reported without a log line.
    if (placed == Placed::Full) {
        const QString line = QStringLiteral("Meter value from %1: refused (day full).").arg(datum);
        log(line);
        return {kMeterRefused, line};
    }
    if (placed == Placed::Failed)
        return {kMeterWriteFailed, QStringLiteral("The day could not be written.")};
    return {};
}

MeterImportSession::Placed MeterImportSession::placeReading(const QDateTime &day, const QString &time,
                                                            bool prevDay, bool insert, int row,
                                                            const QString &value)
{
    DayGrid g;
    // ReadDayGrid returns the number of columns.
    const int columns = ReadDayGrid(day.date(), true, g);
    const int m = m_options.toleranceMinutes;
    const QString t24 = To24h(time);
    const float v = ParseNumber(value);
    const QString prefix = QStringLiteral("Meter value from ") + m_moved + dateTimeText(day) +
                           QStringLiteral(" (%1): ").arg(row);

    QVector<int> order;
    // The previous day is scanned from its last column down to column 3, so its late columns come
    // first and columns 0 to 2 are never matched there.
    if (prevDay) {
        for (int c = columns - 1; c >= 3; --c)
            order << c;
    } else {
        for (int c = 0; c < columns; ++c)
            order << c;
    }
    // Close means within 10 mg/dl of the glucose row (row 1), whatever row the reading fills.
    auto glucoseClose = [&](int c) { return std::fabs(cellInMgdl(g.cell(1, c)) - v) < 10.0f; };

    // Three passes. First, the first column within m minutes whose glucose is close. Second, if
    // only far-off glucose lay within m, the first column within m. Third, the first column within
    // 2m with close glucose. With m = 15, a reading at 07:30 of 125 and columns 07:20 (180) and
    // 07:40 (122), pass one takes 07:40.
    int target = -1;
    bool metWithin = false;
    for (int c : order) {
        const QString ct = g.cell(0, c);
        if (!hasTime(ct) || distance(To24h(ct), t24) >= m)
            continue;
        metWithin = true;
        if (glucoseClose(c)) {
            target = c;
            break;
        }
    }
    if (target < 0 && metWithin) {
        for (int c : order) {
            const QString ct = g.cell(0, c);
            if (hasTime(ct) && distance(To24h(ct), t24) < m) {
                target = c;
                break;
            }
        }
    }
    if (target < 0) {
        for (int c : order) {
            const QString ct = g.cell(0, c);
            if (!hasTime(ct))
                continue;
            const QString c24 = To24h(ct);
            long d = distance(c24, t24);
            // On the previous day, an early reading against a late column is measured across
            // midnight. For 01:00 against 23:50, 1370 becomes |1370 - 1440| = 70.
            if (prevDay && t24.startsWith(QLatin1Char('0')) && !c24.startsWith(QLatin1Char('0')))
                d = std::labs(d - 1440);
            if (d < 2L * m && glucoseClose(c)) {
                target = c;
                break;
            }
        }
    }

    if (target >= 0) {
        const int c = target;
        const QString cell = g.cell(row, c);
        bool corrected = false;
        // An empty cell of the matched column is filled; glucose is stored in the profile unit.
        if (cell.isEmpty()) {
            const QString written = row == 1 ? singleText(readingInProfileUnit(v)) : value;
            g.setCell(row, c, written);
            log(prefix + written + QStringLiteral(" added to existing column (%1).").arg(c + 1));
        } else if (row == 1) {
            const float stored = cellInMgdl(cell);
            // An identical stored value counts as present and is counted as neither new nor
            // corrected.
            if (stored == v)
                return Placed::Present;
            // Under 10 mg/dl apart: if the stored number already equals the converted reading,
            // nothing changes; otherwise the cell is rewritten and counted as corrected.
            if (std::fabs(stored - v) < 10.0f) {
                const float wanted = readingInProfileUnit(v);
                if (ParseNumber(cell) == wanted)
                    return Placed::Present;
                const QString written = singleText(wanted);
                log(prefix + QStringLiteral("Corrected from %1 into %2.").arg(cell, written));
                g.setCell(row, c, written);
                corrected = true;
            } else {
                // A value 10 mg/dl or more away, or a differing non-glucose cell, gives up the
                // column and falls through to insertion.
                target = -1;
            }
        } else if (cell == value) {
            return Placed::Present;
        } else {
            target = -1;
        }
        if (target >= 0) {
            // A matched column takes the reading's time.
            g.setCell(0, c, time);
            if (corrected)
                ++m_corrected;
            else
                ++m_new;
            return WriteDayGrid(day.date(), g, columns) ? Placed::Present : Placed::Failed;
        }
    }

    // Without insert the caller tries the next day.
    if (!insert)
        return Placed::Absent;

    // The writer keeps at most this many columns: a reading beyond them would be dropped unseen.
    if (columns + 1 > (kMaxExtraSheets + 1) * kColumns)
        return Placed::Full;
    // Counted before the write.
    ++m_new;
    // On its own day, k is the first column with a later time. On the previous day, k follows the
    // last column with an earlier time.
    int k = -1;
    if (!prevDay) {
        for (int c = 0; c < columns && k < 0; ++c)
            if (To24h(g.cell(0, c)) > t24)
                k = c;
    } else {
        for (int c = columns - 1; c >= 0 && k < 0; --c)
            if (To24h(g.cell(0, c)) < t24)
                k = c + 1;
    }
    auto valuesEmpty = [&](int c) {
        for (int r = 1; r <= 6; ++r)
            if (!g.cell(r, c).isEmpty())
                return false;
        return true;
    };
    if (k < 0)
        // Nothing later (earlier) than the reading: the last column when it is free, else a new
        // column after it, so the times stay in order.
        k = valuesEmpty(columns - 1) ? columns - 1 : columns;
    bool inserted = false;
    // A column at k with values is shifted right with all columns after it, and k is cleared. A
    // column with no values in rows 1 to 6 is reused and gets the new time.
    if (!valuesEmpty(k)) {
        inserted = true;
        for (int c = columns; c > k; --c)
            for (int r = 0; r <= 6; ++r)
                g.setCell(r, c, g.cell(r, c - 1));
        for (int r = 0; r <= 6; ++r)
            g.setCell(r, k, QString());
    }
    const QString written = row == 1 ? singleText(readingInProfileUnit(v)) : value;
    g.setCell(0, k, time);
    g.setCell(row, k, written);
    log(prefix + written +
        (inserted ? QStringLiteral(" added to new column (inserted as column %1).").arg(k + 1)
                  : QStringLiteral(" added to existing column (%1).").arg(k + 1)));
    // Written with one extra column; tidy then removes one empty column if there is one.
    if (!WriteDayGrid(day.date(), g, columns + 1))
        return Placed::Failed;
    return tidy(day.date(), k) ? Placed::Present : Placed::Failed;
}

bool MeterImportSession::tidy(const QDate &day, int k)
{
    DayGrid g;
    // Read afresh, so the column layout is the one just written.
    const int columns = ReadDayGrid(day, true, g);
    // A column counts as empty when rows 1 to 7 are empty; its time is ignored.
    auto empty = [&](int c) {
        for (int r = 1; r <= 7; ++r)
            if (!g.cell(r, c).isEmpty())
                return false;
        return true;
    };
    int found = -1;
    // Searches from k to the end first, then from the start up to k.
    for (int c = k; c < columns && found < 0; ++c)
        if (empty(c))
            found = c;
    for (int c = 0; c <= k && c < columns && found < 0; ++c)
        if (empty(c))
            found = c;
    // With no empty column there is nothing to write.
    if (found < 0)
        return true;
    // Rows 0 to 6 of every later column move one place left, and the last column is cleared.
    for (int c = found; c < columns - 1; ++c)
        for (int r = 0; r <= 6; ++r)
            g.setCell(r, c, g.cell(r, c + 1));
    for (int r = 0; r <= 6; ++r)
        g.setCell(r, columns - 1, QString());
    // A sheet the day no longer keeps hands its remark to the sheet before (the writer joins
    // it with "||").
    return WriteDayGrid(day, g, columns - 1);
}
