/*
 * Drives the statistics page end to end against a temporary program folder, a fixed clock and
 * recorded message boxes. It checks that the page's figures, dates and charts match the
 * command-line statistics path and golden JSON files. StatPageFixture builds a data directory with
 * a written profile and a generated diary, while ChartPageFixture copies a small fixture diary and
 * picks one week through the date fields. Table and text drawing are checked on a RecordingCanvas,
 * whose recorded texts, points, lines and polygons are compared instead of pixels. Widgets are
 * found by object name, and buttons sharing a name are told apart by their "index" property.
 */
#include "evaluation/StatisticsPage.h"

#include "../../tools/gen/DiaryGenerator.h"
#include "StatTestHelpers.h"
#include "common/TestSeams.h"
#include "evaluation/RecordingCanvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsRun.h"
#include "evaluation/frmZoom.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "store/mGlobSub.h"
#include "ui/MessageBox.h"
#include "ui/OrvDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// Screenshots for people to look at, only when GLYKODO_SHOTS names a folder.
void shot(QWidget &w, const QString &name)
{
    // An empty or unset variable makes every call return at once, so normal test runs write no
    // files.
    const QString dir = qEnvironmentVariable("GLYKODO_SHOTS");
    if (dir.isEmpty())
        return;
    // mkpath also creates missing parent folders; grab renders the widget as it is laid out now,
    // so call it only after the state to capture is set.
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs a local event loop for the given milliseconds so timers, resize events and deferred redraws
// can fire, which a blocking sleep would prevent.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Fixed today for the StatPageFixture tests; expected periods are counted from it, e.g. the
// default two weeks run from 2024-03-06 to 2024-03-20.
const QDate kToday(2024, 3, 20);

// A program folder with one patient's data directory, a profile and a fixed clock.
class StatPageFixture : public ::testing::Test
{
  protected:
    // Paths are set before the settings store is reset and read, so settings load from the
    // temporary folder; the profile is written last into that data folder.
    void SetUp() override
    {
        home = tmp.path() + QStringLiteral("/");
        data = home + QStringLiteral("Data/");
        QDir().mkpath(data);
        Paths::SetProgramFolder(home);
        Paths::SetDataDirectory(data);
        ResetSettingsStore();
        ReadAllSettings();
        clock.set(QDateTime(kToday, QTime(12, 0)));
        // fErstesDatumVergessen runs here and again in TearDown, so its effect holds at both ends
        // of every test.
        fErstesDatumVergessen();
        writeProfile("Lilly Humalog", "3", "70");
    }
    void TearDown() override { fErstesDatumVergessen(); }
    ScopedClock clock{QDateTime(kToday, QTime(12, 0))};
    ScopedMessages messages;
    // Writes GlykodoProfile.dat with CRLF lines: target range 80 to 160 mg/dl, one bolus insulin
    // whose action duration is the given text, the bolus entry and the current weight, replacing
    // any earlier profile.
    void writeProfile(const QString &bolus, const QString &duration, const QString &weight)
    {
        const QString p = data + QStringLiteral("GlykodoProfile.dat");
        QFile::remove(p);
        QFile f(p);
        // An ASSERT inside a void helper only ends the helper; the calling test keeps running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Zielbereich]\r\nEinheit=mg/dl\r\nMin=80\r\nMax=160\r\n"
                "[Bolus-Insuline]\r\nAnzahl=1\r\n1-Name=Lilly Humalog\r\n1-Wirkdauer=" +
                duration.toLatin1() + "\r\n[Insuline]\r\nBolus=" + bolus.toLatin1() +
                "\r\n[Weight]\r\nCurrent=" + weight.toLatin1() + "\r\n");
    }
    // EXPECT_NE rather than ASSERT_NE because gtest's fatal assertions need a void function; a
    // missing widget is reported with its object name and null is returned.
    template <typename T> T *child(StatisticsPage &page, const char *name)
    {
        T *w = page.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QRadioButton *slotOption(StatisticsPage &page, int index)
    {
        // Several slot radio buttons share the object name optZeiten; the wanted one is chosen by
        // its integer "index" property, with null when none matches.
        for (QRadioButton *b : page.findChildren<QRadioButton *>(QStringLiteral("optZeiten")))
            if (b->property("index").toInt() == index)
                return b;
        return nullptr;
    }

    // Each fixture owns its own temporary directory, removed with the fixture, so diaries and
    // profiles never carry over between tests.
    QTemporaryDir tmp;
    QString home, data;
};

} // namespace

