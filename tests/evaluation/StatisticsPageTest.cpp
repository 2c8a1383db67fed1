#include "evaluation/StatisticsPage.h"

#include "../../tools/gen/DiaryGenerator.h"
#include "StatTestHelpers.h"
#include "evaluation/RecordingCanvas.h"
#include "evaluation/StatisticsDrawing.h"
#include "evaluation/StatisticsRun.h"
#include "languages/mLanguageText.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/cIniFile.h"
#include "ui/MessageBox.h"
#include "ui/OrvDate.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

const QDate kToday(2024, 3, 20);

// A program folder with one patient's data directory, a profile and a fixed clock.
class StatPageFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        home = tmp.path() + QStringLiteral("/");
        data = home + QStringLiteral("Data/");
        QDir().mkpath(data);
        Paths::SetProgramFolder(home);
        Paths::SetDataDirectory(data);
        ResetSettingsStore();
        ReadAllSettings();
        Clock::setFixed(QDateTime(kToday, QTime(12, 0)));
        fErstesDatumVergessen();
        MessageBox::setTestMode(true);
        MessageBox::clearShown();
        writeProfile("Lilly Humalog", "3", "70");
    }
    void TearDown() override
    {
        Clock::setFixed(QDateTime());
        fErstesDatumVergessen();
        MessageBox::setTestMode(false);
    }
    void writeProfile(const QString &bolus, const QString &duration, const QString &weight)
    {
        const QString p = data + QStringLiteral("GlykodoProfile.dat");
        QFile::remove(p);
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Zielbereich]\r\nEinheit=mg/dl\r\nMin=80\r\nMax=160\r\n"
                "[Bolus-Insuline]\r\nAnzahl=1\r\n1-Name=Lilly Humalog\r\n1-Wirkdauer=" +
                duration.toLatin1() + "\r\n[Insuline]\r\nBolus=" + bolus.toLatin1() +
                "\r\n[Weight]\r\nCurrent=" + weight.toLatin1() + "\r\n");
    }
    template <typename T> T *child(StatisticsPage &page, const char *name)
    {
        T *w = page.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QRadioButton *slotOption(StatisticsPage &page, int index)
    {
        for (QRadioButton *b : page.findChildren<QRadioButton *>(QStringLiteral("optZeiten")))
            if (b->property("index").toInt() == index)
                return b;
        return nullptr;
    }

    QTemporaryDir tmp;
    QString home, data;
};

} // namespace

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

    QDir().mkpath(QStringLiteral("/tmp/stats-shots"));
    const QImage shot = page.grab().toImage();
    shot.save(QStringLiteral("/tmp/stats-shots/statistik-tabelle.png"));
    EXPECT_FALSE(shot.isNull());

    // The command line's path: the same profile, period and figures.
    StatAuftrag a;
    const StatVorbereitung v = StatistikVorbereiten(StatProfilLesen(data), a, kToday, data);
    Statistikergebnis cli;
    StatistikDaten d;
    ASSERT_TRUE(StatistikMitTabellenwerten(v.eingabe, data, cli, d));
    EXPECT_EQ(QJsonDocument(StatistikJson(v.eingabe, cli, true)).toJson(),
              QJsonDocument(StatistikJson(page.letzteEingabe(), r, true)).toJson());

    // Three months with interpolation, slot by slot: page and command line agree.
    child<QRadioButton>(page, "optBereich3Monate")->click();
    child<QCheckBox>(page, "chkHbA1c")->click();
    EXPECT_TRUE(page.letzteDaten().interpolated);
    a.zeitraum = StatZeitraum::Monate3;
    a.interpolate = true;
    const StatVorbereitung v3 = StatistikVorbereiten(StatProfilLesen(data), a, kToday, data);
    ASSERT_TRUE(StatistikMitTabellenwerten(v3.eingabe, data, cli, d));
    EXPECT_EQ(QJsonDocument(StatistikJson(v3.eingabe, cli, true)).toJson(),
              QJsonDocument(StatistikJson(page.letzteEingabe(), page.ergebnis(), true)).toJson());

    // A single slot clears the interpolation switch.
    slotOption(page, 6)->click();
    EXPECT_FALSE(child<QCheckBox>(page, "chkHbA1c")->isChecked());
    EXPECT_EQ(page.letzteEingabe().slotText, "23:00-05:59");
    page.grab().save(QStringLiteral("/tmp/stats-shots/statistik-nacht.png"));
}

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
    page.refresh();
    ASSERT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(MessageBox::shownTexts().last(), GetLanguageText(23));
    von->setDatum(kToday);
    bis->setText(QString());
    page.refresh();
    EXPECT_EQ(MessageBox::shownTexts().last(), GetLanguageText(24));

    // "Von" after "bis": same length ending on "bis", "Von" rewritten.
    MessageBox::clearShown();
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
    child<QToolButton>(page, "cmdBereichPrev")->click();
    EXPECT_TRUE(child<QRadioButton>(page, "optBereich")->isChecked());
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikBis")->datum(), kToday.addDays(-14));
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikVon")->datum(), kToday.addDays(-28));
    child<QToolButton>(page, "cmdBereichNext")->click();
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikBis")->datum(), kToday);
    // A zero-day period moves by one day.
    child<OrvDate>(page, "dtStatistikVon")->setDatum(kToday);
    child<OrvDate>(page, "dtStatistikBis")->setDatum(kToday);
    child<QToolButton>(page, "cmdBereichNext")->click();
    EXPECT_EQ(child<OrvDate>(page, "dtStatistikBis")->datum(), kToday.addDays(1));
}

