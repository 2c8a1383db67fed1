// Placing meter readings into the diary: the worked examples of the merge as one table (day
// before, readings, day after, log lines), and the readings that must be refused.
#include "imports/MeterMerge.h"

#include "store/DayGrid.h"
#include "store/DiaryFixture.h"
#include "store/MonthFile.h"

namespace
{
// One call of sendData: the date-time text, the row type, the value text and the test flag. In the
// cases below, type 1 readings land in the "5=" value row and type 4 in the "5-Bolus" row.
struct Reading {
    const char *datum;
    int type;
    const char *value;
    // Defaults to false, so most cases list only three fields. The last case sets it to show that
    // a test-mode call logs its line but leaves the month file as it was.
    bool test = false;
};

// One worked example run by WorkedExamples: the keys of days 4 and 5 before the import, the
// readings sent in order, the key/value pairs that must hold afterwards, the exact log and the two
// counters.
struct MergeCase {
    const char *name;
    const char *unit;               // profile glucose unit
    std::vector<const char *> day4; // keys of 4 April before (section "4")
    std::vector<const char *> day5; // keys of 5 April before
    std::vector<Reading> readings;
    std::vector<const char *> after; // "key=value" that must hold afterwards
    std::vector<const char *> log;   // all lines appended, without the time prefix
    bool unchanged = false;          // the month file keeps its bytes
    // Compared with newValues() and correctedValues() after all readings. Sending the same
    // correcting reading twice still counts one correction, because the second call finds 120
    // already stored.
    int newValues = 0, corrected = 0;
};

// Eight column times, each closed by '#'. Cases that copy this into day 5 start from a sheet whose
// times are all set, so each reading is matched against these columns.
const char *const kTimes = "5-Zeiten=07:00#10:00#13:00#16:00#18:00#20:00#22:00#23:00#";

// Traced through the first case: 120 at 07:05 lies near the 07:00 column holding 118, so 118 is
// replaced and the column takes the time 07:05. The third case sends 150 instead, which is far
// from 118; since column 2 already holds 130, a new column 2 is inserted with 07:05, 130 moves to
// column 3, and the empty 13:00 column no longer appears. The two early-reading cases show that
// 02:30 is still compared with the previous day and 03:30 is not.
const MergeCase kCases[] = {
    {"near value corrected, time taken over",
     "mg/dl",
     {},
     {kTimes, "5=118########"},
     {{"05.04.2004 07:05", 1, "120"}},
     {"5-Zeiten=07:05#10:00#13:00#16:00#18:00#20:00#22:00#23:00#", "5=120########"},
     {"Meter value from 05.04.2004 07:05:00 (1): Corrected from 118 into 120."},
     false,
     0,
     1},
    {"same reading twice: the second changes nothing",
     "mg/dl",
     {},
     {kTimes, "5=118########"},
     {{"05.04.2004 07:05", 1, "120"}, {"05.04.2004 07:05", 1, "120"}},
     {"5=120########"},
     {"Meter value from 05.04.2004 07:05:00 (1): Corrected from 118 into 120."},
     false,
     0,
     1},
    {"far value: a column is inserted before the filled later column",
     "mg/dl",
     {},
     {kTimes, "5=118#130#######"},
     {{"05.04.2004 07:05", 1, "150"}},
     {"5-Zeiten=07:00#07:05#10:00#16:00#18:00#20:00#22:00#23:00#", "5=118#150#130######", "5-NS=0"},
     {"Meter value from 05.04.2004 07:05:00 (1): 150 added to new column (inserted as column 2)."},
     false,
     1,
     0},
    {"far value: the free later column is used",
     "mg/dl",
     {},
     {kTimes, "5=118########"},
     {{"05.04.2004 07:05", 1, "150"}},
     {"5=118#150#######"},
     {"Meter value from 05.04.2004 07:05:00 (1): 150 added to existing column (2)."},
     false,
     1,
     0},
    {"early reading found nowhere goes to the previous day",
     "mg/dl",
     {},
     {},
     {{"05.04.2004 01:30", 1, "120"}},
     {"4=######120##", "4-Zeiten=07:00#10:00#13:00#16:00#18:00#20:00#01:30#12:40#"},
     {"Meter value from 05.04.2004 01:30:00 moved to 04.04.2004 01:30:00 (1): 120 added to existing column "
      "(8)."},
     false,
     1,
     0},
    {"early reading present on the previous day",
     "mg/dl",
     {"4-Zeiten=03:00#07:00#10:00#13:00#16:00#18:00#20:00#02:30#", "4=#######120#"},
     {},
     {{"05.04.2004 02:30", 1, "120"}},
     {},
     {},
     true,
     0,
     0},
    {"a reading after the limit is never compared with the previous day",
     "mg/dl",
     {"4-Zeiten=03:00#07:00#10:00#13:00#16:00#18:00#20:00#03:30#", "4=#######120#"},
     {},
     {{"05.04.2004 03:30", 1, "120"}},
     {"4=#######120#", "5=#120#######"},
     {"Meter value from 05.04.2004 03:30:00 (1): 120 added to existing column (2)."},
     false,
     1,
     0},
    {"bolus fills the empty cell of the column within the tolerance",
     "mg/dl",
     {},
     {"5-Zeiten=07:00#12:00#13:00#16:00#18:00#20:00#22:00#23:00#"},
     {{"05.04.2004 12:10", 4, "6"}},
     {"5-Zeiten=07:00#12:10#13:00#16:00#18:00#20:00#22:00#23:00#", "5-Bolus=#6#######"},
     {"Meter value from 05.04.2004 12:10:00 (4): 6 added to existing column (2)."},
     false,
     1,
     0},
    {"mmol/l: 6,7 stored and 120 mg/dl read is present",
     "mmol/l",
     {},
     {kTimes, "5=6,7########"},
     {{"05.04.2004 07:00", 1, "120"}},
     {},
     {},
     true,
     0,
     0},
    {"mmol/l: a new glucose value is written with the decimal comma",
     "mmol/l",
     {},
     {kTimes},
     {{"05.04.2004 10:00", 1, "150"}},
     {"5=#8,3#######"},
     {"Meter value from 05.04.2004 10:00:00 (1): 8,3 added to existing column (2)."},
     false,
     1,
     0},
    {"a ninth reading on a full sheet starts a second sheet",
     "mg/dl",
     {},
     {"5-Zeiten=07:00#08:00#09:00#10:00#11:00#12:00#13:00#14:00#", "5=100#110#120#130#140#150#160#170#"},
     {{"05.04.2004 20:00", 1, "250"}},
     {"5=100#110#120#130#140#150#160#170#", "5-1=250########", "5-NS=1"},
     {"Meter value from 05.04.2004 20:00:00 (1): 250 added to existing column (9)."},
     false,
     1,
     0},
    {"inserting before the first column keeps the remark",
     "mg/dl",
     {},
     {kTimes, "5=100########", "5-Bem=Sport"},
     {{"05.04.2004 06:00", 1, "200"}},
     {"5=200#100#######", "5-Bem=Sport"},
     {"Meter value from 05.04.2004 06:00:00 (1): 200 added to new column (inserted as column 1)."},
     false,
     1,
     0},
    {"test mode logs and writes nothing",
     "mg/dl",
     {},
     {kTimes, "5=118########"},
     {{"05.04.2004 07:05", 1, "120", true}},
     {},
     {"Meter value from 05.04.2004 07:05:00 (1): Corrected from 118 into 120."},
     true,
     0,
     1},
};

// Fixture whose helpers read back the single month file that holds both test days.
class MeterMergeTest : public DiaryFixture
{
  protected:
    // Every case writes to and reads from this one file, so each case has to remove it first.
    QString monthFile() const { return MonthFileOf(QDate(2004, 4, 5)).path; }
    // Looks the key up in section "4", the one section WorkedExamples writes both days' keys
    // under; the day is carried by the key's prefix, as in "5-Zeiten" or "4=".
    QString keyValue(const QString &key) const
    {
        return MonthFileReader(monthFile(), QStringLiteral("4")).value(key);
    }
};

TEST_F(MeterMergeTest, WorkedExamples)
{
    for (const MergeCase &c : kCases) {
        // Names the case in every failure message, since all cases run inside one test.
        SCOPED_TRACE(c.name);
        // Removes the file left by the previous case, so cases with no keys start with no month
        // file at all.
        QFile::remove(monthFile());
        // The unit is set before the session is created and the readings are sent. In the mmol/l
        // cases a read 150 is stored as 8,3, and a read 120 matches a stored 6,7.
        ValueSettings().profileUnit = QString::fromLatin1(c.unit);
        // All keys go under one section header.
        QString text = QStringLiteral("[4]\n");
        for (const char *k : c.day4)
            text += QString::fromUtf8(k) + QLatin1Char('\n');
        for (const char *k : c.day5)
            text += QString::fromUtf8(k) + QLatin1Char('\n');
        // Writes CRLF line endings. When neither day has keys, nothing is written.
        if (!c.day4.empty() || !c.day5.empty())
            writeBytes(monthFile(), crlf(text));
        // Snapshot of the bytes before the import, for the unchanged check.
        const QByteArray before = readBytes(monthFile());

        // A new session per case, so its log and counters start empty.
        MeterImportSession session(QStringLiteral("Test Meter"), MeterMergeOptions{});
        // A duplicate or test-mode reading still returns error 0; only the refusals tested below
        // return an error.
        for (const Reading &r : c.readings)
            EXPECT_EQ(
                session.sendData(QString::fromLatin1(r.datum), r.type, QString::fromLatin1(r.value), r.test)
                    .error,
                0);

        // The byte comparison proves nothing was written, not even a rewrite with equal content.
        if (c.unchanged)
            EXPECT_EQ(readBytes(monthFile()), before);
        // Split at the first '=': the part before it is the key and the rest is the expected
        // value.
        for (const char *kv : c.after) {
            const QString s = QString::fromUtf8(kv);
            const qsizetype eq = s.indexOf(QLatin1Char('='));
            EXPECT_EQ(keyValue(s.left(eq)), s.mid(eq + 1)) << kv;
        }
        // Every expected line gets the same time prefix, so the session's clock must read a fixed
        // time in this fixture. Comparing whole lists also proves no extra line was logged.
        QStringList expectedLog;
        for (const char *l : c.log)
            expectedLog << QStringLiteral("04-07-2004 13:45:10: ") + QString::fromUtf8(l);
        EXPECT_EQ(session.logLines(), expectedLog);
        EXPECT_EQ(session.newValues(), c.newValues);
        EXPECT_EQ(session.correctedValues(), c.corrected);
        // Test mode must be off again after every call, including after a reading sent with the
        // test flag.
        EXPECT_FALSE(DayGridTestMode());
    }
}

// One reading and one free line. The meter name "A/B" gives the log file "A_B.log", the embedded
// CR LF of the free line is written as a single blank, and each line ends with CR LF.
TEST_F(MeterMergeTest, LogFileGetsEveryLineWithCrLf)
{
    MeterImportSession session(QStringLiteral("A/B"), MeterMergeOptions{});
    session.sendData(QStringLiteral("05.04.2004 07:05"), 1, QStringLiteral("120"), false);
    session.log(QStringLiteral("two\r\nlines"));
    EXPECT_EQ(session.logPath(), Paths::ProgramFolder() + QStringLiteral("MeterDriver/A_B.log"));
    EXPECT_EQ(
        readBytes(session.logPath()),
        QByteArray("04-07-2004 13:45:10: Meter value from 05.04.2004 07:05:00 (1): 120 added to existing "
                   "column (2).\r\n04-07-2004 13:45:10: two lines\r\n"));
}

// One session takes all the bad readings in turn, so a refusal must leave the session usable for
// the next call.
TEST_F(MeterMergeTest, RefusedReadingsChangeNoMonthFile)
{
    struct Bad {
        const char *datum;
        int type;
        const char *value;
        const char *reason;
    };
    // Worked reasons: 31.02 and 24:00 name no real date or time, and "5.4.2004" lacks the
    // two-digit day and month. "0" and "-5" are not positive values, and "12#0" holds the '#' cell
    // separator. "2\n[4]" holds a line break followed by a section header, and " " counts as
    // empty.
    const Bad bad[] = {
        {"05.04.2004 07:00", 0, "120", "row type 0"},
        {"05.04.2004 07:00", 7, "120", "row type 7"},
        {"31.02.2004 07:00", 1, "120", "impossible date"},
        {"05.04.2004 24:00", 1, "120", "impossible date"},
        {"5.4.2004 07:00", 1, "120", "malformed date"},
        {"05.04.2004 07:00", 1, "HI", "not a glucose value"},
        {"05.04.2004 07:00", 1, "0", "not a glucose value"},
        {"05.04.2004 07:00", 1, "-5", "not a glucose value"},
        {"05.04.2004 07:00", 1, "12#0", "invalid character in value"},
        {"05.04.2004 07:00", 3, "2\n[4]", "invalid character in value"},
        {"05.04.2004 07:00", 4, " ", "empty value"},
    };
    MeterImportSession session(QStringLiteral("Test Meter"), MeterMergeOptions{});
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.reason);
        const MeterCallOutcome o =
            session.sendData(QString::fromLatin1(b.datum), b.type, QString::fromLatin1(b.value), false);
        // Every refusal returns kMeterRefused. Its last log line carries the date text exactly as
        // sent, plus the reason in brackets.
        EXPECT_EQ(o.error, kMeterRefused);
        EXPECT_EQ(session.logLines().last(),
                  QStringLiteral("04-07-2004 13:45:10: Meter value from %1: refused (%2).")
                      .arg(QString::fromLatin1(b.datum), QString::fromLatin1(b.reason)));
    }
    // No month file exists afterwards: neither the one for the day most readings use, nor the
    // February file the 31.02 reading would fall into.
    EXPECT_FALSE(QFile::exists(MonthFileOf(QDate(2004, 4, 5)).path));
    EXPECT_FALSE(QFile::exists(MonthFileOf(QDate(2004, 2, 29)).path));
    EXPECT_EQ(session.newValues(), 0);
}

