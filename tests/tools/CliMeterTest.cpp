// glykodo-cli meter: listing, importing through the demo driver and placing a readings file give
// the same month files and log lines; exit codes for bad use.
#include "Cli.h"
#include "imports/MeterDriverHost.h"
#include "store/DiaryFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
// Passed as --now on every run, so meter log lines begin with this moment, which shows up in the
// expected output as "12-13-2026 10:00:00".
const QString kNow = QStringLiteral("2026-12-13 10:00:00");

// Each test runs the CLI in process against the diary home that DiaryFixture provides as tmp,
// capturing stdout and stderr as strings.
class CliMeterTest : public DiaryFixture
{
  protected:
    void SetUp() override
    {
        DiaryFixture::SetUp();
        // If the empty driver folder cannot be created, the test stops here instead of running
        // with whatever shared folder was set before.
        ASSERT_TRUE(noDrivers.isValid());
        // The shared meter driver folder points at an empty directory, so in these tests only a
        // driver copied into a home's own MeterDriver folder can be listed.
        SetSharedMeterDriverFolder(noDrivers.path());
    }
    void TearDown() override
    {
        // Reset before the base teardown, because noDrivers is removed along with the fixture and
        // must not stay registered.
        SetSharedMeterDriverFolder({});
        DiaryFixture::TearDown();
    }
    int run(const QString &home, QStringList args)
    {
        out.clear();
        err.clear();
        // The global options go in front of the subcommand's arguments.
        args = QStringList{QStringLiteral("--home"), home, QStringLiteral("--now"), kNow} + args;
        return RunCli(args, out, err);
    }
    QString out, err;
    QTemporaryDir noDrivers;
};

TEST_F(CliMeterTest, BadUseAndUnknownMeters)
{
    const struct Case {
        QStringList args;
        int rc;
    } cases[] = {
        {{QStringLiteral("meter")}, 2},
        {{QStringLiteral("meter"), QStringLiteral("frobnicate")}, 2},
        {{QStringLiteral("meter"), QStringLiteral("place")}, 2},
        {{QStringLiteral("meter"), QStringLiteral("place"), QStringLiteral("--readings"),
          tmp.path() + "/missing.txt"},
         2},
        {{QStringLiteral("meter"), QStringLiteral("import"), QStringLiteral("Nobody")}, 2},
        {{QStringLiteral("meter"), QStringLiteral("import"), QStringLiteral("X"), QStringLiteral("--set"),
          QStringLiteral("a[b=1")},
         2},
        {{QStringLiteral("meter"), QStringLiteral("list")}, 0},
    };
    for (const Case &c : cases) {
        // Every case, including the successful list with no drivers, must print nothing on stdout.
        EXPECT_EQ(run(tmp.path(), c.args), c.rc) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(out, QString());
    }
    // None of these runs, failing or not, may create a MeterDriver folder in the home.
    EXPECT_FALSE(QFile::exists(tmp.path() + QStringLiteral("/MeterDriver")));
}

#ifdef GLYKODO_DEMO_METER
TEST_F(CliMeterTest, ImportAndPlaceLeaveTheSameFiles)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString readings = other.path() + QStringLiteral("/readings.txt");
    // The file mixes CRLF and LF endings, has a blank line, rows of types 4 and 7, a row with a
    // fourth field and two readings five minutes apart; the JSON counts below expect four new
    // values and one correction from it.
    writeBytes(readings, "05.04.2004 07:05;1;120\r\n05.04.2004 01:30;1;130\n\n05.04.2004 12:10;4;6\n"
                         "05.04.2004 13:00;7;1\n05.04.2004 14:00;1;150;T\n05.04.2004 07:10;1;125\n");
    // The demo driver is installed only in the second home, under the file name that meter list
    // then reports next to the meter's name.
    QDir().mkpath(other.path() + QStringLiteral("/MeterDriver"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GLYKODO_DEMO_METER),
                            other.path() + QStringLiteral("/MeterDriver/glykodo-demo-meter")));

    ASSERT_EQ(run(other.path(), {QStringLiteral("meter"), QStringLiteral("list")}), 0);
    EXPECT_EQ(out, QStringLiteral("Glykodo Demo\tglykodo-demo-meter\n"));
    ASSERT_EQ(run(other.path(), {QStringLiteral("meter"), QStringLiteral("import"),
                                 QStringLiteral("Glykodo Demo"), QStringLiteral("--set"),
                                 QStringLiteral("ReadingsFile=") + readings, QStringLiteral("--json")}),
              0)
        << err.toStdString();
    const QJsonObject imported = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(imported.value(QStringLiteral("new")).toInt(), 4);
    EXPECT_EQ(imported.value(QStringLiteral("corrected")).toInt(), 1);
    EXPECT_EQ(imported.value(QStringLiteral("serial")).toString(), QStringLiteral("GLYKODO-DEMO-0001"));

    // The same readings are placed directly into the first home, with no driver involved; this
    // command is expected to exit 1 where import exited 0.
    EXPECT_EQ(run(tmp.path(),
                  {QStringLiteral("meter"), QStringLiteral("place"), QStringLiteral("--readings"), readings}),
              1);
    // Text output is a summary line followed by the log lines; with empty lines dropped there must
    // be seven.
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("new 4 corrected 1"));
    EXPECT_EQ(lines[2], QStringLiteral("12-13-2026 10:00:00: Meter value from 05.04.2004 01:30:00 moved to "
                                       "04.04.2004 01:30:00 (1): 130 added to existing column (8)."));
    EXPECT_EQ(lines[4], QStringLiteral(
                            "12-13-2026 10:00:00: Meter value from 05.04.2004 13:00: refused (row type 7)."));
    // The log array in import's JSON must equal place's text lines after the summary.
    QJsonArray log;
    for (const QString &l : lines.mid(1))
        log.append(l);
    EXPECT_EQ(imported.value(QStringLiteral("log")).toArray(), log);

    // Both paths must leave a non-empty, byte-identical month file, the ADel file and the driver
    // log named after the meter.
    const char *const files[] = {"Data/GlykodoData2004-04.dat", "Data/GlykodoADel.dat",
                                 "MeterDriver/Glykodo Demo.log"};
    for (const char *f : files) {
        const QByteArray placed = readBytes(tmp.path() + QLatin1Char('/') + QLatin1String(f));
        EXPECT_FALSE(placed.isEmpty()) << f;
        EXPECT_EQ(readBytes(other.path() + QLatin1Char('/') + QLatin1String(f)), placed) << f;
    }
}
#endif
} // namespace
