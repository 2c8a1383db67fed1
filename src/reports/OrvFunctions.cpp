/*
 * Applies report field format functions to a text value: a format part is a chain of
 * "NAME(arg~arg~…)" calls separated by "$", and Apply runs them left to right, each result feeding
 * the next, while WidthLimit reads the smallest width the same chain can produce. FORMATNUM and
 * FORMATDAT rely on the public number and date helpers below. A number pattern is split into
 * sections, tokenized, rounded through a decimal digit string and written back slot by slot. Dates
 * are parsed by trying locale formats, then fixed formats, then bare times. Nothing is shared
 * between calls; the locale is always passed in.
 */
#include "reports/OrvFunctions.h"

#include "store/Clock.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <vector>

namespace OrvFunctions
{
namespace
{

// Name is everything before the first "(", and arguments are the "~"-separated text after it,
// minus its last character. The list is padded to at least six entries so callers may read at(0)
// and at(1) unchecked; "LFILL(8~0)" gives name "LFILL" and args "8", "0" plus four empty strings,
// and a call without "(" gives six empty args.
QStringList splitArguments(const QString &function, QString &name)
{
    const qsizetype paren = function.indexOf(QLatin1Char('('));
    if (paren < 0) {
        name = function;
        return QStringList(6, QString());
    }
    name = function.left(paren);
    // The last character stands for the closing parenthesis, whatever it is.
    QString argText = function.mid(paren + 1);
    argText.chop(1);
    QStringList args;
    if (!argText.isEmpty()) {
        if (argText.endsWith(QLatin1Char('~')))
            argText.chop(1);
        args = argText.split(QLatin1Char('~'));
    }
    while (args.size() < 6)
        args.append(QString());
    return args;
}

// Function names match case-insensitively, so "lfill" and "LFILL" are the same function.
bool is(const QString &name, const char *word)
{
    return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Only the ASCII space is trimmed, not tabs or other whitespace: "  a b  " becomes "a b".
QString trimSpaces(const QString &v, bool left, bool right)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    if (left)
        while (b < e && v.at(b) == QLatin1Char(' '))
            ++b;
    if (right)
        while (e > b && v.at(e - 1) == QLatin1Char(' '))
            --e;
    return v.mid(b, e - b);
}

// Width comes from the first argument, rounded by LeadingNumber, and the pad character from the
// first character of the second. It fails with no pad character, with a value already longer than
// the width, or with a width over kMaxValueLength; an equal width succeeds without padding. Value
// "42" with args "5", "0" on the left gives "00042".
bool fill(const QString &value, const QStringList &args, bool onLeft, QString &out)
{
    const qint64 n = LeadingNumber(args.at(0));
    const QString &c = args.at(1);
    if (c.isEmpty() || n < value.size() || n > kMaxValueLength)
        return false;
    const QString pad(static_cast<qsizetype>(n) - value.size(), c.at(0));
    out = onLeft ? pad + value : value + pad;
    return true;
}

// Unknown names pass the value through unchanged. NOW and RECORDCOUNT ignore the value. False
// comes only from fill, a negative LEFT/RIGHT count, a negative SUBSTRING argument, or REPLACE
// growing past the limit.
bool applyOne(const QString &value, const QString &function, qint64 recordNumber, QString &out)
{
    QString name;
    const QStringList args = splitArguments(function, name);
    if (is(name, "NOW")) {
        out = GeneralDate(Clock::now(), QLocale());
    } else if (is(name, "RECORDCOUNT")) {
        out = QString::number(recordNumber);
    } else if (is(name, "UPPER")) {
        out = value.toUpper();
    } else if (is(name, "LOWER")) {
        out = value.toLower();
    } else if (is(name, "LTRIM")) {
        out = trimSpaces(value, true, false);
    } else if (is(name, "RTRIM")) {
        out = trimSpaces(value, false, true);
    } else if (is(name, "TRIM")) {
        out = trimSpaces(value, true, true);
    } else if (is(name, "FORMATNUM")) {
        double number = 0;
        // The pattern is the first argument; a value that does not parse as a number in the
        // default locale is kept as it was.
        out = ParseNumber(value, QLocale(), number) ? FormatNumber(number, args.at(0), QLocale()) : value;
    } else if (is(name, "FORMATDAT")) {
        QDateTime moment;
        out = ParseDate(value, QLocale(), moment) ? FormatDate(moment, args.at(0), QLocale()) : value;
    } else if (is(name, "LFILL")) {
        return fill(value, args, true, out);
    } else if (is(name, "RFILL")) {
        return fill(value, args, false, out);
    } else if (is(name, "LEFT") || is(name, "RIGHT")) {
        // The count is clamped to the value length, so "LEFT(10)" on "abc" yields "abc" rather
        // than failing.
        const qint64 n = LeadingNumber(args.at(0));
        if (n < 0)
            return false;
        const qsizetype k = static_cast<qsizetype>(std::min<qint64>(n, value.size()));
        out = is(name, "LEFT") ? value.left(k) : value.right(k);
    } else if (is(name, "SUBSTRING")) {
        // Start is a zero-based index: "SUBSTRING(2~3)" on "abcdef" gives "cde". A start at or
        // past the end yields an empty string.
        const qint64 start = LeadingNumber(args.at(0));
        const qint64 length = LeadingNumber(args.at(1));
        if (start < 0 || length < 0)
            return false;
        if (start >= value.size())
            out.clear();
        else
            out = value.mid(static_cast<qsizetype>(start),
                            static_cast<qsizetype>(std::min<qint64>(length, value.size())));
    } else if (is(name, "REPLACE")) {
        const QString &a = args.at(0);
        const QString &b = args.at(1);
        out = value;
        // An empty search text would match between every character, so it leaves the value
        // untouched.
        if (!a.isEmpty()) {
            // Predicted length change is the match count times the size difference: "aaa" with "a"
            // replaced by "xyz" grows by 3 × 2 = 6. The bound uses the larger of the value size
            // and kMaxValueLength, so an already long value may still shrink or keep its length.
            const qint64 grows = value.count(a) * (qint64(b.size()) - a.size());
            if (value.size() + grows > std::max<qint64>(value.size(), kMaxValueLength))
                return false;
            out.replace(a, b);
        }
    } else {
        out = value;
    }
    return true;
}

// Decimal digits of a non-negative number rounded half up to `decimals` places. The number is
// first taken to 15 significant digits so that 0.15 rounds like the 0.15 the user sees.
void decimalDigits(double a, int decimals, QString &intPart, QString &fracPart)
{
    // Fourteen digits after the point give fifteen significant digits. For 0.125 with 2 decimals
    // the exponent is -1, frac is "125…", the digit at index 2 is '5', so "12" rounds up to "13":
    // intPart "" and fracPart "13".
    const QString e = QString::number(a, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(ePos);
    mantissa.remove(QLatin1Char('.'));
    const int exponent = e.mid(ePos + 1).toInt();
    QString whole;
    QString frac;
    if (exponent >= 0) {
        const qsizetype wholeLen = exponent + 1;
        whole = mantissa.left(wholeLen);
        if (whole.size() < wholeLen)
            whole.append(QString(wholeLen - whole.size(), QLatin1Char('0')));
        frac = mantissa.mid(wholeLen);
    } else {
        frac = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
    bool roundUp = false;
    if (frac.size() > decimals) {
        roundUp = frac.at(decimals) >= QLatin1Char('5');
        frac.truncate(decimals);
    }
    if (frac.size() < decimals)
        frac.append(QString(decimals - frac.size(), QLatin1Char('0')));
    QString all = whole + frac;
    // Carry runs leftwards through nines; 0.999 with 2 decimals turns "99" into "00", the loop
    // falls off the front and a "1" is prepended, giving intPart "1" and fracPart "00".
    if (roundUp) {
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all.at(i) == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
            } else {
                all[i] = QChar(all.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
    }
    intPart = all.left(all.size() - decimals);
    fracPart = all.right(decimals);
    // Leading zeros are stripped, so a value below one yields an empty intPart; formatSection
    // relies on this for allZero and for padding to the number of "0" slots.
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart.at(lead) == QLatin1Char('0'))
        ++lead;
    intPart = intPart.mid(lead);
}

// Splits a pattern at ";" outside quotes.
QStringList sections(const QString &pattern)
{
    // Quote characters stay in the section text for formatSection to read; a backslash outside
    // quotes also shields the next character, including ";". "0.00;(0.00);\"zero\"" yields three
    // sections.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\\') && !quoted && i + 1 < pattern.size()) {
            cur.append(c);
            cur.append(pattern.at(++i));
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur.append(c);
    }
    out.append(cur);
    return out;
}

enum TokKind { Zero, Hash, Point, Percent, Literal };
struct Tok {
    TokKind kind;
    QString text;
};

// Works in three passes: tokenize the section, count integer and fraction slots, then emit digits
// into the slots. A "," before the point only turns on grouping and is not written; after the
// point it is dropped. A second "." becomes a literal.
QString formatSection(double a, const QString &section, const QLocale &locale, bool &allZero)
{
    std::vector<Tok> toks;
    bool grouping = false;
    bool seenPoint = false;
    bool percent = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            toks.push_back({Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < section.size())
                toks.push_back({Literal, QString(section.at(++i))});
        } else if (c == QLatin1Char('0')) {
            toks.push_back({Zero, {}});
        } else if (c == QLatin1Char('#')) {
            toks.push_back({Hash, {}});
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            toks.push_back({Point, {}});
        } else if (c == QLatin1Char(',')) {
            if (!seenPoint)
                grouping = true;
        } else if (c == QLatin1Char('%')) {
            percent = true;
            toks.push_back({Percent, {}});
        } else {
            toks.push_back({Literal, QString(c)});
        }
    }
    int intSlots = 0;
    int intZeros = 0;
    int fracSlots = 0;
    // Index of the last "0" among fraction slots; digits beyond it are optional. With "0.0#", 1.50
    // is trimmed to "1.5" while 1.25 keeps "25".
    int lastFracZero = -1;
    bool afterPoint = false;
    for (const Tok &t : toks) {
        if (t.kind == Point) {
            afterPoint = true;
        } else if (t.kind == Zero || t.kind == Hash) {
            if (afterPoint) {
                if (t.kind == Zero)
                    lastFracZero = fracSlots;
                ++fracSlots;
            } else {
                ++intSlots;
                if (t.kind == Zero)
                    ++intZeros;
            }
        }
    }
    // Any "%" in the section scales by 100 once, however many "%" signs are written.
    if (percent)
        a *= 100.0;
    QString intDigits;
    QString fracDigits;
    decimalDigits(a, std::min(fracSlots, 40), intDigits, fracDigits);
    // True when the rounded digits show nothing but zeros, which lets FormatNumber omit the minus
    // sign so -0.001 with "0.00" gives "0.00".
    allZero = intDigits.isEmpty() && !fracDigits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // Optional decimals ("#") drop their trailing zeros.
    while (fracDigits.size() > lastFracZero + 1 && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    // Pads to the count of integer "0" slots only: 5 with "000" becomes "005", and 0 with "#0"
    // becomes "0".
    if (intDigits.size() < intZeros)
        intDigits.prepend(QString(intZeros - intDigits.size(), QLatin1Char('0')));

    const QString group = locale.groupSeparator();
    const qsizetype m = intDigits.size();
    QString out;
    int slot = 0;
    int fracIndex = 0;
    afterPoint = false;
    bool intWritten = false;
    // A group separator follows a digit when the count of digits to its right is a positive
    // multiple of three: 1234567 becomes "1,234,567" with a comma separator.
    auto emitDigits = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            out.append(intDigits.at(k));
            const qsizetype fromRight = m - 1 - k;
            if (grouping && fromRight > 0 && fromRight % 3 == 0)
                out.append(group);
        }
    };
    for (const Tok &t : toks) {
        switch (t.kind) {
        case Zero:
        case Hash:
            if (slot < intSlots && !afterPoint) {
                // Slots take digits from the right; the first slot takes all extra digits.
                const qsizetype mine = m - intSlots + slot;
                // With "#,##0" and 1234567, slot 0 gets index 3 and writes "1,234,", then slots 1
                // to 3 write "5", "6", "7". With 42 the first two slots have negative indices and
                // write nothing.
                if (slot == 0)
                    emitDigits(0, std::max<qsizetype>(mine + 1, 0));
                else if (mine >= 0)
                    emitDigits(mine, mine + 1);
                ++slot;
                intWritten = true;
            } else {
                // Fraction slots past the remaining digits write nothing, which is how trimmed
                // optional "#" places disappear.
                if (fracIndex < fracDigits.size())
                    out.append(fracDigits.at(fracIndex));
                ++fracIndex;
            }
            break;
        case Point:
            afterPoint = true;
            // A pattern without integer slots, such as ".00", still writes the integer digits
            // before the point: 12.5 gives "12.50" and 0.5 gives ".50".
            if (intSlots == 0 && !intWritten) {
                emitDigits(0, m);
                intWritten = true;
            }
            // The point is left out when no fraction digits remain: "0.##" with 3 gives "3".
            if (!fracDigits.isEmpty())
                out.append(locale.decimalPoint());
            break;
        case Percent:
            out.append(locale.percent());
            break;
        case Literal:
            out.append(t.text);
            break;
        }
    }
    return out;
}

} // namespace

