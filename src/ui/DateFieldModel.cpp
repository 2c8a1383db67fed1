/*
 * Keeps the text, caret and selection of a date entry field and applies the editing rules to them
 * without any widget. DateMask is read from the locale's short format and fixes the order of day,
 * month and year, the separator and the year width; it turns dates into mask text and back.
 * DateFieldModel edits that text by overwriting digits inside the mask and appending at its end,
 * and it repairs impossible day and month values as they are typed. Whole-text input goes through
 * normalized(), which turns any text into a valid date in mask form, today's date or an empty
 * text; finishEditing() runs it on the current text. KalenderWoche computes a week number with
 * weeks beginning on Monday.
 */
#include "ui/DateFieldModel.h"

#include "store/Clock.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{
// Only '0' to '9' count, whereas QChar::isDigit would also accept digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An empty part counts as not numeric, so a missing part fails instead of reading as 0.
bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
} // namespace

// Reads the separator from today's date and the order from a reference date whose day (20), month
// (10) and year are told apart by value. Anything it cannot read leaves the defaults: day, month,
// year and '.'.
DateMask DateMask::fromLocale(const QLocale &locale, bool century)
{
    DateMask m;
    m.century = century;

    const QString todayText = locale.toString(Clock::today(), QLocale::ShortFormat);
    // Only the first non-digit character is examined, whether or not it is taken as the separator.
    for (QChar c : todayText) {
        if (!c.isDigit()) {
            // A letter or blank is no usable separator (e.g. East Asian formats); keep ".".
            if (c.isPunct() || c.isSymbol())
                m.separator = c;
            break;
        }
    }

    // Splits by the separator found above; unless this gives exactly three parts, the default
    // order stays.
    QStringList parts = locale.toString(QDate(1997, 10, 20), QLocale::ShortFormat).split(m.separator);
    for (QString &p : parts)
        p = p.trimmed();
    // A format that ends with the separator, as in "20.10.97.", leaves an empty last part that
    // would otherwise make four parts.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.size() == 3) {
        Part found[3] = {None, None, None};
        int days = 0, months = 0;
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const int v = parts[i].toInt(&ok);
            if (ok && v == 20) {
                found[i] = Day;
                ++days;
            } else if (ok && v == 10) {
                found[i] = Month;
                ++months;
            } else {
                found[i] = Year;
            }
        }
        // For example "10/20/97" gives Month, Day, Year. A text with two 20s or 10s, or with none,
        // leaves the default order.
        if (days == 1 && months == 1)
            for (int i = 0; i < 3; ++i)
                m.order[i] = found[i];
    }
    return m;
}

// Sums the lengths of the earlier parts plus one separator each: for dd.mm.yyyy, Day starts at 0,
// Month at 3 and Year at 6. None gives -1.
int DateMask::partStart(Part p) const
{
    int pos = 0;
    for (Part q : order) {
        if (q == p)
            return pos;
        pos += partLength(q) + 1;
    }
    return -1;
}

// The end position is inclusive and earlier parts are tested first, so for dd.mm.yyyy position 2
// (the separator) returns Day.
DateMask::Part DateMask::partAt(int pos) const
{
    for (Part q : order) {
        const int start = partStart(q);
        if (pos >= start && pos <= start + partLength(q))
            return q;
    }
    return None;
}

// The separator stands just before the second and third parts: positions 2 and 5 for dd.mm.yyyy,
// and 4 and 7 for yyyy.mm.dd.
bool DateMask::isSeparatorPos(int pos) const
{
    return pos == partStart(order[1]) - 1 || pos == partStart(order[2]) - 1;
}

QString DateMask::pattern() const
{
    QStringList out;
    for (Part q : order)
        out << (q == Day     ? QStringLiteral("dd")
                : q == Month ? QStringLiteral("mm")
                : century    ? QStringLiteral("yyyy")
                             : QStringLiteral("yy"));
    return out.join(separator);
}

