// Template engine: grammar, lists, conditions, constants, escaping per type, limits and files.
#include "OrvTestHost.h"
#include "common/TestSeams.h"
#include "reports/cOrvParser.h"
#include "ui/Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// Exercises cOrvParser through ParseString with OrvTestHost, whose data, conditions and list
// callbacks answer the parser's requests and record them in events and asked. The parser finds
// delimited placeholders, asks the host for each one, expands list blocks record by record and
// keeps or drops condition blocks. It escapes values for the parser type and, when a target file
// is set, also writes the result as ANSI with a trailing CRLF. Parse() wraps ParseString,
// returning the text and optionally the success flag. One instance keeps its constants, delimiters
// and type from one call to the next, while the error and cancel state start clean on each parse.
QString Parse(cOrvParser &parser, const QString &text, bool *ok = nullptr)
{
    QString result;
    const bool b = parser.ParseString(text, result);
    if (ok)
        *ok = b;
    return result;
}

// One table row: the template, the host's field answers keyed by the full bracketed placeholder,
// the condition answers keyed by the bare name, and the expected text.
struct PlainCase {
    const char *name;
    QString templ;
    QHash<QString, QString> data;
    QHash<QString, bool> conditions;
    QString expected;
};

} // namespace

// With no earlier answer, an unanswered condition counts as false; after one, it takes over the
// previous answer. A nested block at the very start of kept content is asked for as two fields
// rather than evaluated. An unclosed [IF_A] is asked for as a field. A placeholder may be at most
// 200 characters including the brackets, so 198 inside still counts and 199 does not.
TEST(OrvParserTest, PlainTemplatesFillAsExpected)
{
    const PlainCase cases[] = {
        {"no placeholder is copied", "Hallo Welt\r\n", {}, {}, "Hallo Welt\r\n"},
        {"simple field", "BZ: [BZ] mg/dl", {{"[BZ]", "120"}}, {}, "BZ: 120 mg/dl"},
        {"adjacent identical placeholders", "[X][X]", {{"[X]", "7"}}, {}, "77"},
        {"condition true keeps content", "a[IF_A]x[ENDIF_A]b", {}, {{"A", true}}, "axb"},
        {"unanswered condition drops block", "a[IF_A]x[ENDIF_A]b", {}, {}, "ab"},
        {"condition tags ignore case", "[if_A]x[EndIf_a]", {}, {{"A", true}}, "x"},
        {"block starting the kept content stays",
         "[IF_A][IF_B]y[ENDIF_B][ENDIF_A]",
         {{"[IF_B]", "<"}, {"[ENDIF_B]", ">"}},
         {{"A", true}, {"B", false}},
         "<y>"},
        {"nested block inside content is evaluated",
         "[IF_A]x[IF_B]y[ENDIF_B]z[ENDIF_A]",
         {},
         {{"A", true}, {"B", false}},
         "xz"},
        {"unanswered condition keeps the previous answer",
         "[IF_A]x[IF_B]y[ENDIF_B]z[ENDIF_A]",
         {},
         {{"A", true}},
         "xyz"},
        {"unclosed condition stays as placeholder", "[IF_A]x", {{"[IF_A]", "?"}}, {}, "?x"},
        {"fill left", "[X$LFILL(5~0)]", {{"[X]", "42"}}, {}, "00042"},
        {"substring", "[X$SUBSTRING(1~2)]", {{"[X]", "ABCD"}}, {}, "BC"},
        {"chain applies left to right", "[X$UPPER$LEFT(2)]", {{"[X]", "abc"}}, {}, "AB"},
        {"function names ignore case", "[X$upper]", {{"[X]", "abc"}}, {}, "ABC"},
        {"formatnum leaves text alone", "[X$FORMATNUM(0.0)]", {{"[X]", "abc"}}, {}, "abc"},
        {"fill narrower than value fails to empty", "<[X$LFILL(1~0)]>", {{"[X]", "42"}}, {}, "<>"},
        {"huge fill fails to empty", "<[X$LFILL(99999999~0)]>", {{"[X]", "42"}}, {}, "<>"},
        {"negative substring fails to empty", "<[X$SUBSTRING(-5~-1)]>", {{"[X]", "ABCD"}}, {}, "<>"},
        {"empty fill character fails to empty", "<[X$RFILL(5~)]>", {{"[X]", "ab"}}, {}, "<>"},
        {"constant is removed", "[$CONST_Blau=Farbe]rest", {}, {}, "rest"},
        {"unclosed delimiter stays", "a [b", {}, {}, "a [b"},
        {"text over 200 characters stays",
         "[" + QString(199, 'x') + "]",
         {},
         {},
         "[" + QString(199, 'x') + "]"},
        {"198 characters inside is a placeholder",
         "[" + QString(198, 'x') + "]",
         {{"[" + QString(198, 'x') + "]", "ok"}},
         {},
         "ok"},
        {"list without end tag is text", "a[LIST_START_1][X]", {{"[X]", "no"}}, {}, "a[LIST_START_1][X]"},
        {"unknown function leaves value", "[X$FOO(1)]", {{"[X]", "v"}}, {}, "v"},
    };
    for (const PlainCase &c : cases) {
        SCOPED_TRACE(c.name);
        OrvTestHost host;
        host.data = c.data;
        host.conditions = c.conditions;
        cOrvParser parser(&host);
        bool ok = false;
        // Every row must succeed and leave LastError empty.
        EXPECT_EQ(Parse(parser, c.templ, &ok), c.expected);
        EXPECT_TRUE(ok);
        EXPECT_EQ(parser.LastError(), QString());
    }
}