// Reads optional blanks, a sign, ASCII digits and an optional fraction, stopping at the first
// other character: "12px" gives 12, and "abc" or "" gives 0. Halves round to even, so "2.5" gives
// 2 and "3.5" gives 4.
qint64 LeadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    double value = 0;
    // isDigit also accepts non-ASCII digits, whose code points would not subtract correctly from
    // '0'.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80) {
        value = value * 10 + (text.at(i).unicode() - '0');
        ++i;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        double scale = 0.1;
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80) {
            value += scale * (text.at(i).unicode() - '0');
            scale /= 10;
            ++i;
        }
    }
    // Far beyond any width a template can use; keeps the conversion defined.
    value = std::min(value, 1e15);
    const double rounded = std::nearbyint(value); // default rounding mode: halves to even
    return static_cast<qint64>(negative ? -rounded : rounded);
}

// Splits at every "$" regardless of parentheses. On a failure, out keeps the result of the steps
// before it. "TRIM$UPPER$LFILL(5~*)" on " ab " yields "ab", "AB", then "***AB".
bool Apply(const QString &value, const QString &formatPart, qint64 recordNumber, QString &out)
{
    out = value;
    QString rest = formatPart;
    while (!rest.isEmpty()) {
        const qsizetype dollar = rest.indexOf(QLatin1Char('$'));
        const QString function = dollar < 0 ? rest : rest.left(dollar);
        rest = dollar < 0 ? QString() : rest.mid(dollar + 1);
        QString next;
        if (!applyOne(out, function, recordNumber, next))
            return false;
        out = next;
    }
    return true;
}

