/*
 * Turns the texts found in data cells and settings into numbers, glucose values, times and dates,
 * and back into the text forms the data files and screens use. NumericValue is the base reader,
 * and ParseNumber, ParseGlucose, WholeNumber, ParseBool and the time routines build on it;
 * EvaluateCell and the locale helpers go through QLocale instead. The shared GlobalValueSettings
 * instance steers several results: the clock mode picks AM/PM or 24-hour output, convertUnits and
 * profileUnit drive glucose conversion, and decimalChar drives ApplyDecimalChar. Weekday and month
 * names come from a registered text provider when one returns text, else from the built-in German
 * list.
 */
#include "store/mGlobSub.h"

#include "store/Clock.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

GlobalValueSettings &ValueSettings()
{
    // A function-local static, so the one instance is built on first use and every caller reads
    // and changes the same settings.
    static GlobalValueSettings s;
    return s;
}

namespace
{
// Null until SetLanguageTextProvider registers a function; nameText and ProvidedText fall back
// while it is null or returns an empty text.
QString (*g_textProvider)(int) = nullptr;

// Maps ids 701-707 to the weekdays starting with Monday and 801-812 to the months; any other id
// gives an empty text.
QString builtinName(int id)
{
    static const char *const days[] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                       "Freitag", "Samstag",  "Sonntag"};
    static const char *const months[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                         "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    if (id >= 701 && id <= 707)
        return QString::fromUtf8(days[id - 701]);
    if (id >= 801 && id <= 812)
        return QString::fromUtf8(months[id - 801]);
    return {};
}

// An empty text from the provider counts as missing, so a provider only needs to answer the ids it
// knows.
QString nameText(int id)
{
    if (g_textProvider) {
        QString t = g_textProvider(id);
        if (!t.isEmpty())
            return t;
    }
    return builtinName(id);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// Single-precision results are handed on as the decimal value they print as, so 3.1f reads
// back as 3.1 and not 3.0999999.
double singleToDouble(float f)
{
    // NaN and infinity become 0, so callers never receive a non-finite value.
    if (!std::isfinite(f))
        return 0;
    return QString::number(double(f), 'g', 7).toDouble();
}

// Pads to at least two characters and keeps the last two: 5 gives "05", 123 gives "23".
QString twoDigits(long long n)
{
    QString s = QStringLiteral("00") + QString::number(n);
    return s.right(2);
}

bool containsCI(const QString &text, QChar c)
{
    return text.contains(c, Qt::CaseInsensitive);
}
} // namespace

// Passing nullptr goes back to the built-in names.
void SetLanguageTextProvider(QString (*provider)(int))
{
    g_textProvider = provider;
}

QString ProvidedText(int id, const QString &fallback)
{
    if (g_textProvider) {
        QString t = g_textProvider(id);
        if (!t.isEmpty())
            return t;
    }
    return fallback;
}

// Reads the leading number of a text. Leading blanks are skipped and one sign is taken; then
// digits, one decimal point and one exponent are collected, blanks between them are ignored, and
// reading stops at the first other character. So " 1 234,5" gives 1234, "12abc" gives 12 and ".5"
// gives 0.5. A text with no digits, or one whose value overflows to infinity, gives 0.
double NumericValue(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    std::string num;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        num += char(text[i].unicode());
        ++i;
    }
    // The flags limit each part to one use: a second dot, a dot after the exponent or a second
    // exponent ends the number.
    bool digits = false, dot = false, exp = false;
    for (; i < n; ++i) {
        QChar c = text[i];
        if (isBlank(c))
            continue;
        if (isDigit(c)) {
            num += char(c.unicode());
            digits = true;
        } else if (c == QLatin1Char('.') && !dot && !exp) {
            num += '.';
            dot = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits && !exp) {
            // Accept the exponent only when digits follow it.
            qsizetype j = i + 1;
            std::string e = "e";
            if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
                e += char(text[j++].unicode());
            if (j < n && isDigit(text[j])) {
                num += e;
                exp = true;
                // Sets i to the character before the first exponent digit, so the loop's ++i
                // resumes on that digit; "2e3x" thus gives 2000, while "2ex" stops and gives 2.
                i = j - 1;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    // Bounds the text handed to strtod; a number longer than 400 characters loses its tail.
    if (num.size() > 400)
        num.resize(400);
    double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

// Reads a number typed with "." or "," as decimal separator: if the text holds any '.', that is
// the separator, otherwise the first ','. The part before it goes through NumericValue, and up to
// 15 digits after it form the fraction. For "-0,5" the whole part is 0 and the fraction 5/10, and
// the '-' in front makes it -0.5.
float ParseNumber(const QString &text)
{
    QChar sep;
    if (text.contains(QLatin1Char('.')))
        sep = QLatin1Char('.');
    else if (text.contains(QLatin1Char(',')))
        sep = QLatin1Char(',');
    if (sep.isNull())
        return float(NumericValue(text));
    const qsizetype p = text.indexOf(sep);
    const QString before = text.left(p);
    double whole = NumericValue(before);
    double frac = 0;
    int count = 0;
    double scale = 1;
    for (qsizetype i = p + 1; i < text.size() && isDigit(text[i]); ++i) {
        // Digits past the fifteenth are still walked over but add nothing, so scale stays at most
        // 1e15.
        if (count < 15) {
            frac = frac * 10 + (text[i].unicode() - '0');
            scale *= 10;
            ++count;
        }
    }
    double v = std::fabs(whole) + frac / scale;
    // The sign of the integer part counts, also for "-0,5".
    const bool negative = whole < 0 || before.trimmed().startsWith(QLatin1Char('-'));
    return float(negative ? -v : v);
}

// Uses the default QLocale, so "1,5" is 1.5 only where ',' is the decimal point; text the locale
// cannot read, or a non-finite result, gives 0.
double ParseLocaleNumber(const QString &text)
{
    bool ok = false;
    double v = QLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Reads a glucose cell. The marks "-" and "--" stand for 55 and 40 mg/dl and are turned into the
// profile's unit even when conversion is off; with mmol/l, 55 becomes 3.1 and 40 becomes 2.2. Any
// other text loses every '-' and is read with ParseNumber's separator rule.
double ParseGlucose(const QString &text)
{
    const QString unit = ValueSettings().profileUnit;
    if (text == QLatin1String("-"))
        return singleToDouble(ConvertGlucose(55, unit, QStringLiteral("mg/dl"), true));
    if (text == QLatin1String("--"))
        return singleToDouble(ConvertGlucose(40, unit, QStringLiteral("mg/dl"), true));
    QString t = text;
    t.remove(QLatin1Char('-'));
    // Same separator rule as ParseNumber, kept in double precision.
    QChar sep;
    if (t.contains(QLatin1Char('.')))
        sep = QLatin1Char('.');
    else if (t.contains(QLatin1Char(',')))
        sep = QLatin1Char(',');
    if (sep.isNull())
        return NumericValue(t);
    const qsizetype p = t.indexOf(sep);
    double whole = NumericValue(t.left(p));
    double frac = 0, scale = 1;
    int count = 0;
    // Unlike in ParseNumber, the loop ends after 15 fraction digits.
    for (qsizetype i = p + 1; i < t.size() && isDigit(t[i]) && count < 15; ++i, ++count) {
        frac = frac * 10 + (t[i].unicode() - '0');
        scale *= 10;
    }
    double v = whole + frac / scale;
    return std::isfinite(v) ? v : 0;
}

// Turns a table cell into the stored value. One trailing '*' or '>' is dropped. A range "a-b"
// becomes its mean, rounded half up to one decimal, and a sum "a+b" becomes the total, both
// written by NumberText: "4-7" gives 5.5 and "2+3" gives 5, with the locale's decimal point. Any
// other text comes back as it stands.
QString EvaluateCell(const QString &text)
{
    QString t = text;
    qsizetype star = t.indexOf(QLatin1Char('*'));
    // The first '*' sitting last means it is the only one, so remove drops just that mark.
    if (star >= 0 && star == t.size() - 1)
        t.remove(QLatin1Char('*'));
    qsizetype gt = t.indexOf(QLatin1Char('>'));
    if (gt >= 0 && gt == t.size() - 1)
        t.remove(QLatin1Char('>'));
    qsizetype minus = t.indexOf(QLatin1Char('-'));
    if (minus >= 0) {
        double a = ParseLocaleNumber(t.left(minus));
        double b = ParseLocaleNumber(t.mid(minus + 1));
        return NumberText(RoundHalfUp((a + b) / 2, 1));
    }
    qsizetype plus = t.indexOf(QLatin1Char('+'));
    if (plus >= 0) {
        double a = ParseLocaleNumber(t.left(plus));
        double b = ParseLocaleNumber(t.mid(plus + 1));
        return NumberText(a + b);
    }
    return t;
}

// Converts only between mg/dl and mmol/l, and only when convertUnits is set or force is passed;
// any other pair comes back unchanged. mg/dl results are whole numbers and mmol/l results have one
// decimal: 5.5 mmol/l gives 99 mg/dl, and 180 mg/dl gives 10.0 mmol/l.
float ConvertGlucose(double value, const QString &targetUnit, const QString &sourceUnit, bool force)
{
    if (!ValueSettings().convertUnits && !force)
        return float(value);
    if (targetUnit == QLatin1String("mg/dl") && sourceUnit == QLatin1String("mmol/l"))
        return float(RoundHalfUp(value * kGlucoseFactor, 0));
    if (targetUnit == QLatin1String("mmol/l") && sourceUnit == QLatin1String("mg/dl"))
        return float(RoundHalfUp(value / kGlucoseFactor, 1));
    return float(value);
}

// A single cell above 35 decides for mg/dl; a list with no such cell, including an empty list,
// counts as mmol/l.
QString DetectUnit(const QStringList &cells)
{
    for (const QString &c : cells)
        if (NumericValue(c) > 35)
            return QStringLiteral("mg/dl");
    return QStringLiteral("mmol/l");
}

// Rounds halves toward positive infinity: 2.25 to one decimal is 2.3, and -2.5 to no decimals is
// -2. Decimals outside 0..15 or a non-finite value give 0.
double RoundHalfUp(double value, int decimals)
{
    if (decimals < 0 || decimals > 15 || !std::isfinite(value))
        return 0;
    const double scale = std::pow(10.0, decimals);
    double v = std::floor(value * scale + 0.5) / scale;
    return std::isfinite(v) ? v : 0;
}

// Any text with a non-zero leading number is true; otherwise only TRUE, WAHR or JA, in any case
// and with blanks around them, count as true.
bool ParseBool(const QString &text)
{
    if (NumericValue(text) != 0)
        return true;
    const QString u = text.trimmed().toUpper();
    return u == QLatin1String("TRUE") || u == QLatin1String("WAHR") || u == QLatin1String("JA") ||
           u == QLatin1String("1") || u == QLatin1String("-1");
}

// Values beyond the long long range are clamped first, since converting such a double to long long
// is undefined. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
long long RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<long long>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(std::nearbyint(value)); // default rounding mode: halves to even
}

long long WholeNumber(const QString &text)
{
    return RoundHalfEven(NumericValue(text));
}

// Writes up to 15 significant digits in the shortest form. When that form would use an exponent,
// the fixed form with 15 decimals is trimmed instead: 1e-05 becomes 0.00001, and 1e+20 becomes
// 100000000000000000000. The '.' is then swapped for the locale's decimal point.
QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        // Keep the plain notation the data files use.
        s = QString::number(value, 'f', 15);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    const QString dp = QLocale().decimalPoint();
    if (dp != QLatin1String("."))
        s.replace(QLatin1Char('.'), dp);
    return s;
}

// Brings a time to "HH:mm" on a 24-hour clock: "7:30pm" gives "19:30", and "12:15pm" stays
// "12:15". A 'p' anywhere in the text, in either case, marks afternoon; a text without ':' is read
// as an hour with zero minutes.
QString To24h(const QString &time)
{
    long long hour = 0, minutes = 0;
    const qsizetype colon = time.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        hour = WholeNumber(time.left(colon));
        minutes = WholeNumber(time.mid(colon + 1));
        // When the minute part reads as zero or less, up to nine plain digits right after the
        // colon are used instead.
        if (minutes <= 0) {
            QString d;
            for (qsizetype i = colon + 1; i < time.size() && isDigit(time[i]); ++i)
                d += time[i];
            minutes = d.left(9).toLongLong();
        }
    } else {
        hour = WholeNumber(time);
    }
    if (containsCI(time, QLatin1Char('p')) && hour != 12)
        hour += 12;
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minutes);
}

// Parses hour and minutes, rounds the minutes down to a multiple of five on request, and writes
// the time in the clock mode the settings name. Without a colon, the first two characters are the
// hour and the rest the minutes, as in "0730". On AM/PM the hour is unpadded and 'a' or 'p' is
// appended: "19:37" with rounding gives "7:35p".
QString FormatTime(const QString &time, bool roundTo5)
{
    long long hour, minutes;
    const qsizetype colon = time.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        hour = WholeNumber(time.left(colon));
        minutes = WholeNumber(time.mid(colon + 1));
    } else {
        hour = WholeNumber(time.left(2));
        minutes = WholeNumber(time.mid(2));
    }
    if (roundTo5)
        minutes = minutes - (((minutes % 5) + 5) % 5);
    if (ValueSettings().amPm) {
        QString mark;
        if (containsCI(time, QLatin1Char('a')))
            mark = QStringLiteral("a");
        else if (containsCI(time, QLatin1Char('p')))
            mark = QStringLiteral("p");
        // An hour above 12 overrides any mark in the text and becomes afternoon; a time with no
        // mark and an hour of 12 or less is written as morning.
        if (hour > 12) {
            mark = QStringLiteral("p");
            hour -= 12;
        }
        if (mark.isEmpty())
            mark = QStringLiteral("a");
        return QString::number(hour) + QLatin1Char(':') + twoDigits(minutes) + mark;
    }
    if (containsCI(time, QLatin1Char('p')) && hour != 12)
        hour += 12;
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minutes);
}

