// glykodo-cli report: template choice, exit codes, the written file and the JSON summary.
#include "Cli.h"
#include "ReportFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace
{

// Runs the report subcommand end to end through RunCli and checks exit codes, template choice, the
// bytes of the written file and the JSON summary printed with --json. The exit codes are 2 for bad
// use, 1 for a failing parse or write, and 0 for success. Every call goes through run(), which
// clears the captured streams and puts a home folder in the fixture's temporary directory, a fixed
// clock and the report verb in front of the case's own options. Templates are written with CRLF
// line breaks by templ() before the run that reads them. Output is read back with the fixture's
// readBytes.
class CliReportTest : public ReportFixture
{
  protected:
    // Clears out and err first so each check sees only this call's text. --home points the program
    // at the temporary directory, where Vorlagen and the data files are looked for. --now pins the
    // clock, so --period resolves the same way on every run.
    int run(QStringList args)
    {
        out.clear();
        err.clear();
        args = QStringList{QStringLiteral("--home"), tmp.path(), QStringLiteral("--now"),
                           QStringLiteral("2004-04-14 12:00:00"), QStringLiteral("report")} +
               args;
        return RunCli(args, out, err);
    }
    // Writes text with CRLF line breaks to a file in the temporary directory and returns its path;
    // the caller then passes that path to --template or --out.
    QString templ(const QString &name, const QString &text)
    {
        const QString p = tmp.filePath(name);
        writeBytes(p, crlf(text));
        return p;
    }
    // One output path for all cases: refused runs must leave it absent, and successful runs are
    // read back from it.
    QString target() const { return tmp.filePath(QStringLiteral("out.dat")); }
    // Captured standard output (the JSON summary with --json) and error text of the most recent
    // run() call.
    QString out, err;
};

// Each argument set breaks one rule of the command line and must end with exit code 2. The
// trailing comments name most of the rules; the unlabelled rows give slot 8, the --pictures value
// x and a template file that does not exist. The last row gives --print without --template while
// the print folder holds several shipped templates, so none can be chosen.
TEST_F(CliReportTest, BadUseExitsWithTwo)
{
    const QString t = templ(QStringLiteral("t.txt"), QStringLiteral("x"));
    const QString diabass = templ(QStringLiteral("DIABASS.TXT"), QString());
    const QStringList period{QStringLiteral("--from"), QStringLiteral("2004-04-01"), QStringLiteral("--to"),
                             QStringLiteral("2004-04-14")};
    const QList<QStringList> cases = {
        QStringList{"--export", "--template", t, "--out", target()},                     // no period
        QStringList{"--template", t, "--out", target()} + period,                        // no mode
        QStringList{"--print", "--export", "--template", t, "--out", target()} + period, // both modes
        QStringList{"--export", "--template", t} + period,                               // no --out
        QStringList{"--export", "--template", t, "--out", t} + period,                   // out = template
        QStringList{"--export", "--template", diabass, "--out", target()} + period,      // DIABASS
        QStringList{"--export", "--template", t, "--out", target(), "--slot", "8"} + period,
        QStringList{"--export", "--template", t, "--out", target(), "--pictures", "x"} + period,
        QStringList{"--export", "--template", tmp.filePath("none.txt"), "--out", target()} + period,
        QStringList{"--print", "--out", target()} + period, // four shipped print templates
    };
    // The joined arguments go into the failure message, so a failing row can be identified.
    for (const QStringList &c : cases)
        EXPECT_EQ(run(c), 2) << c.join(QLatin1Char(' ')).toStdString();
    // err now holds only the last row's message, which must name --template.
    EXPECT_TRUE(err.contains(QStringLiteral("--template"))) << err.toStdString();
    // Reruns the DIABASS.TXT row alone so that err carries its message.
    run(QStringList{"--export", "--template", diabass, "--out", target()} + period);
    EXPECT_TRUE(err.contains(QStringLiteral("diabass export"))) << err.toStdString();
    // No refused row may have created the output file.
    EXPECT_FALSE(QFileInfo::exists(target()));
    // The program made "Vorlagen" itself, so the shipped templates were copied into it.
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("Vorlagen/Druck/Tagebuch.rtf"))));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("Vorlagen/Export/Diabass.txt"))));
}

