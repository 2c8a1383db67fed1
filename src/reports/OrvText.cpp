/*
 * Converts values and tag texts between plain text and the markup of a target type. Escape and
 * Unescape run a fixed series of replace-all passes chosen by the type, walking the letter tables
 * forwards or backwards. StripMarkup removes RTF control words or HTML tags, and calls Unescape
 * for RTF text it cannot strip directly. RtfRowCut finds a "\par" ahead of the first "\trow", and
 * CleanRtfRow removes it. Every function works on a copy except CleanRtfRow, which edits its
 * argument.
 */
#include "reports/OrvText.h"

namespace OrvText
{
namespace
{

// One replacement between two UTF-16 literals: forward replaces from by to, and backward replaces
// to by from.
struct Pair {
    const char16_t *from;
    const char16_t *to;
};

// German letters in the order the target formats have always listed them.
constexpr Pair kStandardUmlauts[] = {{u"ü", u"ue"}, {u"ä", u"ae"}, {u"ö", u"oe"}, {u"ß", u"ss"},
                                     {u"Ü", u"Ue"}, {u"Ä", u"Ae"}, {u"Ö", u"Oe"}};
constexpr Pair kRtfUmlauts[] = {{u"ü", u"\\'fc"}, {u"ä", u"\\'e4"}, {u"ö", u"\\'f6"}, {u"ß", u"\\'df"},
                                {u"Ü", u"\\'dc"}, {u"Ä", u"\\'c4"}, {u"Ö", u"\\'d6"}};
constexpr Pair kHtmlLetters[] = {{u"Ä", u"&Auml;"}, {u"ä", u"&auml;"}, {u"Ö", u"&Ouml;"}, {u"ö", u"&ouml;"},
                                 {u"Ü", u"&Uuml;"}, {u"ü", u"&uuml;"}, {u"ß", u"&szlig;"}};
// UTF-8 bytes of each letter read as Windows-1252 characters.
constexpr Pair kUtf8Pairs[] = {{u"Ä", u"\u00C3\u201E"}, {u"ä", u"\u00C3\u00A4"}, {u"Ö", u"\u00C3\u2013"},
                               {u"ö", u"\u00C3\u00B6"}, {u"Ü", u"\u00C3\u0153"}, {u"ü", u"\u00C3\u00BC"},
                               {u"ß", u"\u00C3\u0178"}};

inline QString S(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Replaces every occurrence of each pair in table order, so a later pair also sees the text that
// earlier pairs produced.
void forward(QString &t, const Pair *pairs, int n)
{
    for (int i = 0; i < n; ++i)
        t.replace(S(pairs[i].from), S(pairs[i].to));
}

void backward(QString &t, const Pair *pairs, int n)
{
    for (int i = 0; i < n; ++i)
        t.replace(S(pairs[i].to), S(pairs[i].from));
}

bool hasNonAscii(const QString &t)
{
    for (QChar c : t)
        if (c.unicode() >= 0x80)
            return true;
    return false;
}

// True when the text holds one of the ASCII characters in chars or any character at or above 0x80.
// The RTF and HTML branches therefore also run for texts whose only special characters are
// non-ASCII letters.
bool hasAnyOf(const QString &t, const char *chars)
{
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return true;
        for (const char *p = chars; *p; ++p)
            if (u == static_cast<char16_t>(*p))
                return true;
    }
    return false;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString Escape(const QString &value, int type, bool ignoreTags, bool replaceUmlauts)
{
    // Only the first character decides; a marker further on does not stop escaping. Example:
    // marker + "a<b" for HTML returns "a<b" unchanged.
    if (!value.isEmpty() && value.at(0) == kRawMarker) {
        QString raw = value;
        raw.remove(kRawMarker);
        return raw;
    }
    QString t = value;
    switch (type) {
    case Standard:
        if (replaceUmlauts && hasNonAscii(t))
            forward(t, kStandardUmlauts, 7);
        break;
    case RTF:
        if (!hasAnyOf(t, "\\{}\r"))
            break;
        if (!ignoreTags) {
            // The backslash is doubled first, because doing it after the braces would also double
            // the backslashes just put in front of them.
            t.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
            t.replace(QStringLiteral("{"), QStringLiteral("\\{"));
            t.replace(QStringLiteral("}"), QStringLiteral("\\}"));
            // Only a CR LF pair becomes a paragraph mark; a lone CR passes the check above but
            // stays as it is.
            t.replace(kCrLf, QStringLiteral("\\par "));
        }
        // Letters are replaced after the backslash pass because their replacements begin with a
        // backslash that must not be doubled. They are replaced even when ignoreTags is set.
        forward(t, kRtfUmlauts, 7);
        break;
    case HTML:
        if (!hasAnyOf(t, "&<>\r'"))
            break;
        if (!ignoreTags) {
            // The ampersand goes first so that the entities produced by the following lines and by
            // the letter table are not escaped a second time.
            t.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
            t.replace(QStringLiteral("<"), QStringLiteral("&lt;"));
            t.replace(QStringLiteral(">"), QStringLiteral("&gt;"));
        }
        t.replace(kCrLf, QStringLiteral("<br>"));
        forward(t, kHtmlLetters, 7);
        // The apostrophe comes last; the ampersand in its entity must not be caught by the
        // ampersand pass.
        t.replace(QStringLiteral("'"), QStringLiteral("&#39;"));
        break;
    case UTF8:
        if (hasNonAscii(t))
            forward(t, kUtf8Pairs, 7);
        break;
    case Excel:
        t.replace(kCrLf, QStringLiteral("\n"));
        break;
    default:
        break;
    }
    return t;
}

QString Unescape(const QString &text, int type, bool ignoreTags)
{
    QString t = text;
    switch (type) {
    case RTF:
        if (!ignoreTags) {
            // Undoes the RTF replacements of Escape, then maps each letter escape back to its
            // letter.
            t.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            t.replace(QStringLiteral("\\{"), QStringLiteral("{"));
            t.replace(QStringLiteral("\\}"), QStringLiteral("}"));
            t.replace(QStringLiteral("\\par "), kCrLf);
        }
        backward(t, kRtfUmlauts, 7);
        break;
    case HTML:
        if (!ignoreTags) {
            t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
            t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        }
        // "<br>" becomes CR LF even with ignoreTags set, in the same way that Escape converts line
        // breaks in both modes.
        t.replace(QStringLiteral("<br>"), kCrLf);
        backward(t, kHtmlLetters, 7);
        break;
    case UTF8:
        backward(t, kUtf8Pairs, 7);
        break;
    case Excel:
        t.replace(QStringLiteral("\n"), kCrLf);
        break;
    default:
        break;
    }
    return t;
}

QString StripMarkup(const QString &text, int type, bool ignoreTags)
{
    if (type == RTF) {
        // A backslash starts a control word that runs up to and including the next space.
        // A backslash with no space after it means escaped characters: the rest is unescaped
        // and scanned again. Unescaping always shortens the text, and a backslash that
        // survives it (or a long run of passes) is left as it stands, so the scan ends.
        QString out;
        out.reserve(text.size());
        QString rest = text;
        qsizetype i = 0;
        int passes = 0;
        // Example: "\b Bold\b0 x" yields "Boldx". Everything from "\b" through its space is
        // skipped, "Bold" is kept, "\b0 " is skipped, and "x" is kept.
        while (i < rest.size()) {
            const qsizetype b = rest.indexOf(QLatin1Char('\\'), i);
            if (b < 0) {
                out.append(QStringView(rest).mid(i));
                break;
            }
            out.append(QStringView(rest).mid(i, b - i));
            const qsizetype sp = rest.indexOf(QLatin1Char(' '), b);
            if (sp >= 0) {
                i = sp + 1;
                continue;
            }
            QString unescaped = Unescape(rest.mid(b), RTF, ignoreTags);
            // The tail is kept as written when unescaping does not shorten it, or after 64 passes.
            // Example: "\{" unescapes to "{", which is shorter, so it is scanned again, and the
            // brace is dropped below.
            if (++passes > 64 || unescaped.size() >= rest.size() - b) {
                out.append(QStringView(rest).mid(b));
                break;
            }
            rest = unescaped;
            i = 0;
        }
        out.remove(QLatin1Char('{'));
        out.remove(QLatin1Char('}'));
        out.remove(kCrLf);
        return out;
    }
    if (type == HTML) {
        // A "<" without a closing ">" is kept with everything after it.
        QString out;
        out.reserve(text.size());
        qsizetype i = 0;
        // Each tag from "<" to the next ">" is skipped. Example: "a<b>c<d" gives "ac<d": "<b>" is
        // removed, and "<d" has no ">" so it is kept along with the rest.
        while (i < text.size()) {
            const qsizetype lt = text.indexOf(QLatin1Char('<'), i);
            if (lt < 0) {
                out.append(QStringView(text).mid(i));
                break;
            }
            const qsizetype gt = text.indexOf(QLatin1Char('>'), lt);
            if (gt < 0) {
                out.append(QStringView(text).mid(i));
                break;
            }
            out.append(QStringView(text).mid(i, lt - i));
            i = gt + 1;
        }
        return out;
    }
    return text;
}

qsizetype RtfRowCut(QStringView text, qsizetype *length)
{
    *length = 0;
    // Example: in "x\par \trow" the "\par" at 1 stands before the "\trow" at 6, so 1 is returned
    // with length 5, which also takes the space.
    const qsizetype par = text.indexOf(u"\\par");
    if (par < 0)
        return -1;
    // Only a "\par" before the first "\trow" counts, so the search can stop at that "\par".
    const qsizetype trowBefore = text.left(par + 4).indexOf(u"\\trow");
    if (trowBefore >= 0)
        return -1;
    if (text.indexOf(u"\\trow", par + 4) < 0)
        return -1;
    // The cut is the four characters of "\par", plus one more when the next character is 'd', 'D'
    // or a space. At the end of the text it stays at four.
    qsizetype len = 4;
    if (par + 4 < text.size()) {
        const QChar c = text.at(par + 4);
        if (c == QLatin1Char('d') || c == QLatin1Char('D') || c == QLatin1Char(' '))
            len = 5;
    }
    *length = len;
    return par;
}

bool CleanRtfRow(QString &text)
{
    qsizetype len = 0;
    const qsizetype at = RtfRowCut(text, &len);
    // A length of zero means nothing was found; the position is then -1 and must not be used.
    if (len == 0)
        return false;
    text.remove(at, len);
    return true;
}

} // namespace OrvText
