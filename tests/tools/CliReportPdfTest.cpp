// glykodo-cli report --pdf and the consensus keys of stats --json: exit codes, output, the file.
#include "Cli.h"
#include "common/TestSeams.h"
#include "store/DiaryFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace
{

class CliReportPdfTest : public DiaryFixture
{
  protected:
    void seed()
    {
        // Target range 80 to 160 mg/dl; the March 2021 file holds five readings on the 1st and one
        // on the 2nd.
        writeBytes(dataPath(QStringLiteral("GlykodoProfile.dat")),
                   crlf(QStringLiteral("[Zielbereich]\nEinheit=mg/dl\nMin=80\nMax=160\n")));
        writeBytes(dataPath(QStringLiteral("GlykodoData2021-03.dat")),
                   crlf(QStringLiteral("[3]\n1=50#65#120#200#300#\n1-Zeiten=07:00#09:00#12:00#18:00#22:00#\n"
                                       "2=100#\n2-Zeiten=08:00#\n")));
    }
    int run(const QString &line)
    {
        out.clear();
        err.clear();
        // The command text is split on spaces, empty pieces dropped, and --home goes in front.
        QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        args.prepend(tmp.path());
        args.prepend(QStringLiteral("--home"));
        return RunCli(args, out, err);
    }
    QString out, err;
};

TEST_F(CliReportPdfTest, BadUseAndTheWrittenFile)
{
    seed();
    const QString pdf = tmp.path() + QStringLiteral("/r.pdf");
    const struct Case {
        QString command;
        int rc;
        const char *err;
    } cases[] = {
        {"report --out " + pdf + " --period 2w", 2, "report needs --print, --export or --pdf"},
        {"report --pdf --period 2w", 2, "report --pdf needs --out FILE"},
        {"report --pdf --out " + pdf, 2, "report --pdf needs either --period or --from and --to"},
        {"report --pdf --out " + pdf + " --period 5y", 2, "--period must be one of 2w, 4w, 6w, 2m, 3m, all"},
        {"report --pdf --out " + pdf + " --from 2021-03-01", 2,
         "report --pdf needs either --period or --from and --to"},
        {"report --pdf --out " + pdf + " --period 2w --slot 3", 2, "report: unexpected argument --slot"},
        {"report --pdf --out " + tmp.path() + "/no/r.pdf --from 2021-03-01 --to 2021-03-02", 1,
         "Der PDF-Bericht konnte nicht geschrieben werden: "},
    };
    // Each case must exit with its code, begin stderr with its text and leave no PDF; the last
    // case writes into a missing folder, which is exit 1 rather than bad use.
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.command), c.rc) << c.command.toStdString();
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.err)))
            << c.command.toStdString() << ": " << err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // A valid range writes the file, stdout names it with its page count, and the bytes begin with
    // the PDF header.
    ASSERT_EQ(run("report --pdf --out " + pdf + " --from 2021-03-01 --to 2021-03-02"), 0)
        << err.toStdString();
    EXPECT_EQ(out, pdf + ": 2 pages\n");
    EXPECT_TRUE(readBytes(pdf).startsWith("%PDF-"));
}

TEST_F(CliReportPdfTest, StatsJsonCarriesTheConsensusKeys)
{
    seed();
    ASSERT_EQ(run("stats --from 2021-03-01 --to 2021-03-02 --json"), 0) << err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    // 50 | 65 | 100, 120 | 200 | 300 of six readings: 16.7 each, in range 33.3 less the remainder.
    EXPECT_EQ(o.value("TirVeryLow").toDouble(), 16.7);
    EXPECT_EQ(o.value("TirLow").toDouble(), 16.7);
    // Rounding each outer band to 16.7 leaves 100 − 4 × 16.7 = 33.2 for the range.
    EXPECT_EQ(o.value("TirInRange").toDouble(), 33.2);
    EXPECT_EQ(o.value("TirHigh").toDouble(), 16.7);
    EXPECT_EQ(o.value("TirVeryHigh").toDouble(), 16.7);
    EXPECT_EQ(o.value("Gmi").toDouble(), 6.6); // mean 835 / 6 = 139.17: 3.31 + 3.329 = 6.639
    // Six readings on two days with readings give 3.0 a day.
    EXPECT_EQ(o.value("ReadingsPerDay").toDouble(), 3.0);
    EXPECT_EQ(o.value("DaysWithReadings").toInt(), 2);
    // Only the type of CvPercent is checked, not its value.
    EXPECT_TRUE(o.value("CvPercent").isDouble());
    ASSERT_EQ(run("stats --from 2021-03-03 --to 2021-03-04 --json"), 0);
    // A range without any readings gives null for Gmi.
    EXPECT_TRUE(QJsonDocument::fromJson(out.toUtf8()).object().value("Gmi").isNull());
}

} // namespace
