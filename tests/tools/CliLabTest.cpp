// glykodo-cli lab: output, exit codes and the laboratory file the commands leave behind.
#include "Cli.h"
#include "common/TestSeams.h"
#include "store/DiaryFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

class CliLabTest : public DiaryFixture
{
  protected:
    QString lab() const { return dataPath(QStringLiteral("GlykodoLab.dat")); }
    void seed()
    {
        // Two definitions, two dated values in comma-decimal form, and a date list; HbA1c has
        // bounds 4,3 to 6,1, so its 7,2 is above range.
        writeBytes(lab(),
                   crlf(QStringLiteral("[LabDef]\nNumber=2\nLastUsedID=2\n1=HbA1c\n1-Norm=4,3\n"
                                       "1-NormUbound=6,1\n1-Unit=%\n2=Eiweiß\n2-Unit=mg/l\n"
                                       "[LabDef-IDs]\n1=1\n2=2\n"
                                       "[Date]\n1=2004.01.12\n2=2004.03.01\nNumber=3\n"
                                       "[1]\n2004.01.12=7,2\n2004.01.12-NormL=4,3\n2004.01.12-NormU=6,1\n"
                                       "[2]\n2004.03.01=neg.\n")));
    }
    // The line is split on spaces, so no single argument here may contain a space; "--home" is
    // prepended as in the column tests.
    int run(const QString &line)
    {
        out.clear();
        err.clear();
        QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        args.prepend(tmp.path());
        args.prepend(QStringLiteral("--home"));
        return RunCli(args, out, err);
    }
    // Reads one key straight from the lab file.
    QString value(const char *section, const char *key) const
    {
        cIniFile ini(lab());
        return ini.Load(QString::fromUtf8(section), QString::fromUtf8(key));
    }
    QString out, err;
};

