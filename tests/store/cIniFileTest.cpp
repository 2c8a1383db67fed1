/*
 * Tests cIniFile, which reads and writes sectioned key=value files. Lookups ignore case and take
 * the first occurrence. Desktop writes go out as CR LF text in cp1252, placed like the platform
 * writer. A batch defers the write until CommitBatch, and a failed write leaves both the file and
 * the cached values unchanged. Files that start with the "@@@" marker hold 16-bit text: they are
 * edited in place outside the data root but rewritten as desktop files inside it. SetUp points the
 * program folder at a fresh temporary folder.
 */
#include "store/cIniFile.h"

#include "common/TestSeams.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Returns an empty array when the file cannot be opened.
QByteArray readBytes(const QString &p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void writeBytes(const QString &p, const QByteArray &b)
{
    // Parent folders are created first, so paths such as "out/x.dat" work.
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}
// Handheld layout: "@@@" then the text as 16-bit little-endian units.
QByteArray handheld(const QByteArray &ascii, bool trailingCrLf = false)
{
    // Only the text is widened, and the marker stays three single bytes, so "ab" becomes
    // "@@@a\0b\0". Each byte becomes the low half of one unit, which matches the text only for
    // ASCII input.
    QByteArray b = "@@@";
    for (char c : ascii) {
        b.append(c);
        b.append('\0');
    }
    // The optional CR LF goes after the 16-bit text as two single bytes.
    if (trailingCrLf)
        b.append("\r\n");
    return b;
}

class IniTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Paths::SetProgramFolder(dir.path());
    }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    QTemporaryDir dir;
};
} // namespace

