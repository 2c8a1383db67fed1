// Spreadsheet templates: the definition sheet, plain and list blocks, shared cells, numbers,
// macros and what is refused, on an in-memory workbook; and one real round trip through
// LibreOffice Calc.
#include "Cli.h"
#include "OrvTestHost.h"
#include "ReportFixture.h"
#include "reports/OrvWorkbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class WorkbookTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The default locale is set to German for the number tests, and TearDown restores the
        // saved one.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        templ = tmp.filePath(QStringLiteral("t.ods"));
        QFile f(templ);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("template bytes");
        book.order = {QStringLiteral("Daten"), QStringLiteral("OrvParser")};
        // operator[] creates the empty Daten and OrvParser sheets, and order lists them.
        book.sheets[QStringLiteral("Daten")];
        book.sheets[QStringLiteral("OrvParser")];
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        // Clears the process pointer also for tests that set it themselves.
        cOrvParser::SetWorkbookProcess(nullptr);
    }
    // Definition rows from row 3 on: A, B, C, D.
    void defs(const QList<QStringList> &rows)
    {
        // Each row goes to columns A to D of the definition sheet, starting at row 3.
        int r = 3;
        for (const QStringList &row : rows) {
            for (int c = 0; c < row.size(); ++c)
                book.set(QStringLiteral("OrvParser"), ColumnLetters(c + 1) + QString::number(r), row[c]);
            ++r;
        }
    }
    // Runs the template mode; `result` gets the workbook as it was closed.
    bool run(const QString &target = QString())
    {
        // Each workbook the process opens is a fresh copy of book. On close the copy is stored in
        // result, so result shows only the last workbook closed.
        cOrvWorkbookProcess process([this] {
            auto b = std::make_unique<MemoryWorkbook>(book);
            b->onClose = [this](const MemoryWorkbook &done) { result = done; };
            return b;
        });
        // The process is a local, so the static pointer is set only for this parse and is cleared
        // before returning.
        cOrvParser::SetWorkbookProcess(&process);
        parser.SetHost(&host);
        parser.setParserType(cOrvParser::Excel);
        parser.setQuelldatei(templ);
        parser.setZieldatei(target.isEmpty() ? tmp.filePath(QStringLiteral("out.ods")) : target);
        QString unused;
        // The template comes from the source file, so an empty string is passed.
        const bool ok = parser.ParseString(QString(), unused);
        cOrvParser::SetWorkbookProcess(nullptr);
        return ok;
    }
    QString cell(const char *address) const
    {
        // Reads from the closed copy, not from book.
        return result.get(QStringLiteral("Daten"), QLatin1String(address));
    }

    QLocale m_locale;
    QTemporaryDir tmp;
    QString templ;
    MemoryWorkbook book, result;
    OrvTestHost host;
    cOrvParser parser;
};

