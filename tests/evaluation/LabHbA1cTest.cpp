/*
 * Tests lab HbA1c handling in three parts: which lab names count as HbA1c and the
 * mmol/mol-to-percent conversion; HbA1cVergleichen, which pairs each stored HbA1c result with the
 * diary readings of the 90 days before its date; and the diagnosis page table built from those
 * rows. The fixture points the program and data folders at a temporary diary. It writes a profile
 * with an 80–160 mg/dl target and 90 days of readings. result() stores lab values through
 * LabValues before a test reads them back.
 */
#include "evaluation/LabHbA1c.h"

#include "StatTestHelpers.h"
#include "common/TestSeams.h"
#include "evaluation/DiagnosisPage.h"
#include "pump/LabValues.h"
#include "store/Settings.h"

#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

// Matching ignores case and blanks and allows a bracketed note after the name. A longer word such
// as A1CX does not match, nor does the shorter HbA1.
TEST(LabHbA1c, NamesThatMeanHbA1c)
{
    struct Case {
        const char *name;
        bool hba1c;
    } cases[] = {
        {"HbA1c", true}, {"hba1c", true}, {"A1C", true},        {"Hb A1c", true}, {"HbA1c (Labor)", true},
        {"HbA1", false}, {"A1CX", false}, {"Kreatinin", false}, {"", false},      {"Fructosamin", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IstHbA1cName(QString::fromUtf8(c.name)), c.hba1c) << c.name;
    // The expected values fit percent = 0.09148 × mmol/mol + 2.152; for example, 0.09148 × 53 +
    // 2.152 = 7.00044.
    EXPECT_NEAR(HbA1cProzentAusMmolMol(53), 7.00044, 1e-9);
    EXPECT_NEAR(HbA1cProzentAusMmolMol(48), 6.54304, 1e-9);
}

namespace
{

class LabFixture : public ::testing::Test
{
  protected:
    // Settings are reset and read again so that no earlier test's settings remain. The profile
    // supplies the mg/dl unit and target that HbA1cVergleichen reads through StatProfilLesen. The
    // 400 on the lab day would move every estimate if that day were counted.
    void SetUp() override
    {
        Paths::SetProgramFolder(diary.dir);
        Paths::SetDataDirectory(diary.dir);
        ResetSettingsStore();
        ReadAllSettings();
        QFile f(diary.dir + QStringLiteral("GlykodoProfile.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Zielbereich]\r\nEinheit=mg/dl\r\nMin=80\r\nMax=160\r\n");
        f.close();
        // 90 days of 154 mg/dl before the lab date; the lab day itself is not part of them.
        for (QDate d = kLab.addDays(-90); d < kLab; d = d.addDays(1))
            diary.day(d, "154#154#");
        diary.day(kLab, "400#");
        diary.write();
    }
    // An existing definition with the same name and unit is reused, so several results of one test
    // share an id; a new name or unit gets a new definition. The date is stored as yyyy.MM.dd.
    void result(const QString &name, const QString &unit, const QString &value, const QDate &date)
    {
        const LabValues lab(diary.dir);
        LabDefinition d;
        d.name = name;
        d.unit = unit;
        int id = 0;
        for (const LabDefinition &e : lab.definitions())
            if (e.name == name && e.unit == unit)
                id = e.id;
        if (!id)
            id = lab.define(d);
        ASSERT_GT(id, 0);
        QStringList dates = lab.dates();
        ASSERT_TRUE(lab.saveResult(dates, id, date.toString(QStringLiteral("yyyy.MM.dd")), value, {}, {}));
    }
    const QDate kLab{2024, 6, 15};
    TestDiary diary;
    // The clock stands after every lab date used here.
    ScopedClock clock{QDateTime(QDate(2024, 7, 1), QTime(12, 0))};
    ScopedMessages messages;
};

} // namespace

// Of five results, Kreatinin is not HbA1c, so four rows remain, ordered by date. For 53 mmol/mol,
// 40 days before the lab day, the 90-day window covers the diary's last 50 days: 100 readings of
// 154. The estimate is (154 + 100) / 36 = 7.06 → 7.1 and GMI is 6.99 → 7.0. The differences are
// lab minus estimate −0.1 and lab minus GMI 0.0.
TEST_F(LabFixture, ComparesEachResultWithTheNinetyDaysBefore)
{
    result(QStringLiteral("HbA1c"), QStringLiteral("%"), QStringLiteral("7,4"), kLab);
    result(QStringLiteral("A1C"), QStringLiteral("mmol/mol"), QStringLiteral("53"), kLab.addDays(-40));
    result(QStringLiteral("HbA1c"), QStringLiteral("%"), QStringLiteral("6,0"), kLab.addDays(-200));
    result(QStringLiteral("HbA1c alt"), QStringLiteral("mg"), QStringLiteral("5"), kLab.addDays(-10));
    result(QStringLiteral("Kreatinin"), QStringLiteral("mg/dl"), QStringLiteral("0,9"), kLab);

    const QVector<HbA1cVergleich> rows = HbA1cVergleichen(StatProfilLesen(diary.dir), diary.dir);
    ASSERT_EQ(rows.size(), 4);
    // Oldest first; 200 days back there are no readings.
    EXPECT_EQ(rows[0].labor.date, kLab.addDays(-200));
    EXPECT_EQ(rows[0].readings, 0);
    EXPECT_FALSE(rows[0].estimate.has_value());
    EXPECT_FALSE(rows[0].diffEstimate.has_value());

    // 53 mmol/mol is 7.0 %; 50 days of readings: estimate (154 + 100) / 36 = 7.06, GMI 6.99.
    EXPECT_EQ(rows[1].labor.unit, "mmol/mol");
    EXPECT_DOUBLE_EQ(*rows[1].labor.percent, 7.0);
    EXPECT_EQ(rows[1].readings, 100);
    EXPECT_DOUBLE_EQ(*rows[1].estimate, 7.1);
    EXPECT_DOUBLE_EQ(*rows[1].gmi, 7.0);
    EXPECT_DOUBLE_EQ(*rows[1].diffEstimate, -0.1);
    EXPECT_DOUBLE_EQ(*rows[1].diffGmi, 0.0);

    // Another unit: shown, no difference.
    EXPECT_FALSE(rows[2].labor.percent.has_value());
    EXPECT_TRUE(rows[2].estimate.has_value());
    EXPECT_FALSE(rows[2].diffEstimate.has_value());

    // The full 90 days, without the 400 of the lab day.
    EXPECT_EQ(rows[3].readings, 180);
    // 7.4 − 7.1 = 0.3 and 7.4 − 7.0 = 0.4.
    EXPECT_DOUBLE_EQ(*rows[3].diffEstimate, 0.3);
    EXPECT_DOUBLE_EQ(*rows[3].diffGmi, 0.4);
}

// The German locale gives the dotted date and decimal comma the cells are compared with; the
// earlier default is restored at the end. The page is shown so that isVisible can report the
// label's state.
TEST_F(LabFixture, DiagnosisPageListsTheNewestFirst)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    DiagnosisPage page;
    page.resize(700, 600);
    page.show();
    auto *table = page.findChild<QTableWidget *>(QStringLiteral("tblLaborHbA1c"));
    ASSERT_NE(table, nullptr);
    page.analyse();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("lblKeinLaborHbA1c"))->isVisible());

    result(QStringLiteral("HbA1c"), QStringLiteral("%"), QStringLiteral("7,4"), kLab);
    result(QStringLiteral("HbA1c"), QStringLiteral("%"), QStringLiteral("6,8"), kLab.addDays(-30));
    page.analyse();
    ASSERT_EQ(table->rowCount(), 2);
    // The newest result, from the lab day, is row 0, and column 4 holds both differences.
    EXPECT_EQ(table->item(0, 0)->text(), "15.06.2024");
    EXPECT_EQ(table->item(0, 1)->text(), "7,4 %");
    EXPECT_EQ(table->item(0, 2)->text(), "7,1 %");
    EXPECT_EQ(table->item(0, 4)->text(), "+0,3 / GMI +0,4");
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("lblKeinLaborHbA1c"))->isVisible());
    // A screenshot is saved only when the environment variable names a folder that exists or can
    // be created.
    const QString shots = qEnvironmentVariable("GLYKODO_SHOTS");
    if (!shots.isEmpty() && QDir().mkpath(shots))
        page.grab().save(shots + QStringLiteral("/diagnose-labor-hba1c.png"));
    QLocale::setDefault(before);
}
