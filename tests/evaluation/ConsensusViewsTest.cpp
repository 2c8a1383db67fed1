// The ranges and AGP views on the statistics page, and the doctor's PDF report.
#include "StatTestHelpers.h"
#include "common/TestSeams.h"
#include "evaluation/DoctorReport.h"
#include "evaluation/KonsensTexte.h"
#include "evaluation/StatisticsPage.h"
#include "evaluation/StatisticsRun.h"
#include "evaluation/frmZoom.h"
#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "ui/OrvDate.h"
#include "ui/Shell.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// The image is saved as a PNG in the folder named by GLYKODO_SHOTS, which is created if needed.
// Nothing happens when the variable is empty.
void shot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Four weeks of 24 readings a day (March 2021).
class ConsensusFixture : public ::testing::Test
{
  protected:
    // The agpdiary test data is copied into the temporary folder, and the program and data folders
    // are pointed there. Settings are reset and read again, and fErstesDatumVergessen is called so
    // each test starts from the same state.
    void SetUp() override
    {
        home = tmp.path() + QStringLiteral("/");
        copyTree(QStringLiteral(TEST_DATA_DIR "/agpdiary"), tmp.path());
        data = home + QStringLiteral("Data/");
        Paths::SetProgramFolder(home);
        Paths::SetDataDirectory(data);
        ResetSettingsStore();
        ReadAllSettings();
        fErstesDatumVergessen();
    }
    void TearDown() override
    {
        // The German language is restored, because Screenshots switches to English.
        fErstesDatumVergessen();
        InitLanguage(QStringLiteral("DE"));
    }
    void pickFourWeeks(StatisticsPage &page)
    {
        // Setting both date pickers to 1 to 28 March 2021 selects the four weeks of test data.
        page.findChild<OrvDate *>(QStringLiteral("dtStatistikVon"))->setDatum(QDate(2021, 3, 1));
        page.findChild<OrvDate *>(QStringLiteral("dtStatistikBis"))->setDatum(QDate(2021, 3, 28));
    }
    // The cmdGraf buttons are matched by their "index" property, which selects the view. It
    // returns null when no button has that index.
    QToolButton *grafButton(StatisticsPage &page, int index)
    {
        for (QToolButton *b : page.findChildren<QToolButton *>(QStringLiteral("cmdGraf")))
            if (b->property("index").toInt() == index)
                return b;
        return nullptr;
    }
    // The report job reads the profile from the data folder and takes the given period with
    // kSlotAlleZeiten. The patient name is fixed so the PDF text can be searched for it.
    ArztberichtAuftrag auftrag(const QDate &from, const QDate &to)
    {
        ArztberichtAuftrag a;
        a.profil = StatProfilLesen(data);
        StatPeriode p;
        p.start = from;
        p.end = to;
        a.eingabe = StatEingabeAus(a.profil, p, kSlotAlleZeiten, false, 6);
        a.dataDirectory = data;
        a.patient = QStringLiteral("Erika Muster");
        return a;
    }
    static QString tool(const char *name)
    {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        // A missing tool fails the expectation but still returns the empty path, so the process
        // start that follows fails.
        EXPECT_FALSE(path.isEmpty()) << name << " (poppler-utils) is needed to check the PDF";
        return path;
    }
    // The PDF's pages as pictures and its text, through the poppler tools.
    QList<QImage> render(const QString &pdf, int dpi = 40)
    {
        // pdftoppm writes page-*.png files at the given dpi. They are read in name order and then
        // deleted, so the next render in the same folder sees only its own pages.
        QList<QImage> pages;
        const QString prefix = tmp.path() + QStringLiteral("/page");
        QProcess p;
        p.start(tool("pdftoppm"),
                {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, prefix});
        // Each tool gets up to 60 seconds. A timeout fails the expectation, but the output is
        // still read.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QStringList files =
            QDir(tmp.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            pages << QImage(tmp.path() + QLatin1Char('/') + f);
            QFile::remove(tmp.path() + QLatin1Char('/') + f);
        }
        return pages;
    }
    QString text(const QString &pdf)
    {
        QProcess p;
        // The "-" output argument makes pdftotext write UTF-8 text to standard output, which is
        // read after the process ends.
        p.start(tool("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static double inkShare(const QImage &page)
    {
        // The share counts pixels with a gray level below 200, over the whole page. A blank page
        // gives about 0, and the tests require more than 0.005.
        long long dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 200)
                    ++dark;
        return double(dark) / (double(page.width()) * page.height());
    }

    QTemporaryDir tmp;
    QString home, data;
    // The clock is fixed at 28.03.2021 12:00, so the March period is complete and the results stay
    // the same on every run.
    ScopedClock clock{QDateTime(QDate(2021, 3, 28), QTime(12, 0))};
    ScopedMessages messages;
};

} // namespace

TEST_F(ConsensusFixture, ButtonsSelectTheViewsAndTheAgpIsTheCommandLinesData)
{
    StatisticsPage page;
    page.resize(760, 480);
    page.show();
    pickFourWeeks(page);
    // Button index 4 selects chart type 5, the ranges view. Each button index n gives chart type n
    // + 1, as 5 → 6 and 3 → 4 show below.
    grafButton(page, 4)->click();
    EXPECT_EQ(page.chartType(), 5);
    EXPECT_EQ(page.diagramm().art, DiagrammArt::Zielbereiche);
    EXPECT_TRUE(grafButton(page, 4)->isChecked());
    // The figures are those of the run: the bar's parts are its shown percentages.
    const Statistikergebnis &r = page.ergebnis();
    ASSERT_TRUE(r.StatTirInRange.has_value());
    // Band 2 holds TIR in tenths of a percent, rounded. For example, 71.26 % gives 713.
    EXPECT_EQ(page.diagramm().baender[2].tenths, int(std::lround(*r.StatTirInRange * 10)));
    // Nothing to explain under the mouse in the ranges view.
    EXPECT_EQ(DiagrammHoverBei(page.diagramm(), r, true, 300, page.diagramm().H - 100).kind, "none");

    grafButton(page, 5)->click();
    EXPECT_EQ(page.chartType(), 6);
    EXPECT_TRUE(grafButton(page, 5)->isChecked());
    EXPECT_FALSE(grafButton(page, 4)->isChecked());
    const QJsonObject mine = DiagrammJson(page.diagramm(), QStringLiteral("agp"));
    QFile golden(QStringLiteral(TEST_DATA_DIR "/chart-agp.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QJsonObject want = QJsonDocument::fromJson(golden.readAll()).object();
    // Only the "bins" array is compared with the stored file. Other keys may differ.
    EXPECT_EQ(mine.value("bins").toArray(), want.value("bins").toArray());

    // The mouse over a quarter hour shows its figures; below the axis the strip text as usual.
    const DiagrammDaten &agp = page.diagramm();
    // x is placed at 08:07.5, the middle of the quarter hour 08:00–08:15. The 1440 minutes span W
    // − 480 starting at 360, and the quarter's index is 8 × 4 = 32.
    const double x = 360 + (agp.W - 480) / 1440.0 * (8 * 60 + 7.5);
    const DiagrammHover over = DiagrammHoverBei(agp, page.ergebnis(), true, x, agp.H / 2.0);
    EXPECT_EQ(over.kind, "point");
    EXPECT_EQ(over.punkt, 32);
    EXPECT_TRUE(over.text.startsWith("08:00 - 08:15 (n = ")) << over.text.toStdString();
    EXPECT_TRUE(over.text.contains(GetLanguageText(KonsensText::Median) + QLatin1Char(' ')));
    EXPECT_EQ(DiagrammHoverBei(agp, page.ergebnis(), true, x, agp.H - 100).kind, "strip");

    page.findChild<QToolButton *>(QStringLiteral("cmdZoom"))->click();
    ASSERT_NE(page.zoomWindow(), nullptr);
    // The zoom window's title follows the selected view, changing from the AGP title to the ranges
    // title.
    EXPECT_EQ(page.zoomWindow()->windowTitle(), GetLanguageText(KonsensText::AgpTitel));
    grafButton(page, 4)->click();
    EXPECT_EQ(page.zoomWindow()->windowTitle(), GetLanguageText(KonsensText::Zielbereiche));
    page.setZoom(false);
    // Back to the course: the shaded course still toggles on its button.
    grafButton(page, 3)->click();
    // A second click on the course button switches to the shaded course, chart type 4.
    grafButton(page, 3)->click();
    EXPECT_EQ(page.chartType(), 4);
}

TEST_F(ConsensusFixture, PdfButtonWritesTheReportAndOpensIt)
{
    // The recorder catches the open requests instead of launching a viewer, so each successful PDF
    // adds one request.
    Shell::Recorder shell;
    StatisticsPage page;
    page.resize(760, 480);
    page.show();
    pickFourWeeks(page);
    const QString pdf = tmp.path() + QStringLiteral("/bericht.pdf");
    // The message helper answers the save dialog with this path.
    messages.path(pdf);
    page.findChild<QToolButton *>(QStringLiteral("cmdPdf"))->click();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    ASSERT_EQ(shell.requests().size(), 1);
    EXPECT_EQ(shell.requests().first().target, pdf);

    // Cancelled dialog: nothing written, nothing opened.
    messages.path(QString());
    // An empty path acts as a cancelled dialog, so the request count stays at 1.
    page.findChild<QToolButton *>(QStringLiteral("cmdPdf"))->click();
    EXPECT_EQ(shell.requests().size(), 1);

    // A folder that does not exist: the user is told, nothing is opened.
    messages.path(tmp.path() + QStringLiteral("/missing/bericht.pdf"));
    page.findChild<QToolButton *>(QStringLiteral("cmdPdf"))->click();
    EXPECT_EQ(shell.requests().size(), 1);
    ASSERT_FALSE(messages.shown().isEmpty());
    // Only the first 20 characters of the error template are compared, with the template filled by
    // an empty argument.
    EXPECT_TRUE(
        messages.shown().last().startsWith(GetLanguageText(KonsensText::PdfFehler, QString()).left(20)));
}

TEST_F(ConsensusFixture, PdfRendersEveryPageWithSelectableText)
{
    const QString pdf = tmp.path() + QStringLiteral("/r.pdf");
    QString error;
    int pages = 0;
    // On success the report fills in the page count. On failure the error text says why.
    ASSERT_TRUE(ArztberichtSchreiben(auftrag(QDate(2021, 3, 1), QDate(2021, 3, 28)), pdf, &error, &pages))
        << error.toStdString();
    EXPECT_EQ(pages, 2); // the summary and a day list of 28 short rows
    const QList<QImage> images = render(pdf);
    ASSERT_EQ(images.size(), pages);
    for (int i = 0; i < images.size(); ++i) {
        // Every page must carry some ink, so no page renders blank.
        EXPECT_GT(inkShare(images[i]), 0.005) << "page " << i + 1;
    }
    // Real text, not drawn letters: the words can be found and copied.
    const QString t = text(pdf);
    // Finding these strings through pdftotext shows the PDF holds real text: title, patient,
    // period, median, day list and page footer.
    for (const QString &want :
         {GetLanguageText(KonsensText::BerichtTitel), QStringLiteral("Erika Muster"),
          QStringLiteral("01.03.2021 - 28.03.2021"), GetLanguageText(KonsensText::Median),
          GetLanguageText(KonsensText::Tagesliste), QStringLiteral("Seite 2 von 2")})
        EXPECT_TRUE(t.contains(want)) << want.toStdString();
}

TEST_F(ConsensusFixture, LongDayListFlowsOverPagesAndEmptyPeriodGivesOnePage)
{
    // Three months of eight readings a day: every reading is spelled out.
    for (int m = 4; m <= 6; ++m) {
        // Each month file has a [month] section and, per day, four '#'-separated lines with CRLF
        // endings. They hold eight readings, their times, BE and bolus, with empty fields between
        // the '#'.
        QByteArray text = "[" + QByteArray::number(m) + "]\r\n";
        for (int d = 1; d <= QDate(2021, m, 1).daysInMonth(); ++d)
            text += QByteArray::number(d) + "=95#140#180#120#160#200#110#90#\r\n" + QByteArray::number(d) +
                    "-Zeiten=07:00#09:30#12:00#14:30#17:00#19:30#22:00#23:30#\r\n" + QByteArray::number(d) +
                    "-BE=4#2#5##4###\r\n" + QByteArray::number(d) + "-Bolus=6##7##5###\r\n";
        // The month is zero-padded in the file name, for example GlykodoData2021-04.dat.
        QFile f(data + QStringLiteral("GlykodoData2021-%1.dat").arg(m, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QString pdf = tmp.path() + QStringLiteral("/long.pdf");
    QString error;
    int pages = 0;
    ASSERT_TRUE(ArztberichtSchreiben(auftrag(QDate(2021, 4, 1), QDate(2021, 6, 30)), pdf, &error, &pages));
    EXPECT_GE(pages, 3);
    const QList<QImage> images = render(pdf);
    ASSERT_EQ(images.size(), pages);
    for (const QImage &page : images)
        EXPECT_GT(inkShare(page), 0.005);
    const QString t = text(pdf);
    // The footer's last page reads "Seite N von N", so the page count in the text matches the
    // count returned.
    EXPECT_TRUE(t.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
    EXPECT_TRUE(t.contains(QStringLiteral("30.06.2021")));
    EXPECT_TRUE(t.contains(QStringLiteral("23:30 90"))); // readings spelled out

    // No reading in the period: one page saying so.
    const QString empty = tmp.path() + QStringLiteral("/empty.pdf");
    // There are no readings in January 2020, so the report is a single page with language text 97.
    ASSERT_TRUE(ArztberichtSchreiben(auftrag(QDate(2020, 1, 1), QDate(2020, 1, 14)), empty, &error, &pages));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(text(empty).contains(GetLanguageText(97)));
}

TEST_F(ConsensusFixture, UnwritablePathLeavesNoFile)
{
    const QString pdf = tmp.path() + QStringLiteral("/missing/r.pdf");
    QString error;
    // The folder does not exist, so writing fails with an error text and leaves no partial file
    // behind.
    EXPECT_FALSE(ArztberichtSchreiben(auftrag(QDate(2021, 3, 1), QDate(2021, 3, 28)), pdf, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ConsensusFixture, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("GLYKODO_SHOTS"))
        GTEST_SKIP() << "GLYKODO_SHOTS not set";
    // The English language file is copied into the program folder so that InitLanguage("EN") can
    // find it.
    QFile::copy(QStringLiteral(GLYKODO_SOURCE_DIR "/share/GlykodoEN.txt"),
                home + QStringLiteral("GlykodoEN.txt"));
    for (const char *lang : {"DE", "EN"}) {
        InitLanguage(QLatin1String(lang));
        StatisticsPage page;
        page.resize(760, 480);
        page.show();
        pickFourWeeks(page);
        const QString l = QString::fromLatin1(lang).toLower();
        grafButton(page, 4)->click();
        shot(page.grab().toImage(), QStringLiteral("chart-ranges-%1").arg(l));
        grafButton(page, 5)->click();
        shot(page.grab().toImage(), QStringLiteral("chart-agp-%1").arg(l));
        page.findChild<QToolButton *>(QStringLiteral("cmdZoom"))->click();
        page.zoomWindow()->resize(900, 560);
        // The event loop runs for 700 ms, giving the resized zoom window time to lay out and paint
        // before it is grabbed.
        QEventLoop loop;
        QTimer::singleShot(700, &loop, &QEventLoop::quit);
        loop.exec();
        shot(page.zoomWindow()->grab().toImage(), QStringLiteral("zoom-agp-%1").arg(l));
        page.setZoom(false);
        const QString pdf = tmp.path() + QStringLiteral("/shot.pdf");
        QString error;
        ASSERT_TRUE(ArztberichtSchreiben(auftrag(QDate(2021, 3, 1), QDate(2021, 3, 28)), pdf, &error));
        const QList<QImage> images = render(pdf, 90);
        for (int i = 0; i < images.size(); ++i)
            shot(images[i], QStringLiteral("doctor-report-%1-page%2").arg(l).arg(i + 1));
    }
}