// The file mixes lines before any section, section names in other case, an empty value, padded key
// and value, quotes, a repeated key, LF-only lines and a repeated section. The reads show that an
// empty value counts as missing and that padding and quotes are stripped. They also show that the
// first key and the first section win, and that Keys lists each key once, in the file's spelling
// and order.
TEST_F(IniTest, ReadsCaseInsensitivelyAndLikeOtherWriters)
{
    writeBytes(path("a.ini"),
               "junk=1\r\n[EINSTELLUNGEN]\r\nsprache=DE\r\nLeer=\r\n  Key  =  spaced value  \r\n"
               "Quoted=\"with quotes\"\r\nsprache=second\r\n[Other]\nlf=only\n[einstellungen]\r\nx=y\r\n");
    cIniFile ini(path("a.ini"));
    EXPECT_EQ(ini.Load("Einstellungen", "Sprache"), "DE");
    EXPECT_EQ(ini.Load("Einstellungen", "Leer", "dflt"), "dflt");
    EXPECT_EQ(ini.Load("Einstellungen", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.Load("Einstellungen", "key"), "spaced value");
    EXPECT_EQ(ini.Load("Einstellungen", "Quoted"), "with quotes");
    EXPECT_EQ(ini.Load("Other", "lf"), "only");
    EXPECT_EQ(ini.Load("Einstellungen", "x", "first section wins"), "first section wins");
    EXPECT_EQ(ini.Load("NoSection", "junk", "d"), "d");
    EXPECT_EQ(ini.Keys("Einstellungen"), (QStringList{"sprache", "Leer", "Key", "Quoted"}));
}

TEST_F(IniTest, DesktopWritesPlaceKeysLikeThePlatformWriter)
{
    const QString p = path("w.ini");
    writeBytes(p, "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n");
    cIniFile ini(p);
    ini.Save("a", "A", "10");   // replace in place, caller's spelling
    ini.Save("A", "new", "x");  // new key after the last key of its section
    ini.Save("C", "c", 3.5);    // new section at the end; number in the system format
    ini.Save("B", "empty", ""); // an empty value leaves "key="
    // New keys go before the blank line that ends their section, and a new section is preceded by
    // one blank line.
    EXPECT_EQ(readBytes(p),
              QByteArray("[A]\r\nA=10\r\nnew=x\r\n\r\n[B]\r\nb=2\r\nempty=\r\n\r\n[C]\r\nc=3,5\r\n"));
    EXPECT_EQ(ini.Load("C", "c"), "3,5");

    const QString fresh = path("sub/fresh.ini");
    QDir().mkpath(path("sub"));
    cIniFile f(fresh);
    f.Save("S", QString::fromUtf8("Übersicht"), QString::fromUtf8("ä€"));
    // A new file gets no leading blank line, and it stores one cp1252 byte per character.
    EXPECT_EQ(readBytes(fresh), QByteArray("[S]\r\n\xDC"
                                           "bersicht=\xE4\x80\r\n"));
    // Case folding covers non-ASCII letters too.
    EXPECT_EQ(f.Load("S", QString::fromUtf8("übersicht")), QString::fromUtf8("ä€"));
}

TEST_F(IniTest, BatchWritesOnceAndReadsPendingText)
{
    const QString p = path("batch.ini");
    writeBytes(p, "[4]\r\n7=1##\r\n");
    cIniFile ini(p);
    ini.BeginBatch();
    ini.Save("4", "7", "2##");
    ini.Save("4", "7-Bem", "x");
    // Loads during a batch see the pending values.
    EXPECT_EQ(ini.Load("4", "7"), "2##");
    EXPECT_EQ(readBytes(p), QByteArray("[4]\r\n7=1##\r\n")); // nothing written yet
    ini.CommitBatch();
    EXPECT_EQ(readBytes(p), QByteArray("[4]\r\n7=2##\r\n7-Bem=x\r\n"));
}

TEST_F(IniTest, FailedWriteKeepsTheOldFile)
{
    const QString p = path("keep.ini");
    writeBytes(p, "[A]\r\na=1\r\n");
    cIniFile ini(p);
    {
        // While this guard lives, writes fail. The old bytes stay on disk and Load still returns
        // the old value, so the cached text is not updated either.
        ScopedWriteFailure fullDisk;
        ini.Save("A", "a", "2");
    }
    EXPECT_EQ(readBytes(p), QByteArray("[A]\r\na=1\r\n"));
    EXPECT_EQ(ini.Load("A", "a"), "1");
}

TEST_F(IniTest, UnboundStoreRaisesError53)
{
    // A store bound to no file still answers Load with the default, but Save throws IniError 53.
    cIniFile ini;
    EXPECT_EQ(ini.Load("A", "b", "d"), "d");
    try {
        ini.Save("A", "b", "c");
        FAIL() << "no error raised";
    } catch (const IniError &e) {
        EXPECT_EQ(e.number, 53);
        EXPECT_STREQ(e.what(), "File not found");
    }
}

TEST_F(IniTest, HandheldMarkerForms)
{
    const QByteArray text = "[S]\r\nk=v\r\n";
    QByteArray utf16;
    for (char c : QByteArray("@@@") + text) {
        utf16.append(c);
        utf16.append('\0');
    }
    // All four forms count as the 16-bit layout: the text widened, a stray byte before the marker,
    // the marker widened too, and that same form with a little-endian byte order mark.
    const QList<QPair<const char *, QByteArray>> forms = {
        {"case1", handheld(text)},
        {"case2", QByteArray("x") + handheld(text)},
        {"case3", utf16},
        {"case4", QByteArray("\xFF\xFE") + utf16},
    };
    for (const auto &f : forms) {
        const QString p = path(QStringLiteral("out/%1.dat").arg(f.first));
        writeBytes(p, f.second);
        cIniFile ini(p);
        EXPECT_TRUE(ini.IsUnicode()) << f.first;
        EXPECT_EQ(ini.Load("s", "K"), "v") << f.first;
    }
    // Plain 8-bit text after the marker is not taken for the 16-bit layout.
    writeBytes(path("nine.dat"), "@@@[S]k=v");
    EXPECT_FALSE(cIniFile(path("nine.dat")).IsUnicode());
}

TEST_F(IniTest, HandheldEditsInPlaceOutsideTheDataRoot)
{
    const QString p = path("out/h.dat");
    writeBytes(p, handheld("[A]\r\na=1\r\n\r\n[B]\r\nb=2"));
    cIniFile ini(p);
    ini.Save("A", "none", ""); // empty value for a missing key changes nothing
    ini.Save("B", "c", "3");   // last section without a line end: CR LF first
    ini.Save("A", "n", "9");   // before the empty line that separates the sections
    EXPECT_EQ(readBytes(p), handheld("[A]\r\na=1\r\nn=9\r\n\r\n[B]\r\nb=2\r\nc=3\r\n", true));
    ini.Save("C", "x", "1"); // new section: exactly one empty line before it
    EXPECT_EQ(readBytes(p),
              handheld("[A]\r\na=1\r\nn=9\r\n\r\n[B]\r\nb=2\r\nc=3\r\n\r\n[C]\r\nx=1\r\n", true));
    // Reopening shows that the written file is still recognised and readable.
    cIniFile again(p);
    EXPECT_TRUE(again.IsUnicode());
    EXPECT_EQ(again.Load("C", "x"), "1");
    EXPECT_EQ(again.Load("B", "c"), "3");
}

TEST_F(IniTest, HandheldInsideDataRootBecomesDesktopFile)
{
    // Inside the data root, the first save converts the file to the desktop layout.
    const QString p = GetDataRoot() + QStringLiteral("GlykodoData2004-04.dat");
    writeBytes(p, handheld("[4]\r\n7=120#\r\n"));
    cIniFile ini(p);
    ASSERT_TRUE(ini.IsUnicode());
    ini.Save("4", "7-Bem", "ok");
    EXPECT_FALSE(ini.IsUnicode());
    // The rewritten file ends with a blank line after the new key.
    EXPECT_EQ(readBytes(p), QByteArray("[4]\r\n7=120#\r\n7-Bem=ok\r\n\r\n"));
    EXPECT_EQ(ini.Load("4", "7"), "120#");
}

// A handheld copy keeps its characters: "€" and "„" are written as their own 16-bit codes, a
// character cp1252 lacks as "?". A folder whose name only starts like the data root ("DataPPC"
// beside "Data") is not inside it, so its handheld files stay handheld files.
TEST_F(IniTest, HandheldWritesKeepCharactersAndSiblingFoldersStayHandheld)
{
    // cleanPath drops the trailing separator, so appending "PPC/" yields a sibling folder of the
    // data root.
    QString root = QDir::cleanPath(GetDataRoot());
    const QString p = root + QStringLiteral("PPC/GlykodoData2004-04.dat");
    writeBytes(p, handheld("[4]\r\n7=120#\r\n"));
    cIniFile ini(p);
    ASSERT_TRUE(ini.IsUnicode());
    ini.Save("4", "7-Bem", QString::fromUtf8("5 € „gut“ →"));
    EXPECT_TRUE(ini.IsUnicode()) << "outside the data root the file keeps its layout";
    const QByteArray bytes = readBytes(p);
    EXPECT_TRUE(bytes.startsWith("@@@"));
    EXPECT_TRUE(bytes.contains(QByteArray("\xAC\x20", 2))) << "the euro sign as U+20AC";
    cIniFile again(p);
    EXPECT_EQ(again.Load("4", "7-Bem"), QString::fromUtf8("5 € „gut“ ?"));
}

TEST_F(IniTest, OfflineAndCachedReads)
{
    cIniFile ini;
    ini.setOffline(true);
    // Offline mode works on a string in memory, whose last line here has no line end.
    ini.setIniContent("[Version]\r\nLangVer=2.0.5\r\n[Last]\r\nend=tail");
    EXPECT_EQ(ini.Load("version", "langver"), "2.0.5");
    EXPECT_EQ(ini.Load("Last", "end"), "tail");
    ini.Save("Last", "more", "1");
    // Save edits that string and adds the missing line end after "tail" before the new key. It
    // raises no error, where an unbound store would throw 53.
    EXPECT_EQ(ini.IniContent(), "[Version]\r\nLangVer=2.0.5\r\n[Last]\r\nend=tail\r\nmore=1\r\n");
    EXPECT_EQ(ini.Load("Last", "more"), "1");
}

TEST_F(IniTest, RemoveKeyAndSection)
{
    const QString p = path("lang.txt");
    writeBytes(p, "[Languagetext]\r\n1=a\r\n[MustReview]\r\n15=-1\r\n5=-1\r\n[Z]\r\nz=1\r\n");
    cIniFile ini(p);
    // Only the exact key is removed: "15" survives the removal of "5".
    ini.RemoveKey("MustReview", "5");
    EXPECT_EQ(readBytes(p), QByteArray("[Languagetext]\r\n1=a\r\n[MustReview]\r\n15=-1\r\n[Z]\r\nz=1\r\n"));
    // A missing section is ignored without error.
    ini.RemoveKey("Missing", "1");
    // RemoveSection deletes the header and its lines up to the next section.
    ini.RemoveSection("MustReview");
    EXPECT_EQ(readBytes(p), QByteArray("[Languagetext]\r\n1=a\r\n[Z]\r\nz=1\r\n"));
    ini.RemoveSection("Languagetext");
    EXPECT_EQ(readBytes(p), QByteArray("[Z]\r\nz=1\r\n"));
}

TEST_F(IniTest, BrokenFilesNeverBreakReadsOrWrites)
{
    QByteArray garbage;
    // Multiplying by an odd number modulo 256 cycles through all byte values, giving 70000 bytes
    // that are not text.
    for (int i = 0; i < 70000; ++i)
        garbage.append(char((i * 7919) % 256));
    QByteArray big = "[S]\r\n";
    for (int i = 0; i < 100000; ++i)
        big += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + (i % 3 ? "\r\n" : "\n");
    const QList<QPair<const char *, QByteArray>> files = {
        {"garbage", garbage},
        {"nul", QByteArray("[S]\r\na=1\0\0b=2\r\nc=3\r\n", 21)},
        {"noeol", QByteArray("[S] a=1 b=2")},
        {"bigsection", big},
        {"mixed", QByteArray("[S]\ra=1\r\nb=2\nc=3\r\n")},
    };
    // Each broken file must survive a read and a write, and the written key must be readable
    // afterwards.
    for (const auto &f : files) {
        const QString p = path(QString::fromLatin1(f.first));
        writeBytes(p, f.second);
        cIniFile ini(p);
        ini.Load("S", "a", "d");
        ini.Save("S", "written", "yes");
        EXPECT_EQ(ini.Load("S", "written"), "yes") << f.first;
    }
    // New readers show that the large and mixed files still give keys from their end and middle
    // after the write.
    cIniFile big2(path("bigsection"));
    EXPECT_EQ(big2.Load("S", "k99999"), "99999");
    EXPECT_EQ(big2.Load("S", "k4"), "4");
    cIniFile mixed(path("mixed"));
    EXPECT_EQ(mixed.Load("S", "c"), "3");
}

// The 31 comment lines hold about 12,700 characters, over 25,000 bytes in the 16-bit layout,
// before the key "31". The read must reach that key and must not stop at "31-Bem", which begins
// the same way.
TEST_F(IniTest, LongHandheldSectionsAreReadWhole)
{
    QByteArray text = "[4]\r\n";
    for (int d = 1; d <= 31; ++d)
        text += QByteArray::number(d) + "-Bem=" + QByteArray(400, 'x') + "\r\n";
    text += "31=120#\r\n";
    const QString p = path("out/long.dat");
    writeBytes(p, handheld(text));
    cIniFile ini(p);
    ASSERT_TRUE(ini.IsUnicode());
    EXPECT_EQ(ini.Load("4", "31"), "120#");
}

// The reader works on the file's bytes; these cases pin the text rules it must keep: blanks by
// their character (cp1252 NBSP is one, its ellipsis byte is not), cp1252 letters, case without
// regard to spelling, the 9999-character value limit, other code pages, and the first
// occurrence winning whichever order keys are asked in.
TEST_F(IniTest, ByteReaderKeepsTheTextRules)
{
    // 12000 characters, of which Load returns only the first 9999.
    const QByteArray longValue(12000, 'v');
    // The header is padded inside and outside its brackets, and NBSP bytes surround the first key
    // and value.
    writeBytes(path("rules.ini"),
               "  [ Sect ]  \r\n\xA0nbsp\xA0=\xA0value\xA0\r\nellipsis=abc\x85\r\neuro=5\x80\r\n"
               "Zeiten=07:00#\r\n\xDC"
               "berschrift-L\xE4nge=lang\r\nlong=" +
                   longValue +
                   "\r\n"
                   "a=1\r\nb=2\r\na=3\r\nBolus=4\r\nkalium=5\r\n[Other]\r\na=other\r\n");
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"sect", "nbsp", "value"},
        {"Sect", "ellipsis", "abc\u2026"},
        {"SECT", "euro", "5\u20AC"},
        {"Sect", "zEITEN", "07:00#"},
        {"Sect", "\u00FCBERSCHRIFT-L\u00C4NGE", "lang"},
        {"Sect", "b", "2"},
        {"Sect", "a", "1"},
        {"Other", "a", "other"},
        {"Sect", "b", "2"},
        {"Sect", " a ", "1"},
        {"Sect", "Bolu\u017F", "4"}, // long s and Kelvin sign fold into ASCII letters
        {"Sect", "\u212Aalium", "5"},
    };
    cIniFile ini(path("rules.ini"));
    for (const Case &c : cases)
        EXPECT_EQ(ini.Load(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expected))
            << c.key;
    EXPECT_EQ(ini.Load("Sect", "long").size(), 9999);

    // A language file in a code page of its own: Cyrillic key and value, any case.
    writeBytes(path("ru.txt"), "[Texte]\r\n\xCA\xEB\xFE\xF7 = \xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n");
    cIniFile ru(path("ru.txt"));
    // With code page 1251 set, the key matches in any case, and Keys returns the file's spelling.
    ru.setCodePage(1251);
    EXPECT_EQ(ru.Load("texte", QString::fromUtf8("КЛЮЧ")), QString::fromUtf8("значение"));
    EXPECT_EQ(ru.Keys("Texte"), QStringList{QString::fromUtf8("Ключ")});
}
