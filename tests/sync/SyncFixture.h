/*
 * Runs each sync test in a fresh temporary folder. SetUp points the program folder at it, resets
 * the settings store, creates the data root and makes it the data directory. It then fills a
 * SyncFolders with that data directory, a DataPPC handheld folder, and the smartphone, program and
 * data-root folders. The helpers build paths in either folder, write desktop or handheld INI
 * files, read single values back and move modification times forward. Tests then run one
 * HandheldSync cycle with no settle delay and read its report and the sync log from the program
 * folder. SetUp must run before any helper, since the folder paths are empty until then.
 */
#pragma once
// A program folder with its data folder, a Pocket PC folder beside it and the clock fixed in
// April 2004: the base of the sync tests.
#include "common/TestSeams.h"
#include "store/CodePage.h"
#include "store/MonthFile.h"
#include "store/Settings.h"
#include "store/mGlobSub.h"
#include "sync/HandheldSync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// PrintTo sits in Qt's namespace so gtest finds it by argument-dependent lookup and prints QString
// values in failure messages as quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

class SyncFixture : public ::testing::Test
{
  protected:
    // The steps run in order: the program folder first, then the settings reset, then the data
    // root is created before it becomes the data directory, and the SyncFolders fields are copied
    // last from the Paths values this leaves.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Paths::SetProgramFolder(tmp.path());
        ResetSettingsStore();
        QDir().mkpath(Paths::GetDataRoot());
        Paths::SetDataDirectory(Paths::GetDataRoot());
        // The shared Settings object is cleared here as well, so default times from an earlier
        // test in the same process do not carry over.
        Settings().defaultTimes.clear();
        folders.dataDirectory = Paths::DataDirectory();
        // The trailing slash lets hh() join file names by plain concatenation.
        folders.handheldFolder = tmp.path() + QStringLiteral("/DataPPC/");
        QDir().mkpath(folders.handheldFolder);
        folders.smartphoneFolder = Paths::SmartphoneFolder();
        folders.programFolder = Paths::ProgramFolder();
        folders.dataRoot = Paths::GetDataRoot();
    }
    // The clock is pinned at noon on 20 April 2004, so the current month is April (kApril in the
    // tests) and a quick scan counts its recent months from here.
    ScopedClock clock{QDateTime(QDate(2004, 4, 20), QTime(12, 0, 0))};
    QTemporaryDir tmp;
    SyncFolders folders;

    QString pc(const QString &name) const { return folders.dataDirectory + name; }
    // Plain concatenation; it relies on the folder string ending in a separator, as set in SetUp.
    QString hh(const QString &name) const { return folders.handheldFolder + name; }

    // Returns an empty array for a missing or unreadable file, so tests can compare bytes or check
    // a prefix without checking existence first.
    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Parent folders are created first, so a file can go into a folder that does not exist yet; a
    // failed open ends only this helper, not the test.
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A desktop INI file of one section from "key=value" lines.
    static void writeIni(const QString &path, const QString &section, const QStringList &lines)
    {
        // The text is a section header, the lines, and a final CRLF, all with CRLF endings,
        // encoded through CodePage as a desktop file.
        writeBytes(path, CodePage::encode(QStringLiteral("[%1]\r\n").arg(section) +
                                          lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    // The same in the handheld layout ("@@@" + UTF-16LE).
    static void writeHandheldIni(const QString &path, const QString &section, const QStringList &lines)
    {
        writeBytes(path, EncodeHandheldText(QStringLiteral("[%1]\r\n").arg(section) +
                                            lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    // Values are read through MonthFileReader, so tests see them as the store decodes them,
    // whichever layout the file has.
    static QString value(const QString &path, const QString &section, const QString &key)
    {
        return MonthFileReader(path, section).value(key);
    }
    // Sets a file's modification time some seconds past the present, so the next pass sees a change.
    static void touch(const QString &path, int seconds)
    {
        QFile f(path);
        // The file must be opened for setFileTime to apply; a positive seconds value puts the
        // modification time ahead of the present.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime);
    }
    // Each call uses a new HandheldSync, so between cycles only the files and the stored records
    // carry over. By default the cycle is automatic and scans fully; settleMs 0 removes the wait
    // before the passes.
    SyncCycleReport cycle(bool manual = false, SyncScan scan = SyncScan::Full)
    {
        SyncRequest r;
        r.manual = manual;
        r.scan = scan;
        r.settleMs = 0;
        HandheldSync s;
        return s.runCycle(folders, r);
    }
    QStringList syncLog() const
    {
        // The log is decoded from GlykodoSync.log and split on CRLF, and the empty piece after the
        // final CRLF is dropped. A missing log decodes to an empty string, which splits into one
        // empty piece, which is removed, so the result is an empty list.
        QString t = CodePage::decode(readBytes(folders.programFolder + QStringLiteral("GlykodoSync.log")));
        QStringList l = t.split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
};