// With no --template, the one template in Vorlagen/Export is used. The .doc file next to it is not
// counted, so exactly one candidate remains. Because the folder already existed, the shipped
// templates are not copied in, which the last check confirms.
TEST_F(CliReportTest, OnlyTemplateOfTheFolderIsTakenAndShippedOnesOnlyIntoANewFolder)
{
    QDir().mkpath(tmp.filePath(QStringLiteral("Vorlagen/Export")));
    templ(QStringLiteral("Vorlagen/Export/Liste.CSV"),
          QStringLiteral("[LIST_START_2][TIME]=[BG];[LIST_END_2]"));
    templ(QStringLiteral("Vorlagen/Export/notes.doc"), QStringLiteral("not a template"));
    // --from and --to on the same day select a single day; the summary below reports three records
    // for it.
    ASSERT_EQ(run({"--export", "--from", "2004-04-04", "--to", "2004-04-04", "--out", target(), "--json"}), 0)
        << err.toStdString();
    // The list 2 body TIME=BG; is repeated for each of the three records, and the writer adds the
    // final CRLF.
    EXPECT_EQ(readBytes(target()), QByteArray("09:00=110;14:00=130;03:00=260;\r\n"));
    // The summary reports type Standard for this .CSV template, the record count, and an empty
    // picture list because the template has no graphic placeholders.
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(o.value("type").toString(), QStringLiteral("Standard"));
    EXPECT_EQ(o.value("records").toInt(), 3);
    EXPECT_TRUE(o.value("pictures").toArray().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("Vorlagen/Druck/Tagebuch.rtf"))));
}

// In an .HTML template a field value is escaped, while the template's own markup is copied
// unchanged.
TEST_F(CliReportTest, HtmlExportEscapesAndWritesAnsi)
{
    // Writes a profile into the data folder so that [PATIENT] gets a name with an umlaut and the
    // characters <, & and >.
    writeBytes(dataPath(QStringLiteral("GlykodoProfile.dat")),
               crlf(QStringLiteral("[Allgemein]\nName=Jörg <J&J>\n")));
    const QString t = templ(QStringLiteral("b.HTML"), QStringLiteral("<h1>[PATIENT]</h1>[LIST_START_1][TAG]: "
                                                                     "[BEMERKUNG]<br>[LIST_END_1]"));
    ASSERT_EQ(
        run({"--export", "--template", t, "--from", "2004-04-10", "--to", "2004-04-14", "--out", target()}),
        0);
    // ö becomes &ouml;, and <, & and > become &lt;, &amp; and &gt;. List 1 yields a single record
    // for this period, and the file ends in CRLF.
    EXPECT_EQ(readBytes(target()),
              QByteArray("<h1>J&ouml;rg &lt;J&amp;J&gt;</h1>Sonntag, 11.April 04: Sonntag<br>\r\n"));
}

