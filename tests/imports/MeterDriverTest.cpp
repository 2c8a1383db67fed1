// Meter drivers: which files count as drivers, the line protocol with a driver process, and
// drivers that misbehave. The drivers here are small shell scripts; the demo driver is the real
// executable from the build.
#include "imports/MeterDriverHost.h"
#include "store/DayGrid.h"
#include "store/DiaryFixture.h"
#include "store/MonthFile.h"

#include <QJsonDocument>

namespace
{
// A BGMeterSendData callback with id 7 carrying glucose 120 at 05.04.2004 07:05, as record 1 of 2.
const char *const kReading =
    R"({"cb":"BGMeterSendData","id":7,"args":{"ptDatum":"05.04.2004 07:05","piTyp":1,)"
    R"("ptWert":"120","piDatensatz":1,"piAnzahlDSe":2,"pbDatenNurTesten":false}})";

// A driver answering the listing calls; `getData` is the shell code run on GetData ($id is the
// call's id), `onInit` runs before Init is answered, `atStart` before anything is read.
QByteArray script(const QString &name, const QString &getData, const QString &onInit = {},
                  const QString &atStart = {}, const QString &count = QStringLiteral("1"))
{
    // The script runs atStart, then reads one request per line and extracts its numeric id with
    // sed. It answers by call name: Init after running onInit, MeterNums with count, MeterName
    // with name, GetData by running getData, and any other call with null. An empty onInit becomes
    // the shell no-op ':'.
    return QStringLiteral(
               "#!/bin/sh\n%4\n"
               "while IFS= read -r l; do\n"
               "  id=$(printf '%s' \"$l\" | sed -n 's/.*\"id\":\\([0-9]*\\).*/\\1/p')\n"
               "  case \"$l\" in\n"
               "    *'\"call\":\"Init\"'*) %3\n echo \"{\\\"reply\\\":$id,\\\"result\\\":true}\";;\n"
               "    *'\"call\":\"MeterNums\"'*) echo \"{\\\"reply\\\":$id,\\\"result\\\":%5}\";;\n"
               "    *'\"call\":\"MeterName\"'*) echo \"{\\\"reply\\\":$id,\\\"result\\\":\\\"%1\\\"}\";;\n"
               "    *'\"call\":\"GetData\"'*) %2\n;;\n"
               "    *'\"call\":'*) echo \"{\\\"reply\\\":$id,\\\"result\\\":null}\";;\n"
               "  esac\n"
               "done\n")
        .arg(name, getData, onInit.isEmpty() ? QStringLiteral(":") : onInit, atStart, count)
        .toUtf8();
}

// Sends kReading while a call is outstanding, waits for the host's reply line, then runs then.
QString readingThen(const QString &then)
{
    return QStringLiteral("echo '%1'; read -r r; %2").arg(QString::fromLatin1(kReading), then);
}

// Answers the current request, by its id, with a null result.
const QString kReplyNull = QStringLiteral("echo \"{\\\"reply\\\":$id,\\\"result\\\":null}\"");

class MeterDriverTest : public DiaryFixture
{
  protected:
    // Points the shared driver folder at an empty temporary directory, so only files the test
    // places are found. It also creates the program folder's MeterDriver directory.
    void SetUp() override
    {
        DiaryFixture::SetUp();
        ASSERT_TRUE(shared.isValid());
        SetSharedMeterDriverFolder(shared.path());
        QDir().mkpath(folder());
    }
    void TearDown() override
    {
        SetSharedMeterDriverFolder({});
        DiaryFixture::TearDown();
    }
    QString folder() const { return Paths::ProgramFolder() + QStringLiteral("MeterDriver"); }
    // Writes a driver that its owner can read, write and execute. worldWritable also grants write
    // and execute to others.
    void driver(const QString &file, const QByteArray &body, bool worldWritable = false)
    {
        const QString p = folder() + QLatin1Char('/') + file;
        writeBytes(p, body);
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     (worldWritable ? QFileDevice::WriteOther | QFileDevice::ExeOther
                                                    : QFileDevice::Permissions()));
    }
    // Lists each meter as name|driver file, so a whole list can be compared in one assertion.
    QStringList names(const QVector<MeterEntry> &meters) const
    {
        QStringList n;
        for (const MeterEntry &m : meters)
            n << m.name + QLatin1Char('|') + m.driver;
        return n;
    }
    QString monthFile() const { return MonthFileOf(QDate(2004, 4, 5)).path; }
    QTemporaryDir shared;
};