// Every cell of every sheet of day 5 is filled, so the reading has no column left and must be
// refused rather than dropped.
TEST_F(MeterMergeTest, FullDayRefusesInsteadOfDroppingTheReading)
{
    // The extra-sheet count is set to its maximum, kMaxExtraSheets.
    QString text = QStringLiteral("[4]\n5-NS=%1\n").arg(kMaxExtraSheets);
    // s runs from 0 to kMaxExtraSheets inclusive: the base sheet plus every extra sheet, each with
    // eight filled columns.
    for (int s = 0; s <= kMaxExtraSheets; ++s) {
        const QString base = SheetBaseKey(5, s);
        text += base + QStringLiteral("-Zeiten=01:00#02:00#03:00#04:00#05:00#06:00#07:00#08:00#\n");
        text += base + QStringLiteral("=50#50#50#50#50#50#50#50#\n");
    }
    writeBytes(MonthFileOf(QDate(2004, 4, 5)).path, crlf(text));
    const QByteArray before = readBytes(MonthFileOf(QDate(2004, 4, 5)).path);
    MeterImportSession session(QStringLiteral("Test Meter"), MeterMergeOptions{});
    EXPECT_EQ(session.sendData(QStringLiteral("05.04.2004 20:00"), 1, QStringLiteral("300"), false).error,
              kMeterRefused);
    // The refusal must leave the file byte for byte as it was written.
    EXPECT_EQ(readBytes(MonthFileOf(QDate(2004, 4, 5)).path), before);
    EXPECT_TRUE(session.logLines().last().endsWith(QStringLiteral("refused (day full).")));
}

// Worked mapping: '/', '\\' and tab become '_', and a leading '.' becomes '_'. A ']' or a line
// break anywhere empties the whole name, and an empty name stays empty.
TEST_F(MeterMergeTest, MeterNamesForFilesAndSections)
{
    const std::pair<const char *, const char *> names[] = {
        {"Glykodo Demo", "Glykodo Demo"},
        {"a/b\\c", "a_b_c"},
        {".hidden", "_hidden"},
        {"tab\there", "tab_here"},
        {"x]y", ""},
        {"two\nlines", ""},
        {"", ""},
    };
    for (const auto &[in, out] : names)
        EXPECT_EQ(SanitizedMeterName(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}
} // namespace