// Runs one RTF template twice. With --pictures keep, graphic placeholders stay as text and are
// listed in the JSON summary. Without the option, each placeholder is replaced by an embedded PNG
// picture group. After both kinds are replaced by the same marker, the two outputs must be equal,
// which shows embedding changes nothing else.
TEST_F(CliReportTest, PrintEmbedsPicturesAndOtherwiseMatchesTheKeptText)
{
    pump(true);
    const QString t = templ(
        QStringLiteral("p.rtf"),
        QStringLiteral("{\\rtf1 [graphic_type3_sel7_200_100_border1] [STAT_ANZAHL_WERTE]\\par "
                       "[GRAPHIC_TYPE3_SEL7_200_100_BORDER1] [graphic_type0_sel2_999_5000]\\par "
                       "[LIST_START_3][PROFILE_NAME] [graphic_basalprofile_300_120]\\par [LIST_END_3]}"));
    // --period 2w takes a span measured back from the fixed clock.
    const QStringList base{"--print", "--template", t, "--period", "2w", "--out", target(), "--json"};
    ASSERT_EQ(run(base + QStringList{"--pictures", "keep"}), 0) << err.toStdString();
    const QByteArray kept = readBytes(target());
    // In the kept output both spellings of the type3 placeholder stay as written and the statistic
    // becomes 6. List 3 turns the basal-profile placeholder into an upper-case one that carries a
    // number, 5 for Aktiv and 3 for Standard.
    EXPECT_EQ(kept,
              QByteArray(
                  "{\\rtf1 [graphic_type3_sel7_200_100_border1] 6\\par "
                  "[GRAPHIC_TYPE3_SEL7_200_100_BORDER1] [graphic_type0_sel2_999_5000]\\par "
                  "Aktiv [GRAPHIC_BASALPROFILE5_300_120]\\par Standard [GRAPHIC_BASALPROFILE3_300_120]\\par }"
                  "\r\n"));
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(o.value("type").toString(), QStringLiteral("RTF"));
    EXPECT_EQ(o.value("records").toInt(), 0);
    const QJsonArray pics = o.value("pictures").toArray();
    // There are five placeholders but four entries: the upper-case repeat of the first placeholder
    // gets no entry of its own.
    ASSERT_EQ(pics.size(), 4);
    EXPECT_EQ(pics[0].toObject(), QJsonObject({{"text", "[graphic_type3_sel7_200_100_border1]"},
                                               {"chart", 3},
                                               {"slot", 7},
                                               {"width", 200},
                                               {"height", 100}}));
    // The height 5000 is reported as 500 while the width 999 stays, so the summary gives the size
    // actually drawn.
    EXPECT_EQ(pics[1].toObject(), QJsonObject({{"text", "[graphic_type0_sel2_999_5000]"},
                                               {"chart", 0},
                                               {"slot", 2},
                                               {"width", 999},
                                               {"height", 500}}));
    // Basal-profile entries carry only their text and size, with no chart or slot.
    EXPECT_EQ(pics[3].toObject(),
              QJsonObject({{"text", "[GRAPHIC_BASALPROFILE3_300_120]"}, {"width", 300}, {"height", 120}}));

    // Without --pictures the same run embeds the pictures into the file.
    ASSERT_EQ(run(base), 0) << err.toStdString();
    const QByteArray embedded = readBytes(target());
    // Put each picture's text back where its group stands: the rest is the kept file.
    static const QRegularExpression group(
        QStringLiteral("\\{\\\\pict\\\\pngblip\\\\picw(\\d+)\\\\pich(\\d+)\\\\picwgoal(\\d+)"
                       "\\\\pichgoal(\\d+) [0-9a-f]+\\}"));
    QString text = QString::fromLatin1(embedded);
    QStringList sizes;
    // Collects each group's picw x pich / picwgoal x pichgoal in order of appearance.
    for (auto it = group.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes << m.captured(1) + QLatin1Char('x') + m.captured(2) + QLatin1Char('/') + m.captured(3) +
                     QLatin1Char('x') + m.captured(4);
    }
    // There is one group for every placeholder in the text, five in all, including the upper-case
    // repeat. Each goal size is fifteen times the pixel size: 200 x 100 gives 3000 x 1500, and 999
    // x 500 gives 14985 x 7500.
    EXPECT_EQ(sizes, QStringList({"200x100/3000x1500", "200x100/3000x1500", "999x500/14985x7500",
                                  "300x120/4500x1800", "300x120/4500x1800"}));
    text.replace(group, QStringLiteral("#"));
    QString keptText = QString::fromLatin1(kept);
    // Matching ignores case, so the upper-case placeholders in the kept file are replaced too.
    static const QRegularExpression picText(QStringLiteral("\\[graphic_[a-z0-9_]+\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    keptText.replace(picText, QStringLiteral("#"));
    EXPECT_EQ(text, keptText);
}

// An empty template is not a failure: the output holds only the CRLF the writer adds. Exit code 1
// and a message come only when the target cannot be written.
TEST_F(CliReportTest, FailuresOfTheParseExitWithOne)
{
    const QString empty = templ(QStringLiteral("empty.txt"), QString());
    ASSERT_EQ(run({"--export", "--template", empty, "--period", "2w", "--out", target()}), 0);
    EXPECT_EQ(readBytes(target()), QByteArray("\r\n"));
    // A target in a folder that does not exist cannot be written.
    EXPECT_EQ(
        run({"--export", "--template", empty, "--period", "2w", "--out", tmp.filePath("no/such/out.txt")}),
        1);
    EXPECT_FALSE(err.isEmpty());
}

} // namespace

namespace
{

// Each malformed template must still exit with 0 and produce a file ending in CRLF. The rows cover
// a list start with no end, end tags with no start, a doubled start, an unclosed condition and
// placeholders with broken names or empty parameters.
TEST_F(CliReportTest, BadTemplatesGiveAMessageNotACrash)
{
    const struct {
        const char *text;
        int rc;
    } cases[] = {
        {"a[LIST_START_1]x", 0},
        {"[LIST_END_1][LIST_END]b", 0},
        {"[LIST_START_2][LIST_START_2][BG][LIST_END_2]", 0},
        {"[IF_REMARK]x", 0},
        {"[B1x][B][B99][UHR][graphic_][control_time_][langtext_x]", 0},
    };
    for (const auto &c : cases) {
        const QString t = templ(QStringLiteral("bad.txt"), QLatin1String(c.text));
        EXPECT_EQ(run({"--export", "--template", t, "--period", "2w", "--out", target()}), c.rc) << c.text;
        EXPECT_TRUE(readBytes(target()).endsWith("\r\n")) << c.text;
    }
    // Beyond 64 MB a template is refused with the parser's message.
    const QString big = tmp.filePath(QStringLiteral("big.txt"));
    {
        // Resizing the new empty file fills it with zero bytes, which gives one byte over 64 MB
        // without writing any data.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(64 * 1024 * 1024 + 1));
    }
    // The oversized template ends with exit code 1 and the parser's message in err.
    EXPECT_EQ(run({"--export", "--template", big, "--period", "2w", "--out", target()}), 1);
    EXPECT_FALSE(err.isEmpty());
}

// A spreadsheet template needs soffice. With PATH narrowed to the temporary folder soffice cannot
// be found, so the run must exit with 1 and give the spreadsheet error text naming it.
TEST_F(CliReportTest, SpreadsheetWithoutLibreOfficeIsAClearFailure)
{
    // The test needs /usr/bin/python3 and is skipped where that file is missing.
    if (!QFileInfo(QStringLiteral("/usr/bin/python3")).exists())
        GTEST_SKIP() << "no /usr/bin/python3";
    const QString t = templ(QStringLiteral("t.xls"), QStringLiteral("not a workbook"));
    const QByteArray path = qgetenv("PATH");
    // PATH is restored right after the run so later tests see the old value. Only EXPECT checks
    // follow, because a failing ASSERT between the two calls would return before the restore.
    qputenv("PATH", QFile::encodeName(tmp.path()));
    const int rc = run({"--export", "--template", t, "--period", "2w", "--out", tmp.filePath("o.xls")});
    qputenv("PATH", path);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(
        err.startsWith(QStringLiteral("Beim Öffnen der Excel-Vorlage trat der folgende Fehler auf: ")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("soffice"))) << err.toStdString();
}

} // namespace
