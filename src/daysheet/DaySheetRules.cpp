/*
 * Pure rules of the day sheet, with no state shared between calls beyond function-local static
 * regular expressions. SetGlucoseBands turns the profile's target range into six thresholds with
 * their label texts. GlucoseBandOfValue and GlucoseBandOf map a reading onto those thresholds as
 * band 0 to 7, and BandColour turns a band into a colour. The other functions check and normalise
 * cell, time, pressure and remark entries, decide the time stamp and the sheet buttons, and find
 * the target cell of an arrow move.
 */
#include "daysheet/DaySheetRules.h"

#include "daysheet/ExactDecimal.h"
#include "store/mGlobSub.h"

#include <QRegularExpression>
#include <cmath>

namespace DaySheet
{

namespace
{
bool isMmol(const QString &unit)
{
    // Case-sensitive exact match: any other unit text is handled as mg/dl.
    return unit == QLatin1String("mmol/l");
}

// Profile values in double precision: a threshold of 8,3 read in single precision would sit
// above a reading of 8,3 and put it one band too low.
double profileNumber(const QString &text)
{
    const QString t = text.trimmed();
    // Empty or negative texts count as 0.
    if (t.isEmpty() || t.startsWith(u'-'))
        return 0;
    return ParseGlucose(t);
}

// The middle of the target range, exact (3,3 and 7,7 give 5,5, not 5,4999...).
Decimal exactMean(const QString &a, const QString &b)
{
    return Div(Add(ParseExact(a.trimmed()), ParseExact(b.trimmed())), Decimal{2, 1});
}

} // namespace

bool IsNumberText(const QString &text)
{
    // Accepts an optional sign and digits with a comma or dot, padded by spaces: ",5", "5." and
    // "+3" match, a lone "," does not.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[-+]?(\d+([.,]\d*)?|[.,]\d+)\s*$)"));
    return re.match(text).hasMatch();
}

GlucoseBands SetGlucoseBands(const QString &targetMin, const QString &targetMax, const QString &unit)
{
    GlucoseBands b;
    const double lo = profileNumber(targetMin);
    const double hi = profileNumber(targetMax);
    const double mean = (lo + hi) / 2.0;
    double g2, g4, step;
    // mmol/l example: 4,0 to 8,0 gives a midpoint of 6; 8 is below 11, so g4 is 11 and the bands
    // end 14 and 17. A maximum of 13 gives 13/3 = 4,33, which rounds to 4, so g4 is 12.
    if (isMmol(unit)) {
        b.unitLabel = QStringLiteral("mmol/l");
        g2 = ToDouble(RoundHalfUpExact(exactMean(targetMin, targetMax), 0));
        g4 = hi >= 11 ? double(RoundHalfEven(hi / 3.0)) * 3.0 : 11.0;
        step = 3;
    } else {
        b.unitLabel = QStringLiteral("mg/dl");
        // mg/dl example: 80 to 160 gives a mean of 120, so g2 is 24 * 5 = 120. A maximum of 160 is
        // below 200, so the values are {80, 120, 160, 200, 250, 300}. A maximum of 240 gives (240
        // + 60) / 50 = 6, so g4 is 300.
        g2 = double(RoundHalfEven(mean / 5.0)) * 5.0;
        g4 = hi >= 200 ? double(RoundHalfEven((hi + 50 + 10) / 50.0)) * 50.0 : 200.0;
        step = 50;
    }
    b.value = {lo, g2, hi, g4, g4 + step, g4 + 2 * step};
    b.text = {targetMin.trimmed(), NumberText(g2),        targetMax.trimmed(),
              NumberText(g4),      NumberText(g4 + step), NumberText(g4 + 2 * step)};
    return b;
}

int GlucoseBandOfValue(double v, const GlucoseBands &b)
{
    // Zero, negative, NaN and infinite readings give band 0, meaning no value.
    if (!(v > 0) || !std::isfinite(v))
        return 0;
    // Scans from the top threshold down. With the mg/dl bands above, 130 first passes value[1] =
    // 120 and gives band 3; 70 passes none and gives band 1.
    for (int i = 5; i >= 0; --i)
        if (v >= b.value[i])
            return i + 2;
    return 1;
}

int GlucoseBandOf(const QString &cellText, const GlucoseBands &bands)
{
    return GlucoseBandOfValue(ParseGlucose(cellText), bands);
}

quint32 BandColour(int colourScheme, int band)
{
    // Scheme 0 uses one colour for every band.
    if (colourScheme == 0)
        return 0xC0C0FF; // light blue
    if (band >= 5)
        return 0xFFC0C0; // light red
    if (band == 4)
        return 0xFFE0C0; // light orange
    if (band >= 2)
        return 0xC0FFC0; // light green
    return 0xFFFFC0;     // light yellow
}

QString NormaliseBEEntry(const QString &text)
{
    // ",5" becomes "0,5".
    if (text.startsWith(u',') || text.startsWith(u'.'))
        return QStringLiteral("0") + text;
    return text;
}

QString NormaliseInsulinEntry(const QString &text, bool pumpMode)
{
    if (text.isEmpty())
        return text;
    const QString zeroed = NormaliseBEEntry(text);
    if (pumpMode) {
        // Pump mode keeps numeric text, text that evaluates to a number, text not starting with a
        // digit, and text ending in '>'. Anything else has its last character replaced by '*'.
        if (IsNumberText(EvaluateCell(text)) || IsNumberText(text) || !text.front().isDigit() ||
            text.endsWith(u'>'))
            return zeroed;
    } else if (text.back().isDigit()) {
        return zeroed;
    }
    return text.left(text.size() - 1) + u'*';
}

bool HasRowBreakingChars(const QString &text)
{
    return text.contains(u'#') || text.contains(u'\r') || text.contains(u'\n');
}

QString CleanCellText(const QString &text)
{
    if (!HasRowBreakingChars(text))
        return text;
    QString out;
    out.reserve(text.size());
    // "a#b" becomes "ab".
    for (QChar c : text)
        if (c != u'#' && c != u'\r' && c != u'\n')
            out += c;
    return out;
}

QString FitRemark(const QString &remark)
{
    int stored = 0;
    for (qsizetype i = 0; i < remark.size(); ++i) {
        const QChar c = remark.at(i);
        // The CR of a CR LF pair is skipped, so the pair counts as 2 stored characters through its
        // LF; a lone CR or LF counts 2 as well.
        if (c == u'\r' && i + 1 < remark.size() && remark.at(i + 1) == u'\n')
            continue; // CR LF is one line break
        stored += (c == u'\n' || c == u'\r') ? 2 : 1;
        if (stored > kMaxStoredRemark) {
            // Never split a surrogate pair.
            qsizetype cut = i;
            if (cut > 0 && remark.at(cut).isLowSurrogate())
                --cut;
            // The cut lies before the character that passed the limit, so that character is
            // dropped.
            return remark.left(cut);
        }
    }
    return remark;
}

QString MaxGlucoseText(const QString &unit)
{
    return isMmol(unit) ? NumberText(55.5) : QStringLiteral("999");
}

EntryCheck CheckGlucoseEntry(const QString &text, const QString &unit)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return EntryCheck::Empty;
    static const QRegularExpression hypoOnly(QStringLiteral(R"(^-{1,2}$)"));
    // A reading of "-" or "--" alone is accepted.
    if (hypoOnly.match(t).hasMatch())
        return EntryCheck::Ok;
    // A number with an optional comma or dot part, optionally followed by one or two dashes:
    // "5,5-" matches, "5,5x" does not.
    static const QRegularExpression re(QStringLiteral(R"(^(\d+([.,]\d+)?|[.,]\d+)\s*(-{1,2})?$)"));
    if (!re.match(t).hasMatch())
        return EntryCheck::Invalid;
    const double v = ParseGlucose(t);
    const double max = isMmol(unit) ? 55.5 : 999.0;
    if (v > max)
        return EntryCheck::TooHigh;
    return EntryCheck::Ok;
}

