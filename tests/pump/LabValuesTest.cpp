/*
 * LabValues keeps lab definitions, a date list and each definition's results in one file in a
 * given folder. The tests write that file as text (LF turned into CRLF) into a temporary folder
 * and read it back raw or through cIniFile. Results are listed through resultList, from
 * sortedDefinitions and dates, and can be filtered by ID or stamp. The changing methods take the
 * caller's date list where it is affected, and return false or 0 when a write fails.
 */
#include "pump/LabValues.h"

#include "pump/LabFile.h"
#include "store/CodePage.h"
#include "store/Settings.h"
#include "store/cIniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Declared in Qt's namespace so googletest finds it through argument lookup and prints QString
// values as quoted text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace
{

// Makes every cIniFile write fail while the object lives. The destructor turns the switch back off
// even when an assertion leaves the test early.
class FailingWrites
{
  public:
    FailingWrites() { cIniFile::SetFailWrites(true); }
    ~FailingWrites() { cIniFile::SetFailWrites(false); }
};

class LabValuesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The default locale is set to German for each test; the earlier default is kept and
        // restored in TearDown.
        old = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(old); }
    QString file() const { return dir.path() + QStringLiteral("/GlykodoLab.dat"); }
    void write(const char *text)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CodePage::encode(QString::fromUtf8(text).replace(QLatin1Char('\n'), QLatin1String("\r\n"))));
    }
    QByteArray bytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString text() const
    {
        return CodePage::decode(bytes()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    QString value(const char *section, const char *key) const
    {
        cIniFile ini(file());
        return ini.Load(QString::fromUtf8(section), QString::fromUtf8(key));
    }
    // Renders the result list as text lines, narrowed to one definition ID or one stamp when those
    // are given.
    QStringList lines(const LabValues &lab, int onlyId = 0, const QString &onlyStamp = {}) const
    {
        QStringList out;
        for (const LabLine &l : lab.resultList(lab.sortedDefinitions(), lab.dates(), onlyId, onlyStamp))
            out << l.text;
        return out;
    }
    QTemporaryDir dir;
    QLocale old;
};

// '+' means above the upper bound, '-' below the lower one, and ' ' anything else. A value equal
// to a bound is inside, dot and comma compare alike, and an empty bound is ignored. An unreadable
// value, or a bound that is set but unreadable, gives ' ' even when the other bound would apply.
// When both apply, as with 9 against 10 and 8, '+' wins.
TEST_F(LabValuesTest, RangeMarkFollowsNumericBounds)
{
    const struct Case {
        const char *value, *low, *high;
        char mark;
    } cases[] = {
        {"7,2", "4,3", "6,1", '+'},  {"3,9", "4,3", "6,1", '-'}, {"5", "4,3", "6,1", ' '},
        {"neg.", "4,3", "6,1", ' '}, {"6.1", "4,3", "6,1", ' '}, {"4.3", "4.3", "", ' '},
        {"7", "", "6", '+'},         {"3", "4", "", '-'},        {"7", "abc", "6", ' '},
        {"3", "4", "x", ' '},        {"9", "10", "8", '+'}, // both apply: "+" wins
        {"", "1", "2", ' '},         {"1e1", "", "9", '+'},      {" 7 ", "", "6", '+'},
        {"+7", "", "6", '+'},        {",5", "0,6", "", '-'},     {"5.", "", "4", '+'},
        {"1e", "", "0", ' '},        {"1.2.3", "", "0", ' '},    {"-", "", "0", ' '},
        {"1e999", "", "0", ' '},     {"7", " 6,5 ", "", ' '},    {"7 mg", "", "6", ' '},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LabValues::rangeMark(QString::fromUtf8(c.value), QString::fromUtf8(c.low),
                                       QString::fromUtf8(c.high)),
                  QLatin1Char(c.mark))
            << c.value << " " << c.low << " " << c.high;
}

// The name is cut to 25 characters and followed by a space, so the date always starts at index 26.
// Long units and text results are cut, as the last two cases show. The bounds print as
// "(low-high)", and "(-)" when both are empty.
TEST_F(LabValuesTest, LinesHaveFixedColumns)
{
    const struct Case {
        const char *name, *value, *unit, *low, *high, *line;
    } cases[] = {
        {"HbA1c", "7,2", "%", "4,3", "6,1",
         "HbA1c                     12.01.2004  +     7,2 %       (4,3-6,1)"},
        {"HbA1c", "3,9", "%", "4,3", "6,1",
         "HbA1c                     12.01.2004  -     3,9 %       (4,3-6,1)"},
        {"Eiweiß im Urin", "neg.", "mg/l", "", "",
         "Eiweiß im Urin            12.01.2004    neg. mg/l      (-)"},
        {"Ein sehr langer Laborwertname", "12345678901", "Einheit lang", "1", "",
         "Ein sehr langer Laborwert 12.01.2004   12345678901 Einheit (1-)"},
        {"X", "ein sehr langes Ergebnis", "u", "", "",
         "X                         12.01.2004    ein sehr lange (-)"},
    };
    for (const Case &c : cases) {
        const QString line = LabValues::formatLine(QString::fromUtf8(c.name), QStringLiteral("12.01.2004"),
                                                   10, QString::fromUtf8(c.value), QString::fromUtf8(c.unit),
                                                   QString::fromUtf8(c.low), QString::fromUtf8(c.high));
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        // Editing reads the date back from column 27.
        EXPECT_EQ(line.mid(26, 10), QStringLiteral("12.01.2004"));
    }
}

TEST_F(LabValuesTest, DefineAndSaveWriteTheFileLayout)
{
    const LabValues lab(dir.path());
    EXPECT_TRUE(lab.definitions().isEmpty());
    EXPECT_TRUE(lab.dates().isEmpty());
    // Definition ID 0 asks for a new ID, and the first one is 1.
    EXPECT_EQ(lab.define({0, QStringLiteral("HbA1c"), QStringLiteral("4,3"), QStringLiteral("6,1"),
                          QStringLiteral("%"), QString()}),
              1);
    QStringList dates = lab.dates();
    // saveResult also adds the stamp to the caller's list. The date section's Number is one above
    // its last numbered key.
    ASSERT_TRUE(lab.saveResult(dates, 1, QStringLiteral("2004.01.12"), QStringLiteral("7,2"),
                               QStringLiteral("4,3"), QStringLiteral("6,1")));
    EXPECT_EQ(dates, QStringList{QStringLiteral("2004.01.12")});
    EXPECT_EQ(text(),
              QStringLiteral("[LabDef]\nNumber=1\nLastUsedID=1\n1=HbA1c\n1-Norm=4,3\n1-NormUbound=6,1\n"
                             "1-Unit=%\n1-Rem=\n\n[LabDef-IDs]\n1=1\n\n[Date]\n1=2004.01.12\nNumber=2\n\n"
                             "[1]\n2004.01.12=7,2\n2004.01.12-NormL=4,3\n2004.01.12-NormU=6,1\n"));
    EXPECT_TRUE(bytes().contains("\r\n"));
    // A second result for the same value and day overwrites the first; a new date goes first.
    ASSERT_TRUE(lab.saveResult(dates, 1, QStringLiteral("2004.01.12"), QStringLiteral("3,9"),
                               QStringLiteral("4,3"), QStringLiteral("6,1")));
    ASSERT_TRUE(
        lab.saveResult(dates, 1, QStringLiteral("2003.12.01"), QStringLiteral("neg."), QString(), QString()));
    // Dates stay in ascending stamp order, so the older stamp is inserted in front. The lines show
    // dates as day.month.year, sorted by name and then by date.
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2003.12.01"), QStringLiteral("2004.01.12")}));
    EXPECT_EQ(value("Date", "Number"), QStringLiteral("3"));
    EXPECT_EQ(lines(lab).join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("HbA1c                     01.12.2003    neg. %         (-)\n"
                             "HbA1c                     12.01.2004  -     3,9 %       (4,3-6,1)")
                  .toStdString());
}

TEST_F(LabValuesTest, ListOrdersByNameAndDateAndFilters)
{
    // Definitions list by name regardless of case: Albumin, cholesterin, Kreatinin. Results that
    // are "{Del}" or empty are skipped. The stamp "kaputt" and the repeated stamp are left out of
    // dates, so three lines remain.
    write("[LabDef]\nNumber=3\nLastUsedID=3\n1=Kreatinin\n1-Unit=mg/dl\n2=cholesterin\n3=Albumin\n"
          "[LabDef-IDs]\n1=1\n2=2\n3=3\n"
          "[Date]\n1=2004.02.01\n2=2003.05.06\n3=2004.02.01\n4=kaputt\nNumber=5\n"
          "[1]\n2004.02.01=1,1\n2003.05.06={Del}\n[2]\n2003.05.06=210\n2004.02.01=\n[3]\n2004.02.01= 4 \n");
    const LabValues lab(dir.path());
    EXPECT_EQ(lab.dates(), (QStringList{QStringLiteral("2003.05.06"), QStringLiteral("2004.02.01")}));
    const QVector<LabLine> all = lab.resultList(lab.sortedDefinitions(), lab.dates());
    ASSERT_EQ(all.size(), 3);
    const struct {
        int id;
        const char *stamp;
    } expected[] = {{3, "2004.02.01"}, {2, "2003.05.06"}, {1, "2004.02.01"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].id, expected[i].id);
        EXPECT_EQ(all[i].stamp, QString::fromUtf8(expected[i].stamp));
    }
    // Filtering by ID, by stamp or by both narrows the same list; Kreatinin's older result is
    // deleted, so that pair gives nothing.
    EXPECT_EQ(lines(lab, 1),
              QStringList{QStringLiteral("Kreatinin                 01.02.2004        1,1 mg/dl   (-)")});
    EXPECT_EQ(lines(lab, 0, QStringLiteral("2003.05.06")).size(), 1);
    EXPECT_TRUE(lines(lab, 1, QStringLiteral("2003.05.06")).isEmpty());
}