TEST(OrvParserTest, ValueHoldingLaterPlaceholderIsReplacedPassByPass)
{
    // Placeholders are filled one after another over the whole text; a value that brings in the
    // raw text of a later placeholder is filled by that later pass.
    OrvTestHost host;
    // [A] is filled first and brings in [B], which the [B] pass then fills, giving b b.
    host.data = {{"[A]", "[B]"}, {"[B]", "b"}};
    cOrvParser parser(&host);
    EXPECT_EQ(Parse(parser, "[A] [B]"), "b b");
    // Passes follow the order of first appearance, so [A] is filled before [B] brings in another
    // [A], which then stays raw.
    host.data = {{"[B]", "[A]"}, {"[A]", "a"}};
    EXPECT_EQ(Parse(parser, "[A] [B]"), "a [A]");
}

// With A true, the inner block at the start of A's content is not evaluated as a condition; its
// two tags go to the host as field requests.
TEST(OrvParserTest, NestedConditionIsAskedAsPlaceholders)
{
    OrvTestHost host;
    host.conditions = {{"A", true}};
    cOrvParser parser(&host);
    Parse(parser, "[IF_A][IF_B]y[ENDIF_B][ENDIF_A]");
    EXPECT_EQ(host.events, (QStringList{"IF:A", "DATA:[IF_B]", "DATA:[ENDIF_B]"}));
}

// conditionEntry records the flag each EvalIF call starts with: false for the first call, then the
// answer carried over from A. B and C are unanswered, so their blocks are kept too.
TEST(OrvParserTest, ConditionAnswerCarriesToNextCondition)
{
    OrvTestHost host;
    host.conditions = {{"A", true}};
    cOrvParser parser(&host);
    EXPECT_EQ(Parse(parser, "[IF_A]1[ENDIF_A][IF_B]2[ENDIF_B][IF_C]3[ENDIF_C]"), "123");
    EXPECT_EQ(host.conditionEntry, (QList<bool>{false, true, true}));
}

// Each occurrence triggers a request, but both show 1: the value from the first request is used
// for every occurrence of the same text.
TEST(OrvParserTest, EachOccurrenceIsRequestedFirstValueWins)
{
    OrvTestHost host;
    int n = 0;
    host.onData = [&](const QString &) { host.data["[X]"] = QString::number(++n); };
    cOrvParser parser(&host);
    EXPECT_EQ(Parse(parser, "[X]-[X]"), "1-1");
    EXPECT_EQ(host.asked, (QStringList{"[X]", "[X]"}));
}

