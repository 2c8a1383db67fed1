// glykodo-cli pump insert / pick / bolus and the basal marker of "day --json": the day sheet's
// pump mode from the command line, checked on the month file.
#include "Cli.h"
#include "common/TestSeams.h"
#include "store/DiaryFixture.h"
#include "store/cIniFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
// Runs the CLI on a diary home and inspects the April 2004 month file directly through cIniFile.
class CliPumpDayTest : public DiaryFixture
{
  protected:
    // "Standard" (3, Sum 24,5) on Monday, "Sport (leicht)" (4, Sum 18,25).
    void seed()
    {
        // crlf gives the file CRLF line ends; decimals are written with commas, and only weekday 1
        // has a profile, so every other weekday has none.
        writeBytes(dataPath(QStringLiteral("GlykodoPump.dat")),
                   crlf(QStringLiteral("[Pump]\nType=P1\n\n[Profile]\nNumber=2\nID-1=3\nID-2=4\n\n"
                                       "[3]\nName=Standard\nTemp=0\nSum=24,5\n\n"
                                       "[4]\nName=Sport (leicht)\nTemp=0\nSum=18,25\n\n"
                                       "[Profile per weekday]\n1=3\nSum1=24,5\n")));
    }
    // 5 April 2004 is a Monday.
    int run(QStringList args, const QString &now = QStringLiteral("2004-04-05 14:37:00"))
    {
        out.clear();
        err.clear();
        // The clock defaults to Monday 5 April 2004, 14:37, which the "today" check and the bolus
        // remark times rely on.
        args = QStringList{"--home", tmp.path(), "--now", now} + args;
        return RunCli(args, out, err);
    }
    QString stored(const QString &key) const
    {
        // Keys in section "4" of the April file start with the day of the month, as in "5-Basis".
        return cIniFile(dataPath(QStringLiteral("GlykodoData2004-04.dat"))).Load(QStringLiteral("4"), key);
    }
    void store(const QString &key, const QString &value)
    {
        cIniFile(dataPath(QStringLiteral("GlykodoData2004-04.dat"))).Save(QStringLiteral("4"), key, value);
    }
    QJsonArray sheets(const QString &day)
    {
        // EXPECT rather than ASSERT because the helper returns a value; a failed run yields an
        // empty array.
        EXPECT_EQ(run({"day", day, "--json"}), 0) << err.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object()[QStringLiteral("sheets")].toArray();
    }
    QString out, err;
};

TEST_F(CliPumpDayTest, InsertFillsOnlyAnEmptyUnmarkedTodayOnce)
{
    seed();
    ASSERT_EQ(run({"pump", "insert", "2004-04-05"}), 0) << err.toStdString();
    // On a Monday the first basal box gets profile 3's Sum followed by ":3", and the day sheet
    // then reports marker id 3 in column 1.
    EXPECT_EQ(out, QStringLiteral("inserted 24,5 id=3\n"));
    EXPECT_EQ(stored("5-Basis"), QStringLiteral("24,5:3########"));
    const QJsonObject s0 = sheets("2004-04-05")[0].toObject();
    EXPECT_EQ(s0["TagesprofilID"].toInt(), 3);
    EXPECT_EQ(s0["TagesprofilSpalte"].toInt(), 1);
    EXPECT_EQ(s0["Basis"].toArray()[0].toString(), QStringLiteral("24,5"));

    // Each refusal prints its reason, exits 0 and leaves the file as it was.
    store(QStringLiteral("12-Basis"), QStringLiteral("KW#######"));
    // The 19th gets extra keys whose basal text already carries the marker "20:4", which counts as
    // an existing profile.
    store(QStringLiteral("19-NS"), QStringLiteral("1"));
    store(QStringLiteral("19-1-Basis"), QStringLiteral("#20:4######"));
    // In turn: the 5th still holds the insert above; on the 6th the clock is already a day later;
    // Tuesday has no profile in the pump file; the 12th's first box holds KW.
    const struct {
        const char *day, *now, *reason;
    } refused[] = {
        {"2004-04-05", "2004-04-05 15:00:00", "the day already has a basal profile"},
        {"2004-04-05", "2004-04-06 09:00:00", "not today"},
        {"2004-04-06", "2004-04-06 09:00:00", "no basal profile for this weekday"},
        {"2004-04-12", "2004-04-12 09:00:00", "the first basal box is not empty"},
        {"2004-04-19", "2004-04-19 09:00:00", "the day already has a basal profile"},
    };
    for (const auto &r : refused) {
        const QByteArray before = readBytes(dataPath(QStringLiteral("GlykodoData2004-04.dat")));
        ASSERT_EQ(run({"pump", "insert", r.day}, QString::fromLatin1(r.now)), 0) << r.day;
        EXPECT_EQ(out, QStringLiteral("skipped: %1\n").arg(QLatin1String(r.reason))) << r.day;
        EXPECT_EQ(readBytes(dataPath(QStringLiteral("GlykodoData2004-04.dat"))), before) << r.day;
    }
    // A date not written as yyyy-mm-dd is bad use.
    EXPECT_EQ(run({"pump", "insert", "5.4.2004"}), 2);

    // 26 April is again a Monday, so only the AutoInsertBasalProfile setting in Glykodo.ini can
    // refuse this insert.
    cIniFile(tmp.path() + QStringLiteral("/Glykodo.ini"))
        .Save(QStringLiteral("Einstellungen"), QStringLiteral("AutoInsertBasalProfile"), QStringLiteral("0"));
    ASSERT_EQ(run({"pump", "insert", "2004-04-26"}, QStringLiteral("2004-04-26 09:00:00")), 0);
    EXPECT_EQ(out, QStringLiteral("skipped: AutoInsertBasalProfile is off\n"));
    EXPECT_TRUE(stored("26-Basis").isEmpty());
}