// Takes the first argument of LFILL, RFILL, LEFT and RIGHT and the length of SUBSTRING; other
// functions are skipped. "LFILL(8~0)$LEFT(5)" gives 5, and a chain with none of these gives 0.
qint64 WidthLimit(const QString &formatPart)
{
    if (formatPart.isEmpty())
        return 0;
    bool any = false;
    qint64 smallest = 0;
    const QStringList functions = formatPart.split(QLatin1Char('$'));
    for (const QString &function : functions) {
        QString name;
        const QStringList args = splitArguments(function, name);
        qint64 width = 0;
        if (is(name, "LFILL") || is(name, "RFILL") || is(name, "LEFT") || is(name, "RIGHT"))
            width = LeadingNumber(args.at(0));
        else if (is(name, "SUBSTRING"))
            width = LeadingNumber(args.at(1));
        else
            continue;
        smallest = any ? std::min(smallest, width) : width;
        any = true;
    }
    return any ? smallest : 0;
}

// Empty text and results that are infinite or NaN count as failures.
bool ParseNumber(const QString &text, const QLocale &locale, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    value = locale.toDouble(t, &ok);
    return ok && std::isfinite(value);
}

QString FormatNumber(double value, const QString &pattern, const QLocale &locale)
{
    // Without a pattern the number is written in its shortest round-trip form without group
    // separators.
    if (pattern.isEmpty()) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value, 'g', QLocale::FloatingPointShortest);
    }
    const QStringList secs = sections(pattern);
    QString section = secs.at(0);
    bool ownSign = false;
    // A negative value uses a non-empty second section, which carries its own sign; zero uses a
    // non-empty third. With "0.00;(0.00)", -3.456 formats 3.456 as "(3.46)" and no minus is added.
    if (value < 0 && secs.size() > 1 && !secs.at(1).isEmpty()) {
        section = secs.at(1);
        ownSign = true;
    } else if (value == 0 && secs.size() > 2 && !secs.at(2).isEmpty()) {
        section = secs.at(2);
    }
    bool allZero = false;
    const QString body = formatSection(std::fabs(value), section, locale, allZero);
    if (value < 0 && !ownSign && !allZero)
        return locale.negativeSign() + body;
    return body;
}

