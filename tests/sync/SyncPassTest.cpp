// Whole cycles over real folders: work lists, records, copies, markers, logs, deletion files,
// write failures and bad input.
#include "SyncFixture.h"
#include "store/cIniFile.h"

namespace
{
// The month file for the pinned clock's month.
const QString kApril = QStringLiteral("GlykodoData2004-04.dat");

// Writes each file line of a pass as "pass file result" in report order, for example "pocketpc
// GlykodoData2004-04.dat merged".
QStringList lines(const SyncPassReport &r)
{
    QStringList out;
    for (const SyncFileLine &f : r.files)
        out << f.pass + QLatin1Char(' ') + f.file + QLatin1Char(' ') + f.result;
    return out;
}

// Reads one key of the Synchronization section in the program folder's Glykodo.ini. The test below
// expects the handheld copy's time under the file name and the PC copy's time under the name plus
// "-PC".
QString record(const QString &key)
{
    return ReadIniValue(Paths::ProgramFolder() + QStringLiteral("Glykodo.ini"),
                        QStringLiteral("Synchronization"), key);
}
} // namespace

class SyncPassTest : public SyncFixture
{
};

// The handheld holds 140 in the first cell and the later LastUpd, while the PC holds 95 in the
// second cell. The merge keeps both cells, giving "140#95#######" on both sides, and keeps the
// newer stamp.
TEST_F(SyncPassTest, HandheldValueReachesPcWithRecordsLogAndMarkers)
{
    writeIni(hh(kApril), "4", {"15=140#######", "15-LastUpd=2004.04.15 09:00:00"});
    writeIni(pc(kApril), "4", {"15=#95######", "15-LastUpd=2004.04.15 08:00:00"});
    const SyncCycleReport r = cycle();
    ASSERT_FALSE(r.failed()) << r.error().toStdString();
    EXPECT_EQ(lines(r.pocketPc), QStringList{"pocketpc GlykodoData2004-04.dat merged"});
    EXPECT_EQ(value(pc(kApril), "4", "15"), "140#95#######");
    EXPECT_EQ(value(hh(kApril), "4", "15"), "140#95#######");
    EXPECT_EQ(value(pc(kApril), "4", "15-LastUpd"), "2004.04.15 09:00:00");
    EXPECT_EQ(syncLog(), QStringList{"15.04: PC++Ce, merged (previous-PC=#95######, -Ce=140#######)"});
    // The pass leaves the two marker files in the handheld folder.
    EXPECT_TRUE(QFileInfo::exists(hh("Win32Installed.flg")));
    EXPECT_TRUE(QFileInfo::exists(hh("GlykodoDataMustRefresh.rem")));
    // After the pass, each record equals the current time of its copy, and this is what lets the
    // second cycle find nothing to do.
    EXPECT_EQ(record(kApril), SyncFileTime(hh(kApril)));
    EXPECT_EQ(record(kApril + "-PC"), SyncFileTime(pc(kApril)));
    // Nothing changed since: the next cycle has no work and logs nothing.
    const SyncCycleReport again = cycle();
    // The log size staying at one line shows that the second cycle appended nothing.
    EXPECT_TRUE(again.pocketPc.files.isEmpty());
    EXPECT_EQ(syncLog().size(), 1);
}

// The handheld's oddly cased March file matches the month anyway. The PC copy gets the program's
// spelling, the handheld keeps its own, and no second handheld file appears. Copied rows come back
// with one more '#' than was written, e.g. "100#######" becomes "100########".
TEST_F(SyncPassTest, NewHandheldCopyGetsProgramSpellingExistingKeepsItsOwn)
{
    writeIni(pc(kApril), "4", {"3=100#######"});
    writeIni(hh("glykododata2004-03.DAT"), "3", {"3=90#######"});
    const SyncCycleReport r = cycle();
    // The file lines are expected in this order, March before April.
    EXPECT_EQ(lines(r.pocketPc), (QStringList{"pocketpc glykododata2004-03.DAT handheld->pc",
                                              "pocketpc GlykodoData2004-04.dat pc->handheld"}));
    EXPECT_EQ(value(hh(kApril), "4", "3"), "100########");
    EXPECT_EQ(value(pc("GlykodoData2004-03.dat"), "3", "3"), "90########");
    EXPECT_FALSE(QFileInfo::exists(hh("GlykodoData2004-03.dat")));
}

