/*
 * Tests the diagnosis engine in two ways: some tests write small diaries into a TestDiary, read
 * them back through DiaryMonthReader and check what DiagnoseAusfuehren computes per period, while
 * others fill a DiagnoseErgebnis by hand and call only DiagnoseBewerten or DiagStufe to test
 * grading in isolation. Every measured value is compared in tenths as long long, so 4,5 readings a
 * day is 45 and a rise of +70 mg/dl is 700. Each test runs under a German default locale against
 * the fixed date 14 March 2024, so expected texts use decimal commas and period boundaries stay
 * predictable.
 */
#include "evaluation/DiagnosisEngine.h"

#include "StatTestHelpers.h"
#include "evaluation/DiaryMonthReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

namespace
{

// Fixed reference day: choice 1 (one week) then splits into 1–7 and 8–14 March.
const QDate kToday(2024, 3, 14);

// Base input that most tests copy and adjust: two one-week periods, one default time per diary
// column and a high threshold of 200, read in mg/dl unless the unit is changed.
DiagnoseEingabe weekInput()
{
    DiagnoseEingabe in;
    in.perioden = DiagPeriodenBestimmen(1, kToday, {}, {}, {}); // 1-7 and 8-14 March
    // A reading without its own time takes its column's default, so a reading in the second column
    // counts as 07:00.
    in.defaultTimes = QStringList{"03:00", "07:00", "10:00", "13:00", "16:00", "18:00", "20:00", "22:00"};
    in.grenzwertHoch = 200;
    return in;
}

DiagnoseErgebnis run(const DiagnoseEingabe &in, TestDiary &diary)
{
    // The reader loads from diary.dir, so the diary must be written first; calling run again after
    // edits rewrites the files.
    diary.write();
    DiaryMonthReader reader(diary.dir);
    return DiagnoseAusfuehren(in, reader);
}

// A breakfast reading with BE and bolus, and the readings after it.
void meal(TestDiary &d, const QDate &day, const QString &glucose, const QString &times)
{
    // The BE and bolus strings fill only the first column, so only the first reading of the day is
    // a meal reading that can start a pair.
    d.set(day, QString(), glucose);
    d.set(day, QStringLiteral("-Zeiten"), times);
    d.set(day, QStringLiteral("-BE"), QStringLiteral("4#"));
    d.set(day, QStringLiteral("-Bolus"), QStringLiteral("6#"));
}

class DiagnosisEngineTest : public ::testing::Test
{
  protected:
    // Expected strings such as "70,5" and "04.03.2024" depend on German number and date
    // formatting.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
};

TEST_F(DiagnosisEngineTest, PeriodsOfEveryChoice)
{
    // Lengths in days for choices 0 to 6; both periods must have this length and sit back to back.
    const int days[] = {1, 7, 14, 30, 45, 60, 90};
    for (int z = 0; z < 7; ++z) {
        const DiagPerioden p = DiagPeriodenBestimmen(z, kToday, {}, {}, {});
        EXPECT_EQ(p.end, kToday);
        // daysTo excludes the end day, so adding 1 gives the inclusive count, e.g. 8 to 14 March
        // gives 6 + 1 = 7.
        EXPECT_EQ(p.start2.daysTo(p.end) + 1, days[z]) << z;
        EXPECT_EQ(p.start1.daysTo(p.end1()) + 1, days[z]) << z;
        EXPECT_EQ(p.end1().addDays(1), p.start2);
    }
    const DiagPerioden week = DiagPeriodenBestimmen(1, kToday, {}, {}, {});
    EXPECT_EQ(week.start1, QDate(2024, 3, 1));
    EXPECT_EQ(week.end1(), QDate(2024, 3, 7));
    EXPECT_EQ(week.start2, QDate(2024, 3, 8));
}

TEST_F(DiagnosisEngineTest, FreeDates)
{
    // Dates in order a < b < c; the cases mix equal and swapped dates to find where ordering is
    // enforced.
    const QDate a(2024, 1, 1), b(2024, 2, 1), c(2024, 3, 1);
    // fehler is the text number expected for a rejected set (209 is the "two consecutive sections"
    // message the page shows), and zeitraum is the choice that results: 7 keeps the free dates, 6
    // falls back to three months.
    struct Case {
        QDate s1, s2, e;
        int fehler;
        int zeitraum;
    } cases[] = {
        {a, b, c, 0, 7},   {a, a, c, 0, 7},   {a, c, c, 0, 7},       {b, a, c, 209, 7},
        {c, b, c, 209, 7}, {a, c, b, 209, 7}, {QDate(), b, c, 0, 6}, {a, b, QDate(), 0, 6},
    };
    for (const Case &t : cases) {
        const DiagPerioden p = DiagPeriodenBestimmen(kDiagFreierZeitraum, kToday, t.s1, t.s2, t.e);
        EXPECT_EQ(p.fehlerText, t.fehler) << qPrintable(t.s1.toString() + t.s2.toString() + t.e.toString());
        if (t.fehler)
            continue;
        EXPECT_EQ(p.zeitraum, t.zeitraum);
        // Start dates may be equal to each other or to the end, but any reversed pair gives 209,
        // and a null date silently falls back instead of failing.
        if (t.zeitraum == 7) {
            EXPECT_EQ(p.start1, t.s1);
            EXPECT_EQ(p.start2, t.s2);
            EXPECT_EQ(p.end, t.e);
        } else {
            EXPECT_EQ(p.end, kToday);
            // today minus 89 days, counted inclusively, is a 90-day second period.
            EXPECT_EQ(p.start2, kToday.addDays(-89));
        }
    }
}

TEST_F(DiagnosisEngineTest, TenthsRoundHalfUpInDecimal)
{
    const struct {
        double v;
        long long t;
    } cases[] = {{1.45, 15},
                 {6.25, 63},
                 {2.5, 25},
                 {0.05, 1},
                 {0.04999, 0},
                 {-70.25, -702},
                 {-0.05, 0},
                 {4.2, 42},
                 {7.0, 70},
                 {1e-30, 0},
                 {(126.0 + 100) / 36, 63},
                 {35.05, 351},
                 {8.15, 82},
                 {0, 0},
                 {123456.75, 1234568}};
    for (const auto &c : cases)
        EXPECT_EQ(DiagZehntel(c.v), c.t) << c.v;
}

TEST_F(DiagnosisEngineTest, GradesAgainstTheDefaultLimits)
{
    // Default limits; the cases sit on both sides of each boundary.
    const Diagnosegrenzen g = Diagnosegrenzen::standard();
    struct Case {
        DiagKategorie k;
        long long tenths;
        int stufe;
    } cases[] = {
        // Frequency: rounded half up to a whole number; above 3, equal 3, equal 2, else.
        {DiagKategorie::Frequenz, 42, 1}, {DiagKategorie::Frequenz, 35, 1}, {DiagKategorie::Frequenz, 34, 2},
        {DiagKategorie::Frequenz, 25, 2}, {DiagKategorie::Frequenz, 24, 3}, {DiagKategorie::Frequenz, 14, 4},
        {DiagKategorie::HbA1c, 64, 1},    {DiagKategorie::HbA1c, 65, 2},    {DiagKategorie::HbA1c, 75, 3},
        {DiagKategorie::HbA1c, 89, 3},    {DiagKategorie::HbA1c, 90, 4},    {DiagKategorie::Stabw, 600, 1},
        {DiagKategorie::Stabw, 601, 2},   {DiagKategorie::Stabw, 800, 3},   {DiagKategorie::Stabw, 801, 4},
        {DiagKategorie::PP, 600, 1},      {DiagKategorie::PP, 800, 2},      {DiagKategorie::PP, 999, 3},
        {DiagKategorie::PP, 1000, 4},     {DiagKategorie::PP, -300, 1},
    };
    for (const Case &c : cases) {
        DiagPeriodeWerte p;
        // One struct serves all categories because every field carries the same value and
        // DiagStufe reads only the one for c.k.
        p.frequenz = p.hba1c = p.stabwMgdl = p.anstiegMgdl = c.tenths;
        EXPECT_EQ(DiagStufe(c.k, p, g), c.stufe) << int(c.k) << " " << c.tenths;
    }
}

TEST_F(DiagnosisEngineTest, TrendThresholdsCountTheSameEveryTime)
{
    struct Case {
        // k indexes the categories in the JSON order: frequency, HbA1c, standard deviation,
        // postprandial rise.
        int k;
        long long v1, v2;
        DiagPfeil pfeil;
    } cases[] = {
        {0, 39, 42, DiagPfeil::Gleich},       {0, 38, 42, DiagPfeil::Besser},
        {0, 46, 42, DiagPfeil::Schlechter},   {1, 72, 70, DiagPfeil::Gleich},
        {1, 73, 70, DiagPfeil::Besser},       {1, 70, 73, DiagPfeil::Schlechter},
        {2, 500, 559, DiagPfeil::Gleich},     {2, 500, 560, DiagPfeil::Schlechter},
        {2, 560, 500, DiagPfeil::Besser},     {3, 700, 759, DiagPfeil::Gleich},
        {3, 700, 760, DiagPfeil::Schlechter}, {3, 760, 700, DiagPfeil::Besser},
    };
    for (const Case &c : cases) {
        DiagnoseEingabe in = weekInput();
        DiagnoseErgebnis r;
        // n, tage, paare and hatHbA1c are set so that no category falls back to "not enough
        // values"; the categories not under test keep equal values in both periods.
        for (int p = 0; p < 2; ++p) {
            const long long v = p == 0 ? c.v1 : c.v2;
            r.periode[p].n = 10;
            r.periode[p].tage = 3;
            r.periode[p].paare = 2;
            r.periode[p].frequenz = c.k == 0 ? v : 33;
            r.periode[p].hatHbA1c = true;
            r.periode[p].hba1c = c.k == 1 ? v : 70;
            r.periode[p].stabwMgdl = c.k == 2 ? v : 500;
            r.periode[p].anstiegMgdl = c.k == 3 ? v : 500;
        }
        // Grades and arrows only: no diary is read.
        DiagnoseBewerten(in, r);
        EXPECT_EQ(r.kategorie[c.k].pfeil, c.pfeil) << c.k << " " << c.v1 << " " << c.v2;
    }
}

TEST_F(DiagnosisEngineTest, BreakfastPairsAndTheirProtocol)
{
    TestDiary d;
    // Period 1: 120 at 07:30 with BE and bolus, 190 at 09:00 (90 minutes: a pair, +70).
    meal(d, QDate(2024, 3, 4), "120#190#", "07:30#09:00#");
    // 09:50 is 140 minutes after the meal: no pair.
    meal(d, QDate(2024, 3, 5), "120#190#", "07:30#09:50#");
    // A meal reading at the high threshold never starts a pair.
    meal(d, QDate(2024, 3, 6), "200#260#", "07:30#09:00#");
    // Period 2: two pairs, +60 and +81.
    meal(d, QDate(2024, 3, 9), "100#160#", "07:30#08:30#");
    meal(d, QDate(2024, 3, 12), "110#191#", "07:00#08:45#");
    const DiagnoseErgebnis r = run(weekInput(), d);
    // Period 1 keeps only the 4 March pair, because the 5 March reading is 140 minutes late and
    // the 6 March meal starts at the threshold.
    EXPECT_EQ(r.periode[0].paare, 1);
    EXPECT_EQ(r.periode[0].anstiegMgdl, 700);
    EXPECT_EQ(r.periode[1].paare, 2);
    // The rise is averaged over the pairs in the period, not summed.
    EXPECT_EQ(r.periode[1].anstiegMgdl, 705); // (60 + 81) / 2
    // One line per pair from both periods, in date order.
    ASSERT_EQ(r.ppProtokoll.size(), 3);
    EXPECT_EQ(r.ppProtokoll[0], QStringLiteral("04.03.2024: 07:30: 120  ->  09:00: 190"));
    EXPECT_EQ(r.ppProtokoll[2], QStringLiteral("12.03.2024: 07:00: 110  ->  08:45: 191"));
    const DiagKategorieErgebnis &pp = r.kategorie[3];
    // 70 to 70,5 differs by less than the 6 mg/dl trend threshold.
    EXPECT_EQ(pp.pfeil, DiagPfeil::Gleich); // 70 to 70,5
    // A mean rise of 70,5 lies between the grade 1 value of 60 and the grade 2 value of 80.
    EXPECT_EQ(pp.note, 2);
    EXPECT_EQ(pp.pfeilText,
              QStringLiteral("Die postprandiale Lage ist in etwa gleich geblieben (+70 (Ø aus 1 "
                             "Werten) zu +70,5 (Ø aus 2 Werten) zum Ausgangswert (Nüchtern))."));
    EXPECT_EQ(pp.smileyText, QStringLiteral("Die postprandiale Lage hat das Niveau: gut"));
    // smiley4Tag is the smiley text, a blank line and the protocol lines.
    EXPECT_EQ(r.smiley4Tag, pp.smileyText + QStringLiteral("\n\n") + r.ppProtokoll.join(QLatin1Char('\n')));
}

TEST_F(DiagnosisEngineTest, MealWindowAndPairWindowLimitThePairs)
{
    TestDiary d;
    meal(d, QDate(2024, 3, 9), "100#160#", "12:00#13:00#");
    DiagnoseEingabe in = weekInput();
    // Choice 0 gives a breakfast window from the start of the first entry to the end of the
    // second, 06:00 to 10:59.
    in.mahlzeit =
        DiagMahlzeitFenster(0, QStringList{"06:00-08:59", "09:00-10:59", "11:00-13:59", "14:00-16:59",
                                           "17:00-19:59", "20:00-22:59", "23:00-05:59", "00:00-23:59"});
    EXPECT_EQ(in.mahlzeit.from, QStringLiteral("06:00"));
    EXPECT_EQ(in.mahlzeit.to, QStringLiteral("10:59"));
    EXPECT_EQ(run(in, d).periode[1].paare, 0); // lunch is outside the breakfast window
    // A default StatZeitfenster no longer excludes the 12:00 meal, so only ppFenster decides
    // below.
    in.mahlzeit = StatZeitfenster();
    in.ppFenster.from = 61;
    // 12:00 to 13:00 is 60 minutes, so ppFenster.from is an inclusive lower bound in minutes.
    EXPECT_EQ(run(in, d).periode[1].paare, 0); // 60 minutes, window from 61
    in.ppFenster.from = 60;
    EXPECT_EQ(run(in, d).periode[1].paare, 1);
}

TEST_F(DiagnosisEngineTest, MealMarkCarriesIntoPeriodTwo)
{
    TestDiary d;
    // The 23:30 meal on 7 March pairs with 00:45 on 8 March, 75 minutes later.
    meal(d, QDate(2024, 3, 7), "120#", "23:30#");
    d.day(QDate(2024, 3, 8), "150#", "00:45#");
    const DiagnoseErgebnis r = run(weekInput(), d);
    // The pair counts in the period of its second reading, with a rise of 150 - 120 = 30.
    EXPECT_EQ(r.periode[0].paare, 0);
    EXPECT_EQ(r.periode[1].paare, 1);
    EXPECT_EQ(r.periode[1].anstiegMgdl, 300);
}

TEST_F(DiagnosisEngineTest, FrequencyIsReadingsPerMeasuredDay)
{
    TestDiary d;
    d.day(QDate(2024, 3, 1), "100#110#120#130#");
    d.day(QDate(2024, 3, 3), "100#110#120#130#140#");
    d.day(QDate(2024, 3, 10), "100#110#120#");
    const DiagnoseErgebnis r = run(weekInput(), d);
    // Nine readings on two measured days: 9 / 2 = 4,5; the 10 March day gives 3 / 1 = 3.
    EXPECT_EQ(r.periode[0].n, 9);
    EXPECT_EQ(r.periode[0].tage, 2);
    EXPECT_EQ(r.periode[0].frequenz, 45);
    EXPECT_EQ(r.periode[1].frequenz, 30);
    EXPECT_EQ(r.kategorie[0].pfeil, DiagPfeil::Schlechter);
    // Frequency 3 is grade 2 under the default limits.
    EXPECT_EQ(r.kategorie[0].note, 2);
    EXPECT_EQ(r.kategorie[0].pfeilText,
              QStringLiteral("Die Meßhäufigkeit hat sich von 4,5 auf 3 verschlechtert."));
}

TEST_F(DiagnosisEngineTest, EmptyPeriodOneAndEmptyDiary)
{
    TestDiary d;
    d.day(QDate(2024, 3, 10), "126#126#126#126#");
    DiagnoseErgebnis r = run(weekInput(), d);
    // Period 1 has no readings, so it has no HbA1c, and the arrows of categories 0 to 2 fall back
    // to the "not enough values" text.
    EXPECT_FALSE(r.periode[0].hatHbA1c);
    EXPECT_TRUE(r.periode[1].hatHbA1c);
    // Four readings of 126: (126 + 100) / 36 = 6,277…, which rounds to 63 tenths.
    EXPECT_EQ(r.periode[1].hba1c, 63); // (126 + 100) / 36
    EXPECT_EQ(r.periode[1].stabwMgdl, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.kategorie[k].pfeil, DiagPfeil::Keiner);
        EXPECT_EQ(r.kategorie[k].pfeilText,
                  QStringLiteral("Es konnten nicht genug Werte für eine Beurteilung "
                                 "gefunden werden."));
    }
    EXPECT_EQ(r.kategorie[1].note, 1);
    EXPECT_EQ(r.kategorie[1].smileyText, QStringLiteral("Der HbA1c hat das Niveau: sehr gut (6,3)"));
    // No pairs at all gives the postprandial category note 5.
    EXPECT_EQ(r.kategorie[3].note, 5);