TEST_F(CliPumpDayTest, InsertWithoutPumpModeSkips)
{
    // Without a seeded pump file pump mode is off, and the day sheet carries no marker keys at
    // all.
    ASSERT_EQ(run({"pump", "insert", "2004-04-05"}), 0);
    EXPECT_EQ(out, QStringLiteral("skipped: pump mode is off\n"));
    EXPECT_TRUE(stored("5-Basis").isEmpty());
    EXPECT_FALSE(sheets("2004-04-05")[0].toObject().contains(QStringLiteral("TagesprofilID")));
}

TEST_F(CliPumpDayTest, PickKeepsOneMarkerPerDay)
{
    seed();
    struct Step {
        QStringList args;
        const char *basis;
        int id, column;
    };
    // The second step puts profile 3 in column 3 and empties column 2, so one marker at most
    // remains; AW in column 1 leaves the marker, while KW written over column 3 removes it and id
    // and column read 0.
    const Step steps[] = {
        {{"--column", "2", "--profile", "4"}, "#18,25:4#######", 4, 2},
        {{"--column", "3", "--profile", "3"}, "##24,5:3######", 3, 3},
        {{"--column", "1", "--code", "AW"}, "AW##24,5:3######", 3, 3},
        {{"--column", "3", "--code", "KW"}, "AW##KW######", 0, 0},
    };
    for (const Step &s : steps) {
        ASSERT_EQ(run(QStringList{"pump", "pick", "2004-04-05"} + s.args), 0) << err.toStdString();
        EXPECT_EQ(out, QStringLiteral("5-Basis=%1\n5-Bem=\n").arg(QLatin1String(s.basis)));
        const QJsonObject s0 = sheets("2004-04-05")[0].toObject();
        EXPECT_EQ(s0["TagesprofilID"].toInt(), s.id) << s.basis;
        EXPECT_EQ(s0["TagesprofilSpalte"].toInt(), s.column) << s.basis;
    }
    // The accepted temporary rate: the weekday's rates as a one-day profile, marked.
    ASSERT_EQ(run({"pump", "pick", "2004-04-05", "--column", "5", "--temp"}), 0) << err.toStdString();
    // The expected 36 equals 24 × 1,5, and the part after the colon is the id given to the
    // temporary profile.
    EXPECT_EQ(out, QStringLiteral("5-Basis=AW##KW##36:5####\n5-Bem=\n"));

    // Column 9 is out of range, XX is no known code, a column needs a profile or a code, and a
    // code cannot be combined with --temp: all exit 2.
    const QStringList bad[] = {{"--column", "9", "--code", "KW"},
                               {"--column", "1", "--code", "XX"},
                               {"--column", "1"},
                               {"--column", "1", "--code", "KW", "--temp"}};
    for (const QStringList &b : bad)
        EXPECT_EQ(run(QStringList{"pump", "pick", "2004-04-05"} + b), 2) << b.join(' ').toStdString();
    // An unknown profile id is exit 1, not bad use.
    EXPECT_EQ(run({"pump", "pick", "2004-04-05", "--column", "1", "--profile", "99"}), 1);
}

TEST_F(CliPumpDayTest, BolusWritesCellAndRemark)
{
    seed();
    // The 6th already has a remark, so the second run shows the new text appended after "; ".
    store(QStringLiteral("6-Bem"), QStringLiteral("Sport"));
    ASSERT_EQ(run({"pump", "bolus", "2004-04-05", "--column", "2", "--normal", "2", "--delayed", "3",
                   "--delay", "2h"}),
              0)
        << err.toStdString();
    // Normal and delayed amounts in column 2 give "2+3>"; the remark time 14:35 comes from the
    // clock at 14:37.
    EXPECT_EQ(out, QString::fromUtf8("5-Bolus=#2+3>#######\n5-Bem=14:35: Verzögerter Bolus (2h)\n"));
    ASSERT_EQ(run({"pump", "bolus", "2004-04-06", "--column", "1", "--delayed", "3", "--delay", "1#h"},
                  QStringLiteral("2004-04-06 08:02:00")),
              0);
    // Only a delayed amount gives "3>"; the "#" in the delay text is dropped, leaving "(1h)", and
    // the clock's 08:02 shows as 08:00.
    EXPECT_EQ(out, QString::fromUtf8("6-Bolus=3>########\n6-Bem=Sport; 08:00: Verzögerter Bolus (1h)\n"));
    for (const QStringList &b :
         {QStringList{"--delayed", "abc", "--delay", "1h"},
          QStringList{"--normal", "x", "--delayed", "3", "--delay", "1h"},
          QStringList{"--delayed", "3#", "--delay", "1h"}, QStringList{"--delayed", "3"}}) {
        // Non-numbers, a "#" inside an amount and a delayed amount without --delay are bad use and
        // write nothing to the 7th.
        EXPECT_EQ(run(QStringList{"pump", "bolus", "2004-04-07", "--column", "1"} + b), 2)
            << b.join(' ').toStdString();
    }
    EXPECT_TRUE(stored("7-Bolus").isEmpty());
}
} // namespace