// Month 13 and a non-numeric year are not accepted as month files, so they get no work line and no
// PC copy.
TEST_F(SyncPassTest, BadMonthNamesAreNotTouched)
{
    writeIni(hh("GlykodoData2004-13.dat"), "13", {"1=5#######"});
    writeIni(hh("GlykodoDataabcd-01.dat"), "1", {"1=5#######"});
    const SyncCycleReport r = cycle();
    EXPECT_TRUE(r.pocketPc.files.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pc("GlykodoData2004-13.dat")));
}

// There are 30 days, each with a 400-character remark, in handheld layout, and the PC file uses
// bare LF line ends. Every glucose row, BE row and remark must reach both sides intact.
TEST_F(SyncPassTest, LongHandheldFileAndLfOnlyFileLoseNothing)
{
    QStringList hhLines, pcLines;
    for (int d = 1; d <= 30; ++d) {
        hhLines << QStringLiteral("%1=%2#######").arg(d).arg(100 + d)
                << QStringLiteral("%1-Bem=").arg(d) + QString(400, QLatin1Char('x'));
        pcLines << QStringLiteral("%1-BE=%2#######").arg(d).arg(d % 9 + 1);
    }
    writeHandheldIni(hh(kApril), "4", hhLines); // far beyond 10000 characters
    writeBytes(pc(kApril), CodePage::encode("[4]\n" + pcLines.join("\n") + "\n"));
    ASSERT_FALSE(cycle().failed());
    for (int d = 1; d <= 30; ++d) {
        for (const QString &path : {pc(kApril), hh(kApril)}) {
            // Each handheld row picks up the extra trailing '#', e.g. day 1 "101#######" is read
            // back as "101########".
            EXPECT_EQ(value(path, "4", QString::number(d)), QStringLiteral("%1########").arg(100 + d)) << d;
            EXPECT_EQ(value(path, "4", QStringLiteral("%1-BE").arg(d)),
                      QStringLiteral("%1########").arg(d % 9 + 1));
            EXPECT_EQ(value(path, "4", QStringLiteral("%1-Bem").arg(d)).size(), 400);
        }
    }
    // The handheld copy keeps its layout outside the data root; the PC copy is a desktop file.
    EXPECT_TRUE(readBytes(hh(kApril)).startsWith("@@@"));
    EXPECT_FALSE(readBytes(pc(kApril)).startsWith("@@@"));
}

// A sheet count of 99999 is stored as 99 on the PC, and the cycle still ends and copies sheet 3's
// value.
TEST_F(SyncPassTest, HugeSheetCountReadsAs99AndEnds)
{
    writeIni(hh(kApril), "4", {"2-NS=99999", "2=1#######", "2-3=7#######"});
    writeIni(pc(kApril), "4", {"2=1#######"});
    const SyncCycleReport r = cycle();
    ASSERT_FALSE(r.failed());
    EXPECT_EQ(value(pc(kApril), "4", "2-NS"), "99");
    EXPECT_EQ(value(pc(kApril), "4", "2-3"), "7########");
}