TEST_F(LabValuesTest, RemovingTheNewestDateKeepsItRemoved)
{
    write("[LabDef]\nNumber=1\nLastUsedID=1\n1=HbA1c\n[LabDef-IDs]\n1=1\n"
          "[Date]\n1=2004.01.12\n2=2004.03.01\n3=2004.03.01\nNumber=4\n"
          "[1]\n2004.01.12=6\n2004.03.01=7\n");
    const LabValues lab(dir.path());
    // A result is deleted by writing the "{Del}" marker over it, and it then no longer lists.
    ASSERT_TRUE(lab.deleteResult(1, QStringLiteral("2004.03.01")));
    EXPECT_EQ(value("1", "2004.03.01"), QStringLiteral("{Del}"));
    EXPECT_TRUE(lines(lab, 0, QStringLiteral("2004.03.01")).isEmpty());
    QStringList dates = lab.dates();
    // Both date keys holding the stamp are taken out, and the caller's list is updated too.
    ASSERT_TRUE(lab.removeDate(dates, QStringLiteral("2004.03.01")));
    EXPECT_EQ(dates, QStringList{QStringLiteral("2004.01.12")});
    EXPECT_EQ(value("Date", "Number"), QStringLiteral("2"));
    // The old entries 2 and 3 are emptied: a reader walking up to "Number" finds nothing.
    EXPECT_EQ(value("Date", "2"), QString());
    EXPECT_EQ(value("Date", "3"), QString());
    EXPECT_EQ(lab.dates(), QStringList{QStringLiteral("2004.01.12")});
}

