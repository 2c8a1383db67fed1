// glykodo-cli pump: the basal profiles from the command line, checked on the pump file.
#include "Cli.h"
#include "common/TestSeams.h"
#include "store/DiaryFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// Runs the CLI on a diary home and checks the pump file, read back as text, after each command.
class CliPumpTest : public DiaryFixture
{
  protected:
    QString pump() const { return dataPath(QStringLiteral("GlykodoPump.dat")); }
    // CRLF line ends are kept in the text, so the checks below match on "\r\n".
    QString text() const { return CodePage::decode(readBytes(pump())); }
    // "Standard" (3) on Monday, "Sport" (5), a deleted section 7 that Tuesday still names.
    void seed()
    {
        // Standard's Sum 23,85 is 0,85 + 23 × 1; Sport has an empty Insulin line; Tuesday's Sum2
        // of 9 belongs to the deleted section.
        writeBytes(pump(),
                   crlf(QStringLiteral("[Pump]\nType=P1\n\n[Profile]\nNumber=2\nID-1=5\nID-2=3\n\n"
                                       "[3]\nName=Standard\nInsulin=0,85#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#1#"
                                       "1#1#1#1#1#1#1#\nTemp=0\nSum=23,85\n\n"
                                       "[5]\nName=Sport\nInsulin=\nTemp=0\nSum=12\n\n[7]\nName=alt\n\n"
                                       "[Profile per weekday]\n1=3\nSum1=23,85\n2=7\nSum2=9\n")));
    }
    // No --now is passed here; dates come from the fixture's clock, which TemporaryRate moves with
    // clock.set.
    int run(QStringList args)
    {
        out.clear();
        err.clear();
        args.prepend(tmp.path());
        args.prepend(QStringLiteral("--home"));
        return RunCli(args, out, err);
    }
    QJsonObject showJson()
    {
        EXPECT_EQ(run({"pump", "show", "--json"}), 0) << err.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }
    QString out, err;
};

TEST_F(CliPumpTest, GridSnapsEachRate)
{
    // Each output line is input, grid index and snapped rate. With --steps 0 the index counts
    // steps of 0,1 down from 3,0: 0,8 gives (3,0 − 0,8) / 0,1 = 22, the empty input takes the
    // middle 15 (1,5), and 3,5 and -1 clamp to indexes 0 and 30.
    ASSERT_EQ(run({"pump", "grid", "--steps", "0", "0,85", "0.95", "", "3,5", "-1"}), 0);
    EXPECT_EQ(out, QStringLiteral("0,85\t22\t0,8\n0.95\t20\t1,0\n\t15\t1,5\n3,5\t0\t3,0\n-1\t30\t0,0\n"));
    // --steps 3 uses 0,001: 1,2345 becomes 1,234 at index (3,0 − 1,234) / 0,001 = 1766, and the
    // empty input sits at the middle, 1500.
    ASSERT_EQ(run({"pump", "grid", "--steps", "3", "", "1,2345"}), 0);
    EXPECT_EQ(out, QStringLiteral("\t1500\t1,500\n1,2345\t1766\t1,234\n"));
    // --steps 1 uses 0,05: 0,825 becomes 0,80 at index 44, while the unreadable "%2" lands on 0,00
    // at index 60 instead of the middle.
    ASSERT_EQ(run({"pump", "grid", "--steps", "1", "%2", "0,825"}), 0);
    EXPECT_EQ(out, QStringLiteral("%2\t60\t0,00\n0,825\t44\t0,80\n"));
    // An unknown steps value and a missing --steps are both bad use.
    EXPECT_EQ(run({"pump", "grid", "--steps", "4", "1"}), 2);
    EXPECT_EQ(run({"pump", "grid", "1"}), 2);
}

