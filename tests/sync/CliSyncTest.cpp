// glykodo-cli sync: output lines, exit codes and the folder checks.
#include "Cli.h"
#include "SyncFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class CliSyncTest : public SyncFixture
{
  protected:
    // Every command gets the temporary home and a fixed "now", so folder choice and stamps do not
    // depend on the machine or the clock.
    int run(const QStringList &args, QString &out, QString &err)
    {
        return RunCli(QStringList{"--home", tmp.path(), "--now", "2004-04-20 12:00:00"} + args, out, err);
    }
};

TEST_F(CliSyncTest, LinesPerFileJsonAndExitCodes)
{
    writeIni(hh("GlykodoData2004-04.dat"), "4", {"15=140#######"});
    writeIni(pc("GlykodoPump.dat"), "Pump", {"Type=A"});
    QString out, err;
    // The month file exists only on the handheld and the pump file only on the PC, so each goes
    // one way. Output is one line per file: pass, file name, direction.
    ASSERT_EQ(run({"sync", "--handheld", folders.handheldFolder, "--settle-ms", "0"}, out, err), 0)
        << err.toStdString();
    EXPECT_EQ(out, "pocketpc GlykodoData2004-04.dat handheld->pc\npocketpc GlykodoPump.dat pc->handheld\n");
    // Nothing to do: no line, exit 0.
    ASSERT_EQ(run({"sync", "--handheld", folders.handheldFolder, "--json"}, out, err), 0);
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_TRUE(o.value("files").toArray().isEmpty());
    EXPECT_TRUE(o.contains("log"));
    // A failed write: exit 1, a message, the file untouched.
    writeIni(hh("GlykodoData2004-04.dat"), "4", {"16=150#######"});
    touch(hh("GlykodoData2004-04.dat"), 5); // records hold whole seconds
    const QByteArray before = readBytes(pc("GlykodoData2004-04.dat"));
    {
        // The forced write failure lasts only for this block, so the byte comparison afterwards
        // reads the real file.
        ScopedWriteFailure fail;
        EXPECT_EQ(run({"sync", "--handheld", folders.handheldFolder, "--settle-ms", "0"}, out, err), 1);
    }
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(readBytes(pc("GlykodoData2004-04.dat")), before);
}

// Rejected cases: a missing folder, the data directory itself, the same directory spelled with
// ".." and ".", a non-numeric settle time and an unknown option. Each exits 2, and no sync log is
// created.
TEST_F(CliSyncTest, BadUseExitsTwoAndWritesNothing)
{
    QString out, err;
    const struct {
        QStringList args;
    } cases[] = {
        {{"sync", "--handheld", tmp.path() + "/missing"}},
        {{"sync", "--handheld", folders.dataDirectory}},
        {{"sync", "--handheld", folders.dataDirectory + "../Data/."}},
        {{"sync", "--settle-ms", "x"}},
        {{"sync", "--bogus"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.args, out, err), 2) << c.args.join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(folders.programFolder + "GlykodoSync.log"));
    }
}

TEST_F(CliSyncTest, StoredFolderMissingSkipsThePassAndKeepsDeletionFiles)
{
    // The stored data directory points to a folder that does not exist; the run still exits 0,
    // prints nothing, and the PC's deletion file survives.
    WriteSetting("", "Einstellungen", "Datenverzeichnis", tmp.path() + "/gone/");
    writeIni(pc("GlykodoADel.dat"), "Deleted Items", {"2004.04.15-0-2-0=2004.04.15 10:00:00"});
    QString out, err;
    EXPECT_EQ(run({"sync"}, out, err), 0) << err.toStdString();
    EXPECT_EQ(out, "");
    EXPECT_TRUE(QFileInfo::exists(pc("GlykodoADel.dat")));
}

TEST_F(CliSyncTest, MultiPatientTakesThePatientsOwnHandheldFolder)
{
    // In multi-patient mode, the handheld folder comes from the patient's own profile, under its
    // "CE-Sync" section. Anna has one and syncs from it; Ben's profile names none, so his run does
    // nothing.
    WriteSetting("", "Einstellungen", "MultiPatient", "1");
    const QString anna = Paths::GetDataRoot() + "Anna/";
    const QString annaHandheld = tmp.path() + "/AnnaPPC/";
    QDir().mkpath(annaHandheld);
    QDir().mkpath(Paths::GetDataRoot() + "Ben/");
    writeIni(anna + "GlykodoProfile.dat", "CE-Sync", {"Datenverzeichnis=" + annaHandheld});
    writeIni(annaHandheld + "GlykodoData2004-04.dat", "4", {"2=77#######"});
    QString out, err;
    ASSERT_EQ(run({"--patient", "Anna", "sync", "--settle-ms", "0"}, out, err), 0) << err.toStdString();
    EXPECT_EQ(out,
              "pocketpc GlykodoData2004-04.dat handheld->pc\npocketpc GlykodoProfile.dat pc->handheld\n");
    EXPECT_EQ(value(anna + "GlykodoData2004-04.dat", "4", "2"), "77########");
    // Ben has no handheld folder: nothing to do.
    ASSERT_EQ(run({"--patient", "Ben", "sync"}, out, err), 0) << err.toStdString();
    EXPECT_EQ(out, "");
}
