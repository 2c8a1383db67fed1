// Escaping, unescaping, markup stripping and the single-pass filling of placeholders.
#include "reports/OrvText.h"

#include "reports/OrvReplacePlan.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace OrvText;

// Each row gives Escape a type, the ignore flag and the umlaut flag. With ignore set, markup
// passes through while umlauts are still encoded. Umlauts are spelled out only for Standard with
// the umlaut flag. The last three rows add NUL characters: when the text starts with NUL, the NULs
// vanish and the markup after them stays unescaped; a NUL after other text is kept and escaping
// goes on.
TEST(OrvTextTest, EscapePerType)
{
    struct Row {
        int type;
        bool ignore;
        bool umlauts;
        QString in, out;
    };
    // Built from QChar(0) because a C string literal would end at the NUL.
    const QString nul(QChar(0));
    const Row rows[] = {
        {Standard, false, false, "Grüße <b>", "Grüße <b>"},
        {Standard, false, true, "Grüße Ärger Öl Übel", "Gruesse Aerger Oel Uebel"},
        {RTF, false, false, "a{b}\r\nü", "a\\{b\\}\\par \\'fc"},
        {RTF, false, false, "C:\\dir", "C:\\\\dir"},
        {RTF, true, false, "{\\b ä}", "{\\b \\'e4}"},
        {RTF, false, false, "ÄÖÜäöüß", "\\'c4\\'d6\\'dc\\'e4\\'f6\\'fc\\'df"},
        {HTML, false, false, "<b>", "&lt;b&gt;"},
        {HTML, true, false, "<b>", "<b>"},
        {HTML, false, false, "A&B's\r\nÄß", "A&amp;B&#39;s<br>&Auml;&szlig;"},
        {HTML, true, false, "<i>ö</i>\r\n'", "<i>&ouml;</i><br>&#39;"},
        {UTF8, false, false, "ÄäÖöÜüß<",
         "\u00C3\u201E\u00C3\u00A4\u00C3\u2013\u00C3\u00B6\u00C3\u0153\u00C3\u00BC\u00C3\u0178<"},
        {Excel, false, false, "a\r\nb", "a\nb"},
        {HTML, false, false, nul + "<b>" + nul + "x", "<b>x"},
        {RTF, false, false, nul + "\\page ", "\\page "},
        {HTML, false, false, "x" + nul + "<", "x" + nul + "&lt;"},
    };
    for (const Row &r : rows) {
        // Labels any failing row with its input, since the loop itself shows no row number.
        SCOPED_TRACE(r.in.toStdString());
        EXPECT_EQ(Escape(r.in, r.type, r.ignore, r.umlauts), r.out);
    }
}

// Escape followed by Unescape must return the sample for four types with ignore off. The three
// single checks show where HTML unescaping is not the exact inverse.
TEST(OrvTextTest, UnescapeReversesEscapeExceptApostrophe)
{
    const QString sample = "a{b}\\c\r\nÄÖÜäöüß & <x>";
    for (int type : {RTF, HTML, UTF8, Excel}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Unescape(Escape(sample, type, false, false), type, false), sample);
    }
    EXPECT_EQ(Unescape("&#39;", HTML, false), "&#39;");
    // Gives "<", not "&lt;", so an ampersand that has just been decoded can begin another entity.
    EXPECT_EQ(Unescape("&amp;lt;", HTML, false), "<");
    // With the third argument set, HTML entities are left as they are.
    EXPECT_EQ(Unescape("&lt;", HTML, true), "&lt;");
}

// Only RTF and HTML lose markup. For RTF, control words, group braces and escaped braces go, and
// hex escapes and doubled backslashes are decoded. An HTML tag runs from the first '<' to the
// first '>', so "<a<b>" is one tag. A tag that never closes is kept.
TEST(OrvTextTest, StripMarkup)
{
    struct Row {
        int type;
        QString in, out;
    };
    const Row rows[] = {
        {RTF, "[NA\\b ME\\b0 ]", "[NAME]"},
        {RTF, "{\\rtlch [X]}\r\n", "[X]"},
        {RTF, "[A\\{B\\}]", "[AB]"},
        {RTF, "[\\'fc]", "[ü]"},
        {RTF, "[a\\\\\\\\]", "[a\\]"},
        {RTF, "[a\\]", "[a\\]"},
        {HTML, "[<b>X</b>]", "[X]"},
        {HTML, "[X<b]", "[X<b]"},
        {HTML, "<a<b>c>", "c>"},
        {Standard, "[<b>X</b>]", "[<b>X</b>]"},
        {UTF8, "[<b>X</b>]", "[<b>X</b>]"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in.toStdString());
        EXPECT_EQ(StripMarkup(r.in, r.type, false), r.out);
    }
}

