// Templates are user files: malformed ones must give a defined result, never a crash or hang.
#include "OrvTestHost.h"
#include "reports/cOrvParser.h"
#include "store/CodePage.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace
{
// Feeds cOrvParser templates that are deeply nested, cut off, given huge or negative parameters,
// or built from random bytes. The crafted inputs must parse with ParseString returning true, and
// each random input must finish within five seconds. TrueHost answers every condition true, gives
// each field the first three characters of its name and serves two list records, so conditional
// blocks and lists are expanded rather than skipped. MalformedSnippets and RandomBytes build a new
// host and parser for every input, so no constants or error state carry over between inputs.
struct TrueHost : OrvTestHost {
    TrueHost() { list = RowsOf(2); }
    void EvalIF(QString &, bool &IsStatementTrue, bool &) override { IsStatementTrue = true; }
    void NeedData(QString &Fieldname, QString &Value, bool &) override { Value = Fieldname.left(3); }
};
} // namespace

TEST(OrvBadInputTest, DeeplyNestedConditions)
{
    TrueHost host;
    cOrvParser parser(&host);
    QString open;
    QString close;
    // Opens 10000 conditions and closes them in reverse order, so the nesting is balanced and
    // 10000 levels deep.
    for (int i = 0; i < 10000; ++i) {
        open += QStringLiteral("[IF_%1]").arg(i);
        close.prepend(QStringLiteral("[ENDIF_%1]").arg(i));
    }
    QString result;
    // First, 10000 bare [IF_ openings with no closing tag at all must still parse.
    EXPECT_TRUE(parser.ParseString(QString(10000, QChar('x')).replace("x", "[IF_"), result));
    result.clear();
    EXPECT_TRUE(parser.ParseString(open + "core" + close, result));
    // The innermost text survives because every level answers true.
    EXPECT_TRUE(result.contains("core"));
}

TEST(OrvBadInputTest, DeeplyNestedListsStayBounded)
{
    TrueHost host;
    // One record per list, so each expanded level emits its a once.
    host.list = RowsOf(1);
    cOrvParser parser(&host);
    QString text;
    for (int i = 1; i <= 500; ++i)
        text += QStringLiteral("[LIST_START_%1]a").arg(i);
    for (int i = 500; i >= 1; --i)
        text += QStringLiteral("[LIST_END_%1]").arg(i);
    QString result;
    EXPECT_TRUE(parser.ParseString(text, result));
    // The outer levels are expanded, each giving its a.
    EXPECT_TRUE(result.startsWith("aaaa"));
    // Levels beyond the nesting bound stay as text.
    EXPECT_TRUE(result.contains("[LIST_START_"));
}

TEST(OrvBadInputTest, MalformedSnippets)
{
    const QString snippets[] = {
        "[LIST_START_1]",
        "[LIST_START_1][X]",
        "[LIST_START_",
        "[LIST_START",
        "[LIST_START]",
        "[LIST_START]]",
        "[LIST_START_1][LIST_END_1",
        "[LIST_START_99999999999999][X][LIST_END_99999999999999]",
        "[LIST_START_1][IF_A][LIST_END_1][ENDIF_A]",
        "[IF_A][LIST_START_1][ENDIF_A][LIST_END_1]",
        "[IF_]x[ENDIF_]",
        "[IF_",
        "[",
        "]",
        "[]",
        "[]]",
        "[$CONST_]",
        "[$CONST_=]",
        "[$CONST_a=]",
        "[X$]",
        "[X$LFILL(]",
        "[X$LFILL(99999999~0)]",
        "[X$SUBSTRING(-5~-1)]",
        "[X$REPLACE(X~XXXXXXXXXXXXXXXXXXXX)$REPLACE(X~XXXXXXXXXXXXXXXXXXXX)$REPLACE(X~XXXXXXXXXXXXXXXXXXXX)"
        "$REPLACE(X~XXXXXXXXXXXXXXXXXXXX)$REPLACE(X~XXXXXXXXXXXXXXXXXXXX)]",
        "[X$FORMATNUM(" + QString(150, '0') + ".0)]",
        "[X$FORMATDAT(dddddddddddd)]",
        "{\\rtf [A\\]",
        "[<b]",
        "[\\\\\\\\\\\\\\\\]",
        QString(QChar(0)) + "[" + QChar(0) + "]",
    };
    for (auto type : {cOrvParser::Standard, cOrvParser::RTF, cOrvParser::HTML, cOrvParser::UTF8}) {
        for (const QString &s : snippets) {
            TrueHost host;
            cOrvParser parser(&host);
            parser.setParserType(type);
            QString result;
            EXPECT_TRUE(parser.ParseString(s, result))
                << s.toStdString() << " " << parser.LastError().toStdString();
        }
    }
}

TEST(OrvBadInputTest, RandomBytes)
{
    // The fixed seed gives the same inputs on every run, so a failure can be replayed from the hex
    // dump in its message.
    QRandomGenerator rng(77);
    const char pieces[][16] = {"[", "]",        "[IF_", "[ENDIF_", "[LIST_START", "[LIST_END", "_1]",
                               "$", "(",        "~",    ")",       "\\par ",      "\\trow",    "<",
                               ">", "[$CONST_", "=",    "x",       "\r\n",        "LFILL(3~0)"};
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int n = rng.bounded(0, 400);
        for (int i = 0; i < n; ++i) {
            // About one item in three is a random byte; the rest are pieces of the template
            // grammar, so the parser meets nearly valid tags.
            if (rng.bounded(3) == 0)
                bytes.append(char(rng.bounded(256)));
            else
                bytes.append(pieces[rng.bounded(int(std::size(pieces)))]);
        }
        TrueHost host;
        cOrvParser parser(&host);
        // round % 4 cycles the parser type through the enum values 0 to 3.
        parser.setParserType(static_cast<cOrvParser::enmParserType>(round % 4));
        QString result;
        QElapsedTimer timer;
        timer.start();
        // The parse result is not checked; only the time the parse takes is.
        parser.ParseString(CodePage::decode(bytes, 1252), result);
        EXPECT_LT(timer.elapsed(), 5000) << bytes.toHex().toStdString();
    }
}