// Writes 400 days of diary, yet the page uses its default period, two weeks ending today: 6 to 20
// March inclusive is 15 days, and 15 * 6 readings is what the test expects from the generator's
// default options.
TEST_F(StatPageFixture, TableShowsTheFiguresAndAgreesWithTheCommandLine)
{
    DiaryGenerator::Options o;
    o.first = kToday.addDays(-400);
    o.last = kToday;
    DiaryGenerator::write(data, o);

    StatisticsPage page;
    page.resize(760, 480);
    page.show();
    page.enterPage();
    const Statistikergebnis r = page.ergebnis();
    EXPECT_EQ(r.StatTage, 15);
    EXPECT_EQ(r.StatAnzahl, 15 * 6);
    EXPECT_GT(r.StatHbA1c, 4);
    EXPECT_GT(r.StatInsulinKG, 0);
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikBis")->datum(), kToday);
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikVon")->datum(), kToday.addDays(-14));

    shot(page, QStringLiteral("statistik-tabelle"));

    // The command line's path: the same profile, period and figures.
    StatAuftrag a;
    // A default StatAuftrag must yield the same period as the page; both sides go through the same
    // StatistikJson call and are compared as byte-identical JSON, so any period or rounding
    // difference shows.
    const StatVorbereitung v = StatistikVorbereiten(StatProfilLesen(data), a, kToday, data);
    Statistikergebnis cli;
    StatistikDaten d;
    ASSERT_TRUE(StatistikMitTabellenwerten(v.eingabe, data, cli, d));
    EXPECT_EQ(QJsonDocument(StatistikJson(v.eingabe, cli, true)).toJson(),
              QJsonDocument(StatistikJson(page.letzteEingabe(), r, true)).toJson());

    // Three months with interpolation, slot by slot: page and command line agree.
    child<QRadioButton>(page, "optBereich3Monate")->click();
    // The radio click selects three months and the check box switches interpolation on, which
    // letzteDaten then reports.
    child<QCheckBox>(page, "chkHbA1c")->click();
    EXPECT_TRUE(page.letzteDaten().interpolated);
    // The command-line order is built to match the page: three-month period plus interpolation,
    // prepared from a freshly read profile.
    a.zeitraum = StatZeitraum::Monate3;
    a.interpolate = true;
    const StatVorbereitung v3 = StatistikVorbereiten(StatProfilLesen(data), a, kToday, data);
    ASSERT_TRUE(StatistikMitTabellenwerten(v3.eingabe, data, cli, d));
    EXPECT_EQ(QJsonDocument(StatistikJson(v3.eingabe, cli, true)).toJson(),
              QJsonDocument(StatistikJson(page.letzteEingabe(), page.ergebnis(), true)).toJson());

    // A single slot clears the interpolation switch.
    slotOption(page, 6)->click();
    // Choosing slot index 6 limits the figures to 23:00-05:59, and the page unchecks chkHbA1c by
    // itself.
    EXPECT_FALSE(child<QCheckBox>(page, "chkHbA1c")->isChecked());
    EXPECT_EQ(page.letzteEingabe().slotText, "23:00-05:59");
    shot(page, QStringLiteral("statistik-nacht"));
}

