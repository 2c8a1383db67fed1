// A text with line breaks must never break the INI file it is written to: remarks keep their
// lines as "||", single-line values lose CR and LF, and the store itself never writes either
// inside a value. Checked through every writer of the store.
#include "DiaryFixture.h"
#include "common/TestSeams.h"
#include "store/DayGrid.h"
#include "store/MonthFile.h"
#include "store/Profile.h"
#include "store/StoredText.h"

#include <QSet>

namespace
{
const QDate kDay(2004, 4, 7);

// The file's lines as (section, key) pairs; fails the test on a line that is neither a
// header, empty nor key=value, and on any CR or LF that does not end a CR LF line.
QSet<QString> keysOf(const QByteArray &bytes)
{
    QSet<QString> keys;
    const QString text = CodePage::decode(bytes);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QString section;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        EXPECT_FALSE(HasLineBreak(l)) << "bare line break in line " << i;
        if (l.isEmpty())
            continue;
        if (l.startsWith(QLatin1Char('[')) && l.endsWith(QLatin1Char(']'))) {
            section = l.mid(1, l.size() - 2).toLower();
            EXPECT_FALSE(keys.contains(QLatin1Char('[') + section))
                << "second section " << section.toStdString();
            keys.insert(QLatin1Char('[') + section);
            continue;
        }
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        EXPECT_GT(eq, 0) << "not a key line: " << l.toStdString();
        if (eq > 0)
            keys.insert(section + QLatin1Char('/') + l.left(eq).toLower());
    }
    return keys;
}

QSet<QString> dayKeys(const QStringList &suffixes, const QString &base = QStringLiteral("7"))
{
    QSet<QString> s;
    for (const QString &x : suffixes)
        s.insert(QStringLiteral("4/") + base + x.toLower());
    return s;
}

struct RemarkCase {
    const char *name;
    QString remark;   // as typed
    QString readBack; // as the day sheet shows it afterwards
};

QVector<RemarkCase> remarkCases()
{
    const QString longPlain(9999, QLatin1Char('a'));
    // 9999 characters whose one line break grows to "||": the value is stored whole (10000
    // characters) and reads back as its first 9999, so the last "b" is cut off.
    const QString grows =
        QString(4998, QLatin1Char('a')) + QLatin1Char('\n') + QString(5000, QLatin1Char('b'));
    return {
        {"CR LF", QStringLiteral("eins\r\n[5]\r\nx=y"), QStringLiteral("eins\n[5]\nx=y")},
        {"lone CR", QStringLiteral("eins\r[5]\rzwei"), QStringLiteral("eins\n[5]\nzwei")},
        {"lone LF", QStringLiteral("eins\nx=y\n#"), QStringLiteral("eins\nx=y\n#")},
        {"mixed", QStringLiteral("a\r\n\rb\n\nc"), QStringLiteral("a\n\nb\n\nc")},
        {"section text", QStringLiteral("[5]"), QStringLiteral("[5]")},
        {"key text", QStringLiteral("x=y"), QStringLiteral("x=y")},
        {"hash", QStringLiteral("#"), QStringLiteral("#")},
        {"9999 characters", longPlain, longPlain},
        {"grows past 9999", grows,
         QString(4998, QLatin1Char('a')) + QLatin1Char('\n') + QString(4999, QLatin1Char('b'))},
    };
}