    TestDiary empty;
    r = run(weekInput(), empty);
    for (const DiagKategorieErgebnis &c : r.kategorie) {
        EXPECT_EQ(c.note, 5);
        EXPECT_EQ(c.pfeil, DiagPfeil::Keiner);
    }
    const QJsonObject o = DiagnoseJson(weekInput(), r);
    // A missing HbA1c appears as JSON null, not as 0.
    EXPECT_TRUE(o[QStringLiteral("period1")].toObject()[QStringLiteral("hba1c")].isNull());
}

TEST_F(DiagnosisEngineTest, MmolProfileDeviationInMgdlAndShownInMmol)
{
    TestDiary d;
    // Equal mmol readings leave a tiny negative variance: the deviation is 0.
    d.day(QDate(2024, 3, 2), "6,1#6,1#6,1#6,1#6,1#6,1#");
    // 5, 7 and 9 mmol/l: mean 7, squared deviations 4 + 0 + 4 = 8, divided by n - 1 gives 4, so
    // the deviation is 2.
    d.day(QDate(2024, 3, 9), "5#7#9#");
    DiagnoseEingabe in = weekInput();
    in.unit = QStringLiteral("mmol/l");
    in.grenzwertHoch = 11;
    const DiagnoseErgebnis r = run(in, d);
    EXPECT_EQ(r.periode[0].stabwMgdl, 0);
    // The deviation is stored in mg/dl tenths with a factor of 18, but the text shows it in
    // mmol/l.
    EXPECT_EQ(r.periode[1].stabwMgdl, 360); // 2 mmol/l -> 36 mg/dl
    EXPECT_EQ(r.kategorie[2].pfeilText,
              QStringLiteral("Die Standardabweichung hat sich von 0 auf 2 verschlechtert."));
    // 36 mg/dl is below the default limit of 60 for grade 1.
    EXPECT_EQ(r.kategorie[2].note, 1);
}