// The first definition of a name wins, within one parse and across later parses on the same
// instance. An unknown name gives an empty string.
TEST(OrvParserTest, ConstantsKeepTheirFirstValue)
{
    cOrvParser parser;
    EXPECT_EQ(Parse(parser, "[$CONST_Blau=Farbe]a[$CONST_Rot=Farbe]b"), "ab");
    EXPECT_EQ(parser.ConstValue("Farbe"), "Blau");
    // The table lives as long as the instance.
    EXPECT_EQ(Parse(parser, "[$CONST_Gelb=Farbe][$CONST_1,5=Dosis]"), "");
    EXPECT_EQ(parser.ConstValue("Farbe"), "Blau");
    EXPECT_EQ(parser.ConstValue("Dosis"), "1,5");
    EXPECT_EQ(parser.ConstValue("Unbekannt"), "");
}

// Fields from the last parse are looked up by name, ignoring case, or by index in order of
// appearance, so index 3 is [D]. Before any parse the width is -1. A field without a width step
// reports 0, and an unknown field reports -1.
TEST(OrvParserTest, FieldTableLookups)
{
    cOrvParser parser;
    EXPECT_EQ(parser.FormatAngabe("[A]"), "");
    EXPECT_EQ(parser.MaxZeichenFuerFeldI(0), -1);
    Parse(parser, "[A$LFILL(5~0)$LEFT(3)] [B] [C$UPPER] [D$SUBSTRING(2~4)$RFILL(9~x)]");
    EXPECT_EQ(parser.FormatAngabe("[a]"), "LFILL(5~0)$LEFT(3)");
    EXPECT_EQ(parser.FormatAngabeI(3), "SUBSTRING(2~4)$RFILL(9~x)");
    EXPECT_EQ(parser.FormatAngabeI(9), "");
    EXPECT_EQ(parser.MaxZeichenFuerFeld("[A]"), 3);
    EXPECT_EQ(parser.MaxZeichenFuerFeld("[B]"), 0);
    EXPECT_EQ(parser.MaxZeichenFuerFeld("[C]"), 0);
    EXPECT_EQ(parser.MaxZeichenFuerFeldI(3), 4);
    EXPECT_EQ(parser.MaxZeichenFuerFeld("[Z]"), -1);
}

// After its end tag, an unnamed list swallows two characters and a nested list one: XY and Q
// vanish in the expected text. A field outside the list with no host data comes out empty.
TEST(OrvParserTest, ListsFillRecordByRecord)
{
    struct ListCase {
        const char *name;
        QString templ;
        int rows;
        QString expected;
    };
    const ListCase cases[] = {
        {"unnamed list drops two characters after its end", "<[LIST_START][X],[LIST_END]XYZ", 2, "<X1,X2,Z"},
        {"numbered list", "[LIST_START_1][X];[LIST_END_1]\r\n", 3, "X1;X2;X3;\r\n"},
        {"end tag ignores case", "[list_start_1][X][list_end_1]", 2, "X1X2"},
        {"record number", "[LIST_START_1][X$RECORDCOUNT] [LIST_END_1]", 3, "1 2 3 "},
        {"list next to text", "a[LIST_START_1][X][LIST_END_1]b[Y]", 1, "aX1b"},
        {"two lists", "[LIST_START_1][X][LIST_END_1]|[LIST_START_2][Y][LIST_END_2]", 2, "X1X2|Y1Y2"},
        {"nested list drops one character after its end",
         "[LIST_START_1]<[A]:[LIST_START_2][B],[LIST_END_2]QR>[LIST_END_1]", 2, "<A1:B1,B2,R><A2:B1,B2,R>"},
        {"outer value reaches nested body", "[LIST_START_1][A]-[LIST_START_2][A][B][LIST_END_2]![LIST_END_1]",
         2, "A1-A1B1A1B2A2-A2B1A2B2"},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        OrvTestHost host;
        host.list = RowsOf(c.rows);
        cOrvParser parser(&host);
        EXPECT_EQ(Parse(parser, c.templ), c.expected);
    }
}