// An invalid date gives an empty text, which is how setDate() and setCentury() produce an empty
// field. Two-digit years keep their last two digits, folded into 0..99 even for negative years.
QString DateMask::format(const QDate &d) const
{
    if (!d.isValid())
        return {};
    QStringList out;
    for (Part q : order) {
        if (q == Day)
            out << twoDigits(d.day());
        else if (q == Month)
            out << twoDigits(d.month());
        else if (century)
            out << QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
        else
            out << twoDigits(((d.year() % 100) + 100) % 100);
    }
    return out.join(separator);
}

// Requires the exact length, only ASCII digits in each part and the mask's separator at both
// separator positions. An impossible day such as 31.02 gives an invalid QDate from the
// constructor.
QDate DateMask::parseExact(const QString &text) const
{
    if (text.size() != length())
        return {};
    int v[3] = {0, 0, 0};
    for (Part q : order) {
        const QStringView s = QStringView(text).mid(partStart(q), partLength(q));
        if (!allDigits(s))
            return {};
        v[q] = s.toInt();
    }
    if (text.at(partStart(order[1]) - 1) != separator || text.at(partStart(order[2]) - 1) != separator)
        return {};
    // Year 0, as read from "0000", is refused.
    const int year = century ? v[Year] : expandYear(v[Year]);
    if (year < 1)
        return {};
    return QDate(year, v[Month], v[Day]);
}

// Accepts up to 32 characters of three digit groups. With a day-month-year mask, "5/3/04" reads as
// 5 March 2004. "2004-01-12" reads as 12 January 2004, because a four-digit first group always
// means year first.
QDate DateMask::parseLenient(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 32)
        return {};
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,4})\\s*[./\\-\\s]\\s*(\\d{1,4})\\s*[./\\-\\s]\\s*(\\d{1,4})\\.?$"));
    QString s = t;
    // Any other mask separator is turned into '.', because the pattern only knows '.', '/', '-'
    // and blanks.
    if (separator != QLatin1Char('.') && separator != QLatin1Char('/') && separator != QLatin1Char('-'))
        s.replace(separator, QLatin1Char('.'));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return {};
    const QString g[3] = {m.captured(1), m.captured(2), m.captured(3)};
    QString byPart[3];
    if (g[0].size() == 4) { // year first, as in 2004-01-12
        byPart[Year] = g[0];
        byPart[Month] = g[1];
        byPart[Day] = g[2];
    } else {
        for (int i = 0; i < 3; ++i)
            byPart[order[i]] = g[i];
    }
    // Day and month take one or two digits, and the year must have two or four, so "5.3.204" is
    // refused.
    if (byPart[Day].size() > 2 || byPart[Month].size() > 2)
        return {};
    int year = 0;
    if (byPart[Year].size() == 4)
        year = byPart[Year].toInt();
    else if (byPart[Year].size() == 2)
        year = expandYear(byPart[Year].toInt());
    else
        return {};
    if (year < 1)
        return {};
    return QDate(year, byPart[Month].toInt(), byPart[Day].toInt());
}

// Counts from the Monday on or before 1 January. If 1 January is a Thursday (offset 3), 4 January
// gives (3 + 3) / 7 + 1 = 1 and Monday 5 January gives (4 + 3) / 7 + 1 = 2. An invalid date gives
// 0.
int KalenderWoche(const QDate &d)
{
    if (!d.isValid())
        return 0;
    const int offset = QDate(d.year(), 1, 1).dayOfWeek() - 1; // Monday = 0
    return (d.dayOfYear() - 1 + offset) / 7 + 1;
}

DateFieldModel::DateFieldModel(const DateMask &mask) : m_mask(mask) {}

// The date must be read before the width changes, because parseExact() checks the old length. A
// text that is no valid date becomes empty.
void DateFieldModel::setCentury(bool on)
{
    if (m_mask.century == on)
        return;
    const QDate d = date();
    m_mask.century = on;
    m_text = m_mask.format(d);
    setCaret(qMin(m_caret, int(m_text.size())));
}