QString NowTimeText()
{
    return FormatTime(Clock::now().time().toString(QStringLiteral("HH:mm")), ValueSettings().roundTo5Minutes);
}

// Minutes since midnight: "7:30p" gives 19*60+30 = 1170. A text with no colon is taken as a minute
// count as it stands.
long MinutesOf(const QString &time)
{
    const qsizetype colon = time.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return long(WholeNumber(time));
    long long hour = WholeNumber(time.left(colon));
    long long minutes = WholeNumber(time.mid(colon + 1));
    if (hour < 12 && containsCI(time, QLatin1Char('p')))
        hour += 12;
    return long(hour * 60 + minutes);
}

// Goes through To24h first so AM/PM input is handled, steps back one minute with "00:00" wrapping
// to "23:59", and formats the result in the current clock mode without rounding.
QString OneMinuteBefore(const QString &time)
{
    const QString t = To24h(time);
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return FormatTime(t);
    long long hour = WholeNumber(t.left(colon));
    long long minutes = WholeNumber(t.mid(colon + 1));
    if (minutes == 0) {
        minutes = 59;
        hour = hour == 0 ? 23 : hour - 1;
    } else {
        --minutes;
    }
    return FormatTime(twoDigits(hour) + QLatin1Char(':') + twoDigits(minutes), false);
}