TEST(OrvParserTest, ListNumbersReachTheHost)
{
    OrvTestHost host;
    host.list = RowsOf(1);
    cOrvParser parser(&host);
    // The number after LIST_START_ goes to the host; with no number, or a non-numeric one, the
    // host gets 0. The two dots are the characters the unnamed list swallows.
    Parse(parser, "[LIST_START][X][LIST_END]..[LIST_START_3][X][LIST_END_3][LIST_START_x][X][LIST_END_x]");
    EXPECT_EQ(host.events, (QStringList{"LIST:0", "LIST:3", "LIST:0"}));
}

// Record 2 is dropped by setSkipThisRecord and record 3 by setSuppressRecord, both called from
// inside the fetch. RECORDCOUNT still counts them, so the last line shows 4, and the list ends
// once record 4 sets end.
TEST(OrvParserTest, SkippedRecordsAreNotOutputButCounted)
{
    OrvTestHost host;
    cOrvParser parser(&host);
    int record = 0;
    host.list = [&](qint16, const QStringList &, QStringList &values, bool &end, bool &) {
        ++record;
        values[0] = QString::number(record);
        if (record == 2)
            parser.setSkipThisRecord(true);
        if (record == 3)
            parser.setSuppressRecord(true);
        end = record == 4;
    };
    EXPECT_EQ(Parse(parser, "[LIST_START_1][X]/[X$RECORDCOUNT] [LIST_END_1]"), "1/1 4/4 ");
}

// LFILL(2~0) fails on record 3, whose value is three characters long. That record's text is
// dropped and the list ends, but the text after the list is kept and the parse still succeeds.
TEST(OrvParserTest, FailingValueEndsListKeepingEarlierRecords)
{
    OrvTestHost host;
    int record = 0;
    host.list = [&](qint16, const QStringList &, QStringList &values, bool &end, bool &) {
        ++record;
        values[0] = QString(record, 'x');
        end = false;
    };
    cOrvParser parser(&host);
    bool ok = false;
    EXPECT_EQ(Parse(parser, "[LIST_START_1][X$LFILL(2~0)];[LIST_END_1]after", &ok), "0x;xx;after");
    EXPECT_TRUE(ok);
    EXPECT_EQ(record, 3);
}

// Before each record, the body's conditions are asked first and then the record is fetched. EVEN
// answers false, so e never appears.
TEST(OrvParserTest, ListConditionsAreEvaluatedBeforeEachRecord)
{
    OrvTestHost host;
    cOrvParser parser(&host);
    int record = 0;
    host.list = [&](qint16, const QStringList &, QStringList &values, bool &end, bool &) {
        ++record;
        for (auto &v : values)
            v = QString::number(record);
        end = record == 2;
    };
    host.conditions = {{"EVEN", false}};
    EXPECT_EQ(Parse(parser, "[LIST_START_1][IF_EVEN]e[ENDIF_EVEN][X];[LIST_END_1]"), "1;2;");
    EXPECT_EQ(host.events, (QStringList{"IF:EVEN", "LIST:1", "IF:EVEN", "LIST:1"}));
}

// Conditions inside a nested list are asked only when that list is expanded, after list 1's fetch.
// The ? is the character swallowed after the nested list.
TEST(OrvParserTest, ConditionsInsideNestedListAreLeftToIt)
{
    OrvTestHost host;
    host.list = RowsOf(1);
    host.conditions = {{"A", true}};
    cOrvParser parser(&host);
    EXPECT_EQ(Parse(parser, "[LIST_START_1]([LIST_START_2][IF_A]a[ENDIF_A][LIST_END_2]?)[LIST_END_1]"),
              "(a)");
    EXPECT_EQ(host.events, (QStringList{"LIST:1", "IF:A", "LIST:2"}));
}