// A new ID is one above the highest of LastUsedID, the listed IDs and the result sections: 3 gives
// 4, 7 gives 8, 9 gives 10, and an empty file gives 1. The new ID is stored as LastUsedID. Its
// results read as "{Del}", even where an old section held a value.
TEST_F(LabValuesTest, NewIdsNeverReuseOldKeys)
{
    const struct Case {
        const char *file;
        int id;
    } cases[] = {
        // The highest ID was deleted: "LastUsedID" keeps counting.
        {"[LabDef]\nNumber=1\nLastUsedID=3\n1=A\n[LabDef-IDs]\n1=1\n", 4},
        // A listed ID or a result section above "LastUsedID" is not inherited.
        {"[LabDef]\nNumber=1\nLastUsedID=2\n7=A\n[LabDef-IDs]\n1=7\n", 8},
        {"[LabDef]\nNumber=0\nLastUsedID=2\n[9]\n2004.01.01=5\n", 10},
        {"", 1},
    };
    for (const Case &c : cases) {
        write(c.file);
        const LabValues lab(dir.path());
        const int before = lab.definitions().size();
        EXPECT_EQ(lab.define({0, QStringLiteral("Neu"), {}, {}, {}, {}}), c.id) << c.file;
        EXPECT_EQ(lab.lastUsedId(), c.id);
        ASSERT_EQ(lab.definitions().size(), before + 1);
        EXPECT_EQ(lab.definitions().back().id, c.id);
        EXPECT_EQ(lab.result(c.id, QStringLiteral("2004.01.01")).value, QStringLiteral("{Del}"));
    }
}