TEST_F(SyncPassTest, DeletedValueDisappearsOnBothHandhelds)
{
    // Deleted on the Pocket PC with a record: the PC loses it, then the smartphone copy too.
    writeIni(hh(kApril), "4", {"15=#######"});
    // The deletion record names 15 April and is timestamped after nothing else, so the PC's 120 is
    // cleared instead of being merged back into the empty handheld day.
    writeIni(hh("GlykodoADel.dat"), "Deleted Items", {"2004.04.15-0-2-0=2004.04.15 10:00:00"});
    writeIni(pc(kApril), "4", {"15=120#######"});
    QDir().mkpath(folders.smartphoneFolder);
    writeIni(folders.smartphoneFolder + kApril, "4", {"15=120#######"});
    const SyncCycleReport r = cycle();
    ASSERT_FALSE(r.failed());
    EXPECT_EQ(value(pc(kApril), "4", "15"), "");
    EXPECT_EQ(value(folders.smartphoneFolder + kApril, "4", "15"), "");
    // After an automatic cycle in which the passes ran, the deletion file is gone from both
    // folders.
    EXPECT_TRUE(r.deletionFilesRemoved);
    EXPECT_FALSE(QFileInfo::exists(hh("GlykodoADel.dat")));
    EXPECT_FALSE(QFileInfo::exists(pc("GlykodoADel.dat")));
}

TEST_F(SyncPassTest, DeletionFilesStayWhenAPassCouldNotRunOrTheCycleWasManual)
{
    writeIni(pc("GlykodoADel.dat"), "Deleted Items", {"2004.04.15-0-2-0=2004.04.15 10:00:00"});
    // The deletion file is on the PC side only.
    writeIni(pc(kApril), "4", {"15=#######"});
    // Manual cycles never remove them.
    EXPECT_FALSE(cycle(true).deletionFilesRemoved);
    EXPECT_TRUE(QFileInfo::exists(pc("GlykodoADel.dat")));
    // A chosen handheld folder that is missing: the pass cannot run, the records stay.
    QDir(folders.handheldFolder).removeRecursively();
    const SyncCycleReport r = cycle();
    // With the handheld folder gone the Pocket PC pass reports it did not run, and deletion files
    // are kept whenever a pass could not run.
    EXPECT_FALSE(r.pocketPc.ran);
    EXPECT_FALSE(r.deletionFilesRemoved);
    EXPECT_TRUE(QFileInfo::exists(pc("GlykodoADel.dat")));
}

TEST_F(SyncPassTest, QuickScanTakesRecentMonthsAndMonthsNamedByDeletions)
{
    // March, January and December 2003 exist only on the handheld; each section is the month
    // number taken from the name.
    for (const char *m : {"2003-12", "2004-01", "2004-03"})
        writeIni(hh(QStringLiteral("GlykodoData%1.dat").arg(m)), QString::number(QString(m).right(2).toInt()),
                 {"1=5#######"});
    // Only the first line is a usable record, naming January; the other three lines are malformed
    // and must be skipped without failing the scan.
    writeIni(pc("GlykodoADel.dat"), "Deleted Items",
             {"2004.01.03-0-2-0=2004.01.03 10:00:00", "garbage line", "x=y", "2004.99.99-0-0=1"});
    // April 2004 with three recent months: February on, plus January, which a record names.
    const SyncCycleReport r = cycle(false, SyncScan::Quick);
    EXPECT_EQ(lines(r.pocketPc), (QStringList{"pocketpc GlykodoData2004-01.dat handheld->pc",
                                              "pocketpc GlykodoData2004-03.dat handheld->pc"}));
    // The full cycle lists only December, because January and March were recorded by the quick
    // cycle and are unchanged.
    const SyncCycleReport full = cycle(false, SyncScan::Full);
    EXPECT_EQ(lines(full.pocketPc), QStringList{"pocketpc GlykodoData2003-12.dat handheld->pc"});
}