// MessageBox records texts instead of showing dialogs, so the messages can be counted and
// compared.
TEST_F(StatPageFixture, InvalidDatesStopWithTheirMessages)
{
    StatisticsPage page;
    page.resize(700, 450);
    page.show();
    auto *von = child<OrvDate>(page, "dtStatistikVon");
    auto *bis = child<OrvDate>(page, "dtStatistikBis");
    von->setText(QString());
    EXPECT_TRUE(child<QRadioButton>(page, "optBereich")->isChecked()); // a user change selects "Von"
    bis->setDatum(kToday);
    // With an empty Von date, refresh stops with exactly one message, language text 23; an empty
    // bis date gives text 24.
    page.refresh();
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(MessageBox::shownTexts().last(), GetLanguageText(23));
    von->setDatum(kToday);
    bis->setText(QString());
    page.refresh();
    EXPECT_EQ(MessageBox::shownTexts().last(), GetLanguageText(24));

    // "Von" after "bis": same length ending on "bis", "Von" rewritten.
    MessageBox::clearShown();
    // Worked example: bis lies 10 days before Von (20 to 10 March), so Von becomes 10 March minus
    // 10 days, 29 February in the leap year 2024, with no message.
    von->setDatum(QDate(2024, 3, 20));
    bis->setDatum(QDate(2024, 3, 10));
    page.refresh();
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    EXPECT_EQ(von->datum(), QDate(2024, 2, 29));
    EXPECT_EQ(bis->datum(), QDate(2024, 3, 10));
    EXPECT_FALSE(page.letzteDaten().werteVorhanden); // empty diary: "Keine Werte!"
}

TEST_F(StatPageFixture, ShiftButtonsMoveThePeriodByItsLength)
{
    StatisticsPage page;
    page.resize(700, 450);
    page.show();
    page.enterPage(); // 2 weeks ending today
    // The default period spans 14 days, so one step back moves both ends by 14: bis to kToday-14,
    // Von to kToday-28; the shift also selects optBereich.
    child<QToolButton>(page, "cmdBereichPrev")->click();
    EXPECT_TRUE(child<QRadioButton>(page, "optBereich")->isChecked());
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikBis")->datum(), kToday.addDays(-14));
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikVon")->datum(), kToday.addDays(-28));
    child<QToolButton>(page, "cmdBereichNext")->click();
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikBis")->datum(), kToday);
    // A zero-day period moves by one day.
    child<OrvDate>(page, "dtStatistikVon")->setDatum(kToday);
    child<OrvDate>(page, "dtStatistikBis")->setDatum(kToday);
    // With Von equal to bis the length is zero, so the step is one day and bis becomes 21 March.
    child<QToolButton>(page, "cmdBereichNext")->click();
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikBis")->datum(), kToday.addDays(1));
}

TEST_F(StatPageFixture, InterpolationWithoutActionTimeIsRefused)
{
    // An empty bolus entry with action duration 0 makes interpolation impossible: the click shows
    // language text 22 and the box is left unchecked.
    writeProfile("", "0", "0");
    StatisticsPage page;
    page.resize(700, 450);
    page.show();
    child<QCheckBox>(page, "chkHbA1c")->click();
    EXPECT_TRUE(MessageBox::shownTexts().contains(GetLanguageText(22)));
    EXPECT_FALSE(child<QCheckBox>(page, "chkHbA1c")->isChecked());
}

TEST_F(StatPageFixture, AllValuesOverThousandDaysWaitsForTheUser)
{
    DiaryGenerator::Options o;
    o.first = kToday.addDays(-1100);
    o.last = kToday;
    DiaryGenerator::write(data, o);
    StatisticsPage page;
    page.resize(700, 450);
    page.show();
    page.enterPage();
    // On a diary this long, choosing all values keeps the old figures until cmdAktualisieren is
    // pressed; then the period starts 1100 days back, and 1101 inclusive days times six readings
    // gives 1101 * 6.
    child<QRadioButton>(page, "optBereichAlleWerte")->click();
    EXPECT_EQ(page.ergebnis().StatTage, 15); // not recomputed: still the two weeks
    shot(page, QStringLiteral("statistik-nicht-aktuell"));
    child<QPushButton>(page, "cmdAktualisieren")->click();
    EXPECT_EQ(page.letzteEingabe().start, kToday.addDays(-1100));
    EXPECT_EQ(page.ergebnis().StatAnzahl, 1101 * 6);
}

// ---------------------------------------------------------------------------------------------
// Table drawing on a recording canvas