// Builds a caption from the weekday name (700 plus dayOfWeek, Monday being 1), the month name (800
// plus month) and the two-digit year. The AM/PM setting picks "weekday, month dd, yy" over
// "weekday, d.month yy"; an invalid date gives an empty text.
QString DayCaption(const QDate &date)
{
    if (!date.isValid())
        return {};
    const QString weekday = nameText(700 + date.dayOfWeek());
    const QString month = nameText(800 + date.month());
    const QString yy = twoDigits(date.year() % 100);
    if (ValueSettings().amPm)
        return weekday + QStringLiteral(", ") + month + QLatin1Char(' ') + twoDigits(date.day()) +
               QStringLiteral(", ") + yy;
    return weekday + QStringLiteral(", ") + QString::number(date.day()) + QLatin1Char('.') + month +
           QLatin1Char(' ') + yy;
}

// The dotted stamp form that StampToShortDate splits again.
QString FormatTimeStamp(const QDateTime &moment, bool withTime)
{
    return moment.toString(withTime ? QStringLiteral("yyyy.MM.dd HH:mm:ss") : QStringLiteral("yyyy.MM.dd"));
}

QString FormatTimeStamp(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy.MM.dd"));
}

// Splits "yyyy.MM.dd HH:mm:ss" at '.', and the third part keeps only its first two characters, so
// the time is dropped. Fewer than three parts, or numbers that make no valid date, give an empty
// text.
QString StampToShortDate(const QString &stamp)
{
    const QStringList parts = stamp.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return {};
    QDate d(int(WholeNumber(parts[0])), int(WholeNumber(parts[1])), int(WholeNumber(parts[2].left(2))));
    return ShortDateText(d);
}