class LineBreakWriteTest : public DiaryFixture
{
  protected:
    // A desktop file's bytes; a handheld file's text in desktop bytes, without the one 16-bit
    // unit its closing single-byte CR LF decodes to.
    static QByteArray textOf(const QString &path, bool handheld)
    {
        if (!handheld)
            return readBytes(path);
        QString t = DecodeIniBytes(readBytes(path));
        if (t.endsWith(QChar(0x0A0D)))
            t.chop(1);
        return CodePage::encode(t);
    }
    QString april() const { return dataPath(QStringLiteral("GlykodoData2004-04.dat")); }
    // Another day of the month, which no write may touch.
    void seed()
    {
        writeBytes(april(), crlf(QStringLiteral("[4]\n6=110########\n6-Bem=alt||zwei\n6-NS=0\n")));
    }
    QString storedRemark(const QString &key = QStringLiteral("7-Bem")) const
    {
        return MonthFileReader(april(), QStringLiteral("4")).value(key);
    }
    // The key's line holds the whole value (also beyond 9999 characters), and the store reads
    // its first 9999 characters. Compared without printing values of 10000 characters.
    void expectStored(const QString &key, const QString &value)
    {
        const QByteArray line = "\r\n" + CodePage::encode(key + QLatin1Char('=') + value) + "\r\n";
        EXPECT_TRUE(readBytes(april()).contains(line)) << key.toStdString();
        EXPECT_TRUE(storedRemark(key) == value.left(9999)) << key.toStdString();
    }
    void expectOtherDayKept()
    {
        const MonthFileReader r(april(), QStringLiteral("4"));
        EXPECT_EQ(r.value(QStringLiteral("6")), QStringLiteral("110########"));
        EXPECT_EQ(r.value(QStringLiteral("6-Bem")), QStringLiteral("alt||zwei"));
    }
};
} // namespace

TEST_F(LineBreakWriteTest, StoredTextRules)
{
    EXPECT_EQ(MultiLineForStore(QStringLiteral("a\r\nb\rc\nd")), QStringLiteral("a||b||c||d"));
    EXPECT_EQ(MultiLineForStore(QStringLiteral("\r\n\n\r")), QStringLiteral("||||||"));
    EXPECT_EQ(MultiLineFromStore(QStringLiteral("a||b||||c")), QStringLiteral("a\nb\n\nc"));
    EXPECT_EQ(SingleLineForStore(QStringLiteral("1\r\n2\r3\n")), QStringLiteral("123"));
    EXPECT_EQ(SingleLineForStore(QStringLiteral("a||b")), QStringLiteral("a||b"));
}

TEST_F(LineBreakWriteTest, SaveDayStoresEveryRemarkOnOneLine)
{
    const QSet<QString> written = dayKeys(
        {QStringLiteral("-NS"), QStringLiteral("-Zeiten"), QStringLiteral("-Aceton"), QStringLiteral("-BE"),
         QStringLiteral("-Bolus"), QStringLiteral("-Basis"), QStringLiteral("-Bem"),
         QStringLiteral("-Blutdruck"), QString(), QStringLiteral("-LastUpd")});
    for (const RemarkCase &c : remarkCases()) {
        SCOPED_TRACE(c.name);
        seed();
        const QSet<QString> before = keysOf(readBytes(april()));
        DaySheetState state;
        state.date = kDay;
        LoadDay(state);
        state.remark = c.remark;
        state.rows[RowGlucose][0] = QStringLiteral("120");
        ASSERT_TRUE(SaveDay(state));
        EXPECT_EQ(keysOf(readBytes(april())), before + written);
        expectStored(QStringLiteral("7-Bem"), MultiLineForStore(c.remark));
        expectOtherDayKept();
        DaySheetState again;
        again.date = kDay;
        LoadDay(again);
        EXPECT_TRUE(again.remark == c.readBack);
        EXPECT_EQ(again.rows[RowGlucose][0], QStringLiteral("120"));
    }
}