TEST_F(CliPumpTest, ShowGivesTheDialogsView)
{
    seed();
    const QJsonObject o = showJson();
    EXPECT_EQ(o["type"].toString(), QStringLiteral("P1"));
    EXPECT_EQ(o["steps"].toInt(), 0);
    // Profiles follow the order of ID-1, ID-2, so Sport (5) comes first; Standard's 0,85 is shown
    // as 0,8 on the steps-0 grid.
    const QJsonArray profiles = o["profiles"].toArray();
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_EQ(profiles[0].toObject()["name"].toString(), QStringLiteral("Sport"));
    EXPECT_EQ(profiles[1].toObject()["rates"].toArray()[0].toString(), QStringLiteral("0,8"));
    EXPECT_EQ(profiles[0].toObject()["rates"].toArray()[23].toString(), QStringLiteral("1,5")); // empty
    EXPECT_EQ(profiles[1].toObject()["sum"].toString(), QStringLiteral("23,85"));
    // Seven weekdays starting with Monday; Sunday has no profile and therefore an empty sum.
    const QJsonArray days = o["weekdays"].toArray();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days[0].toObject()["id"].toInt(), 3);
    EXPECT_EQ(days[6].toObject()["sum"].toString(), QString());
    EXPECT_TRUE(o["PumpeAktiv"].toBool());
    // Eight entries: six ahead of the profiles, KW among them at index 3, then Sport with its sum
    // in the text and Standard whose entered value is its sum.
    const QJsonArray list = o["basalList"].toArray();
    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(list[6].toObject()["text"].toString(), QStringLiteral("Sport (12)"));
    EXPECT_EQ(list[7].toObject()["entered"].toString(), QStringLiteral("23,85"));
    EXPECT_EQ(list[3].toObject()["entered"].toString(), QStringLiteral("KW"));
}

