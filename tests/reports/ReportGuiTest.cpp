// Print and export from the statistics page: template choice, the opened result, the page put
// back in order on every way out.
#include "reports/ReportGui.h"

#include "ReportFixture.h"
#include "evaluation/StatisticsPage.h"
#include "reports/OrvWorkbook.h"
#include "ui/OrvProgressBar.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace
{

// Each test gets a shown statistics page with the report GUI attached, and checks that the page is
// idle after every action.
class ReportGuiTest : public ReportFixture
{
  protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Temporary files and their list stay inside the test's folder.
        m_oldTmp = qgetenv("TMPDIR");
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        QDir().mkpath(tmp.filePath(QStringLiteral("t")));
        qputenv("TMPDIR", QFile::encodeName(tmp.filePath(QStringLiteral("t"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.filePath(QStringLiteral("cfg"))));
        // The page is entered before ReportGui::Attach so the GUI attaches to a page that is
        // already set up.
        page = std::make_unique<StatisticsPage>();
        page->resize(760, 520);
        page->show();
        page->enterPage();
        gui = ReportGui::Attach(page.get());
    }
    void TearDown() override
    {
        // The page is destroyed first, while TMPDIR still points into the test folder, because
        // destroying it removes the temporary result files.
        page.reset();
        qputenv("TMPDIR", m_oldTmp);
        qputenv("XDG_CONFIG_HOME", m_oldXdg);
        // Drops the Diabass hook that a test may have installed.
        Report::SetDiabassExport({});
        WorkbookModeEinrichten();
        ReportFixture::TearDown();
    }
    QString templ(const QString &rel, const QString &text)
    {
        // Templates are written with CRLF line ends under the test folder's Vorlagen directory.
        const QString p = tmp.filePath(QStringLiteral("Vorlagen/") + rel);
        writeBytes(p, crlf(text));
        return p;
    }
    // The page is back to normal.
    void expectIdle()
    {
        EXPECT_TRUE(page->cmdDrucken()->isEnabled());
        EXPECT_TRUE(page->cmdExportieren()->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(page->pbarMain()->isHidden());
        EXPECT_TRUE(page->lblExcelMakro()->isHidden());
        EXPECT_TRUE(gui->idle());
    }
    std::unique_ptr<StatisticsPage> page;
    ReportGui *gui = nullptr;
    QByteArray m_oldTmp, m_oldXdg;
};

TEST_F(ReportGuiTest, ExportWithTheOnlyTemplateOpensTheFilledFile)
{
    // The print folder exists but is empty, and export has one template, so no choice is asked
    // for.
    QDir().mkpath(tmp.filePath(QStringLiteral("Vorlagen/Druck")));
    templ(QStringLiteral("Export/tage.txt"),
          QStringLiteral("[DATUM_VON]-[DATUM_BIS]:[LIST_START_2] [BZ][LIST_END_2]"));
    ScopedMessages messages;
    Shell::Recorder shell;
    page->cmdExportieren()->click();
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.shown().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(shell.requests().size(), 1);
    const QString opened = shell.requests().first().target;
    EXPECT_TRUE(QFileInfo(opened).fileName().startsWith(QStringLiteral("~Orv")));
    EXPECT_TRUE(opened.endsWith(QStringLiteral(".txt")));
    // The dates are the page's own period, not the one fill() uses. The values include day 4's
    // second sheet, and the line ends with CRLF.
    EXPECT_EQ(readBytes(opened), QByteArray("24.03.2004-07.04.2004: 70 95 160 110 130 260\r\n"));
    expectIdle();
    // For people to look at, only when GLYKODO_SHOTS names a folder.
    if (const QString dir = qEnvironmentVariable("GLYKODO_SHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        page->grab().save(dir + QStringLiteral("/statistik-drucken.png"));
    }
    // The page's end deletes the file no viewer holds.
    page.reset();
    // No viewer holds the file in this test, so destroying the page deletes it.
    EXPECT_FALSE(QFileInfo::exists(opened));
}

// Two print templates force a choice; the second template only needs to exist. The .RTF extension
// is upper case.
TEST_F(ReportGuiTest, PrintAsksForOneOfSeveralTemplatesAndEmbedsPictures)
{
    templ(QStringLiteral("Druck/a.rtf"),
          QStringLiteral("{\\rtf1 [graphic_type0_sel7_100_080] [STAT_ANZAHL_WERTE]}"));
    const QString b = templ(QStringLiteral("Druck/b.RTF"), QStringLiteral("{\\rtf1 b}"));
    ScopedMessages messages;
    Shell::Recorder shell;
    // An empty path answers the chooser, so nothing is opened and the page must still return to
    // idle.
    messages.path(QString()); // cancelled
    page->cmdDrucken()->click();
    EXPECT_TRUE(shell.requests().isEmpty());
    expectIdle();

    messages.path(tmp.filePath(QStringLiteral("Vorlagen/Druck/a.rtf")));
    page->cmdDrucken()->click();
    ASSERT_EQ(shell.requests().size(), 1);
    const QByteArray rtf = readBytes(shell.requests().first().target);
    // The placeholder's 100 and 080 become the picture's pixel size, and the goal sizes are
    // fifteen times those.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1 {\\pict\\pngblip\\picw100\\pich80\\picwgoal1500\\pichgoal1200 "));
    EXPECT_TRUE(rtf.endsWith("} 6}\r\n"));
    EXPECT_TRUE(messages.shown().isEmpty());
    expectIdle();
    Q_UNUSED(b);
}

// Shell::Recorder(false) makes every open request fail, which the last case relies on.
TEST_F(ReportGuiTest, FailuresAreShownAndThePageIsPutBack)
{
    QDir().mkpath(tmp.filePath(QStringLiteral("Vorlagen/Druck")));
    const QString ods = templ(QStringLiteral("Export/t.ods"), QStringLiteral("not a workbook"));
    const QString diabass = templ(QStringLiteral("Export/Diabass.txt"), QString());
    ScopedMessages messages;
    Shell::Recorder shell(false);

    // With no Diabass hook set, choosing the Diabass template shows one message naming DIABASS.
    messages.path(diabass);
    page->cmdExportieren()->click();
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown().first().contains(QStringLiteral("DIABASS")));
    QString handed;
    QDate handedFrom, handedTo;
    // The hook must receive the chosen path and the period of the page's last input, and its
    // message is shown unchanged.
    Report::SetDiabassExport([&](const QString &path, const QDate &from, const QDate &to, int) {
        handed = path;
        handedFrom = from;
        handedTo = to;
        return Report::DiabassMeldung{QStringLiteral("Diabass-Export abgeschlossen."), false};
    });
    messages.clearShown();
    messages.path(diabass);
    page->cmdExportieren()->click();
    EXPECT_EQ(handed, diabass);
    EXPECT_EQ(handedFrom, page->letzteEingabe().start);
    EXPECT_EQ(handedTo, page->letzteEingabe().end);
    EXPECT_TRUE(handedFrom.isValid());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().first(), QStringLiteral("Diabass-Export abgeschlossen."));
    messages.clearShown();

    // A spreadsheet template that cannot be filled: the parser's message, nothing opened.
    cOrvWorkbookProcess broken([] {
        // A workbook that fails to open makes the parser report its message with the Excel
        // template prefix.
        auto b = std::make_unique<MemoryWorkbook>();
        b->failOpen = QStringLiteral("kaputt");
        return b;
    });
    cOrvParser::SetWorkbookProcess(&broken);
    messages.path(ods);
    page->cmdExportieren()->click();
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().first(),
              QStringLiteral("Beim Öffnen der Excel-Vorlage trat der folgende Fehler auf: kaputt"))
        << messages.shown().first().toStdString();
    EXPECT_TRUE(shell.requests().isEmpty());
    expectIdle();

    // Opening the result fails: shown, not swallowed.
    templ(QStringLiteral("Export/x.csv"), QStringLiteral("x"));
    messages.clearShown();
    messages.path(tmp.filePath(QStringLiteral("Vorlagen/Export/x.csv")));
    page->cmdExportieren()->click();
    EXPECT_EQ(shell.requests().size(), 1);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown().first().contains(QStringLiteral("Bitte öffnen Sie das Dokument manuell")))
        << messages.shown().first().toStdString();
    expectIdle();
}

} // namespace
