// glykodo-cli column and --now: the column operations of the day sheet from the command line,
// checked on the month file they write.
#include "Cli.h"
#include "common/TestSeams.h"
#include "store/DiaryFixture.h"
#include "store/MonthFile.h"
#include "store/StoredText.h"

#include <QProcess>

namespace
{
// "||" separates the remark's lines, and LoadDay turns it back into three lines. The "[5]" and
// "x=y" lines would look like a section header and a key if written raw, which expectSoundFile
// guards against.
const QString kRemark = QStringLiteral("eins||[5]||x=y"); // stored form of a three-line remark

// Fills cells from the first onward, leaves the rest empty, and joins them with JoinRow.
QString row(std::initializer_list<const char *> cells)
{
    DayRow r;
    int i = 0;
    for (const char *c : cells)
        r[i++] = QString::fromUtf8(c);
    return JoinRow(r);
}

class CliColumnTest : public DiaryFixture
{
  protected:
    QString april() const { return dataPath(QStringLiteral("GlykodoData2004-04.dat")); }
    // Day 7: glucose in columns 1-3 and 8, times out of order, a three-line remark; day 6 must
    // stay as it is.
    void seed()
    {
        writeBytes(april(),
                   crlf(QStringLiteral("[4]\n6=110########\n6-Bem=alt\n7=") +
                        row({"120", "95", "80", "", "", "", "", "70"}) + QStringLiteral("\n7-Zeiten=") +
                        row({"10:00", "07:00", "22:00", "", "", "", "", "23:00"}) +
                        QStringLiteral("\n7-Bem=") + kRemark + QStringLiteral("\n7-NS=0\n")));
    }
    // Every call clears out and err and prepends "--home" with the fixture's folder, so the CLI
    // works on the seeded files.
    int run(QStringList args)
    {
        out.clear();
        err.clear();
        args.prepend(tmp.path());
        args.prepend(QStringLiteral("--home"));
        return RunCli(args, out, err);
    }
    QString value(const QString &key) const
    {
        return MonthFileReader(april(), QStringLiteral("4")).value(key);
    }
    // Every line of the file is a header, empty or key=value, and the only section is [4].
    void expectSoundFile()
    {
        // The file is decoded and split on CRLF, so a stray line break inside a value would show
        // up as a line of its own.
        const QStringList lines = CodePage::decode(readBytes(april())).split(QStringLiteral("\r\n"));
        for (const QString &l : lines) {
            EXPECT_FALSE(HasLineBreak(l));
            if (l.isEmpty())
                continue;
            if (l.startsWith(QLatin1Char('[')))
                EXPECT_EQ(l, QStringLiteral("[4]"));
            else
                EXPECT_GT(l.indexOf(QLatin1Char('=')), 0) << l.toStdString();
            // A line starting "x=" would mean the remark's third line escaped into the file as a
            // key.
            EXPECT_FALSE(l.startsWith(QLatin1String("x="))) << l.toStdString();
        }
        // Day 6 is never touched by the operations, so its remark must survive each rewrite.
        EXPECT_EQ(value(QStringLiteral("6-Bem")), QStringLiteral("alt"));
    }
    QString out, err;
};
} // namespace

