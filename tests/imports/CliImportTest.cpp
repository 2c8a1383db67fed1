// glykodo-cli import and diabass: outputs and exit codes as scripts rely on them.
#include "Cli.h"
#include "ImportFixture.h"
#include "imports/Diabass.h"

// All command-line runs share the fixture's temporary folder, so files written by one call are
// seen by the next.
class CliImportTest : public ImportFixture
{
  protected:
    // Each prepend goes to the front, so the final order is "--home <tmp> --now 2004-04-07
    // 13:45:10" followed by the caller's arguments. A fixed home and clock make output text and
    // file names repeatable. Clearing out and err first means each check sees only the latest run.
    int cli(QStringList args)
    {
        out.clear();
        err.clear();
        args.prepend(QStringLiteral("2004-04-07 13:45:10"));
        args.prepend(QStringLiteral("--now"));
        args.prepend(tmp.path());
        args.prepend(QStringLiteral("--home"));
        return RunCli(args, out, err);
    }
    // These hold the standard output and error text of the last cli call.
    QString out, err;
};

TEST_F(CliImportTest, ImportPrintsTheMessageAndCounts)
{
    // Two readings on two different days are expected to give "records 2, days 2".
    const QString csvPath =
        file(QStringLiteral("a.csv"), "DAY;TIME;BG_LEVEL\r\n05.04.2004;07:00;1\r\n06.04.2004;07:00;2\r\n");
    EXPECT_EQ(cli({QStringLiteral("import"), csvPath}), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("All data was imported successfully.\nrecords 2, days 2\n"));
    // With --json, the same result is printed as one JSON object whose keys come out in
    // alphabetical order.
    EXPECT_EQ(cli({QStringLiteral("import"), csvPath, QStringLiteral("--json")}), 0);
    EXPECT_EQ(
        out,
        QStringLiteral(
            "{\"days\":2,\"message\":\"All data was imported successfully.\",\"ok\":true,\"records\":2}\n"));

    // Exit code 1 marks an import that ran but stopped, here a file with a header and no data.
    // Exit code 2 marks a usage problem: a file type that points to "diabass import", no file
    // given, or --bolus without a name after it.
    const struct {
        QStringList args;
        int code;
        const char *err;
    } cases[] = {
        {{QStringLiteral("import"), file(QStringLiteral("h.csv"), "DAY;TIME\r\n")},
         1,
         "Import was canceled."},
        {{QStringLiteral("import"), file(QStringLiteral("x.dat"), "x")}, 2, "diabass import"},
        {{QStringLiteral("import")}, 2, "exactly one FILE"},
        {{QStringLiteral("import"), csvPath, QStringLiteral("--bolus")}, 2, "--bolus needs"},
    };
    for (const auto &c : cases) {
        // The joined arguments name the failing case in the test output.
        EXPECT_EQ(cli(c.args), c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.err))) << err.toStdString();
    }
}