QString ShortDateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    const QLocale loc;
    QString fmt = loc.dateFormat(QLocale::ShortFormat);
    // Some locales (C among them) write the month as a name in their short form; a date column
    // needs numbers, so those get the ISO order.
    const bool numeric = !fmt.contains(QLatin1String("MMM")) && fmt.contains(QLatin1Char('d')) &&
                         fmt.contains(QLatin1Char('M')) && fmt.contains(QLatin1Char('y'));
    if (!numeric)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    // Show the full year as desktop short dates customarily do.
    if (!fmt.contains(QLatin1String("yyyy")))
        fmt.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // A short format such as "dd.MM.yy" has become "dd.MM.yyyy" by this point.
    return loc.toString(date, fmt.trimmed());
}

// Writes the absolute value with a fixed count of decimals (clamped to 0..15), puts the locale's
// group separator every three integer digits from the right, and uses the locale's decimal point.
// With a German locale, 1234567.891 and 2 decimals give "1.234.567,89".
QString FormatNumberGrouped(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = std::clamp(decimals, 0, 15);
    const QLocale loc;
    QString plain = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = plain, fracPart;
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = plain.left(dot);
        fracPart = plain.mid(dot + 1);
    }
    QString grouped;
    const QString group = loc.groupSeparator();
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        // A separator goes before each position that leaves a multiple of three digits, so
        // "1234567" splits after the 1 and after the 4.
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            grouped += group;
        grouped += intPart[i];
    }
    QString result = grouped;
    if (!fracPart.isEmpty())
        result += loc.decimalPoint() + fracPart;
    // No "-" in front of a value that shows as zero ("-0,00" would be misread).
    bool allZero = true;
    for (QChar c : result)
        if (isDigit(c) && c != QLatin1Char('0'))
            allZero = false;
    if (value < 0 && !allZero)
        result.prepend(QLatin1Char('-'));
    return result;
}

// Uses the decimalChar setting; while that setting is empty, the text is left alone.
QString ApplyDecimalChar(const QString &text)
{
    return ApplyDecimalChar(text, ValueSettings().decimalChar);
}

// If the text holds any '.', every '.' is replaced; only otherwise are the ',' replaced. So "1.5"
// with "," gives "1,5", and "1,5" with "." gives "1.5".
QString ApplyDecimalChar(const QString &text, const QString &dc)
{
    if (dc != QLatin1String(",") && dc != QLatin1String("."))
        return text;
    QString t = text;
    if (t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char('.'), dc);
    else
        t.replace(QLatin1Char(','), dc);
    return t;
}

// Drops one trailing separator before splitting, so "a#b#" gives two fields, not a third empty
// one. An empty text gives no fields, and an empty separator gives the whole text as one field.
QStringList SplitFields(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    if (separator.isEmpty())
        return {text};
    QString t = text;
    if (t.endsWith(separator))
        t.chop(separator.size());
    return t.split(separator);
}