// Only a lowercase \par or \pard that comes before a \trow is removed. An uppercase \PARD, one
// after the \trow, and text with no \trow are all left as they are.
TEST(OrvTextTest, RtfRowCleanup)
{
    struct Row {
        QString in, out;
    };
    const Row rows[] = {
        {"\\pard\\intbl x\\cell\\row\\trow", "\\intbl x\\cell\\row\\trow"},
        {"\\par x\\trow", "x\\trow"},
        {"\\parX\\trow", "X\\trow"},
        {"\\PARD x\\trow", "\\PARD x\\trow"},
        {"\\trow\\par x", "\\trow\\par x"},
        {"\\par x", "\\par x"},
        {"x\\trow", "x\\trow"},
        {"a\\parD\\trow\\par", "a\\trow\\par"},
    };
    for (const Row &r : rows) {
        QString t = r.in;
        CleanRtfRow(t);
        EXPECT_EQ(t, r.out) << r.in.toStdString();
    }
}

namespace
{
// The reference: one replace-all pass per entry.
QString passByPass(QString text, const QStringList &raws, const QStringList &values)
{
    // Order matters here. A value inserted for an earlier entry can be matched by a later entry,
    // and the plan is checked against exactly this result.
    for (qsizetype i = 0; i < raws.size(); ++i)
        text.replace(raws.at(i), values.at(i));
    return text;
}

// Raw texts as the field collection finds them: "[" up to the first "]" from two on.
QStringList canonicalRaws(const QString &text)
{
    QStringList raws;
    qsizetype pos = 0;
    while (true) {
        const qsizetype q = text.indexOf('[', pos);
        if (q < 0)
            break;
        // The search starts at q + 2, so "[]" never closes a field. In "[]]" the raw text is "[]]"
        // (q = 0, c = 2).
        const qsizetype c = text.indexOf(']', q + 2);
        if (c < 0)
            break;
        // Raw texts over 200 characters are skipped, but the scan still moves past them.
        if (c - q + 1 <= 200)
            raws.append(text.mid(q, c - q + 1));
        pos = c + 1;
    }
    return raws;
}
} // namespace

TEST(OrvTextTest, SinglePassMatchesPassByPass)
{
    // Random texts over a small alphabet make overlaps, straddling brackets, empty values and
    // values holding delimiters frequent.
    QRandomGenerator rng(20240611);
    const char alphabet[] = "[[]]ABx$ ";
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int len = rng.bounded(1, 40);
        for (int i = 0; i < len; ++i)
            text.append(QChar(alphabet[rng.bounded(int(sizeof(alphabet) - 1))]));
        QStringList raws = canonicalRaws(text);
        // Also raw texts that occur inside others.
        if (rng.bounded(2) && !raws.isEmpty())
            raws.prepend("[" + QString(QChar(alphabet[rng.bounded(4, 7)])) + "]");
        QStringList values;
        for (qsizetype i = 0; i < raws.size(); ++i) {
            QString v;
            // Values have 0 to 3 characters, so empty values and values holding brackets both
            // occur.
            const int vl = rng.bounded(0, 4);
            for (int k = 0; k < vl; ++k)
                v.append(QChar(alphabet[rng.bounded(int(sizeof(alphabet) - 1))]));
            values.append(v);
        }
        OrvReplacePlan plan;
        plan.build(text, raws, '[', ']');
        QString got = text;
        // The bound is far above any result here, so apply can only fail through a bug.
        ASSERT_TRUE(plan.apply(got, raws, values, 1 << 20));
        ASSERT_EQ(got, passByPass(text, raws, values))
            << "text=" << text.toStdString() << " raws=" << raws.join('|').toStdString()
            << " values=" << values.join('|').toStdString();
    }
}

// Two copies of "12345" make ten characters. A bound of 9 is refused and the text is left
// untouched; a bound of 10 is accepted, so the bound is inclusive.
TEST(OrvTextTest, PlanRefusesResultsOverTheBound)
{
    const QStringList raws{"[A]"};
    OrvReplacePlan plan;
    QString text = "[A][A]";
    plan.build(text, raws, '[', ']');
    EXPECT_FALSE(plan.apply(text, raws, {"12345"}, 9));
    EXPECT_EQ(text, "[A][A]");
    EXPECT_TRUE(plan.apply(text, raws, {"12345"}, 10));
    EXPECT_EQ(text, "1234512345");
}