TEST_F(WorkbookTest, WithoutDefinitionSheetTheCopyStaysAsItWas)
{
    book.sheets.remove(QStringLiteral("OrvParser"));
    book.order.removeAll(QStringLiteral("OrvParser"));
    // Without a definition sheet the run fails with a fixed message. The target is a byte copy of
    // the template, and nothing is saved.
    EXPECT_FALSE(run());
    EXPECT_EQ(parser.LastError(),
              QStringLiteral("In der Excel-Vorlage ist kein OrvParser-Definitionsabschnitt "
                             "enthalten. Diese Vorlage kann nicht verwendet werden."));
    QFile out(tmp.filePath(QStringLiteral("out.ods")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("template bytes"));
    EXPECT_FALSE(result.saved);
    // failOpen makes opening fail, and its text ends the error message.
    book.failOpen = QStringLiteral("kaputt");
    EXPECT_FALSE(run());
    EXPECT_EQ(parser.LastError(),
              QStringLiteral("Beim Öffnen der Excel-Vorlage trat der folgende Fehler auf: kaputt"));
}

TEST_F(WorkbookTest, PlainRowsAndSharedCells)
{
    book.order.append(QStringLiteral("Andere"));
    book.sheets[QStringLiteral("Andere")];
    book.set(QStringLiteral("Daten"), QStringLiteral("A1"),
             QStringLiteral("Von [DATUM_VON] bis [DATUM_BIS]"));
    // Two definitions share A1, so both placeholders in its text are replaced. [NAME$UPPER] asks
    // the host for [NAME] and puts the answer in upper case.
    defs({{"[DATUM_VON]", "Daten", "A1"},
          {"[DATUM_BIS]", "Daten", "A1"},
          {"[NAME$UPPER]", "Daten", "B2"},
          {"[NAME]", "Andere", "B2"},
          {"[ZAHL]", "Daten", "C3"}});
    host.data = {{"[DATUM_VON]", "01.04.2004"},
                 {"[DATUM_BIS]", "14.04.2004"},
                 {"[NAME]", "Erika"},
                 {"[ZAHL]", "=1+1"}};
    ASSERT_TRUE(run()) << parser.LastError().toStdString();
    EXPECT_EQ(cell("A1"), QStringLiteral("Von 01.04.2004 bis 14.04.2004"));
    EXPECT_EQ(cell("B2"), QStringLiteral("ERIKA"));
    EXPECT_EQ(result.get(QStringLiteral("Andere"), QStringLiteral("B2")), QStringLiteral("Erika"));
    // A value that starts with = is written as text. Cells are keyed {row, column}, so {3, 3} is
    // C3.
    EXPECT_EQ(cell("C3"), QStringLiteral("=1+1"));
    EXPECT_FALSE((result.sheets[QStringLiteral("Daten")][{3, 3}].number));
    // The definition sheet is removed before saving.
    EXPECT_FALSE(result.sheets.contains(QStringLiteral("OrvParser")));
    EXPECT_TRUE(result.saved);
    // The host is asked once per definition, in order, so [NAME] is asked twice.
    EXPECT_EQ(host.asked, QStringList({"[DATUM_VON]", "[DATUM_BIS]", "[NAME]", "[NAME]", "[ZAHL]"}));
}

TEST_F(WorkbookTest, ListRowsAreCopiedOrOverwritten)
{
    for (const bool noInsert : {false, true}) {
        SCOPED_TRACE(noInsert);
        book.sheets[QStringLiteral("Daten")].clear();
        book.set(QStringLiteral("Daten"), QStringLiteral("A5"), QStringLiteral("Vorlage"));
        book.set(QStringLiteral("Daten"), QStringLiteral("C5"), QStringLiteral("fest"));
        book.set(QStringLiteral("Daten"), QStringLiteral("A6"), QStringLiteral("danach"));
        book.set(QStringLiteral("Daten"), QStringLiteral("A7"), QStringLiteral("Ende"));
        // Columns B and C of the start row give the sheet and the row. Column D picks the mode: "
        // ja ", with its spaces, overwrites and nein inserts. In the field rows, column C gives
        // the target column.
        defs({{"[LIST_START_2]", "Daten", "5", noInsert ? " ja " : "nein"},
              {"[X]", "", "A"},
              {"[Y]", "", "B"},
              {"[LIST_END_2]"}});
        host.list = RowsOf(3);
        ASSERT_TRUE(run()) << parser.LastError().toStdString();
        // Three records fill rows 5 to 7, each built from template row 5.
        EXPECT_EQ(cell("A5") + cell("A6") + cell("A7"), QStringLiteral("X1X2X3"));
        EXPECT_EQ(cell("B5") + cell("B7"), QStringLiteral("Y1Y3"));
        // The fixed cell C5 of the template row is copied into each new row, so C7 reads fest.
        EXPECT_EQ(cell("C7"), QStringLiteral("fest"));
        // Inserting pushes the old rows 6 and 7 down to 8 and 9. Overwriting leaves no trace of
        // them.
        EXPECT_EQ(cell("A8") + cell("A9"), noInsert ? QString() : QStringLiteral("danachEnde"));
    }
}

TEST_F(WorkbookTest, ListNumbersAreNumbersOnlyWhenTheyReadAsNumbers)
{
    // Under the German default locale, 5.5 and 5,5 both read as 5.5, and 1.234,5 reads as 1234.5.
    // Misplaced group separators, formulas, trailing signs and empty text stay text.
    const struct {
        const char *value;
        bool number;
        double expected;
    } cases[] = {
        {"1.234,5", true, 1234.5}, {"5.5", true, 5.5},    {"5,5", true, 5.5},
        {"-12", true, -12},        {"12.34.5", false, 0}, {"1.23,4", false, 0},
        {"=SUMME(A1)", false, 0},  {"45-", false, 0},     {"", false, 0},
    };
    // Column A gets the raw value, and column B gets the same value through a $TRIM format part.
    defs({{"[LIST_START]", "Daten", "2"}, {"[V]", "", "A"}, {"[V$TRIM]", "", "B"}, {"[LIST_END]"}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // The host sets both fields of each record to the value of the case.
        host.list = [&c](qint16, const QStringList &, QStringList &values, bool &, bool &) {
            values[0] = QLatin1String(c.value);
            values[1] = QLatin1String(c.value);
        };
        ASSERT_TRUE(run()) << parser.LastError().toStdString();
        // {2, 1} is A2, as cells are keyed {row, column}.
        const MemoryWorkbook::Cell a = result.sheets[QStringLiteral("Daten")][{2, 1}];
        EXPECT_EQ(a.number, c.number);
        if (c.number)
            EXPECT_DOUBLE_EQ(a.value, c.expected);
        else
            EXPECT_EQ(a.text, QLatin1String(c.value));
        // With a format part the formatted text is written.
        EXPECT_FALSE((result.sheets[QStringLiteral("Daten")][{2, 2}].number));
    }
}

TEST_F(WorkbookTest, MacrosRunWhereTheirRowIsAndBadNamesAreRefused)
{
    // Records each macro callback as the name plus :start or :fertig, chosen by the ready flag.
    struct MacroHost : OrvTestHost {
        QStringList macroEvents;
        void ExecutingExcelMacro(QString &name, bool &ready) override
        {
            macroEvents << name + (ready ? QStringLiteral(":fertig") : QStringLiteral(":start"));
        }
    } mh;
    QStringList ran;
    // The macro is stored under a lowercase name while the definition writes Aufraeumen, so the
    // run shows that the lookup ignores case.
    book.macros.insert(QStringLiteral("aufraeumen"), [&ran](MemoryWorkbook &b) {
        ran << b.activeSheet;
        b.set(QStringLiteral("Daten"), QStringLiteral("D1"), QStringLiteral("makro"));
    });
    // The macro row has no cell, and it runs between the writes of A1 and B1.
    defs({{"[A]", "Daten", "A1"}, {"[$CALLMAKRO(Aufraeumen)]", "Daten"}, {"[B]", "Daten", "B1"}});
    mh.data = {{"[A]", "a"}, {"[B]", "b"}};
    parser.SetHost(&mh);
    cOrvWorkbookProcess process([this, &mh] {
        auto b = std::make_unique<MemoryWorkbook>(book);
        b->onClose = [this](const MemoryWorkbook &done) { result = done; };
        return b;
    });
    cOrvParser::SetWorkbookProcess(&process);
    parser.setParserType(cOrvParser::Excel);
    parser.setQuelldatei(templ);
    parser.setZieldatei(tmp.filePath(QStringLiteral("m.ods")));
    QString unused;
    ASSERT_TRUE(parser.ParseString(QString(), unused)) << parser.LastError().toStdString();
    // The host hears the name in upper case, before and after the macro.
    EXPECT_EQ(mh.macroEvents, QStringList({"AUFRAEUMEN:start", "AUFRAEUMEN:fertig"}));
    EXPECT_EQ(ran, QStringList({"Daten"}));
    // All three writes reach the saved result, the macro's D1 included.
    EXPECT_EQ(result.get("Daten", "D1") + result.get("Daten", "A1") + result.get("Daten", "B1"),
              QStringLiteral("makroab"));

    // A name with separators and spaces, one with a single space, and one that names no macro are
    // each refused.
    for (const char *bad : {"[$CALLMAKRO(; rm -rf)]", "[$CALLMAKRO(a b)]", "[$CALLMAKRO(Fehlt)]"}) {
        // Only the definition sheet is cleared; the parser, host and process from above are
        // reused.
        book.sheets[QStringLiteral("OrvParser")].clear();
        defs({{QLatin1String(bad), ""}});
        ASSERT_FALSE(parser.ParseString(QString(), unused)) << bad;
        EXPECT_TRUE(parser.LastError().startsWith(
            QStringLiteral("Beim Parsen der Excel-Vorlage trat der folgende Fehler auf: ")))
            << parser.LastError().toStdString();
        // After a refusal, the last copy closed is not saved.
        EXPECT_FALSE(result.saved);
    }
}

TEST_F(WorkbookTest, ListsBeyondTheRowLimitFailAndBigListsAreBatched)
{
    defs({{"[LIST_START_1]", "Daten", "2"}, {"[X]", "", "A"}, {"[LIST_END_1]"}});
    // 70000 rows are more than an .xls sheet can take, so the run fails with a parse error and
    // saves nothing.
    host.list = RowsOf(70000);
    EXPECT_FALSE(run(tmp.filePath(QStringLiteral("big.xls"))));
    EXPECT_TRUE(parser.LastError().startsWith(QStringLiteral("Beim Parsen der Excel-Vorlage")))
        << parser.LastError().toStdString();
    EXPECT_FALSE(result.saved);

    host.list = RowsOf(3000);
    ASSERT_TRUE(run(tmp.filePath(QStringLiteral("big.xlsx"))));
    // The list starts at row 2, so the 3000th record lands in A3001.
    EXPECT_EQ(cell("A3001"), QStringLiteral("X3000"));
    // 3000 rows in fewer than 12 round trips shows that the rows are written in batches.
    EXPECT_LT(result.roundTrips, 12);
}

// The shipped spreadsheet template filled by LibreOffice Calc and read back.
TEST_F(ReportFixture, SpreadsheetRoundTripThroughLibreOffice)
{
    // Skips when either of these two paths is missing.
    if (!QFileInfo(QStringLiteral("/usr/bin/soffice")).exists() ||
        !QFileInfo(QStringLiteral("/usr/bin/python3")).exists())
        GTEST_SKIP() << "LibreOffice Calc or python3-uno is not installed";
    // Gives the CLI run a cache folder inside the temporary directory, and unsets the variable
    // afterwards.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.filePath(QStringLiteral("cache"))));
    const QString out = tmp.filePath(QStringLiteral("out.ods"));
    QString stdOut, stdErr;
    // --home keeps the run inside the temporary directory, and --now fixes the time the report
    // sees.
    const int rc =
        RunCli({"--home", tmp.path(), "--now", "2004-04-14 12:00:00", "report", "--export", "--template",
                QStringLiteral(GLYKODO_SOURCE_DIR "/share/Vorlagen/Export/Tabelle.ods"), "--from",
                "2004-04-01", "--to", "2004-04-14", "--out", out},
               stdOut, stdErr);
    qunsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(rc, 0) << stdErr.toStdString();
    std::unique_ptr<cIWorkbook> wb = LibreOfficeWorkbook();
    ASSERT_TRUE(wb->open(out)) << wb->error().toStdString();
    EXPECT_EQ(wb->sheetNames(), QStringList({"Werte", "Statistik"}));
    QList<std::array<QString, 4>> rows;
    // Rows 2 to 13 of Werte, four cells each, are joined with ; for the comparison.
    ASSERT_TRUE(wb->readRows(QStringLiteral("Werte"), 2, 13, rows)) << wb->error().toStdString();
    QStringList lines;
    for (const auto &r : rows)
        lines << QStringList({r[0], r[1], r[2], r[3]}).join(QLatin1Char(';'));
    EXPECT_EQ(lines,
              QStringList({"Von 01.04.2004 bis 14.04.2004;;;", "Patient;Erika;;", ";;;",
                           "Datum;Uhrzeit;Blutzucker;BE", "02.04.2004;07:00;70;4", "02.04.2004;12:00;95;5.5",
                           "02.04.2004;18:00;160;", "04.04.2004;09:00;110;", "04.04.2004;14:00;130;",
                           "04.04.2004;03:00;260;", "Ende der Liste;;;", ";;;"}));
    rows.clear();
    ASSERT_TRUE(wb->readRows(QStringLiteral("Statistik"), 1, 2, rows));
    // Statistik holds the count 6 and the mean 137,5 of the same period.
    EXPECT_EQ(rows[0][1], QStringLiteral("6"));
    EXPECT_EQ(rows[1][1], QStringLiteral("137,5"));
    wb->closeWithoutSaving();
}

} // namespace