TEST_F(MeterDriverTest, OnlyPlainExecutablesInTheFolderAreDrivers)
{
    driver(QStringLiteral("b-driver"), script(QStringLiteral("beta"), kReplyNull));
    driver(QStringLiteral("a_driver"), script(QStringLiteral("Alpha"), kReplyNull));
    driver(QStringLiteral("open"), script(QStringLiteral("Open"), kReplyNull), true);
    driver(QStringLiteral("bad name"), script(QStringLiteral("Spaced"), kReplyNull));
    driver(QStringLiteral("empty"), QByteArray());
    writeBytes(folder() + QStringLiteral("/notexec"), script(QStringLiteral("NoExec"), kReplyNull));
    QFile::link(QStringLiteral("/bin/sh"), folder() + QStringLiteral("/shlink"));
    QDir().mkpath(folder() + QStringLiteral("/sub"));
    // The same file name in the shared folder is shadowed by the program folder's.
    writeBytes(shared.path() + QStringLiteral("/a_driver"), script(QStringLiteral("Shadowed"), kReplyNull));
    QFile::setPermissions(shared.path() + QStringLiteral("/a_driver"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    QStringList files;
    for (const QString &p : DiscoverMeterDrivers())
        files << QFileInfo(p).fileName();
    // Only a_driver and b-driver are found, in file-name order. Left out: the world-writable file,
    // the name with a space, the empty file, the non-executable file, the symlink, the
    // subdirectory, and the shared folder's a_driver, whose file name the program folder already
    // uses.
    EXPECT_EQ(files, (QStringList{QStringLiteral("a_driver"), QStringLiteral("b-driver")}));
    EXPECT_EQ(names(ListMeters()),
              (QStringList{QStringLiteral("Alpha|a_driver"), QStringLiteral("beta|b-driver")}));
    // Listing the meters is expected to leave this setting written.
    EXPECT_EQ(ReadSetting({}, QStringLiteral("MeterImport"), QStringLiteral("CheckComm")),
              QStringLiteral("Already registered"));
}

TEST_F(MeterDriverTest, ANameOfferedTwiceStartsTheFirstDriver)
{
    driver(QStringLiteral("one"), script(QStringLiteral("X"), kReplyNull));
    driver(QStringLiteral("two"), script(QStringLiteral("X"), kReplyNull));
    const QVector<MeterEntry> meters = ListMeters();
    // Both drivers are listed under X. FindMeter returns the first one, and its name match is
    // case-sensitive.
    EXPECT_EQ(names(meters), (QStringList{QStringLiteral("X|one"), QStringLiteral("X|two")}));
    ASSERT_NE(FindMeter(meters, QStringLiteral("X")), nullptr);
    EXPECT_EQ(FindMeter(meters, QStringLiteral("X"))->driver, QStringLiteral("one"));
    EXPECT_EQ(FindMeter(meters, QStringLiteral("x")), nullptr);
}

TEST_F(MeterDriverTest, MisbehavingDriversContributeNothing)
{
    // One well-behaved driver sits beside drivers that sleep, send 100 MB with no newline, send a
    // non-JSON line, claim 5000 meters or put ] in the name. Only Good is expected in the list.
    driver(QStringLiteral("good"), script(QStringLiteral("Good"), kReplyNull));
    driver(QStringLiteral("hangs"), "#!/bin/sh\nexec sleep 30\n");
    driver(QStringLiteral("flood"), "#!/bin/sh\nexec head -c 100000000 /dev/zero\n");
    driver(QStringLiteral("garbage"), "#!/bin/sh\necho 'not json'\nexec cat >/dev/null\n");
    driver(QStringLiteral("many"),
           script(QStringLiteral("Many"), kReplyNull, {}, {}, QStringLiteral("5000")));
    driver(QStringLiteral("bracket"), script(QStringLiteral("x]y"), kReplyNull));
    EXPECT_EQ(names(ListMeters()), (QStringList{QStringLiteral("Good|good")}));
}

TEST_F(MeterDriverTest, ImportFailuresKeepWhatWasPlaced)
{
    struct Case {
        const char *name;
        QString getData;
        int error;
        const char *text;
    };
    // Each driver sends one reading and waits for its reply before acting, so the reading is
    // already placed in every case. The cases differ only in how GetData ends.
    const Case cases[] = {
        {"finishes", readingThen(kReplyNull), 0, ""},
        {"crashes", readingThen(QStringLiteral("exit 3")), kMeterDriverFailed,
         "The meter driver ended unexpectedly."},
        {"garbage", readingThen(QStringLiteral("echo garbage")), kMeterDriverFailed,
         "The meter driver sent a line that is not a JSON object."},
        {"reply to nothing", readingThen(QStringLiteral("echo '{\"reply\":99,\"result\":null}'")),
         kMeterDriverFailed, "The meter driver broke the protocol."},
        {"own error",
         readingThen(QStringLiteral("echo \"{\\\"reply\\\":$id,\\\"error\\\":{\\\"number\\\":8002,"
                                    "\\\"text\\\":\\\"Port busy\\\"}}\"")),
         8002, "Port busy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the April file so each case starts without it.
        QFile::remove(monthFile());
        driver(QStringLiteral("drv"), script(QStringLiteral("Meter"), c.getData));
        const MeterEntry meter{QStringLiteral("Meter"), QStringLiteral("drv"),
                               folder() + QStringLiteral("/drv"), 0};
        const MeterImportRun run = RunMeterImport(meter);
        // A clean end gives 0. A crash, a non-JSON line or a reply to an unknown id give
        // kMeterDriverFailed with the host's text, while an error object from the driver passes
        // its own number and text through.
        EXPECT_EQ(run.error, c.error);
        EXPECT_EQ(run.text, QString::fromLatin1(c.text));
        ASSERT_TRUE(run.session);
        EXPECT_EQ(run.session->newValues(), 1);
        // The 07:05 reading lands in cell 1 of day 5 whatever the outcome.
        EXPECT_EQ(MonthFileReader(monthFile(), QStringLiteral("4")).value(QStringLiteral("5")),
                  QStringLiteral("#120#######"));
        // Expected to be off again after every run, including the failed ones.
        EXPECT_FALSE(DayGridTestMode());
    }
}

TEST_F(MeterDriverTest, DriverNotReadyStopsTheImportQuietly)
{
    // Answers the first request, taken to have id 1, with false, then swallows all further input.
    driver(QStringLiteral("unready"),
           "#!/bin/sh\nread -r l\necho '{\"reply\":1,\"result\":false}'\nexec cat >/dev/null\n");
    const MeterEntry meter{QStringLiteral("Meter"), QStringLiteral("unready"),
                           folder() + QStringLiteral("/unready"), 0};
    // The hook given to RunMeterImport must not run. The run reports -1 and returns no session.
    const MeterImportRun run = RunMeterImport(meter, [] {
        ADD_FAILURE() << "no import may start";
        return true;
    });
    EXPECT_EQ(run.error, -1);
    EXPECT_FALSE(run.session);
}

TEST_F(MeterDriverTest, CallbacksOutsideAnImportAreNeverActedOn)
{
    // One reading before any call, one while Init is outstanding, none during GetData.
    driver(QStringLiteral("eager"),
           script(QStringLiteral("Eager"), kReplyNull, QStringLiteral("echo '%1'; read -r r;").arg(kReading),
                  QStringLiteral("echo '%1'").arg(kReading)));
    // The driver sends one reading before any request and another while Init is outstanding, then
    // answers GetData with null.
    EXPECT_EQ(names(ListMeters()), (QStringList{QStringLiteral("Eager|eager")}));
    const MeterImportRun run = RunMeterImport(ListMeters().value(0));
    EXPECT_EQ(run.error, 0);
    ASSERT_TRUE(run.session);
    // Neither stray reading counts: no new value and no April file.
    EXPECT_EQ(run.session->newValues(), 0);
    EXPECT_FALSE(QFile::exists(monthFile()));
}

TEST_F(MeterDriverTest, CallbacksAnswerAsTheHostPromises)
{
    // Calls the callback table directly on a session for meter X, with no driver process involved.
    MeterImportSession session(QStringLiteral("X"), MeterMergeOptions{});
    const auto cb = MeterCallbacks(session);
    auto call = [&](const char *name, const char *args, MeterCallOutcome &o) {
        return cb(QString::fromLatin1(name), QJsonDocument::fromJson(args).object(), o);
    };
    MeterCallOutcome o;
    // An unset key returns ptDefault. A saved value goes to section MeterDriver-X and is returned
    // by the next read.
    EXPECT_EQ(call("BGMeterGetSetting", R"({"ptKey":"Port","ptDefault":"COM1"})", o).toString(),
              QStringLiteral("COM1"));
    EXPECT_TRUE(call("BGMeterSaveSetting", R"({"ptKey":"Port","ptWert":"COM2"})", o).isNull());
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(ReadSetting({}, QStringLiteral("MeterDriver-X"), QStringLiteral("Port")),
              QStringLiteral("COM2"));
    EXPECT_EQ(call("BGMeterGetSetting", R"({"ptKey":"Port","ptDefault":"COM1"})", o).toString(),
              QStringLiteral("COM2"));

    // Each of these is refused with kMeterRefused: keys containing =, [, ] or a line break, an
    // empty key, and a value containing a line break. A 256-character key and a 10000-character
    // value are refused below as well.
    const char *const refusedSettings[] = {
        R"({"ptKey":"a=b","ptWert":"1"})",  R"({"ptKey":"[x","ptWert":"1"})",
        R"({"ptKey":"x]","ptWert":"1"})",   R"({"ptKey":"k","ptWert":"a\r\nb"})",
        R"({"ptKey":"a\nb","ptWert":"1"})", R"({"ptKey":"","ptWert":"1"})"};
    for (const char *args : refusedSettings) {
        MeterCallOutcome refused;
        call("BGMeterSaveSetting", args, refused);
        EXPECT_EQ(refused.error, kMeterRefused) << args;
    }
    MeterCallOutcome longKey;
    cb(QStringLiteral("BGMeterSaveSetting"),
       QJsonObject{{QStringLiteral("ptKey"), QString(256, QLatin1Char('k'))},
                   {QStringLiteral("ptWert"), QStringLiteral("1")}},
       longKey);
    EXPECT_EQ(longKey.error, kMeterRefused);
    MeterCallOutcome longValue;
    cb(QStringLiteral("BGMeterSaveSetting"),
       QJsonObject{{QStringLiteral("ptKey"), QStringLiteral("k")},
                   {QStringLiteral("ptWert"), QString(10000, QLatin1Char('v'))}},
       longValue);
    EXPECT_EQ(longValue.error, kMeterRefused);

    // One accepted reading appears in the statistic as one new value and zero corrected.
    call(
        "BGMeterSendData",
        R"({"ptDatum":"05.04.2004 07:05","piTyp":1,"ptWert":"120","piDatensatz":1,"piAnzahlDSe":1,"pbDatenNurTesten":false})",
        o);
    EXPECT_EQ(o.error, 0);
    const QJsonObject stat = call("BGMeterGetStatistic", "{}", o).toObject();
    EXPECT_EQ(stat.value(QStringLiteral("piAnzahlNeu")).toInt(), 1);
    EXPECT_EQ(stat.value(QStringLiteral("piAnzahlKorrigiert")).toInt(), 0);
    call("BGMeterSerialNo", R"({"ptSNo":"SN-1"})", o);
    EXPECT_EQ(session.serialNumber(), QStringLiteral("SN-1"));
    // A language text request is answered with an empty string.
    EXPECT_EQ(call("BGMeterGetLanguageText", R"({"piID":0,"pvParas":["a"]})", o).toString(), QString());
    MeterCallOutcome unknown;
    call("BGMeterFormatDisk", "{}", unknown);
    // A callback name the host does not know gets error 438.
    EXPECT_EQ(unknown.error, 438);
}

#ifdef GLYKODO_DEMO_METER
TEST_F(MeterDriverTest, DemoDriverImportsItsReadingsFile)
{
    // Copies the built demo driver into the program folder. It reads the file named by its
    // ReadingsFile setting.
    QFile::copy(QStringLiteral(GLYKODO_DEMO_METER), folder() + QStringLiteral("/glykodo-demo-meter"));
    const QString readings = tmp.path() + QStringLiteral("/readings.txt");
    // Three records and a blank line: glucose 120, type 4 with 6, and HI. The first two become new
    // values, and HI is refused in the last of three log lines.
    writeBytes(readings, "05.04.2004 07:05;1;120\r\n\r\n05.04.2004 12:10;4;6\n05.04.2004 13:00;1;HI\n");
    WriteSetting({}, QStringLiteral("MeterDriver-Glykodo Demo"), QStringLiteral("ReadingsFile"), readings);
    const QVector<MeterEntry> meters = ListMeters();
    ASSERT_EQ(names(meters), (QStringList{QStringLiteral("Glykodo Demo|glykodo-demo-meter")}));
    const MeterImportRun run = RunMeterImport(meters[0]);
    EXPECT_EQ(run.error, 0) << run.text.toStdString();
    ASSERT_TRUE(run.session);
    EXPECT_EQ(run.session->newValues(), 2);
    EXPECT_EQ(run.session->serialNumber(), QStringLiteral("GLYKODO-DEMO-0001"));
    EXPECT_EQ(run.session->logLines().size(), 3);
    EXPECT_TRUE(run.session->logLines().last().endsWith(QStringLiteral("refused (not a glucose value).")));
    // The 6 from the type-4 record appears in the day's bolus row exactly once.
    EXPECT_EQ(MonthFileReader(monthFile(), QStringLiteral("4"))
                  .value(QStringLiteral("5-Bolus"))
                  .count(QLatin1Char('6')),
              1);

    // Without its readings file the demo driver fails the import with its own error.
    WriteSetting({}, QStringLiteral("MeterDriver-Glykodo Demo"), QStringLiteral("ReadingsFile"),
                 tmp.path() + QStringLiteral("/missing.txt"));
    // A missing readings file fails the run with the driver's error 53.
    const MeterImportRun missing = RunMeterImport(meters[0]);
    EXPECT_EQ(missing.error, 53);
}
#endif
} // namespace