TEST_F(DiagnosisEngineTest, InterpolationSumsStartAgainInPeriodTwo)
{
    TestDiary d;
    d.day(QDate(2024, 3, 7), "100#", "10:00#");
    d.day(QDate(2024, 3, 8), "100#", "02:00#");
    DiagnoseEingabe in = weekInput();
    in.interpolate = true;
    in.bolusActionHours = 3;
    // The gap 10:00 -> 02:00 spans the start of period 2: its values count there.
    DiagnoseErgebnis r = run(in, d);
    // Period 1 keeps only its own 100 reading, so its HbA1c is (100 + 100) / 36.
    EXPECT_EQ(r.periode[0].hba1c, DiagZehntel(200.0 / 36));
    // Clearing the months drops the first diary before the second one is set.
    d.months.clear();
    d.day(QDate(2024, 3, 7), "100#", "10:00#");
    d.day(QDate(2024, 3, 8), "300#", "02:00#");
    r = run(in, d);
    // Period 2: 300 and 15 interpolated values from 112,5 to 287,5 (mean 200), (300 + 15 * 200) / 16.
    EXPECT_EQ(r.periode[1].hba1c, DiagZehntel(((300.0 + 15 * 200.0) / 16 + 100) / 36));
}

TEST_F(DiagnosisEngineTest, JsonContract)
{
    TestDiary d;
    meal(d, QDate(2024, 3, 4), "120#190#", "07:30#09:00#");
    meal(d, QDate(2024, 3, 9), "100#160#", "07:30#08:30#");
    DiagnoseEingabe in = weekInput();
    // A huge limit shows that JSON passes the limit values through as doubles.
    in.grenzen.values[2][0] = 1e300;
    const QJsonObject o = DiagnoseJson(in, run(in, d));
    const QJsonArray periods = o[QStringLiteral("periods")].toArray();
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[0].toObject()[QStringLiteral("from")].toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(periods[0].toObject()[QStringLiteral("to")].toString(), QStringLiteral("2024-03-07"));
    EXPECT_EQ(periods[1].toObject()[QStringLiteral("from")].toString(), QStringLiteral("2024-03-08"));
    EXPECT_EQ(o[QStringLiteral("limits")].toObject()[QStringLiteral("stddev")].toArray()[0].toDouble(),
              1e300);
    const QJsonObject p2 = o[QStringLiteral("period2")].toObject();
    // Period 2 holds two readings on one day; JSON gives frequency and rise in whole units rather
    // than tenths.
    EXPECT_EQ(p2[QStringLiteral("n")].toInt(), 2);
    EXPECT_EQ(p2[QStringLiteral("days")].toInt(), 1);
    EXPECT_EQ(p2[QStringLiteral("frequency")].toDouble(), 2.0);
    EXPECT_EQ(p2[QStringLiteral("ppRiseMgdl")].toDouble(), 60.0);
    EXPECT_EQ(p2[QStringLiteral("pairs")].toInt(), 1);
    // 100 and 160 have a sample deviation of 42,43…, which rounds to 42,4.
    EXPECT_EQ(p2[QStringLiteral("stdDevMgdl")].toDouble(), 42.4);
    const QJsonArray cats = o[QStringLiteral("categories")].toArray();
    ASSERT_EQ(cats.size(), 4);
    const char *names[] = {"frequency", "hba1c", "stddev", "pp"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(cats[k].toObject()[QStringLiteral("name")].toString(), QString::fromLatin1(names[k]));
    // Rise +70 to +60 is better; frequency 2 to 2 is unchanged and, at exactly 2, grade 3.
    EXPECT_EQ(cats[3].toObject()[QStringLiteral("arrow")].toString(), QStringLiteral("better"));
    EXPECT_EQ(cats[0].toObject()[QStringLiteral("arrow")].toString(), QStringLiteral("same"));
    EXPECT_EQ(cats[0].toObject()[QStringLiteral("grade")].toInt(), 3);
    EXPECT_EQ(o[QStringLiteral("ppProtokoll")].toArray().size(), 2);
}

TEST_F(DiagnosisEngineTest, LongPeriodWithReadingsAfterMidnight)
{
    TestDiary d;
    // The period spans years, so readings are read from widely separated monthly files.
    d.day(QDate(2014, 1, 1), "140#");
    d.day(QDate(2024, 3, 14), "120#80#", "23:00#00:30#");
    DiagnoseEingabe in = weekInput();
    in.perioden =
        DiagPeriodenBestimmen(kDiagFreierZeitraum, kToday, QDate(2010, 1, 1), QDate(2017, 1, 1), kToday);
    const DiagnoseErgebnis r = run(in, d);
    EXPECT_EQ(r.periode[0].n, 1);
    EXPECT_EQ(r.periode[1].n, 2);
    // The 00:30 reading stored under 14 March stays on that diary day, so both late readings count
    // on one day.
    EXPECT_EQ(r.periode[1].tage, 1);
}

TEST_F(DiagnosisEngineTest, ProtocolLinesOfMmolPairsAndDefaultTimes)
{
    TestDiary d;
    // 6,1 at 07:00 (the default time of the second column) and 9,45 at 08:30.
    d.set(QDate(2024, 3, 9), QString(), QStringLiteral("#6,1#9,45#"));
    d.set(QDate(2024, 3, 9), QStringLiteral("-Zeiten"), QStringLiteral("##08:30#"));
    d.set(QDate(2024, 3, 9), QStringLiteral("-BE"), QStringLiteral("#4#"));
    d.set(QDate(2024, 3, 9), QStringLiteral("-Bolus"), QStringLiteral("#6#"));
    meal(d, QDate(2024, 3, 10), "5#7#", "07:30#09:00#");
    DiagnoseEingabe in = weekInput();
    in.unit = QStringLiteral("mmol/l");
    in.grenzwertHoch = 11;
    const DiagnoseErgebnis r = run(in, d);
    // 9,45 is shown with one decimal rounded half up, as 9,5.
    const QStringList expected{QStringLiteral("09.03.2024: 07:00: 6,1  ->  08:30: 9,5"),
                               QStringLiteral("10.03.2024: 07:30: 5  ->  09:00: 7")};
    EXPECT_EQ(r.ppProtokoll.lines(), expected);
    EXPECT_EQ(r.ppProtokoll.at(1), expected[1]);
    // An index past the last line yields an empty string.
    EXPECT_EQ(r.ppProtokoll.at(2), QString());
    EXPECT_EQ(r.ppProtokoll.join(QLatin1Char('|')), expected.join(QLatin1Char('|')));
    // The copy must keep both the lines and the joined smiley4Tag.
    const DiagnoseErgebnis copy = r;
    EXPECT_EQ(copy.ppProtokoll.lines(), expected);
    EXPECT_EQ(copy.smiley4Tag.toString(),
              r.kategorie[3].smileyText + QStringLiteral("\n\n") + expected.join(QLatin1Char('\n')));
    // The plain-text report ends with the protocol followed by a newline.
    EXPECT_TRUE(DiagnoseText(in, r).endsWith(expected.join(QLatin1Char('\n')) + QLatin1Char('\n')));
    EXPECT_EQ(DiagnoseJson(in, r)[QStringLiteral("ppProtokoll")].toArray().toVariantList().size(), 2);
}

} // namespace