TEST_F(LabValuesTest, RemovingDefinitionsRewritesTheList)
{
    write("[LabDef]\nNumber=2\nLastUsedID=2\n1=B\n2=A\n[LabDef-IDs]\n1=1\n2=2\n[1]\n2004.01.01=5\n");
    const LabValues lab(dir.path());
    // The ID list is rewritten from the given sorted list without the removed ID, so the remaining
    // ID 2 moves to key 1.
    ASSERT_TRUE(lab.removeDefinition(1, lab.sortedDefinitions()));
    EXPECT_EQ(value("LabDef", "Number"), QStringLiteral("1"));
    EXPECT_EQ(value("LabDef-IDs", "1"), QStringLiteral("2"));
    // Name and results stay under the old ID.
    EXPECT_EQ(value("LabDef", "1"), QStringLiteral("B"));
    EXPECT_EQ(value("1", "2004.01.01"), QStringLiteral("5"));
    ASSERT_TRUE(lab.removeDefinition(2, lab.sortedDefinitions()));
    EXPECT_EQ(value("LabDef", "Number"), QStringLiteral("0"));
    EXPECT_TRUE(lab.definitions().isEmpty());
    // LastUsedID is still 2, so the next definition gets 3.
    EXPECT_EQ(lab.define({0, QStringLiteral("C"), {}, {}, {}, {}}), 3);
}

TEST_F(LabValuesTest, BadFilesReadSensiblyAndQuickly)
{
    write("[LabDef]\nNumber=1000000000\nLastUsedID=x\n4=A\n5=B\n[LabDef-IDs]\n1=4\n2=4\n3=abc\n7=5\n"
          "[Date]\nNumber=1000000000\n1=2004.01.01\n99=2004.13.01\n100=2004.02.30\n");
    const LabValues lab(dir.path());
    QElapsedTimer t;
    t.start();
    const QVector<LabDefinition> defs = lab.definitions();
    // ID 4, listed twice, counts once; "abc" is skipped; key 7 is read despite the gap. Stamps
    // with month 13 or with 30 February are dropped.
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].id, 4);
    EXPECT_EQ(defs[1].id, 5);
    EXPECT_EQ(lab.dates(), QStringList{QStringLiteral("2004.01.01")});
    // Only the keys that exist are walked, whatever "Number" claims.
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(LabValuesTest, LineBreaksNeverReachTheFile)
{
    // Carriage returns and line feeds are removed from every field before writing. Text that looks
    // like a section header or a key therefore stays inside one value.
    const LabValues lab(dir.path());
    const int id =
        lab.define({0, QStringLiteral("Na\r\n[5]\nx=y"), QStringLiteral("1\n"), QStringLiteral("2"),
                    QStringLiteral("m\rg"), QStringLiteral("Zeile 1\r\nZeile 2")});
    ASSERT_EQ(id, 1);
    QStringList dates;
    ASSERT_TRUE(lab.saveResult(dates, id, QStringLiteral("2004.01.12"), QStringLiteral("5\r\n[Date]\r\n9=1"),
                               QString(), QString()));
    const QStringList fileLines = text().split(QLatin1Char('\n'));
    for (const QString &l : fileLines) {
        EXPECT_FALSE(l.contains(QLatin1Char('\r')));
        EXPECT_NE(l, QStringLiteral("[5]"));
        EXPECT_FALSE(l.startsWith(QLatin1String("x=")));
    }
    EXPECT_EQ(lab.definition(id).name, QStringLiteral("Na[5]x=y"));
    EXPECT_EQ(lab.definition(id).remark, QStringLiteral("Zeile 1Zeile 2"));
    EXPECT_EQ(lab.result(id, QStringLiteral("2004.01.12")).value, QStringLiteral("5[Date]9=1"));
}