bool ParseDate(const QString &text, const QLocale &locale, QDateTime &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    static const char *const dateTimeFormats[] = {
        "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm",       "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-dd HH:mm", "yyyy.MM.dd HH:mm:ss", "d.M.yy H:mm"};
    static const char *const dateFormats[] = {"d.M.yyyy", "yyyy-MM-dd", "d.M.yy"};
    static const char *const timeFormats[] = {"H:mm:ss", "H:mm"};
    auto fixCentury = [](QDate d, bool shortYear) {
        // Two-digit years 00-29 are this century, 30-99 the last one.
        if (shortYear && d.isValid() && d.year() < 1930)
            d = d.addYears(100);
        return d;
    };
    // Tried in order: locale date-times, fixed date-times, locale dates, fixed dates, then bare
    // times; the first valid parse wins.
    QDateTime dt = locale.toDateTime(t, QLocale::ShortFormat);
    if (!dt.isValid())
        dt = locale.toDateTime(t, QLocale::LongFormat);
    if (dt.isValid()) {
        // Whether the year was two-digit is judged from the locale short date format, also when
        // the long format matched.
        const bool shortYear = !locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("yyyy"));
        value = QDateTime(fixCentury(dt.date(), shortYear), dt.time());
        return true;
    }
    for (const char *f : dateTimeFormats) {
        dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) {
            // A two-digit year parsed as 1924 becomes 2024 through fixCentury, while 1985 stays.
            value = QDateTime(fixCentury(dt.date(), !QByteArray(f).contains("yyyy")), dt.time());
            return true;
        }
    }
    QDate d = locale.toDate(t, QLocale::ShortFormat);
    bool shortYear = !locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("yyyy"));
    if (!d.isValid()) {
        d = locale.toDate(t, QLocale::LongFormat);
        shortYear = false;
    }
    // Stops once a date is valid, so shortYear always belongs to the format that succeeded.
    for (const char *f : dateFormats) {
        if (d.isValid())
            break;
        d = QDate::fromString(t, QLatin1String(f));
        shortYear = !QByteArray(f).contains("yyyy");
    }
    if (d.isValid()) {
        value = QDateTime(fixCentury(d, shortYear), QTime(0, 0));
        return true;
    }
    for (const char *f : timeFormats) {
        const QTime time = QTime::fromString(t, QLatin1String(f));
        if (time.isValid()) {
            // A bare time sits on the day zero of the original date arithmetic.
            value = QDateTime(QDate(1899, 12, 30), time);
            return true;
        }
    }
    return false;
}