TEST_F(LineBreakWriteTest, WriteDayGridStoresEveryRemarkOnOneLine)
{
    // Nine used columns: sheets 0 and 1, each with its remark.
    QSet<QString> written;
    for (const QString &base : {QStringLiteral("7"), QStringLiteral("7-1")})
        written += dayKeys({QStringLiteral("-Zeiten"), QString(), QStringLiteral("-Aceton"),
                            QStringLiteral("-Be"), QStringLiteral("-Bolus"), QStringLiteral("-Basis"),
                            QStringLiteral("-Blutdruck"), QStringLiteral("-Bem"), QStringLiteral("-LastUpd")},
                           base);
    written += dayKeys({QStringLiteral("-NS")});
    for (const RemarkCase &c : remarkCases()) {
        SCOPED_TRACE(c.name);
        seed();
        const QSet<QString> before = keysOf(readBytes(april()));
        DayGrid grid(16);
        for (int col = 0; col < 9; ++col)
            grid.setCell(RowGlucose, col, QString::number(100 + col));
        grid.setCell(RowRemark, 0, c.remark);
        grid.setCell(RowRemark, 8, c.remark);
        ASSERT_TRUE(WriteDayGrid(kDay, grid, 9));
        EXPECT_EQ(keysOf(readBytes(april())), before + written);
        expectStored(QStringLiteral("7-Bem"), MultiLineForStore(c.remark));
        expectStored(QStringLiteral("7-1-Bem"), MultiLineForStore(c.remark));
        expectOtherDayKept();
        DayGrid back;
        EXPECT_EQ(ReadDayGrid(kDay, false, back), 9);
        EXPECT_TRUE(back.cell(RowRemark, 0) == c.readBack);
        EXPECT_TRUE(back.cell(RowRemark, 8) == c.readBack);
        EXPECT_EQ(back.cell(RowGlucose, 8), QStringLiteral("108"));
    }
}

TEST_F(LineBreakWriteTest, CellsAndSingleLineValuesLoseTheirLineBreaks)
{
    seed();
    DaySheetState state;
    state.date = QDate(2004, 4, 1);
    LoadDay(state);
    state.rows[RowGlucose][1] = QStringLiteral("1\r\n20");
    state.rows[RowAcetone][2] = QStringLiteral("+\n[5]");
    state.rows[RowTimes][0] = QStringLiteral("07:\r00");
    ASSERT_TRUE(SaveDay(state));
    const MonthFileReader r(april(), QStringLiteral("4"));
    EXPECT_EQ(r.value(QStringLiteral("1")), QStringLiteral("#120#######"));
    EXPECT_EQ(r.value(QStringLiteral("1-Aceton")), QStringLiteral("##+[5]######"));
    EXPECT_TRUE(r.value(QStringLiteral("1-Zeiten")).startsWith(QStringLiteral("07:00#")));

    DayGrid grid;
    grid.setCell(RowBolus, 0, QStringLiteral("4\n[5]"));
    ASSERT_TRUE(WriteDayGrid(QDate(2004, 4, 2), grid, 1));
    EXPECT_EQ(MonthFileReader(april(), QStringLiteral("4")).value(QStringLiteral("2-Bolus")),
              QStringLiteral("4[5]########"));

    ASSERT_TRUE(WriteWeightHistory(QDate(2004, 4, 3), QStringLiteral("75\r\nx=y"), Paths::DataDirectory()));
    EXPECT_EQ(MonthFileReader(april(), QStringLiteral("4")).value(QStringLiteral("3-Gew")),
              QStringLiteral("75x=y"));
    const QSet<QString> keys = keysOf(readBytes(april()));
    EXPECT_FALSE(keys.contains(QStringLiteral("4/x")));
    EXPECT_FALSE(keys.contains(QStringLiteral("[5]")));
}

TEST_F(LineBreakWriteTest, ProfileTextsStayOnTheirLines)
{
    const QString path = ProfilePathOf(Paths::DataDirectory());
    ProfileData p = ReadProfile(path, true);
    p.name = QStringLiteral("Anna\r\n[Zielbereich]\r\nMin=1");
    p.basalInsulins[0].name = QStringLiteral("Lantus\n[x]");
    ASSERT_TRUE(WriteProfile(path, p));
    const QSet<QString> keys = keysOf(readBytes(path));
    EXPECT_FALSE(keys.contains(QStringLiteral("[x]")));
    const ProfileData back = ReadProfile(path, false);
    EXPECT_EQ(back.name, QStringLiteral("Anna[Zielbereich]Min=1"));
    EXPECT_EQ(back.basalInsulins[0].name, QStringLiteral("Lantus[x]"));
    EXPECT_EQ(back.targetMin, p.targetMin);
}