// Both profiles carry LastUpd, and the handheld's is a day newer, so its copy goes to the PC as a
// desktop file, Weight section included. The PC's own Datenverzeichnis and Datenverzeichnis-Home
// keep their values and override the handheld's path.
TEST_F(SyncPassTest, ProfileByStampsKeepsThePcsOwnHandheldFolder)
{
    writeIni(pc("GlykodoProfile.dat"), "CE-Sync",
             {"LastUpd=2004.04.01 10:00:00", "Datenverzeichnis=/pc/ppc", "Datenverzeichnis-Home=/pc/home"});
    writeBytes(
        hh("GlykodoProfile.dat"),
        EncodeHandheldText("[Ce-Sync]\r\nLastUpd=2004.04.02 10:00:00\r\nDatenverzeichnis=\\Storage\\x\r\n"
                           "[Weight]\r\nCurrent=70\r\n"));
    const SyncCycleReport r = cycle();
    EXPECT_EQ(lines(r.pocketPc), QStringList{"pocketpc GlykodoProfile.dat handheld->pc"});
    EXPECT_FALSE(readBytes(pc("GlykodoProfile.dat")).startsWith("@@@"));
    // The PC file was written with section "CE-Sync" and is read back here under the handheld's
    // "Ce-Sync".
    EXPECT_EQ(value(pc("GlykodoProfile.dat"), "Ce-Sync", "Datenverzeichnis"), "/pc/ppc");
    EXPECT_EQ(value(pc("GlykodoProfile.dat"), "Ce-Sync", "Datenverzeichnis-Home"), "/pc/home");
    EXPECT_EQ(value(pc("GlykodoProfile.dat"), "Weight", "Current"), "70");
    EXPECT_EQ(syncLog(), QStringList{"Profile-data Ce->PC"});
}

// The profiles have no LastUpd, so the PC's profile wins even though both differ. The pump file
// exists on both sides and goes by modification time, so the handheld copy, touched 60 seconds
// ahead, wins. The lab file exists only on the handheld and is copied over.
TEST_F(SyncPassTest, ProfilesWithoutStampsPcWinsAndWholeFilesByTime)
{
    writeIni(pc("GlykodoProfile.dat"), "Weight", {"Current=80"});
    writeIni(hh("GlykodoProfile.dat"), "Weight", {"Current=81"});
    writeIni(pc("GlykodoPump.dat"), "Pump", {"Type=A"});
    writeIni(hh("GlykodoPump.dat"), "Pump", {"Type=B"});
    touch(hh("GlykodoPump.dat"), 60);
    writeIni(hh("GlykodoLab.dat"), "Lab", {"n=1"});
    const SyncCycleReport r = cycle();
    EXPECT_EQ(lines(r.pocketPc),
              (QStringList{"pocketpc GlykodoLab.dat handheld->pc", "pocketpc GlykodoProfile.dat pc->handheld",
                           "pocketpc GlykodoPump.dat handheld->pc"}));
    EXPECT_EQ(value(hh("GlykodoProfile.dat"), "Weight", "Current"), "80");
    EXPECT_EQ(value(pc("GlykodoPump.dat"), "Pump", "Type"), "B");
    EXPECT_EQ(value(pc("GlykodoLab.dat"), "Lab", "n"), "1");
    // Each whole-file copy writes one log line naming the data and its direction, in file-name
    // order.
    EXPECT_EQ(syncLog(), (QStringList{"Lab-data Ce->PC", "Profile-data PC->Ce", "Pump-data Ce->PC"}));
}