TEST(StatTable, RowsLeadersAndColours)
{
    // testInput gives a ten-day period, 1 to 10 March; the HbA1c limit 7 and the named second
    // bolus drive the colour and label checks below.
    StatistikEingabe in = testInput(QDate(2024, 3, 1), QDate(2024, 3, 10));
    in.limitHbA1c = 7;
    in.bolus2Named = true;
    Statistikergebnis r;
    r.StatAnzahl = 60;
    r.StatNiedrigster = 45;
    r.StatHoechster = 280;
    r.StatMittelwert = 162.44;
    r.StatStabw = 40.26;
    r.StatHbA1c = 7.3;
    r.StatTage = 10;
    r.StatSummeBE = 125;
    r.StatSummeBolus = 200;
    r.StatSummeBolus2 = 10;
    r.StatSummeBasal = 180;
    r.StatInsulinKG = -1;
    r.StatHyposLeicht = 3;
    r.StatHyposSchwer = 1;

    // Worked numbers: mean 162.44 shows as "162", deviation 40.26 as "40,3" with a decimal comma,
    // HbA1c 7.3 above the limit 7 in dark red, 125 BE over 10 days as "12,5", second bolus 10 over
    // 10 days as "1,0", and "38,0" matches (200 + 180) / 10.
    const QList<StatTabellenzeile> rows = StatistikTabellenzeilen(in, r);
    ASSERT_EQ(rows.size(), 13);
    EXPECT_EQ(rows[3].value, "162");
    EXPECT_EQ(rows[4].value, "40,3");
    EXPECT_EQ(rows[5].color, kCanvasDarkRed);
    EXPECT_EQ(rows[5].value, "7,3");
    EXPECT_EQ(rows[6].value, "12,5");
    // The second-bolus label is text 156 without its last character, followed by "2:".
    EXPECT_EQ(rows[8].label, GetLanguageText(156).chopped(1) + "2:");
    EXPECT_EQ(rows[8].value, "1,0");
    EXPECT_EQ(rows[10].value, "38,0");
    // A negative StatInsulinKG prints language text 117 instead of a number; the last row joins
    // light and severe hypos as "3/1".
    EXPECT_EQ(rows[11].value, GetLanguageText(117));
    EXPECT_EQ(rows[12].value, "3/1");

    r.StatInsulinKG = 0; // a weight, but no day with insulin
    // Zero still prints as a number with two decimals.
    EXPECT_EQ(StatistikTabellenzeilen(in, r)[11].value, "0,00");
    // 1.06 counts as above the limit and is coloured dark red, unlike 1.04 below.
    r.StatInsulinKG = 1.06;
    EXPECT_EQ(StatistikTabellenzeilen(in, r)[11].color, kCanvasDarkRed);
    r.StatInsulinKG = 1.04; // 1.0 rounded: not above the limit
    EXPECT_EQ(StatistikTabellenzeilen(in, r)[11].color, kCanvasBlack);

    // With the pump active, three rows follow the 13 basic ones; pump events are counted by name,
    // so two "KW" entries give "2" in the Katheterwechsel row and the next row shows "0".
    in.pumpActive = true;
    r.PumpenEreignisse.add("KW");
    r.PumpenEreignisse.add("KW");
    const QList<StatTabellenzeile> pumpRows = StatistikTabellenzeilen(in, r);
    ASSERT_EQ(pumpRows.size(), 16);
    EXPECT_EQ(pumpRows[13].label, "Katheterwechsel");
    EXPECT_EQ(pumpRows[13].value, "2");
    EXPECT_EQ(pumpRows[14].value, "0");

    RecordingCanvas c(6000, 3000);
    in.pumpActive = false;
    // Each row records a label and a value text, so 13 rows give 26 texts; labels start at the
    // 15,15 margin, values end 60 from the right edge, and each row sits one text height below the
    // last.
    ZeichneStatistikTabelle(c, in, r);
    EXPECT_EQ(c.fontPoints, 11);
    ASSERT_EQ(c.texts.size(), 2 * 13);
    const RecordingCanvas::Text &label = c.texts[0];
    const RecordingCanvas::Text &value = c.texts[1];
    EXPECT_EQ(label.x, 15);
    EXPECT_EQ(label.y, 15);
    EXPECT_EQ(value.x + c.textWidth(value.text), 6000 - 60);
    EXPECT_EQ(c.texts[2].y, 15 + c.textHeight("A"));
    // Leader points of the first row, every 60 twips between label and value.
    QList<int> xs;
    for (const auto &p : c.points)
        if (p.y == 15 + int(0.7 * c.textHeight("1")))
            xs << p.x;
    ASSERT_FALSE(xs.isEmpty());
    EXPECT_EQ(xs.first(), 75 + c.textWidth(label.text));
    EXPECT_LE(xs.last(), 6000 - c.textWidth(value.text) - 90);
    EXPECT_GT(xs.last() + 60, 6000 - c.textWidth(value.text) - 90);
    // Text 10 is row 5's label (two texts per row), coloured because HbA1c 7.3 exceeds 7.
    EXPECT_EQ(c.texts[10].color, kCanvasDarkRed); // HbA1c row
}