// Tries exact parsing, then lenient parsing. A text of the mask's length that neither accepts is
// repaired part by part, and any other text falls back to today's date in mask form.
QString DateFieldModel::normalized(const QString &text) const
{
    if (text.isEmpty())
        return {};
    const QDate today = Clock::today();
    if (const QDate d = m_mask.parseExact(text); d.isValid())
        return m_mask.format(d);
    if (const QDate d = m_mask.parseLenient(text); d.isValid())
        return m_mask.format(d);
    // Only texts of the mask's exact length are repaired; shorter or longer half-typed text
    // becomes today's date.
    if (text.size() != m_mask.length())
        return m_mask.format(today);

    // Whatever stands at the separator positions is overwritten, so "12x05x2020" still repairs to
    // 12.05.2020.
    QString s = text;
    s[m_mask.partStart(m_mask.order[1]) - 1] = m_mask.separator;
    s[m_mask.partStart(m_mask.order[2]) - 1] = m_mask.separator;
    int v[3] = {0, 0, 0};
    for (DateMask::Part q : m_mask.order) {
        const QStringView part = QStringView(s).mid(m_mask.partStart(q), m_mask.partLength(q));
        if (!allDigits(part))
            return m_mask.format(today); // no digits to repair
        v[q] = part.toInt();
    }
    // Out-of-range values are pulled in: "45.13.2020" gets month 12 and day 45, and the loop below
    // lowers the day to 31.
    const int month = qBound(1, v[DateMask::Month], 12);
    int day = qMax(1, v[DateMask::Day]);
    const int year = m_mask.century ? v[DateMask::Year] : DateMask::expandYear(v[DateMask::Year]);
    if (year < 1)
        return m_mask.format(today);
    // Lowers the day to the month's last day, so 30.02.2021 becomes 28.02.2021.
    while (day > 1 && !QDate::isValid(year, month, day))
        --day;
    const QDate d(year, month, day);
    return d.isValid() ? m_mask.format(d) : m_mask.format(today);
}

bool DateFieldModel::setText(const QString &text)
{
    const QString n = normalized(text);
    const bool changed = n != m_text;
    m_text = n;
    setCaret(qMin(m_caret, int(m_text.size())));
    return changed;
}

QDate DateFieldModel::date() const
{
    return m_mask.parseExact(m_text);
}

// Refuses years outside 1..9999 and, with two-digit years, outside 1930..2029, the only years
// expandYear() can give back. An invalid date is accepted and empties the field.
bool DateFieldModel::setDate(const QDate &d)
{
    if (d.isValid() && (d.year() < 1 || d.year() > 9999))
        return false;
    if (d.isValid() && !m_mask.century && (d.year() < 1930 || d.year() > 2029))
        return false;
    const QString t = m_mask.format(d);
    const bool changed = t != m_text;
    m_text = t;
    setCaret(qMin(m_caret, int(m_text.size())));
    return changed;
}

bool DateFieldModel::finishEditing()
{
    return setText(m_text);
}

// The anchor follows the caret unless the selection is being extended. It is clamped as well,
// because the text may have become shorter since it was set.
void DateFieldModel::setCaret(int pos, bool extendSelection)
{
    m_caret = qBound(0, pos, int(m_text.size()));
    if (!extendSelection)
        m_anchor = m_caret;
    m_anchor = qBound(0, m_anchor, int(m_text.size()));
}

// A negative length leaves the caret before the anchor; selStart() and selLength() work in both
// directions.
void DateFieldModel::setSelection(int start, int length)
{
    m_anchor = qBound(0, start, int(m_text.size()));
    m_caret = qBound(0, start + length, int(m_text.size()));
}

// Checks a text against the mask as far as the text goes: separator positions must hold the
// separator, every other position must hold a digit, and the text may not be longer than the mask.
// paste() uses this to refuse text that does not fit.
bool DateFieldModel::isValidPrefix(const QString &t) const
{
    if (t.size() > m_mask.length())
        return false;
    for (int i = 0; i < t.size(); ++i) {
        if (m_mask.isSeparatorPos(i) ? t[i] != m_mask.separator : !isAsciiDigit(t[i]))
            return false;
    }
    return true;
}