TEST_F(SyncPassTest, WriteFailureMidMonthChangesNothingAndALaterCycleFinishes)
{
    writeIni(hh("GlykodoData2004-03.dat"), "3", {"5=111#######", "5-LastUpd=2004.03.05 10:00:00"});
    writeIni(pc("GlykodoData2004-03.dat"), "3", {"5=#222######", "5-LastUpd=2004.03.05 09:00:00"});
    writeIni(hh(kApril), "4", {"5=333#######", "20=7#######"});
    writeIni(pc(kApril), "4", {"5=#444######"});
    writeIni(hh("GlykodoADel.dat"), "Deleted Items", {"2004.04.01-0-2-0=2004.04.01 10:00:00"});
    // Snapshots of April on both sides, to prove later that the failed month is byte-identical.
    const QByteArray hhApril = readBytes(hh(kApril)), pcApril = readBytes(pc(kApril));

    // The disk fills up in the middle of April (after day 10 was merged).
    SyncRequest req;
    req.scan = SyncScan::Full;
    req.settleMs = 0;
    SyncHooks hooks;
    QString current;
    int days = 0;
    // The comma operator sets both: each new status names the month being worked on and restarts
    // the day count.
    hooks.status = [&](int, const QString &arg) { current = arg, days = 0; };
    // On the tenth processEvents call during April, all cIniFile writes start failing; March was
    // handled earlier and is unaffected.
    hooks.processEvents = [&] {
        if (current == "04-2004" && ++days == 10)
            cIniFile::SetFailWrites(true);
    };
    HandheldSync sync;
    SyncCycleReport r = sync.runCycle(folders, req, hooks);
    // Writes are switched back on at once so the assertions below and the next cycle can write.
    cIniFile::SetFailWrites(false);
    ASSERT_TRUE(r.failed());
    EXPECT_FALSE(r.error().isEmpty());
    // March finished before and keeps its merge, records and log line; April is untouched.
    EXPECT_EQ(lines(r.pocketPc), QStringList{"pocketpc GlykodoData2004-03.dat merged"});
    EXPECT_EQ(value(pc("GlykodoData2004-03.dat"), "3", "5"), "111#222#######");
    EXPECT_FALSE(record("GlykodoData2004-03.dat").isEmpty());
    EXPECT_TRUE(record(kApril).isEmpty());
    EXPECT_TRUE(record(kApril + "-PC").isEmpty());
    EXPECT_EQ(readBytes(hh(kApril)), hhApril);
    EXPECT_EQ(readBytes(pc(kApril)), pcApril);
    // Its log line is what the pass appends (the full disk refuses that write as well here).
    EXPECT_EQ(r.pocketPc.log, QStringList{"05.03: PC++Ce, merged (previous-PC=#222######, -Ce=111#######)"});
    // The failure stops the cycle before the smartphone pass, and the deletion file stays because
    // a pass did not finish.
    EXPECT_FALSE(r.smartphone.ran);
    EXPECT_FALSE(r.deletionFilesRemoved);
    EXPECT_TRUE(QFileInfo::exists(hh("GlykodoADel.dat")));

    // The next cycle picks April up again and completes.
    const SyncCycleReport next = cycle();
    ASSERT_FALSE(next.failed());
    EXPECT_EQ(lines(next.pocketPc), QStringList{"pocketpc GlykodoData2004-04.dat merged"});
    EXPECT_EQ(value(pc(kApril), "4", "5"), "333#444#######");
    EXPECT_EQ(value(hh(kApril), "4", "5"), "333#444#######");
    EXPECT_EQ(value(pc(kApril), "4", "20"), "7########");
    // This cycle completes every pass, so the deletion file from the failed cycle is removed now.
    EXPECT_TRUE(next.deletionFilesRemoved);
}

TEST_F(SyncPassTest, EveryWriteFailingLeavesEveryFileAsItWas)
{
    writeIni(hh(kApril), "4", {"5=333#######"});
    writeIni(pc(kApril), "4", {"5=#444######"});
    writeIni(pc("GlykodoPump.dat"), "Pump", {"Type=A"});
    const QByteArray a = readBytes(hh(kApril)), b = readBytes(pc(kApril));
    // The write failure is scoped to this block so the file reads below run with normal IO.
    SyncCycleReport r;
    {
        ScopedWriteFailure fail;
        r = cycle();
    }
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(readBytes(hh(kApril)), a);
    EXPECT_EQ(readBytes(pc(kApril)), b);
    // The pump file exists only on the PC; the failed copy must leave no partial file on the
    // handheld.
    EXPECT_FALSE(QFileInfo::exists(hh("GlykodoPump.dat")));
}

// The checks show how folders compare. Names match case-insensitively, and a trailing slash is
// optional. A sibling folder whose name merely starts with the same text ("DataPPC" against
// "Data") is not inside it. An empty folder contains nothing.
TEST(SyncPaths, InsideFolderComparesWholeComponents)
{
    EXPECT_TRUE(IsInsideFolder("/x/Data/a.dat", "/x/Data/"));
    EXPECT_TRUE(IsInsideFolder("/x/data/P/a.dat", "/x/Data"));
    EXPECT_FALSE(IsInsideFolder("/x/DataPPC/a.dat", "/x/Data/"));
    EXPECT_FALSE(IsInsideFolder("/x/a.dat", ""));
}