TEST_F(CliColumnTest, EveryOperationKeepsAMultiLineRemark)
{
    const struct Case {
        QStringList args;
        QString glucose, glucose2, be, ns;
    } cases[] = {
        {{"delete", "2004-04-07", "--column", "1"}, row({"95", "80", "", "", "", "", "70", ""}), {}, {}, "0"},
        // Not on the day's last used sheet: the new column's BE "-" keeps sheet 0 at eight
        // columns, and the eighth moves to sheet 1.
        {{"insert", "2004-04-07", "--column", "1"},
         row({"", "120", "95", "80", "", "", "", ""}),
         row({"70"}),
         row({"-"}),
         "1"},
        // Eight used columns: the writer adds an empty sheet 1.
        {{"sort", "2004-04-07"}, row({"", "", "", "", "95", "120", "80", "70"}), row({}), {}, "0"},
        {{"compress", "2004-04-07", "--sheet", "0"},
         row({"120", "95", "80", "", "", "", "70", ""}),
         {},
         {},
         "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // Each case starts from freshly seeded bytes, so the cases do not build on one another.
        seed();
        // "--now" pins the time the CLI writes into 7-LastUpd.
        ASSERT_EQ(run(QStringList{QStringLiteral("--now"), QStringLiteral("2004-04-08 09:30:00"),
                                  QStringLiteral("column")} +
                      c.args),
                  0)
            << err.toStdString();
        expectSoundFile();
        EXPECT_EQ(value(QStringLiteral("7-Bem")), kRemark);
        EXPECT_EQ(value(QStringLiteral("7")), c.glucose);
        EXPECT_EQ(value(QStringLiteral("7-1")), c.glucose2);
        // BE is checked only where a case expects a value.
        if (!c.be.isEmpty()) {
            EXPECT_EQ(value(QStringLiteral("7-BE")), c.be);
        }
        EXPECT_EQ(value(QStringLiteral("7-NS")), c.ns);
        EXPECT_EQ(value(QStringLiteral("7-LastUpd")), QStringLiteral("2004.04.08 09:30:00"));
        // LoadDay reads the day the way the day sheet does, to show the remark still comes back as
        // three lines.
        DaySheetState state;
        state.date = QDate(2004, 4, 7);
        LoadDay(state);
        EXPECT_EQ(state.remark, QStringLiteral("eins\n[5]\nx=y"));
    }
}

TEST_F(CliColumnTest, DeletionRecordsCarryThePinnedTime)
{
    seed();
    // This "--now" uses a "T" between date and time, and it is accepted like the space form.
    ASSERT_EQ(run({"--now", "2004-04-08T09:30:00", "column", "delete", "2004-04-07", "--column", "3"}), 0);
    // Column 3 took column 4's empty cells: its glucose was removed.
    EXPECT_EQ(cIniFile(dataPath(QStringLiteral("GlykodoADel.dat")))
                  .Load(QStringLiteral("Deleted Items"), QStringLiteral("2004.04.07-0-2-2")),
              QStringLiteral("2004.04.08 09:30:00"));
}

TEST_F(CliColumnTest, SheetsAndColumnsAreCounted)
{
    // Nine used columns: --sheet 1 --column 1 is the ninth; deleting it leaves one sheet and
    // moves sheet 1's remark to sheet 0.
    writeBytes(april(),
               crlf(QStringLiteral("[4]\n7=") + row({"1", "2", "3", "4", "5", "6", "7", "8"}) +
                    QStringLiteral("\n7-1=9#\n6-Bem=alt\n7-Bem=erste\n7-1-Bem=zweite||Zeile\n7-NS=1\n")));
    ASSERT_EQ(run({"--now", "2004-04-08 09:30:00", "column", "delete", "2004-04-07", "--sheet", "1",
                   "--column", "1"}),
              0)
        << err.toStdString();
    expectSoundFile();
    EXPECT_EQ(value(QStringLiteral("7-NS")), QStringLiteral("0"));
    // Sheet 0 keeps its eight values, the sheet count falls from 1 to 0, and sheet 1's remark is
    // appended to sheet 0's with "||".
    EXPECT_EQ(value(QStringLiteral("7")), row({"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(value(QStringLiteral("7-Bem")), QStringLiteral("erste||zweite||Zeile"));
    EXPECT_EQ(value(QStringLiteral("7-1-Bem")), QString());
}

TEST_F(CliColumnTest, FailedWriteIsExitOneAndLeavesTheFile)
{
    // Every operation runs under a write failure in its own scope and must exit 1, name the month
    // file in err, leave its bytes unchanged and create no deletion file.
    for (const char *op : {"delete", "insert", "sort", "compress"}) {
        SCOPED_TRACE(op);
        seed();
        const QByteArray before = readBytes(april());
        {
            ScopedWriteFailure fullDisk;
            EXPECT_EQ(run({"column", op, "2004-04-07", "--column", "2"}), 1);
        }
        EXPECT_TRUE(err.contains(april())) << err.toStdString();
        EXPECT_EQ(readBytes(april()), before);
        EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("GlykodoADel.dat"))));
    }
}

TEST_F(CliColumnTest, BadUseIsExitTwoWithOneLineAndNoWrite)
{
    // Each case must exit 2 with a one-line error and no write. The cases cover a missing column,
    // a column 0 or 9, a missing or non-numeric value, and a negative sheet or one the day lacks.
    // They also cover an unpadded or impossible date, an unknown operation, a missing or extra
    // argument, and bad "--now" values: no time, hour 24, day first, unpadded hour, a trailing
    // character, or no value at all.
    const QStringList cases[] = {
        {"column", "delete", "2004-04-07"},
        {"column", "insert", "2004-04-07", "--column", "0"},
        {"column", "delete", "2004-04-07", "--column", "9"},
        {"column", "delete", "2004-04-07", "--column"},
        {"column", "delete", "2004-04-07", "--column", "x"},
        {"column", "sort", "2004-04-07", "--sheet", "-1"},
        {"column", "compress", "2004-04-07", "--sheet", "1"}, // the day has one sheet
        {"column", "sort", "2004-4-7"},
        {"column", "sort", "2004-02-30"},
        {"column", "move", "2004-04-07"},
        {"column", "sort"},
        {"column", "sort", "2004-04-07", "extra"},
        {"--now", "2004-04-08", "column", "sort", "2004-04-07"},
        {"--now", "2004-04-08 24:00:00", "column", "sort", "2004-04-07"},
        {"--now", "08.04.2004 09:30:00", "column", "sort", "2004-04-07"},
        {"--now", "2004-04-08 9:30:00", "column", "sort", "2004-04-07"},
        {"--now", "2004-04-08 09:30:00x", "column", "sort", "2004-04-07"},
        {"column", "sort", "2004-04-07", "--now"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        seed();
        const QByteArray before = readBytes(april());
        EXPECT_EQ(run(args), 2);
        EXPECT_FALSE(err.isEmpty());
        EXPECT_FALSE(err.contains(QLatin1Char('\n'))) << err.toStdString();
        EXPECT_EQ(readBytes(april()), before);
    }
}

TEST_F(CliColumnTest, UsageDocumentsColumnAndNow)
{
    // Even with no command the call carries "--home", so the usage text comes from missing
    // arguments, with exit 2.
    EXPECT_EQ(run({}), 2);
    EXPECT_TRUE(err.contains(QLatin1String("[--now \"YYYY-MM-DD hh:mm:ss\"]"))) << err.toStdString();
    EXPECT_TRUE(err.contains(
        QLatin1String("column (delete|insert|sort|compress) YYYY-MM-DD [--sheet S] [--column N]")));
}

// The built program: exit codes, streams and the file, as a script sees them.
TEST_F(CliColumnTest, ProgramFromOutside)
{
    seed();
    // GLYKODO_CLI_PROGRAM names the built executable; each run may take up to 60 seconds before
    // the test fails.
    const QString program = QStringLiteral(GLYKODO_CLI_PROGRAM);
    QProcess p;
    p.start(program, {"--home", tmp.path(), "--now", "2004-04-08 09:30:00", "column", "sort", "2004-04-07"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(value(QStringLiteral("7-Bem")), kRemark);
    EXPECT_EQ(value(QStringLiteral("7-LastUpd")), QStringLiteral("2004.04.08 09:30:00"));
    expectSoundFile();

    p.start(program, {"--home", tmp.path(), "--now", "tomorrow", "column", "sort", "2004-04-07"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    const QByteArray e = p.readAllStandardError();
    // The process writes the one-line error with a single trailing newline and nothing on standard
    // output.
    EXPECT_EQ(e.count('\n'), 1) << e.toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}