// A digit is written in place, the separator only moves the caret, '+' and '-' step the part under
// the caret, and any other character is refused with a beep.
DateFieldModel::Result DateFieldModel::typeChar(QChar c)
{
    if (isAsciiDigit(c))
        return typeDigit(c.digitValue());
    if (c == m_mask.separator) {
        // Typing the separator just steps over it; the mask supplies it anyway.
        const int pos = selStart();
        if (pos < m_text.size() && m_mask.isSeparatorPos(pos))
            setCaret(pos + 1);
        return {};
    }
    if (c == QLatin1Char('+'))
        return step(1);
    if (c == QLatin1Char('-'))
        return step(-1);
    return {false, true};
}

// Writes one digit at the selection start, overwriting inside the text and appending at its end. A
// selection is collapsed, not deleted.
DateFieldModel::Result DateFieldModel::typeDigit(int digit)
{
    const int len = m_mask.length();
    QString t = m_text;
    int pos = selStart();
    // With the text complete and the caret at its end, typing starts again at the first position.
    if (pos >= t.size() && t.size() >= len)
        pos = 0;
    const bool append = pos >= t.size();
    if (append) {
        pos = t.size();
        // An appended digit that would land on a separator position gets the separator first.
        if (m_mask.isSeparatorPos(pos)) {
            t.append(m_mask.separator);
            ++pos;
        }
    } else if (m_mask.isSeparatorPos(pos)) {
        ++pos; // never overwrite a separator
    }

    DateMask::Part part = DateMask::None;
    for (DateMask::Part q : m_mask.order)
        if (pos >= m_mask.partStart(q) && pos < m_mask.partStart(q) + m_mask.partLength(q))
            part = q;
    const int start = m_mask.partStart(part);
    const int offset = pos - start;
    // A first digit that cannot start a valid value is refused: days start with 0..3 and months
    // with 0..1.
    if (offset == 0 && ((part == DateMask::Day && digit > 3) || (part == DateMask::Month && digit > 1)))
        return {false, true};

    const QChar ch = QLatin1Char(char('0' + digit));
    if (append)
        t.append(ch);
    else
        t[pos] = ch;

    // Repair a day or month that the new digit made impossible, once both digits are there.
    if ((part == DateMask::Day || part == DateMask::Month) && t.size() >= start + 2) {
        // Checked only once both digits exist. Days: "00" becomes "01" after a first digit or "10"
        // after a second. Overwriting "25" with a first 3 gives "35", and the second digit then
        // becomes 0 for "30". Typing 3 then 5 gives "35", and the first digit becomes 0 for "05".
        // Months: "15" from a first 1 becomes "12", and from a second 5 becomes "05".
        const int v = QStringView(t).mid(start, 2).toInt();
        const int other = start + (offset == 0 ? 1 : 0);
        if (v == 0) {
            t.replace(start, 2, offset == 0 ? QStringLiteral("01") : QStringLiteral("10"));
        } else if (part == DateMask::Day && v > 31) {
            t[other] = QLatin1Char('0');
        } else if (part == DateMask::Month && v > 12) {
            if (offset == 0)
                t.replace(start, 2, QStringLiteral("12"));
            else
                t[start] = QLatin1Char('0');
        }
    }

    // After an append, the caret goes to the end, past any separator added ahead of the next part.
    // After an overwrite, it moves on by one, skipping a separator.
    int caret = pos + 1;
    if (append) {
        if (t.size() < len && m_mask.isSeparatorPos(t.size()))
            t.append(m_mask.separator);
        caret = t.size();
    } else if (m_mask.isSeparatorPos(caret)) {
        ++caret;
    }
    // Reaching the end wraps the caret to 0, so for dd.mm.yyyy the tenth digit leaves the caret at
    // the start for another round of overwriting.
    if (caret >= len)
        caret = 0;

    const bool changed = t != m_text;
    m_text = t;
    setCaret(caret);
    return {changed, false};
}