TEST_F(LabValuesTest, FailedWritesChangeNothing)
{
    write("[LabDef]\nNumber=1\nLastUsedID=1\n1=HbA1c\n[LabDef-IDs]\n1=1\n[Date]\n1=2004.01.12\nNumber=2\n"
          "[1]\n2004.01.12=6\n");
    const QByteArray before = bytes();
    const LabValues lab(dir.path());
    QStringList dates = lab.dates();
    {
        // Each change fails: it returns false or 0, leaves the caller's date list as it was and
        // leaves the file's bytes untouched.
        FailingWrites fail;
        EXPECT_FALSE(lab.saveResult(dates, 1, QStringLiteral("2004.02.02"), QStringLiteral("7"), {}, {}));
        EXPECT_EQ(dates, QStringList{QStringLiteral("2004.01.12")});
        EXPECT_EQ(lab.define({0, QStringLiteral("Neu"), {}, {}, {}, {}}), 0);
        EXPECT_FALSE(lab.deleteResult(1, QStringLiteral("2004.01.12")));
        EXPECT_FALSE(lab.removeDate(dates, QStringLiteral("2004.01.12")));
        EXPECT_EQ(dates.size(), 1);
        EXPECT_FALSE(lab.removeDefinition(1, lab.definitions()));
    }
    EXPECT_EQ(bytes(), before);
    // Invalid stamps are refused before anything is written.
    EXPECT_FALSE(lab.saveResult(dates, 1, QStringLiteral("2004.02.30"), QStringLiteral("7"), {}, {}));
    EXPECT_EQ(bytes(), before);
}

TEST_F(LabValuesTest, DiagnosisPartsOfTheFileStayUsable)
{
    // Both classes use the same file. Adding a definition and a result keeps the upper-case
    // "[A1C]" section and the window key, which LabFile still reads.
    write("[A1C]\nLimit1=6,2\n[Diagnosis]\nPP-SEA-From=50\n");
    const LabValues lab(dir.path());
    QStringList dates;
    ASSERT_EQ(lab.define({0, QStringLiteral("HbA1c"), {}, {}, {}, {}}), 1);
    ASSERT_TRUE(lab.saveResult(dates, 1, QStringLiteral("2004.01.12"), QStringLiteral("7"), {}, {}));
    const LabFile diag(dir.path());
    EXPECT_EQ(diag.diagnoseGrenzen().value(DiagKategorie::HbA1c, 0), 6.2);
    EXPECT_EQ(diag.ppFenster().from, 50);
}

TEST_F(LabValuesTest, HandheldFileIsReadAndBecomesADesktopFileOnSave)
{
    // The data root now derives from the temporary folder. The file name is appended to it
    // directly, so the root ends with a separator.
    Paths::SetProgramFolder(dir.path());
    const QString data = Paths::GetDataRoot();
    QDir().mkpath(data);
    // "@@@" followed by each byte and then a zero byte.
    QByteArray b = "@@@";
    for (char c :
         QByteArray("[LabDef]\r\nNumber=1\r\nLastUsedID=1\r\n1=HbA1c\r\n\r\n[LabDef-IDs]\r\n1=1\r\n\r\n"
                    "[Date]\r\n1=2004.01.12\r\nNumber=2\r\n\r\n[1]\r\n2004.01.12=7,2")) {
        b.append(c);
        b.append('\0');
    }
    b.append("\r\n");
    QFile f(data + QStringLiteral("GlykodoLab.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    const LabValues lab(data);
    ASSERT_EQ(lab.definitions().size(), 1);
    EXPECT_EQ(lab.definitions()[0].name, QStringLiteral("HbA1c"));
    QStringList dates = lab.dates();
    EXPECT_EQ(dates, QStringList{QStringLiteral("2004.01.12")});
    // The first save rewrites the whole file, with no "@@@" and no zero bytes, and keeps the old
    // result and date next to the new ones.
    ASSERT_TRUE(lab.saveResult(dates, 1, QStringLiteral("2004.02.02"), QStringLiteral("6,5"), {}, {}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_FALSE(after.startsWith("@@@"));
    EXPECT_FALSE(after.contains('\0'));
    EXPECT_EQ(lab.result(1, QStringLiteral("2004.01.12")).value, QStringLiteral("7,2"));
    EXPECT_EQ(lab.result(1, QStringLiteral("2004.02.02")).value, QStringLiteral("6,5"));
    EXPECT_EQ(lab.dates(), (QStringList{QStringLiteral("2004.01.12"), QStringLiteral("2004.02.02")}));
}

} // namespace