// Pattern letters d, m, y, h, n and s are case-insensitive and read in runs; quoted text and
// backslash-escaped characters are copied, and everything else passes through. A run longer than a
// letter allows is consumed in pieces: "dddddddd" writes the long date and then a two-digit day.
QString FormatDate(const QDateTime &value, const QString &pattern, const QLocale &locale)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out.append(QStringView(pattern).mid(i + 1, stop - i - 1));
            // An unterminated quote takes the rest of the pattern; stepping past the end ends the
            // loop.
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n)
                out.append(pattern.at(i + 1));
            // A trailing backslash is consumed without output.
            i += 2;
            continue;
        }
        if (lc != QLatin1Char('d') && lc != QLatin1Char('m') && lc != QLatin1Char('y') &&
            lc != QLatin1Char('h') && lc != QLatin1Char('n') && lc != QLatin1Char('s')) {
            out.append(c);
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == lc)
            ++run;
        qsizetype used = run;
        bool hour = false;
        switch (lc.unicode()) {
        case 'd':
            used = std::min<qsizetype>(run, 6);
            if (used == 1)
                out.append(QString::number(date.day()));
            else if (used == 2)
                out.append(two(date.day()));
            else if (used == 3)
                out.append(locale.dayName(date.dayOfWeek(), QLocale::ShortFormat));
            else if (used == 4)
                out.append(locale.dayName(date.dayOfWeek(), QLocale::LongFormat));
            else if (used == 5)
                out.append(locale.toString(date, QLocale::ShortFormat));
            else
                out.append(locale.toString(date, QLocale::LongFormat));
            break;
        case 'm':
            // An "m" run right after an "h" run means minutes; literal characters do not reset
            // afterHour, so "h:mm" writes minutes but "h d m" writes the month.
            used = std::min<qsizetype>(run, afterHour ? 2 : 4);
            if (afterHour)
                out.append(used == 1 ? QString::number(time.minute()) : two(time.minute()));
            else if (used == 1)
                out.append(QString::number(date.month()));
            else if (used == 2)
                out.append(two(date.month()));
            else if (used == 3)
                out.append(locale.monthName(date.month(), QLocale::ShortFormat));
            else
                out.append(locale.monthName(date.month(), QLocale::LongFormat));
            break;
        case 'y':
            // "yyy" writes a two-digit year, then its leftover single "y" writes the day of the
            // year.
            if (run >= 4) {
                used = 4;
                out.append(QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
            } else if (run >= 2) {
                used = 2;
                out.append(two(date.year() % 100));
            } else {
                out.append(QString::number(date.dayOfYear()));
            }
            break;
        case 'h':
            used = std::min<qsizetype>(run, 2);
            out.append(used == 1 ? QString::number(time.hour()) : two(time.hour()));
            hour = true;
            break;
        case 'n':
            used = std::min<qsizetype>(run, 2);
            out.append(used == 1 ? QString::number(time.minute()) : two(time.minute()));
            break;
        case 's':
            used = std::min<qsizetype>(run, 2);
            out.append(used == 1 ? QString::number(time.second()) : two(time.second()));
            break;
        default:
            break;
        }
        afterHour = hour;
        i += used;
    }
    return out;
}

QString GeneralDate(const QDateTime &value, const QLocale &locale)
{
    // A short date format with a lone "yy" is widened to "yyyy", e.g. "dd.MM.yy" becomes
    // "dd.MM.yyyy"; the lookarounds leave longer runs alone.
    QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    if (!dateFormat.contains(QLatin1String("yyyy")))
        dateFormat.replace(QRegularExpression(QStringLiteral("(?<!y)yy(?!y)")), QStringLiteral("yyyy"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Time-zone letters "t" and the whitespace before them are removed from the long time format.
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return locale.toString(value.date(), dateFormat) + QLatin1Char(' ') +
           locale.toString(value.time(), timeFormat.trimmed());
}

} // namespace OrvFunctions