TEST(StatTable, TextLinesUnderChartsAndNoValues)
{
    StatistikEingabe in = testInput(QDate(2024, 3, 1), QDate(2024, 3, 10));
    Statistikergebnis r;
    r.StatAnzahl = 12;
    r.StatNiedrigster = 45;
    r.StatHoechster = 280;
    r.StatMittelwert = 150;
    r.StatHbA1c = 6.9;
    r.StatStabw = 33.33;
    StatistikDaten data;
    data.printHbA1c = true;
    // Chart type 0 is the pie; ZeichneStatistiken draws the chart first and the text lines after
    // it.
    in.chartType = 0;
    RecordingCanvas c(4000, 3000);
    // The text lines come after the chart's own texts (the pie legend).
    ZeichneStatistiken(c, in, data, r);
    // Four pie legend texts, then three lines: minimum and maximum at the top-left margin, count
    // and mean at the bottom (3000 minus one text height minus 15), and the HbA1c value as its own
    // text so it can take its own colour.
    ASSERT_EQ(c.texts.size(), 4 + 3);
    EXPECT_EQ(c.texts[4].text, GetLanguageText(86) + " 45, " + GetLanguageText(87) + " 280");
    EXPECT_EQ(c.texts[4].x, 15);
    EXPECT_EQ(c.texts[4].y, 15);
    EXPECT_EQ(c.texts[5].text,
              GetLanguageText(252) + " 12, " + GetLanguageText(89) + " 150, " + GetLanguageText(90) + " ");
    EXPECT_EQ(c.texts[5].y, 3000 - c.textHeight("A") - 15);
    EXPECT_EQ(c.texts[6].text, "6,9");
    EXPECT_EQ(c.texts[6].color, kCanvasBlack);
    // The same canvas is reused and the later counts show each call records afresh; with showHbA1c
    // off the bottom line ends with text 163 and 33.33 rounded to "33,3".
    in.showHbA1c = false;
    ZeichneStatistiken(c, in, data, r);
    EXPECT_TRUE(c.texts.last().text.endsWith(GetLanguageText(163) + " 33,3"));
    // Without values only text 97 is drawn.
    data.werteVorhanden = false;
    ZeichneStatistiken(c, in, data, r);
    ASSERT_EQ(c.texts.size(), 1);
    EXPECT_EQ(c.texts[0].text, GetLanguageText(97));
}

// ---------------------------------------------------------------------------------------------
// Charts on the page: the small fixture diary of the golden chart data