TEST_F(StatPageFixture, InterpolationWithoutActionTimeIsRefused)
{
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
    child<QRadioButton>(page, "optBereichAlleWerte")->click();
    EXPECT_EQ(page.ergebnis().StatTage, 15); // not recomputed: still the two weeks
    page.grab().save(QStringLiteral("/tmp/stats-shots/statistik-nicht-aktuell.png"));
    child<QPushButton>(page, "cmdAktualisieren")->click();
    EXPECT_EQ(page.letzteEingabe().start, kToday.addDays(-1100));
    EXPECT_EQ(page.ergebnis().StatAnzahl, 1101 * 6);
}

// ---------------------------------------------------------------------------------------------
// Table drawing on a recording canvas

TEST(StatTable, RowsLeadersAndColours)
{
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

    const QList<StatTabellenzeile> rows = StatistikTabellenzeilen(in, r);
    ASSERT_EQ(rows.size(), 13);
    EXPECT_EQ(rows[3].value, "162");
    EXPECT_EQ(rows[4].value, "40,3");
    EXPECT_EQ(rows[5].color, kCanvasDarkRed);
    EXPECT_EQ(rows[5].value, "7,3");
    EXPECT_EQ(rows[6].value, "12,5");
    EXPECT_EQ(rows[8].label, GetLanguageText(156).chopped(1) + "2:");
    EXPECT_EQ(rows[8].value, "1,0");
    EXPECT_EQ(rows[10].value, "38,0");
    EXPECT_EQ(rows[11].value, GetLanguageText(117));
    EXPECT_EQ(rows[12].value, "3/1");

    r.StatInsulinKG = 0; // a weight, but no day with insulin
    EXPECT_EQ(StatistikTabellenzeilen(in, r)[11].value, "0,00");
    r.StatInsulinKG = 1.06;
    EXPECT_EQ(StatistikTabellenzeilen(in, r)[11].color, kCanvasDarkRed);
    r.StatInsulinKG = 1.04; // 1.0 rounded: not above the limit
    EXPECT_EQ(StatistikTabellenzeilen(in, r)[11].color, kCanvasBlack);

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
    in.chartType = 0;
    RecordingCanvas c(4000, 3000);
    ZeichneStatistiken(c, in, data, r);
    EXPECT_EQ(c.texts[0].text, GetLanguageText(86) + " 45, " + GetLanguageText(87) + " 280");
    EXPECT_EQ(c.texts[1].text,
              GetLanguageText(252) + " 12, " + GetLanguageText(89) + " 150, " + GetLanguageText(90) + " ");
    EXPECT_EQ(c.texts[2].text, "6,9");
    EXPECT_EQ(c.texts[2].color, kCanvasBlack);
    in.showHbA1c = false;
    ZeichneStatistiken(c, in, data, r);
    EXPECT_TRUE(c.texts[1].text.endsWith(GetLanguageText(163) + " 33,3"));
    data.werteVorhanden = false;
    ZeichneStatistiken(c, in, data, r);
    ASSERT_EQ(c.texts.size(), 1);
    EXPECT_EQ(c.texts[0].text, GetLanguageText(97));
}