// The host cancels while [B] is filled. The parse returns false with a fixed message, yet the text
// filled so far is still written to the target with CRLF.
TEST(OrvParserTest, CancelStopsAndStillWritesTarget)
{
    QTemporaryDir dir;
    OrvTestHost host;
    host.data = {{"[A]", "a"}};
    host.cancelOn = "[B]";
    cOrvParser parser(&host);
    parser.setZieldatei(dir.filePath("out.txt"));
    QString result;
    EXPECT_FALSE(parser.ParseString("[A][LIST_START][X][LIST_END]..[B]", result));
    EXPECT_TRUE(parser.ParsingWasCanceled());
    EXPECT_EQ(parser.LastError(), "Programmatischer Abbruch beim Füllen der Daten");
    EXPECT_EQ(result, "a");
    QFile f(dir.filePath("out.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\n"));
    // The next parse starts clean.
    host.cancelOn.clear();
    EXPECT_TRUE(parser.ParseString("x", result));
    EXPECT_FALSE(parser.ParsingWasCanceled());
    EXPECT_EQ(parser.LastError(), "");
}

// The result is appended to the existing text vorher:. The file is written in code page 1252,
// where ü is 0xFC and the euro sign 0x80; a character outside that code page becomes ?.
TEST(OrvParserTest, TargetFileIsAnsiWithLineBreak)
{
    QTemporaryDir dir;
    OrvTestHost host;
    host.data = {{"[N]", "Müller €"}};
    cOrvParser parser(&host);
    parser.setZieldatei(dir.filePath("r.txt"));
    QString result = "vorher:";
    ASSERT_TRUE(parser.ParseString("Name [N] 日", result));
    EXPECT_EQ(result, "vorher:Name Müller € 日");
    QFile f(dir.filePath("r.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("vorher:Name M\xFCller \x80 ?\r\n"));
}

// A target in a missing folder makes ParseString fail with a message that names the path.
TEST(OrvParserTest, UnwritableTargetIsReported)
{
    cOrvParser parser;
    parser.setZieldatei("/nonexistent-dir/x/out.txt");
    QString result;
    EXPECT_FALSE(parser.ParseString("abc", result));
    EXPECT_TRUE(parser.LastError().startsWith("Beim Schreiben der Zieldatei '/nonexistent-dir/x/out.txt'"));
}

// A template may be at most 1000000 characters long. An empty string with no source file is an
// error. With an unreadable source file the system's reason follows the fixed prefix, so the
// message is longer than the prefix alone.
TEST(OrvParserTest, InputLimitsAndSources)
{
    cOrvParser parser;
    QString result;
    EXPECT_TRUE(parser.ParseString(QString(1000000, 'a'), result));
    EXPECT_EQ(result.size(), 1000000);
    result.clear();
    EXPECT_FALSE(parser.ParseString(QString(1000001, 'a'), result));
    EXPECT_EQ(parser.LastError(), "Der zu parsende String ist länger als 1000000 Zeichen.");
    // On failure result keeps what it held before, here nothing.
    EXPECT_EQ(result, "");
    EXPECT_FALSE(parser.ParseString("", result));
    EXPECT_EQ(parser.LastError(), "Kein zu parsender String und auch keine Quelldatei übergeben!");
    parser.setQuelldatei("/nonexistent/vorlage.txt");
    EXPECT_FALSE(parser.ParseString("", result));
    EXPECT_TRUE(parser.LastError().startsWith(
        "Beim Öffnen der Parser-Vorlage ist der folgende Fehler aufgetreten: "));
    EXPECT_GT(parser.LastError().size(), 70);
}

// The source file is read as ANSI. In HTML mode the filled ö becomes an entity, while the
// template's own ü stays as it was read.
TEST(OrvParserTest, TemplateFileIsReadAsAnsi)
{
    OrvTestHost host;
    host.data = {{"[NAME]", "Jörg"}};
    cOrvParser parser(&host);
    parser.setParserType(cOrvParser::HTML);
    parser.setQuelldatei(TEST_DATA_DIR "/report.htm");
    QString result;
    ASSERT_TRUE(parser.ParseString("", result));
    EXPECT_EQ(result, "<p>Grüße an J&ouml;rg</p>\r\n");
}

// A list that never ends would grow without limit; SetMaxResultLength turns that into an error,
// and result keeps its earlier text.
TEST(OrvParserTest, ResultBoundIsAnError)
{
    OrvTestHost host;
    host.list = [](qint16, const QStringList &, QStringList &, bool &end, bool &) { end = false; };
    cOrvParser parser(&host);
    parser.SetMaxResultLength(1000);
    QString result = "keep";
    EXPECT_FALSE(parser.ParseString("[LIST_START_1]0123456789[LIST_END_1]", result));
    EXPECT_EQ(parser.LastError(), "Das Ergebnis ist länger als 1000 Zeichen.");
    EXPECT_EQ(result, "keep");
}

// Excel mode fails here with the spreadsheet error text.
TEST(OrvParserTest, SpreadsheetModeNeedsItsComponent)
{
    cOrvParser parser;
    parser.setParserType(cOrvParser::Excel);
    QString result;
    EXPECT_FALSE(parser.ParseString("x", result));
    EXPECT_TRUE(
        parser.LastError().startsWith("Beim Öffnen der Excel-Vorlage trat der folgende Fehler auf: "));
}

// Line break, blank and page-break codes for each type; Excel has none. The marker that stops
// escaping is a single NUL character.
TEST(OrvParserTest, CodesPerType)
{
    struct Row {
        cOrvParser::enmParserType type;
        QString crlf, blank, pageBreak;
    };
    const Row rows[] = {{cOrvParser::Standard, "\r\n", " ", ""},
                        {cOrvParser::RTF, "\\par ", " ", "\\page "},
                        {cOrvParser::HTML, "<br>", "&nbsp;", ""},
                        {cOrvParser::UTF8, "<br>", "&nbsp;", ""},
                        {cOrvParser::Excel, "", "", ""}};
    cOrvParser parser;
    EXPECT_EQ(parser.ParserType(), cOrvParser::Standard);
    EXPECT_EQ(parser.CodeDontReplaceTagsInGivenValue(), QString(QChar(0)));
    for (const Row &r : rows) {
        parser.setParserType(r.type);
        EXPECT_EQ(parser.CodeCRLF(), r.crlf);
        EXPECT_EQ(parser.CodeBlank(), r.blank);
        EXPECT_EQ(parser.CodePageBreak(), r.pageBreak);
    }
}

// A setter keeps only the first character of a delimiter and ignores an empty one, so the end
// delimiter stays }. With braces set, [X] is plain text, and lists and conditions are written with
// braces too.
TEST(OrvParserTest, OwnDelimiters)
{
    OrvTestHost host;
    host.data = {{"{X}", "1"}};
    host.conditions = {{"A", true}};
    host.list = RowsOf(2);
    cOrvParser parser(&host);
    parser.setFeldStartZeichen("{");
    parser.setFeldEndZeichen("}x");
    parser.setFeldEndZeichen("");
    EXPECT_EQ(parser.FeldStartZeichen(), "{");
    EXPECT_EQ(parser.FeldEndZeichen(), "}");
    EXPECT_EQ(Parse(parser, "[X]{X}{IF_A}y{ENDIF_A}{LIST_START_1}{Y}{LIST_END_1}"), "[X]1yY1Y2");
}

// setIgnoreHTMLTags, called while [B] is filled, leaves [B] and [C] unescaped. The list starts a
// new chunk, so [D] is escaped again. The dots are swallowed after the unnamed list.
TEST(OrvParserTest, IgnoreTagsLastsForTheRestOfTheChunk)
{
    OrvTestHost host;
    cOrvParser parser(&host);
    parser.setParserType(cOrvParser::HTML);
    host.data = {{"[A]", "<i>"}, {"[B]", "<b>"}, {"[C]", "<u>"}, {"[D]", "<s>"}};
    host.onData = [&](const QString &name) {
        if (name == "[B]")
            parser.setIgnoreHTMLTags(true);
    };
    EXPECT_EQ(Parse(parser, "[A][B][C][LIST_START][LIST_END]..[D]"), "&lt;i&gt;<b><u>&lt;s&gt;");
}

// A value wrapped in NUL markers is inserted without escaping in every type, and the markers
// themselves are removed.
TEST(OrvParserTest, RawMarkerInsertsValueUnescapedInEveryType)
{
    for (auto type : {cOrvParser::Standard, cOrvParser::RTF, cOrvParser::HTML, cOrvParser::UTF8}) {
        OrvTestHost host;
        host.data = {{"[P]", QString(QChar(0)) + "\\page <b>ü" + QString(QChar(0))}};
        cOrvParser parser(&host);
        parser.setParserType(type);
        EXPECT_EQ(Parse(parser, "[P]"), "\\page <b>ü");
    }
}

// RTF control words and HTML tags inside brackets are stripped before the name is asked, so the
// host sees [NAME] and OK. In RTF, Ä is written as \'c4.
TEST(OrvParserTest, MarkupInsidePlaceholdersIsStripped)
{
    {
        OrvTestHost host;
        host.data = {{"[NAME]", "Ä"}};
        cOrvParser parser(&host);
        parser.setParserType(cOrvParser::RTF);
        EXPECT_EQ(Parse(parser, "{[NA\\b ME\\b0 ]}"), "{\\'c4}");
        EXPECT_EQ(host.asked, QStringList{"[NAME]"});
    }
    {
        OrvTestHost host;
        host.data = {{"[NAME]", "<x>"}};
        host.conditions = {{"OK", true}};
        cOrvParser parser(&host);
        parser.setParserType(cOrvParser::HTML);
        EXPECT_EQ(Parse(parser, "[<b>NAME</b>$UPPER][IF_<i>OK</i>]!<[ENDIF_<i>OK</i>]"), "&lt;X&gt;!<");
        EXPECT_EQ(host.events, (QStringList{"IF:OK", "DATA:[NAME]"}));
    }
}

// In RTF, a leading \pard of a list body is dropped. A \par before text that ends in \trow is
// dropped both inside the kept block and after it.
TEST(OrvParserTest, RtfRowCleanupOnListBodiesAndKeptBlocks)
{
    OrvTestHost host;
    host.list = RowsOf(2);
    host.conditions = {{"A", true}};
    cOrvParser parser(&host);
    parser.setParserType(cOrvParser::RTF);
    EXPECT_EQ(Parse(parser, "[LIST_START_1]\\pard [X]\\cell\\row\\trow[LIST_END_1]"),
              " X1\\cell\\row\\trow X2\\cell\\row\\trow");
    EXPECT_EQ(Parse(parser, "[IF_A]\\par x\\trow[ENDIF_A]\\par y\\trow"), "x\\trowy\\trow");
    // Without a row end the paragraph stays.
    EXPECT_EQ(Parse(parser, "[IF_A]\\par x[ENDIF_A]"), "\\par x");
}

// A table row template: the \par after [LIST_START_1] is dropped, so each record yields exactly
// one \trowd row line.
TEST(OrvParserTest, RtfTableRowTemplate)
{
    OrvTestHost host;
    host.list = RowsOf(2);
    host.data = {{"[DATUM_VON]", "1.3."}, {"[DATUM_BIS]", "2.3."}};
    cOrvParser parser(&host);
    parser.setParserType(cOrvParser::RTF);
    const QString templ =
        "{\\rtf1\\ansi {\\b Bericht [DATUM_VON] bis [DATUM_BIS]}\\par\r\n"
        "[LIST_START_1]\\par \\trowd\\cellx3000\\pard\\intbl [TAG]\\cell [BEMERKUNG]\\cell\\row\r\n"
        "[LIST_END_1]\\pard\\par\r\n}";
    const QString row = "\\trowd\\cellx3000\\pard\\intbl TAG%1\\cell BEMERKUNG%1\\cell\\row\r\n";
    EXPECT_EQ(Parse(parser, templ), "{\\rtf1\\ansi {\\b Bericht 1.3. bis 2.3.}\\par\r\n" + row.arg(1) +
                                        row.arg(2) + "\\pard\\par\r\n}");
}

// ScopedClock fixes the time that NOW reads; the output is day, month, four-digit year and a
// 24-hour time.
TEST(OrvParserTest, NowUsesTheClock)
{
    ScopedClock clock(QDate(2024, 3, 5), QTime(14, 7, 9));
    cOrvParser parser;
    EXPECT_EQ(Parse(parser, "[X$NOW]"), "05.03.2024 14:07:09");
}

namespace
{
// A recordset over an in-memory table: at is the current row, and Value reads it by column name.
struct TableRecordset : cIOrvRecordset {
    QStringList columns;
    QList<QVariantList> rows;
    int at = 0;
    bool AtEnd() const override { return at >= rows.size(); }
    bool HasColumn(const QString &c) const override { return columns.contains(c); }
    QVariant Value(const QString &c) const override { return rows.at(at).at(columns.indexOf(c)); }
    void MoveNext() override { ++at; }
};
// Answers fields that have no column in the bound recordset with u followed by the field name.
struct UnboundHost : OrvTestHost {
    void NeedUnbindedListData(qint16 &, QString &Fieldname, QString &Value, bool &) override
    {
        Value = "u" + Fieldname;
    }
};
} // namespace

// A null value gives empty text, and [OTHER], which has no column, is answered by
// NeedUnbindedListData. events stays empty because the bound recordset, not the host's list
// callback, serves the records.
TEST(OrvParserTest, BoundRecordsetServesLists)
{
    TableRecordset rs;
    rs.columns = {"ID", "NAME"};
    rs.rows = {{1, "Anna"}, {2, QVariant()}, {3, "Carl"}};
    UnboundHost host;
    cOrvParser parser(&host);
    parser.BindRecordset(&rs, "ID", 2);
    EXPECT_EQ(Parse(parser, "[LIST_START_1][ID]:[NAME];[LIST_END_1]"), "1:Anna;2:;3:Carl;");
    rs.at = 0;
    // A field without column stops the record's filling; the list ends after it.
    EXPECT_EQ(Parse(parser, "[LIST_START_1][ID][SELECTED][NAME];[LIST_END_1]"), "1;");
    rs.at = 1;
    // Starting at the row with ID 2, [SELECTED] comes out as its own name instead of stopping the
    // filling. NAME is null there, and the list still ends after this record.
    EXPECT_EQ(Parse(parser, "[LIST_START_1][ID][SELECTED][NAME];[LIST_END_1]"), "2SELECTED;");
    rs.at = 0;
    EXPECT_EQ(Parse(parser, "[LIST_START_1][ID][OTHER];[LIST_END_1]"), "1u[OTHER];");
    EXPECT_TRUE(host.events.isEmpty());
}

// ShowResult requires a target file; for a file that does not exist the message carries code 2.
TEST(OrvParserTest, ShowResultReportsProblems)
{
    cOrvParser parser;
    EXPECT_FALSE(parser.ShowResult());
    EXPECT_EQ(parser.LastError(),
              "Ungültige Verwendung des Parser-Objets: Die ShowResult()-Methode kann nur mit "
              "gesetzter Ergebnisdatei verwendet werden!");
    parser.setZieldatei("/nonexistent/out.rtf");
    EXPECT_FALSE(parser.ShowResult());
    EXPECT_EQ(parser.LastError(),
              "Beim Öffnen des Dokuments '/nonexistent/out.rtf' ist ein Fehler aufgetreten (2). "
              "Bitte öffnen Sie das Dokument manuell.");
}

// Shell::Recorder captures open requests. ShowResult(0) returns false with an empty error even
// though the request was made, and the target is passed as an absolute path.
TEST(OrvParserTest, ShowResultOpensTargetThroughTheShell)
{
    QTemporaryDir dir;
    cOrvParser parser;
    parser.setZieldatei(dir.filePath("r.html"));
    QString result;
    ASSERT_TRUE(parser.ParseString("x", result));
    {
        Shell::Recorder shell;
        EXPECT_FALSE(parser.ShowResult(0));
        EXPECT_EQ(parser.LastError(), "");
        ASSERT_EQ(shell.requests().size(), 1);
        EXPECT_EQ(shell.requests().first().kind, Shell::Request::Open);
        EXPECT_EQ(shell.requests().first().target, QFileInfo(dir.filePath("r.html")).absoluteFilePath());
    }
    {
        // No program for the document: the parser says so instead of failing silently.
        Shell::Recorder shell(false);
        EXPECT_FALSE(parser.ShowResult(0));
        EXPECT_TRUE(parser.LastError().contains("(31)"));
    }
}