namespace
{

// Copies the fixture chart diary and fixes the clock at noon on 14 April 2021; TearDown switches
// back to DE because the screenshot test changes language.
class ChartPageFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        home = tmp.path() + QStringLiteral("/");
        copyTree(QStringLiteral(TEST_DATA_DIR "/chartdiary"), tmp.path());
        Paths::SetProgramFolder(home);
        Paths::SetDataDirectory(home + QStringLiteral("Data/"));
        ResetSettingsStore();
        ReadAllSettings();
        fErstesDatumVergessen();
    }
    void TearDown() override
    {
        fErstesDatumVergessen();
        InitLanguage(QStringLiteral("DE"));
    }
    ScopedClock clock{QDateTime(QDate(2021, 4, 14), QTime(12, 0))};
    ScopedMessages messages;
    // The fixture's week as the user picks it: the two date fields.
    void pickWeek(StatisticsPage &page)
    {
        // Sets both date fields as a user would: 8 to 14 April 2021, seven days ending on the
        // clock's day.
        page.findChild<OrvDate *>(QStringLiteral("dtStatistikVon"))->setDatum(QDate(2021, 4, 8));
        page.findChild<OrvDate *>(QStringLiteral("dtStatistikBis"))->setDatum(QDate(2021, 4, 14));
    }
    QToolButton *grafButton(StatisticsPage &page, int index)
    {
        // Chart buttons share the name cmdGraf; index 3 is the course button, which the tests also
        // use to reach the shaded course, type 4.
        for (QToolButton *b : page.findChildren<QToolButton *>(QStringLiteral("cmdGraf")))
            if (b->property("index").toInt() == index)
                return b;
        return nullptr;
    }
    static void moveMouse(QWidget *w, const QPoint &pos)
    {
        // A move with no buttons, sent synchronously, so hover handlers have updated the labels
        // before the call returns.
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    QTemporaryDir tmp;
    QString home;
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields an empty array, which the caller rejects with ASSERT_FALSE.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The page's drawing data for each chart equal the command line's golden files, and the
// recorded drawing shows those data.
TEST_F(ChartPageFixture, DrawingDataAgreeWithTheChartCommand)
{
    // Each case gives the chart type, canvas size in pixels and a hover position hx, hy in chart
    // units, checked against the golden file's hover entry.
    struct Case {
        const char *name;
        int type;
        int w, h;
        double hx, hy;
    };
    const Case cases[] = {
        {"pie", 0, 400, 300, 4700, 2660},
        {"distribution", 1, 400, 300, 3000, 4400},
        {"course", 3, 400, 300, 5430, 2400},
        {"course-shaded", 4, 640, 480, 9275, 891},
    };
    StatisticsPage page;
    page.resize(760, 480);
    page.show();
    pickWeek(page);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas is sized in twips, pixels times kTwipsPerPixel, the unit of the chart
        // coordinates.
        RecordingCanvas canvas(c.w * kTwipsPerPixel, c.h * kTwipsPerPixel);
        StatistikDaten data;
        DiagrammDaten chart;
        // drawInto fills the drawing data and the chart structure while drawing; the chart plus
        // hover result is compared with the golden file, compact JSON ending in one newline.
        ASSERT_TRUE(page.drawInto(canvas, c.type, &data, &chart));
        QJsonObject o = DiagrammJson(chart, QString::fromLatin1(c.name));
        const DiagrammHover h = DiagrammHoverBei(chart, page.ergebnis(), true, c.hx, c.hy);
        o.insert("hover", QJsonObject{{"kind", h.kind}, {"text", h.text}});
        const QByteArray golden = readFile(QStringLiteral(TEST_DATA_DIR "/chart-") + QLatin1String(c.name) +
                                           QStringLiteral(".json"));
        ASSERT_FALSE(golden.isEmpty());
        EXPECT_EQ(QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n", golden);

        // The recorded drawing must show the same data: one polygon per pie class in that class's
        // colour, one distribution point per datum at rounded coordinates, and for the courses a
        // line between each pair of neighbouring points, n points giving n - 1 joins.
        if (c.type == 0) {
            ASSERT_EQ(canvas.polygons.size(), 4);
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(canvas.polygons[j].color, chart.klassen[j].rgb);
        } else if (c.type == 1) {
            ASSERT_EQ(canvas.points.size(), qsizetype(chart.punkte.size()));
            for (size_t i = 0; i < chart.punkte.size(); ++i) {
                EXPECT_EQ(canvas.points[qsizetype(i)].x, qRound(chart.punkte[i].x));
                EXPECT_EQ(canvas.points[qsizetype(i)].y, qRound(chart.punkte[i].y));
            }
        } else {
            int joins = 0;
            for (const RecordingCanvas::Line &l : canvas.lines)
                for (size_t i = 1; i < chart.punkte.size(); ++i)
                    if (l.x1 == qRound(chart.punkte[i - 1].x) && l.y1 == qRound(chart.punkte[i - 1].y) &&
                        l.x2 == qRound(chart.punkte[i].x) && l.y2 == qRound(chart.punkte[i].y))
                        ++joins;
            EXPECT_EQ(joins, int(chart.punkte.size()) - 1);
        }
    }
}

TEST_F(ChartPageFixture, ChartButtonsHoverAndZoomWindow)
{
    StatisticsPage page;
    page.resize(760, 480);
    page.show();
    EXPECT_EQ(page.chartType(), 2); // the table first
    pickWeek(page);
    page.refresh();

    // From the pie, the course button three times: course, shaded course, course.
    grafButton(page, 0)->click();
    // Starting from the pie, repeated presses of the course button alternate course, shaded
    // course, course.
    EXPECT_EQ(page.chartType(), 0);
    QList<int> types;
    for (int i = 0; i < 3; ++i) {
        grafButton(page, 3)->click();
        types << page.chartType();
    }
    EXPECT_EQ(types, (QList<int>{3, 4, 3}));

    auto *picture = page.findChild<StatPictureWidget *>(QStringLiteral("picStatistik"));
    auto *lblAbschnitt = page.findChild<QLabel *>(QStringLiteral("lblAbschnitt"));
    ASSERT_NE(picture, nullptr);
    QLabel *tip = picture->datenpunktLabel();
    EXPECT_EQ(tip->objectName(), "lblDatenpunkt");
    const DiagrammDaten &chart = page.diagramm();
    // Chart width equals picture width in twips, so chart coordinates divided by kTwipsPerPixel
    // give mouse positions in pixels.
    EXPECT_EQ(chart.W, picture->width() * kTwipsPerPixel);
    ASSERT_FALSE(chart.punkte.empty());
    // Over the newest reading of the 14th.
    const Datenpunkt &p = chart.punkte[1];
    // Over a data point the tip shows day caption, time and value, stays inside the picture, and
    // the section label stays empty.
    moveMouse(picture, QPoint(qRound(p.x / kTwipsPerPixel), qRound(p.y / kTwipsPerPixel)));
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), DayCaption(QDate(2021, 4, 14)) + ", 19:30 \n310 mg/dl");
    EXPECT_LE(tip->geometry().right(), picture->width());
    EXPECT_TRUE(lblAbschnitt->text().isEmpty());
    // The bottom strip explains the HbA1c.
    moveMouse(picture, QPoint(50, picture->height() - 5));
    // Leaving the data points hides the tip.
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(lblAbschnitt->text(), GetLanguageText(118));
    // Pie: the legend names the class.
    grafButton(page, 0)->click();
    const KuchenKlasse &k = page.diagramm().klassen[2];
    // Legend coordinates are in twips and are converted to widget pixels.
    moveMouse(picture, QPoint(k.legendX / kTwipsPerPixel, k.legendY / kTwipsPerPixel));
    EXPECT_EQ(lblAbschnitt->text(), GetLanguageText(72));
    shot(page, "chart-pie-hover-de");

    // The zoom window: opened and closed by cmdZoom, caption of the chart, own hover label.
    grafButton(page, 3)->click();
    auto *cmdZoom = page.findChild<QToolButton *>(QStringLiteral("cmdZoom"));
    ASSERT_NE(cmdZoom, nullptr);
    // The zoom window's title follows the chart kind: the shaded course keeps text 122, the
    // distribution gets 120; it has no maximize button and its image matches its size.
    cmdZoom->click();
    ASSERT_TRUE(page.zoom());
    frmZoom *z = page.zoomWindow();
    EXPECT_TRUE(z->isVisible());
    EXPECT_EQ(z->windowTitle(), GetLanguageText(122));
    EXPECT_FALSE(z->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(z->picture()->image().size(), z->picture()->size());
    grafButton(page, 3)->click(); // shaded course: still the course caption
    EXPECT_EQ(page.chartType(), 4);
    EXPECT_EQ(z->windowTitle(), GetLanguageText(122));
    grafButton(page, 1)->click();
    EXPECT_EQ(z->windowTitle(), GetLanguageText(120));
    const Datenpunkt zp = z->picture()->chart().punkte.front();
    moveMouse(z->picture(), QPoint(qRound(zp.x / kTwipsPerPixel), qRound(zp.y / kTwipsPerPixel)));
    EXPECT_TRUE(z->picture()->datenpunktLabel()->isVisible());
    // The zoom window uses its own hover label; the page's tip stays hidden.
    EXPECT_FALSE(tip->isVisible());

    // Resizing many times in a row redraws once, 500 ms after the last change.
    int redraws = 0;
    QObject::connect(z, &frmZoom::redrawRequested, [&redraws] { ++redraws; });
    for (int i = 0; i < 100; ++i) {
        // Each resize restarts the redraw timer, so it stays active and nothing redraws during the
        // loop; the 700 ms wait lets the 500 ms timer expire exactly once.
        z->resize(500 + i, 350 + i / 2);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(z->redrawTimer()->isActive());
    EXPECT_EQ(redraws, 0);
    wait(700);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(z->picture()->image().size(), z->picture()->size());
    shot(*z, "zoom-distribution-de");

    // A second click closes the window and unchecks the button; events are processed so the close
    // is handled before the checks.
    cmdZoom->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.zoom());
    EXPECT_FALSE(cmdZoom->isChecked());
    // Leaving the page closes the window.
    cmdZoom->click();
    ASSERT_TRUE(page.zoom());
    // Hiding the page closes an open zoom window.
    page.hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.zoom());
}