// Only a complete valid date can be stepped. The caret's part, as partAt() sees it (including the
// position right after a part), chooses days or months; a year, or no part, steps years.
DateFieldModel::Result DateFieldModel::step(int delta)
{
    const QDate d = date();
    if (!d.isValid())
        return {};
    QDate nd;
    switch (m_mask.partAt(m_caret)) {
    case DateMask::Day:
        nd = d.addDays(delta);
        break;
    case DateMask::Month:
        nd = d.addMonths(delta); // Qt clamps to the month's last day
        break;
    default:
        nd = d.addYears(delta);
        break;
    }
    const int caret = m_caret;
    // A step that setDate() refuses, such as 2029 to 2030 with two-digit years, beeps and leaves
    // the text unchanged.
    if (!nd.isValid() || !setDate(nd))
        return {false, true};
    setCaret(caret);
    return {true, false};
}

DateFieldModel::Result DateFieldModel::clear()
{
    const bool changed = !m_text.isEmpty();
    m_text.clear();
    setCaret(0);
    return {changed, false};
}

// Deletes only at the end of the text; elsewhere it just moves the caret back, because editing
// inside the mask overwrites.
DateFieldModel::Result DateFieldModel::backspace()
{
    if (m_text.isEmpty())
        return {};
    if (selLength() == m_text.size())
        return clear();
    // "12." with the caret at the end becomes "1", and "12.0" becomes "12.".
    if (m_caret == m_text.size() && selLength() == 0) {
        // A separator the field added by itself goes together with the digit before it.
        if (m_text.back() == m_mask.separator)
            m_text.chop(1);
        m_text.chop(1);
        setCaret(m_text.size());
        return {true, false};
    }
    // Inside the mask the field overwrites, so Backspace only steps back.
    int pos = selStart() - 1;
    // Skips a separator so the caret lands on the digit before it: from position 3 in dd.mm.yyyy
    // it moves to 1.
    if (pos >= 0 && m_mask.isSeparatorPos(pos))
        --pos;
    setCaret(qMax(0, pos));
    return {};
}

// Pasting over the whole field reads any plain numeric date. Otherwise the clip is spliced into
// the text, and the result must still fit the mask.
DateFieldModel::Result DateFieldModel::paste(const QString &clip)
{
    const QString c = clip.trimmed();
    if (c.isEmpty())
        return {};
    if (c.size() > kMaxPaste)
        return {false, true};

    // The whole field is meant when it is empty or fully selected. If setDate() refuses the parsed
    // date, the paste ends here without a beep and without splicing.
    const bool wholeField = m_text.isEmpty() || (selStart() == 0 && selLength() == m_text.size());
    if (wholeField) {
        if (const QDate d = m_mask.parseLenient(c); d.isValid()) {
            const bool changed = setDate(d);
            setCaret(0);
            return {changed, false};
        }
    }

    const int start = selStart();
    QString t;
    // A selection is replaced by the clip. Without one, the clip overwrites as many characters as
    // it has, so pasting "07" at position 3 of "12.05.2020" gives "12.07.2020".
    if (selLength() > 0)
        t = m_text.left(start) + c + m_text.mid(start + selLength());
    else
        t = m_text.left(start) + c + m_text.mid(start + c.size());
    if (!isValidPrefix(t))
        return {false, true};

    // Only a complete text is normalised; a shorter valid prefix stays as it is for further
    // typing.
    if (t.size() == m_mask.length())
        t = normalized(t);
    const bool changed = t != m_text;
    m_text = t;
    // The caret goes after the pasted text and wraps to 0 at the mask's end, as with typed digits.
    const int caret = start + c.size();
    setCaret(caret >= m_mask.length() ? 0 : caret);
    return {changed, false};
}

// setCaret() clamps the new position. With extend, the anchor stays where it is, so the selection
// grows or shrinks.
void DateFieldModel::moveLeft(bool toStart, bool extend)
{
    setCaret(toStart ? 0 : m_caret - 1, extend);
}

void DateFieldModel::moveRight(bool toEnd, bool extend)
{
    setCaret(toEnd ? m_text.size() : m_caret + 1, extend);
}