// The cases run in order on one file, so later ones see earlier writes. Exit 1 carries one of the
// German validation messages in err. Exit 2 means a usage error whose err starts with "usage:
// lab". The listing is sorted by name, and the mark column shows "+" for 7,2 above 6,1 and "-" for
// 3.9 against 4,3.
TEST_F(CliLabTest, CommandsGiveTheirOutputAndExitCodes)
{
    seed();
    const struct Case {
        const char *command;
        int rc;
        const char *out, *err;
    } cases[] = {
        {"lab list", 0,
         "Eiweiß                    01.03.2004    neg. mg/l      (-)\n"
         "HbA1c                     12.01.2004  +     7,2 %       (4,3-6,1)\n",
         ""},
        {"lab list --value 1", 0, "HbA1c                     12.01.2004  +     7,2 %       (4,3-6,1)\n", ""},
        {"lab set 1 2004.02.30 5", 1, "", "Bitte geben Sie ein gültiges Datum ein."},
        {"lab set 9 2004.02.03 5", 1, "", "Bitte wählen Sie den entsprechenden Laborwert aus der Liste aus."},
        {"lab delete x 2004.01.12", 1, "",
         "Bitte wählen Sie den entsprechenden Laborwert aus der Liste aus."},
        {"lab list --date 12.01.2004", 1, "", "Bitte geben Sie ein gültiges Datum ein."},
        {"lab set 1 2004.02.03", 2, "", nullptr},
        {"lab define", 2, "", nullptr},
        {"lab", 2, "", nullptr},
        {"lab list --value", 2, "", nullptr},
        // No bounds given: the definition's; the new date goes first in the date list.
        {"lab set 1 2004.02.03 3.9", 0, "", ""},
        {"lab list --date 2004.02.03", 0,
         "HbA1c                     03.02.2004  -     3.9 %       (4,3-6,1)\n", ""},
        {"lab define Kreatinin --low 0,5 --high 1,2 --unit mg/dl", 0, "3\n", ""},
        {"lab set 3 2004.02.03 1,5 --high 1", 0, "", ""},
    };
    for (const Case &c : cases) {
        const QString command = QString::fromUtf8(c.command);
        EXPECT_EQ(run(command), c.rc) << c.command;
        // A newline is appended to output that lacks one, so expectations can always end in "\n".
        EXPECT_EQ(out + (out.isEmpty() || out.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")),
                  QString::fromUtf8(c.out))
            << c.command;
        if (c.err)
            EXPECT_EQ(err, QString::fromUtf8(c.err)) << c.command;
        else
            EXPECT_TRUE(err.startsWith(QLatin1String("usage: lab"))) << c.command;
    }
    // The last save rewrote the list as loaded, oldest first.
    EXPECT_EQ(value("Date", "1"), QStringLiteral("2004.01.12"));
    EXPECT_EQ(value("Date", "2"), QStringLiteral("2004.02.03"));
    EXPECT_EQ(value("Date", "3"), QStringLiteral("2004.03.01"));
    EXPECT_EQ(value("Date", "Number"), QStringLiteral("4"));
    // Without explicit bounds the value takes the definition's, 4,3 here. For Kreatinin the low
    // bound comes from its definition (0,5), while "--high 1" overrides the upper one.
    EXPECT_EQ(value("1", "2004.02.03-NormL"), QStringLiteral("4,3"));
    EXPECT_EQ(value("3", "2004.02.03-NormL"), QStringLiteral("0,5"));
    EXPECT_EQ(value("3", "2004.02.03-NormU"), QStringLiteral("1"));
    EXPECT_EQ(value("LabDef", "3-Unit"), QStringLiteral("mg/dl"));
    EXPECT_EQ(value("LabDef", "LastUsedID"), QStringLiteral("3"));
    EXPECT_EQ(value("LabDef-IDs", "3"), QStringLiteral("3"));
}

TEST_F(CliLabTest, ListingAnEmptyNewestDateRemovesIt)
{
    seed();
    ASSERT_EQ(run(QStringLiteral("lab delete 2 2004.03.01")), 0);
    // Deleting a value stores the "{Del}" marker under its date instead of removing the key.
    EXPECT_EQ(value("2", "2004.03.01"), QStringLiteral("{Del}"));
    // Filtered by value: nothing shown, the date stays.
    EXPECT_EQ(run(QStringLiteral("lab list --date 2004.03.01 --value 1")), 0);
    EXPECT_EQ(value("Date", "Number"), QStringLiteral("3"));
    // An unfiltered listing of a date whose values are all deleted prints "Keine Werte!" to err
    // and drops the date, so Number falls from 3 to 2.
    EXPECT_EQ(run(QStringLiteral("lab list --date 2004.03.01")), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err, QStringLiteral("Keine Werte!"));
    EXPECT_EQ(value("Date", "Number"), QStringLiteral("2"));
    EXPECT_EQ(value("Date", "2"), QString());
    // A new date goes in as the list's first entry.
    ASSERT_EQ(run(QStringLiteral("lab set 2 2004.05.05 pos.")), 0);
    EXPECT_EQ(value("Date", "1"), QStringLiteral("2004.05.05"));
    EXPECT_EQ(value("Date", "2"), QStringLiteral("2004.01.12"));
    EXPECT_EQ(value("Date", "Number"), QStringLiteral("3"));
    ASSERT_EQ(run(QStringLiteral("lab delete 2 2004.05.05")), 0);
    ASSERT_EQ(run(QStringLiteral("lab list --date 2004.05.05")), 0);
    // After the May date was deleted and listed, the JSON shows only the January date left, and
    // LastUsedID is unchanged at 2.
    ASSERT_EQ(run(QStringLiteral("lab show --json")), 0);
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("dates")).toArray(), QJsonArray{QStringLiteral("2004.01.12")});
    EXPECT_EQ(o.value(QStringLiteral("Number")).toInt(), 2);
    EXPECT_EQ(o.value(QStringLiteral("LastUsedID")).toInt(), 2);
    const QJsonArray defs = o.value(QStringLiteral("definitions")).toArray();
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].toObject(), (QJsonObject{{QStringLiteral("id"), 1},
                                               {QStringLiteral("name"), QStringLiteral("HbA1c")},
                                               {QStringLiteral("low"), QStringLiteral("4,3")},
                                               {QStringLiteral("high"), QStringLiteral("6,1")},
                                               {QStringLiteral("unit"), QStringLiteral("%")},
                                               {QStringLiteral("remark"), QString()}}));
}

TEST_F(CliLabTest, EmptyFileListsNothing)
{
    // With no lab file the listing reports "Keine Werte!" and creates no file.
    EXPECT_EQ(run(QStringLiteral("lab list")), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err, QStringLiteral("Keine Werte!"));
    EXPECT_FALSE(QFile::exists(lab()));
    // The first definition gets ID 1, printed without a trailing newline.
    ASSERT_EQ(run(QStringLiteral("lab define A")), 0);
    EXPECT_EQ(out, QStringLiteral("1"));
    // Every key of a definition is written, empty ones too.
    const QString text = CodePage::decode(readBytes(lab()));
    // Each definition key must be present, even the empty ones.
    for (const char *key : {"1=A\r\n", "1-Norm=\r\n", "1-NormUbound=\r\n", "1-Unit=\r\n", "1-Rem=\r\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(key))) << key;
}

TEST_F(CliLabTest, FailedWritesExitOneAndChangeNothing)
{
    seed();
    const QByteArray before = readBytes(lab());
    // The failure stays active for the whole test, so every write below fails.
    ScopedWriteFailure fail;
    for (const char *command : {"lab define B", "lab set 1 2004.05.05 6", "lab delete 1 2004.01.12"}) {
        EXPECT_EQ(run(QString::fromUtf8(command)), 1) << command;
        EXPECT_TRUE(out.isEmpty()) << command;
        EXPECT_FALSE(err.isEmpty()) << command;
    }
    // Deleting an existing value also fails with exit 1, and the file's bytes stay as seeded.
    ASSERT_EQ(run(QStringLiteral("lab delete 2 2004.03.01")), 1);
    EXPECT_EQ(readBytes(lab()), before);
}

} // namespace
