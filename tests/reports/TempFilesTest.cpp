// cTempFiles: exclusive files in one per-user folder, the deletion list and what it refuses.
#include "reports/cTempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Each test gets a fresh temporary directory, and both the registry file and the base folder live
// inside it.
class TempFilesTest : public ::testing::Test
{
  protected:
    QTemporaryDir tmp;
    QString registry() const { return tmp.filePath(QStringLiteral("config/Glykodo/registry.ini")); }
    QString base() const { return tmp.filePath(QStringLiteral("tmp")); }
    // The per-user folder the class is expected to use, with a trailing slash. chopped(1) gives
    // the path of the folder itself.
    QString folder() const { return base() + QStringLiteral("/glykodo-%1/").arg(::getuid()); }
    QByteArray registryText() const
    {
        QFile f(registry());
        // A missing registry reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeRegistry(const QByteArray &text) const
    {
        QDir().mkpath(QFileInfo(registry()).path());
        QFile f(registry());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Only the base is made; making the per-user folder is left to cTempFiles.
    void SetUp() override { QDir().mkpath(base()); }
};

TEST_F(TempFilesTest, FilesAreMadeInTheOwnFolderAndDeletedAtTheEnd)
{
    // A foreign section that must survive every rewrite of the list.
    writeRegistry("[Other]\nKeep=1\n");
    QString a, b, c;
    {
        cTempFiles t(registry(), base());
        a = t.GetTempFile(QStringLiteral("rtf"), true);
        // An extension with path characters falls back to .tmp, and the file still lands in the
        // folder.
        b = t.GetTempFile(QStringLiteral("../x"), true);
        // With false, c is not listed, so the end of the scope leaves it in place.
        c = t.GetTempFile(QStringLiteral("csv"), false);
        ASSERT_FALSE(a.isEmpty()) << t.LastError().toStdString();
        EXPECT_TRUE(a.startsWith(folder() + QStringLiteral("~Orv")));
        EXPECT_TRUE(a.endsWith(QStringLiteral(".rtf")));
        EXPECT_TRUE(b.startsWith(folder()) && b.endsWith(QStringLiteral(".tmp"))) << b.toStdString();
        EXPECT_NE(a, b);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &st), 0);
        // The folder is private to the user, with mode 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Only a and b are listed. They are numbered from 1, Anzahl holds the count, and the
        // section comes after the foreign one.
        EXPECT_EQ(registryText(), "[Other]\nKeep=1\n[Orv\\TempFilesToBeDeleted]\nAnzahl=2\n1=" + a.toUtf8() +
                                      "\n2=" + b.toUtf8() + "\n");
        // A viewer still holds b.
        QFile lock(folder() + QStringLiteral(".~lock.") + QFileInfo(b).fileName() + QLatin1Char('#'));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    }
    // Leaving the scope deletes a. b is kept because of its lock file and stays listed, renumbered
    // as entry 1.
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(c));
    EXPECT_EQ(registryText(),
              "[Other]\nKeep=1\n[Orv\\TempFilesToBeDeleted]\nAnzahl=1\n1=" + b.toUtf8() + "\n");
    // Once the viewer let go, a later end deletes it.
    QFile::remove(folder() + QStringLiteral(".~lock.") + QFileInfo(b).fileName() + QLatin1Char('#'));
    cTempFiles(registry(), base()).DeleteRegistered();
    EXPECT_FALSE(QFileInfo::exists(b));
    // With the list empty the whole section goes, and the foreign section stays.
    EXPECT_EQ(registryText(), "[Other]\nKeep=1\n");
}

TEST_F(TempFilesTest, ListedFilesOutsideTheFolderAreNeverTouched)
{
    const QString victim = tmp.filePath(QStringLiteral("victim.txt"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.close();
    QDir().mkpath(folder());
    const QString dirInFolder = folder() + QStringLiteral("~Orvdir");
    QDir().mkpath(dirInFolder);
    const QString linkInFolder = folder() + QStringLiteral("~Orvlink");
    ASSERT_TRUE(QFile::link(victim, linkInFolder));
    // Five entries: two outside the folder, one that leads out of it through .., a directory in it
    // and a symlink in it.
    writeRegistry("[Orv\\TempFilesToBeDeleted]\nAnzahl=5\n1=/etc/passwd\n2=" + victim.toUtf8() +
                  "\n3=" + folder().toUtf8() + "../victim.txt\n4=" + dirInFolder.toUtf8() +
                  "\n5=" + linkInFolder.toUtf8() + "\n");
    EXPECT_EQ(cTempFiles(registry(), base()).DeleteRegistered(), 0);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/etc/passwd")));
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo(dirInFolder).isDir());
    EXPECT_TRUE(QFileInfo(linkInFolder).isSymLink());
    // None of them is deleted, yet the list is dropped.
    EXPECT_EQ(registryText(), QByteArray());
}

TEST_F(TempFilesTest, AHugeListIsCutAndStillWorks)
{
    QByteArray text = "[Orv\\TempFilesToBeDeleted]\nAnzahl=1000000\n";
    for (int i = 1; i <= 1000000; ++i)
        text += QByteArray::number(i) + "=/x\n";
    writeRegistry(text);
    cTempFiles t(registry(), base());
    const QString a = t.GetTempFile(QStringLiteral("txt"), true);
    ASSERT_FALSE(a.isEmpty());
    // Rewriting the list for the new file cuts the million entries, so the file stays under 100000
    // bytes and still holds the new name.
    EXPECT_LT(registryText().size(), 100000);
    EXPECT_TRUE(registryText().contains(a.toUtf8()));
}

TEST_F(TempFilesTest, AFolderThatIsNotOursIsRefused)
{
    // A link planted where the folder belongs.
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // folder().chopped(1) names the folder itself without the slash, so the link stands where the
    // folder belongs.
    ASSERT_TRUE(QFile::link(elsewhere, folder().chopped(1)));
    cTempFiles t(registry(), base());
    EXPECT_TRUE(t.GetTempFile(QStringLiteral("rtf"), true).isEmpty());
    EXPECT_FALSE(t.LastError().isEmpty());
    // Nothing is made through the link.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    // A file there instead of a folder.
    QFile::remove(folder().chopped(1));
    QFile file(folder().chopped(1));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    cTempFiles t2(registry(), base());
    // A plain file in place of the folder is refused as well.
    EXPECT_TRUE(t2.GetTempFile(QStringLiteral("rtf"), false).isEmpty());
}

TEST_F(TempFilesTest, TemporaryFolderWithUmlautsAndOwnPrefix)
{
    const QString umlauts = tmp.filePath(QStringLiteral("Tempö Ärger"));
    QDir().mkpath(umlauts);
    cTempFiles t(registry(), umlauts);
    // The path parts are stripped from the prefix, which leaves Report.
    t.setPrefixForTempFiles(QStringLiteral("Rep/../ort"));
    EXPECT_EQ(t.PrefixForTempFiles(), QStringLiteral("Report"));
    const QString a = t.GetTempFile(QStringLiteral("html"), true);
    ASSERT_FALSE(a.isEmpty()) << t.LastError().toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("Tempö Ärger/glykodo-")));
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("~Report")));
    EXPECT_EQ(t.DeleteRegistered(), 0);
    EXPECT_FALSE(QFileInfo::exists(a));
}

} // namespace