// The page follows the window's size: the picture grows, the chart is drawn to the new size.
TEST_F(ChartPageFixture, PictureGrowsWithTheWindow)
{
    StatisticsPage page;
    page.resize(400, 370);
    page.show();
    pickWeek(page);
    grafButton(page, 1)->click();
    auto *picture = page.findChild<StatPictureWidget *>(QStringLiteral("picStatistik"));
    const QSize small = picture->size();
    const QSize pageSmall = page.size();
    // The page grows by 600 by 300 and events are processed for layout; the picture takes the
    // whole increase, its image is redrawn to the new size and the chart width follows in twips.
    page.resize(pageSmall + QSize(600, 300));
    QCoreApplication::processEvents();
    // All the room the window gains goes to the picture.
    EXPECT_EQ(picture->size(), small + QSize(600, 300));
    EXPECT_EQ(picture->image().size(), picture->size());
    EXPECT_EQ(page.diagramm().W, picture->width() * kTwipsPerPixel);
}

// Screenshots of every chart in German and English (only with GLYKODO_SHOTS).
TEST_F(ChartPageFixture, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("GLYKODO_SHOTS"))
        GTEST_SKIP() << "GLYKODO_SHOTS not set";
    // Puts the English language file into the program folder for the EN pass.
    QFile::copy(QStringLiteral(GLYKODO_SOURCE_DIR "/share/GlykodoEN.txt"),
                home + QStringLiteral("GlykodoEN.txt"));
    const char *const names[5] = {"pie", "distribution", "table", "course", "course-shaded"};
    for (const char *lang : {"DE", "EN"}) {
        InitLanguage(QLatin1String(lang));
        StatisticsPage page;
        page.resize(760, 480);
        page.show();
        pickWeek(page);
        // Type 4 has no button of its own: pressing the course button while type 3 is shown
        // switches to 4, and the loop clicks type 3 just before.
        for (int type : {0, 1, 2, 3, 4}) {
            if (type == 4)
                grafButton(page, 3)->click();
            else
                grafButton(page, type)->click();
            ASSERT_EQ(page.chartType(), type);
            shot(page, QStringLiteral("chart-%1-%2")
                           .arg(QLatin1String(names[type]), QString::fromLatin1(lang).toLower()));
        }
        page.resize(400, 370); // the main window's default size
        QCoreApplication::processEvents();
        shot(page, QStringLiteral("chart-course-shaded-small-%1").arg(QString::fromLatin1(lang).toLower()));
        // From type 4 the course button returns to the plain course before zooming; the 700 ms
        // wait outlasts the resize redraw delay.
        grafButton(page, 3)->click();
        page.findChild<QToolButton *>(QStringLiteral("cmdZoom"))->click();
        page.zoomWindow()->resize(800, 500);
        wait(700);
        shot(*page.zoomWindow(), QStringLiteral("zoom-course-%1").arg(QString::fromLatin1(lang).toLower()));
        // The zoom window is closed before the page goes out of scope at the end of each language
        // pass.
        page.setZoom(false);
    }
}