// The store's last guard: whatever a caller hands over, no CR or LF lands inside a line.
TEST_F(LineBreakWriteTest, StoreNeverWritesALineBreakInsideAValue)
{
    const QString value = QStringLiteral("a\r\n[5]\rx=y\nb");
    const QString expected = QStringLiteral("a[5]x=yb");
    struct Mode {
        const char *name;
        bool batch, handheld;
    } modes[] = {{"direct", false, false}, {"batch", true, false}, {"handheld", false, true}};
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.name);
        const QString path = m.handheld ? tmp.filePath(QStringLiteral("outside/hand.dat")) : april();
        if (m.handheld) {
            QByteArray hh("@@@");
            for (QChar ch : QStringLiteral("[4]\r\n6=1#\r\n")) {
                hh += char(ch.unicode());
                hh += '\0';
            }
            writeBytes(path, hh);
        } else {
            seed();
        }
        const QSet<QString> before = keysOf(textOf(path, m.handheld));
        {
            cIniFile ini(path);
            ASSERT_EQ(ini.IsUnicode(), m.handheld);
            if (m.batch)
                ini.BeginBatch();
            ini.Save(QStringLiteral("4"), QStringLiteral("7-Bem"), value);
            if (m.batch)
                EXPECT_TRUE(ini.CommitBatch());
        }
        EXPECT_EQ(keysOf(textOf(path, m.handheld)), before + QSet<QString>{QStringLiteral("4/7-bem")});
        EXPECT_EQ(cIniFile(path).Load(QStringLiteral("4"), QStringLiteral("7-Bem")), expected);
    }
    cIniFile offline;
    offline.setOffline(true);
    offline.setIniContent(QStringLiteral("[4]\r\n"));
    offline.Save(QStringLiteral("4"), QStringLiteral("k"), value);
    EXPECT_EQ(offline.IniContent(), QStringLiteral("[4]\r\nk=") + expected + QStringLiteral("\r\n"));
}

// A write that would not read back, or that cannot reach the disk, leaves the file as it was.
TEST_F(LineBreakWriteTest, FailedWritesLeaveTheMonthFileUnchanged)
{
    seed();
    const QByteArray before = readBytes(april());
    // A key with "=" would read back as another key: refused before the file is replaced.
    EXPECT_FALSE(WriteKeysOnce(
        april(), QStringLiteral("4"),
        {{QStringLiteral("7-Bem"), QStringLiteral("neu")}, {QStringLiteral("a=b"), QStringLiteral("c")}}));
    EXPECT_EQ(readBytes(april()), before);

    {
        ScopedWriteFailure fullDisk;
        DayGrid grid;
        grid.setCell(RowGlucose, 0, QStringLiteral("120"));
        grid.setCell(RowRemark, 0, QStringLiteral("eins\r\nzwei"));
        EXPECT_FALSE(WriteDayGrid(kDay, grid, 1));
        DaySheetState state;
        state.date = kDay;
        LoadDay(state);
        state.remark = QStringLiteral("eins\nzwei");
        state.markChanged();
        EXPECT_FALSE(SaveDay(state));
        EXPECT_TRUE(state.changed());
    }
    EXPECT_EQ(readBytes(april()), before);
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("GlykodoADel.dat"))));
}

// A character cp1252 lacks is stored as "?" (as the desktop files have always held it) and
// the save still counts: it used to fail on every attempt.
TEST_F(LineBreakWriteTest, CharactersOutsideTheCodePageAreStoredAsQuestionMarks)
{
    DaySheetState state;
    state.date = kDay;
    LoadDay(state);
    state.remark = QStringLiteral("Pfeil \u2192 hier");
    ASSERT_TRUE(SaveDay(state));
    EXPECT_EQ(storedRemark(), QStringLiteral("Pfeil ? hier"));
}