TEST_F(CliPumpTest, SaveWritesGridValuesAndGuardsTheWeekdays)
{
    seed();
    // Saving writes snapped rates: 0,85 becomes 0,8, so Sum drops to 0,8 + 23 × 1,0 = 23,8, and
    // Monday's Sum1 follows it.
    ASSERT_EQ(run({"pump", "save", "3"}), 0) << err.toStdString();
    EXPECT_TRUE(text().contains(QStringLiteral("Insulin=0,8#1,0#")));
    EXPECT_TRUE(text().contains(QStringLiteral("Sum=23,8\r\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("Sum1=23,8\r\n"))); // Insulin and Sum agree

    // Monday holds 3, which exists: refused, nothing written.
    const QString before = text();
    // Monday already holds 3, so the save stops with exit 3 and a German message naming the day.
    EXPECT_EQ(run({"pump", "save", "5", "--days", "1,2", "--type", "neu"}), 3);
    EXPECT_TRUE(err.contains(QString::fromUtf8("für 'Montag' aktiviert"))) << err.toStdString();
    EXPECT_EQ(text(), before);
    // Tuesday names the deleted 7: no conflict there.
    ASSERT_EQ(run({"pump", "save", "5", "--days", "2", "--rates", QStringLiteral("0,05#").repeated(24)}), 0);
    EXPECT_TRUE(text().contains(QStringLiteral("[5]\r\nName=Sport\r\nInsulin=") +
                                QStringLiteral("0,0#").repeated(24)));
    // With --overwrite Monday moves to 5 and Tuesday is unticked because only day 1 was given; the
    // remark's line break is stored as "||".
    ASSERT_EQ(run({"pump", "save", "5", "--days", "1", "--overwrite", "--remark", "a\nb"}), 0);
    QJsonObject o = showJson();
    EXPECT_EQ(o["weekdays"].toArray()[0].toObject()["id"].toInt(), 5);
    EXPECT_EQ(o["weekdays"].toArray()[1].toObject()["id"].toInt(), 0); // unticked
    EXPECT_TRUE(text().contains(QStringLiteral("Remark=a||b\r\n")));
    // A temporary rate leaves every weekday.
    ASSERT_EQ(run({"pump", "save", "5", "--temp", "1"}), 0);
    o = showJson();
    EXPECT_FALSE(o["PumpeAktiv"].toBool());
    EXPECT_TRUE(o["profiles"].toArray()[0].toObject()["temp"].toBool());
}

TEST_F(CliPumpTest, BadUseAndUnknownProfiles)
{
    seed();
    const QString before = text();
    struct Case {
        QStringList args;
        int rc;
    } cases[] = {
        {{"pump", "save", "3", "--rates", QStringLiteral("1#").repeated(30)}, 2},
        {{"pump", "save", "3", "--rates", QStringLiteral("1#").repeated(23) + "abc#"}, 2},
        {{"pump", "save", "3", "--days", "0"}, 2},
        {{"pump", "save", "3", "--temp", "2"}, 2},
        {{"pump", "save", "9"}, 1},
        {{"pump", "rename", "9", "x"}, 1},
        {{"pump", "delete", "9"}, 1},
        {{"pump", "add", "x", "--copy-from", "9"}, 1},
        {{"pump", "steps", "4"}, 2},
        {{"pump", "frobnicate"}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.args), c.rc) << c.args.join(' ').toStdString();
    EXPECT_EQ(text(), before);
}

TEST_F(CliPumpTest, AddRenameDeleteSteps)
{
    seed();
    // The name is stored trimmed, the rates are copied from 3, and the new id goes first in the ID
    // list.
    ASSERT_EQ(run({"pump", "add", " Nacht ", "--copy-from", "3"}), 0);
    EXPECT_EQ(out, QStringLiteral("8\n")); // above the deleted 7 that Tuesday names
    EXPECT_TRUE(text().contains(QStringLiteral("Number=3\r\nID-1=8\r\nID-2=5\r\nID-3=3\r\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("[8]\r\nName=Nacht\r\nInsulin=0,85#1#")));
    ASSERT_EQ(run({"pump", "rename", "8", "Abend"}), 0);
    EXPECT_TRUE(text().contains(QStringLiteral("[8]\r\nName=Abend\r\n")));
    // Deleting 3 lowers Number, empties the last ID slot and clears Monday's entry and sum.
    ASSERT_EQ(run({"pump", "delete", "3"}), 0);
    EXPECT_TRUE(text().contains(QStringLiteral("Number=2\r\nID-1=8\r\nID-2=5\r\nID-3=\r\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("1=\r\nSum1=\r\n")));
    // With steps 2 the copied 0,85 is shown unchanged, where steps 0 showed 0,8.
    ASSERT_EQ(run({"pump", "steps", "2"}), 0);
    const QJsonObject o = showJson();
    EXPECT_EQ(o["steps"].toInt(), 2);
    EXPECT_EQ(o["profiles"].toArray()[0].toObject()["rates"].toArray()[0].toString(), QStringLiteral("0,85"));
}

TEST_F(CliPumpTest, TemporaryRate)
{
    seed(); // 7 April 2004 is a Wednesday without a profile: every hour in the middle
    ASSERT_EQ(run({"pump", "temp"}), 0) << err.toStdString();
    // Output is the new id and the sum, 24 × 1,5 = 36.
    EXPECT_EQ(out, QStringLiteral("8\t36\n"));
    EXPECT_TRUE(text().contains(QStringLiteral("[8]\r\nName=Temp 2004.04.07\r\nInsulin=") +
                                QStringLiteral("1,5#").repeated(24) +
                                QStringLiteral("\r\nRemark=\r\nTemp=1\r\nSum=36,0\r\n")));
    EXPECT_EQ(showJson()["basalList"].toArray().size(), 8); // never in the pick list

    clock.set(QDateTime(QDate(2004, 4, 5), QTime(9, 0))); // Monday: copies "Standard"
    // Monday's temporary rate starts from Standard; 1,04 snaps to 1,0, giving 24 × 1,0 = 24 under
    // id 9.
    ASSERT_EQ(run({"pump", "temp", "--rates", QStringLiteral("1,04#").repeated(24)}), 0);
    EXPECT_EQ(out, QStringLiteral("9\t24\n"));
    // Cancelling prints nothing; afterwards the file holds Number=4 and a section 10 with
    // Standard's rates under the Monday name.
    ASSERT_EQ(run({"pump", "temp", "--cancel"}), 0);
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(text().contains(QStringLiteral("Number=4\r\n")));
    EXPECT_TRUE(text().contains(QStringLiteral("[10]\r\nName=Temp 2004.04.05\r\nInsulin=0,85#1#")));
}

TEST_F(CliPumpTest, FailedWriteIsExitOneAndChangesNothing)
{
    seed();
    const QString before = text();
    // Makes file writes fail for as long as this object lives, which covers every command in the
    // loop.
    ScopedWriteFailure fail;
    for (const QStringList &args : {QStringList{"pump", "save", "3"}, QStringList{"pump", "add", "x"},
                                    QStringList{"pump", "delete", "5"}, QStringList{"pump", "temp"}}) {
        // Each command must exit 1 with an error starting "could not write", and the file must
        // stay as seeded.
        EXPECT_EQ(run(args), 1) << args.join(' ').toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("could not write"))) << err.toStdString();
    }
    EXPECT_EQ(text(), before);
}

} // namespace