std::optional<QString> NormalisePressureEntry(const QString &text)
{
    const QString t = text.trimmed();
    // An empty entry gives an empty string, which clears the cell; nullopt means the entry is
    // invalid.
    if (t.isEmpty())
        return QString();
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,3})\s*[-/]+\s*(\d{1,3})$)"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // "120 - 80" and "120//80" both become "120/80".
    return m.captured(1) + u'/' + m.captured(2);
}

std::optional<QString> ParseTimeEntry(const QString &text)
{
    // Without a separator, backtracking splits "930" into hour 9 and minutes 30 (09:30); "9.5"
    // gives 09:05.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})(?:[:.](\d{1,2})|(\d{2}))?\s*([aApP])?[mM]?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const QString minText = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    const int minute = minText.isEmpty() ? 0 : minText.toInt();
    const QString mark = m.captured(4).toLower();
    if (minute > 59)
        return std::nullopt;
    if (mark.isEmpty()) {
        if (hour > 23)
            return std::nullopt;
    } else {
        if (hour > 12)
            return std::nullopt;
        // The program's clock: 12 with or without "a" is midday; "p" adds 12 below 12.
        if (mark == QLatin1String("p") && hour != 12)
            hour += 12;
    }
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString GlucosePrefill(const QString &targetMin, const QString &targetMax, const QString &unit)
{
    // The midpoint is rounded to one decimal for mmol/l and to a whole number otherwise: 80 and
    // 160 give "120".
    return NumberText(ToDouble(RoundHalfUpExact(exactMean(targetMin, targetMax), isMmol(unit) ? 1 : 0)));
}

bool IsUntouchedPrefill(bool prefilled, const QString &boxText, const QString &prefill)
{
    if (!prefilled)
        return false;
    // Besides exact text, numerically equal decimals count as untouched, so reformatted text with
    // the same value still counts as the prefill.
    return boxText.trimmed() == prefill || Compare(ParseExact(boxText), ParseExact(prefill)) == 0;
}

StampAction DecideTimeStamp(const QString &columnTime, const QString &nowTime, bool always)
{
    if (always)
        return StampAction::Set;
    // Example: a column at 08:00 and now 09:30 differ by 90 minutes, which gives Ask. The
    // difference does not wrap at midnight, so 23:50 and 00:10 are 1420 minutes apart, which gives
    // None.
    const long d = std::labs(MinutesOf(To24h(columnTime)) - MinutesOf(To24h(nowTime)));
    if (d <= 60)
        return StampAction::Set;
    if (d <= 180)
        return StampAction::Ask;
    return StampAction::None;
}

int ColumnFillState(const std::array<QString, kColumns> &joined)
{
    int used = 0;
    for (const QString &c : joined)
        if (!c.trimmed().isEmpty())
            ++used;
    // 0 means no column used, 2 means all kMaxColumns columns used, 1 means some.
    return used == 0 ? 0 : used == kColumns ? 2 : 1;
}

SheetButtons ShowSheetButtons(int currentSheet, int furtherSheets, int fillState, bool eighthColumnHasValue)
{
    SheetButtons b;
    b.previous = currentSheet > 0;
    // Next is offered when later sheets exist or the current sheet is full.
    b.next = furtherSheets > currentSheet || fillState == 2;
    // Compress is offered only on a sheet that is not full whose eighth column holds a value.
    b.compress = fillState != 2 && eighthColumnHasValue;
    return b;
}

QString AppendRemovedSheetRemark(const QString &previous, const QString &removed)
{
    const QString p = previous.trimmed();
    const QString r = removed.trimmed();
    if (r.isEmpty())
        return p;
    if (p.isEmpty())
        return r;
    return p + u' ' + r;
}

std::optional<Cell> MoveCellTarget(Cell from, Direction d, bool acetoneVisible)
{
    Cell to = from;
    switch (d) {
    case Direction::Down:
        to.row = from.row + 1;
        // A hidden acetone row is skipped in both directions.
        if (from.row == CellGlucose && !acetoneVisible)
            to.row = CellBE;
        break;
    case Direction::Up:
        to.row = from.row - 1;
        if (from.row == CellBE && !acetoneVisible)
            to.row = CellGlucose;
        break;
    case Direction::Left:
        to.column = from.column - 1;
        break;
    case Direction::Right:
        to.column = from.column + 1;
        break;
    }
    // Blood pressure is entered by click only.
    if (to.column < 1 || to.column > kColumns || to.row < CellTimes || to.row >= CellPressure)
        return std::nullopt;
    return to;
}

bool ArrowLeavesField(Direction d, int caret, int textLength, bool wholeTextSelected)
{
    if (d == Direction::Left)
        return caret == 0;
    if (d == Direction::Right)
        return caret >= textLength || wholeTextSelected;
    // Up and down always leave the field; left leaves only with the caret at 0.
    return true;
}

int InsulinIndexOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // 1 for text ending in a digit, 2 otherwise ("4*"), 0 for empty text.
    return t.back().isDigit() ? 1 : 2;
}

} // namespace DaySheet