TEST_F(CliImportTest, InsulinChoiceFromOptionsOrTheStoredMapping)
{
    // Each of the two records names an insulin in its last field, Actrapid at 07:00 and Lantus at
    // 22:00.
    QByteArray otus = "\"ONETOUCH\"\r\n\"\"\r\n\"\"\r\n\"D.M.Y\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
    otus += "\"1\",\"05.04.2004\",\"07:00\",\"6\",\"\",\"\",\"30\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"Actrapid\"\r\n";
    otus +=
        "\"1\",\"05.04.2004\",\"22:00\",\"9\",\"\",\"\",\"30\",\"\",\"\",\"\",\"\",\"\",\"\",\"Lantus\"\r\n";
    const QString path = file(QStringLiteral("otus.txt"), otus);
    const QString import = QStringLiteral("import");
    // With neither options nor a stored mapping, the run exits with 3. The error text ends with
    // the unmapped insulin names, one per line, and no month file is written.
    EXPECT_EQ(cli({import, path}), 3);
    EXPECT_TRUE(err.endsWith(QStringLiteral("\nActrapid\nLantus"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(monthPath(2004, 4)));

    const struct {
        QStringList options;
        const char *err;
    } bad[] = {
        {{"--basal", "Lantus"}, "Please select at least one bolus insulin!"},
        {{"--bolus", "Actrapid"}, "Please select at least one basal insulin!"},
        {{"--bolus", "Actrapid", "--basal", "Actrapid"}, "is already selected"},
        {{"--bolus", "Novo", "--basal", "Lantus"}, "no insulin type named \"Novo\""},
    };
    // Each incomplete, duplicate or unknown choice is a usage error with exit code 2.
    for (const auto &c : bad) {
        EXPECT_EQ(cli(QStringList{import, path} + c.options), 2);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
    }
    EXPECT_EQ(cli({import, path, QStringLiteral("--bolus"), QStringLiteral("Actrapid"),
                   QStringLiteral("--basal"), QStringLiteral("Lantus")}),
              0)
        << err.toStdString();
    // The 22:00 Lantus dose of 9 is stored as basal in the fourth of the day's nine columns.
    EXPECT_EQ(monthValue(QDate(2004, 4, 5), QStringLiteral("5-Basis")), QStringLiteral("###9#####"));
    // The choice made in the previous run was kept, so a run without options now succeeds.
    EXPECT_EQ(cli({import, path}), 0) << err.toStdString(); // the stored mapping answers
}

TEST_F(CliImportTest, DiabassListImportExport)
{
    // With no exchange files present, list prints nothing and still exits with 0.
    EXPECT_EQ(cli({QStringLiteral("diabass"), QStringLiteral("list")}), 0);
    EXPECT_EQ(out, QString());
    const QString folder = tmp.path() + QStringLiteral("/Diabass/");
    // The file name carries the import date and time, and a five-digit number as its extension.
    writeBytes(
        folder + QStringLiteral("07042004_134510.00000"),
        "[GLUCOSE]\r\nEntries=1\r\nImport From=Meter\r\nDate of Import=07042004\r\nTime of Import=1345\r\n"
        "1=07042004|0730|120|0||x|0|0\r\n");
    EXPECT_EQ(cli({QStringLiteral("diabass"), QStringLiteral("list")}), 0);
    // Each line gives an index, the full path, the import time, the source and a count per data
    // kind, with "-" where the file has no such section.
    EXPECT_EQ(
        out, QStringLiteral("0\t%1\t07.04.2004 13:45   Meter   BZ:1, BD:-, IN:-, MZ:-, SP:-, KG:-, Labor:-\n")
                 .arg(folder + QStringLiteral("07042004_134510.00000")));
    EXPECT_EQ(cli({QStringLiteral("diabass"), QStringLiteral("import"),
                   folder + QStringLiteral("07042004_134510.00000")}),
              0);
    // Once imported, the file stays on disk but no longer appears in the list.
    EXPECT_EQ(out, QStringLiteral("All data was imported successfully.\n"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("07042004_134510.00000")));
    EXPECT_EQ(cli({QStringLiteral("diabass"), QStringLiteral("list")}), 0);
    EXPECT_EQ(out, QString());

    const QString outDir = tmp.path() + QStringLiteral("/x");
    QDir().mkpath(outDir);
    // The export file is named from the --now time with the number 00000, and its path ends the
    // printed output.
    EXPECT_EQ(cli({QStringLiteral("diabass"), QStringLiteral("export"), QStringLiteral("--from"),
                   QStringLiteral("2004-04-01"), QStringLiteral("--to"), QStringLiteral("2004-04-30"),
                   QStringLiteral("--out-dir"), outDir}),
              0)
        << err.toStdString();
    EXPECT_TRUE(out.endsWith(outDir + QStringLiteral("/07042004_134510.00000\n"))) << out.toStdString();
    // A range whose start lies after its end is a usage error.
    EXPECT_EQ(cli({QStringLiteral("diabass"), QStringLiteral("export"), QStringLiteral("--from"),
                   QStringLiteral("2004-04-30"), QStringLiteral("--to"), QStringLiteral("2004-04-01")}),
              2);
    // A file that does not exist makes the import fail with 1, not with a usage error.
    EXPECT_EQ(cli({QStringLiteral("diabass"), QStringLiteral("import"),
                   tmp.path() + QStringLiteral("/none.00000")}),
              1);
}
