/*
 * Tests of the month-file store: where a date's file, section and keys lie, how a row value splits
 * into eight '#'-ended cells, what SaveDay writes and in which order, and how LoadDay,
 * ReadMonthDays and ReadDayRecord cope with damaged, handheld and oddly keyed files. Each test
 * runs in DiaryFixture's temporary data folder with its fixed clock. It writes april() by hand or
 * through SaveDay, then reads the file back through cIniFile, MonthFileReader or the loaders.
 * load() is the common way in: it sets date and sheet on a fresh DaySheetState and lets LoadDay
 * fill the rest.
 */
#include "store/MonthFile.h"

#include "DiaryFixture.h"
#include "common/TestSeams.h"
#include "store/DeletionRecords.h"

namespace
{
class MonthFileTest : public DiaryFixture
{
  protected:
    // The pump flag is passed to LoadDay as its options. With it set, a basal cell such as "12:2"
    // is split into value and profile marker, as PumpProfileMarkerIsSplitAndRejoined shows.
    DaySheetState load(const QDate &d, int sheet = 0, bool pump = false)
    {
        DaySheetState s;
        s.date = d;
        s.sheet = sheet;
        LoadDay(s, {pump});
        return s;
    }
    // The file every April 2004 date maps to, which is also the month of the fixed clock.
    QString april() const { return dataPath(QStringLiteral("GlykodoData2004-04.dat")); }
};
} // namespace

TEST_F(MonthFileTest, LocationOfADate)
{
    // With an explicit folder the path is folder plus name, the section is the month without a
    // leading zero and the day key is the bare day number.
    const MonthFileLocation loc = MonthFileOf(QDate(2004, 4, 7), QStringLiteral("/d"));
    EXPECT_EQ(loc.path, QStringLiteral("/d/GlykodoData2004-04.dat"));
    EXPECT_EQ(loc.section, QStringLiteral("4"));
    EXPECT_EQ(loc.dayKey, QStringLiteral("7"));
    // Without a folder the data directory set up by the fixture is used, and the month in the name
    // is padded to two digits.
    EXPECT_EQ(MonthFileOf(QDate(2010, 12, 31)).path,
              Paths::DataDirectory() + QStringLiteral("GlykodoData2010-12.dat"));
    // Sheet 0 uses the bare day key, and each further sheet n appends "-n".
    EXPECT_EQ(SheetBaseKey(7, 0), QStringLiteral("7"));
    EXPECT_EQ(SheetBaseKey(7, 1), QStringLiteral("7-1"));
}

TEST_F(MonthFileTest, RowValuesAreCutOrPaddedToEightCells)
{
    struct Case {
        const char *value;
        std::array<const char *, 8> cells;
    } cases[] = {
        {"", {"", "", "", "", "", "", "", ""}},
        {"########", {"", "", "", "", "", "", "", ""}},
        {"1#2#3", {"1", "2", "3", "", "", "", "", ""}},
        {"1#2#3#", {"1", "2", "3", "", "", "", "", ""}},
        {"1#2#3#4#5#6#7#8#9#10#11#12#", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"120##95######", {"120", "", "95", "", "", "", "", ""}},
    };
    // Empty and all-'#' values give eight empty cells. Shorter rows are padded, a closing '#' adds
    // no cell, a ninth cell and later ones are cut, and empty inner cells keep their position.
    for (const Case &c : cases) {
        const DayRow row = SplitRow(QString::fromLatin1(c.value));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(row[i], QString::fromLatin1(c.cells[i])) << c.value << " cell " << i;
    }
    // A default row reads as an empty value through RowValue, while JoinRow writes eight marks,
    // one after each empty cell.
    DayRow r;
    EXPECT_EQ(RowValue(r), QString());
    EXPECT_EQ(JoinRow(r), QStringLiteral("########"));
}

TEST_F(MonthFileTest, EmptyDaySavedWritesEveryKeyInOrder)
{
    DaySheetState s = load(QDate(2004, 4, 7));
    ASSERT_TRUE(SaveDay(s));
    // The key order is the one SaveDay always writes. Even an empty day gets the default time
    // captions, empty values for its empty rows and a LastUpd taken from the fixed clock.
    EXPECT_EQ(readBytes(april()),
              crlf(QStringLiteral("[4]\n7-NS=0\n7-Zeiten=03:00#07:00#10:00#13:00#16:00#18:00#20:00#22:00#\n"
                                  "7-Aceton=\n7-BE=\n7-Bolus=\n7-Basis=\n7-Bem=\n7-Blutdruck=\n7=\n"
                                  "7-LastUpd=2004.04.07 13:45:10\n")));
}

TEST_F(MonthFileTest, SecondSheetGlucoseIsStoredUnderItsSheetKey)
{
    DaySheetState s;
    s.date = QDate(2004, 4, 7);
    s.sheet = 1;
    // Loading sheet 1 of a day without sheets raises extraSheets to 1, which the save then stores
    // as 7-NS=1.
    LoadDay(s);
    EXPECT_EQ(s.extraSheets, 1);
    s.rows[RowGlucose][0] = QStringLiteral("120");
    s.rows[RowGlucose][2] = QStringLiteral("95");
    s.markChanged();
    ASSERT_TRUE(SaveDay(s));
    EXPECT_FALSE(s.changed());
    cIniFile ini(april());
    // Cell 0, an empty cell 1 and cell 2 give "120#", "#" and "95#", and the five remaining cells
    // add five more marks.
    EXPECT_EQ(ini.Load(QStringLiteral("4"), QStringLiteral("7-1")), QStringLiteral("120##95######"));
    EXPECT_EQ(ini.Load(QStringLiteral("4"), QStringLiteral("7-NS")), QStringLiteral("1"));
    EXPECT_EQ(ini.Load(QStringLiteral("4"), QStringLiteral("7-1-LastUpd")),
              QStringLiteral("2004.04.07 13:45:10"));
}

TEST_F(MonthFileTest, ChangedTimeOnlyWritesTimesAndEmptyRows)
{
    DaySheetState s = load(QDate(2004, 4, 7));
    s.rows[RowTimes][1] = QStringLiteral("08:30");
    // The first option field replaces the clock for the stamp, so LastUpd reads 09:00:00 rather
    // than 13:45:10.
    ASSERT_TRUE(SaveDay(s, {QDateTime(QDate(2004, 4, 7), QTime(9, 0)), false, false, {}}));
    const DayRecord rec = ReadMonthDays(april(), 4).value(0);
    EXPECT_EQ(JoinRow(rec.sheets[0].rows[RowTimes]),
              QStringLiteral("03:00#08:30#10:00#13:00#16:00#18:00#20:00#22:00#"));
    // Changing a time writes the times row, and every row from glucose to blood pressure stays
    // empty.
    for (int row = RowGlucose; row <= RowPressure; ++row)
        EXPECT_TRUE(RowIsEmpty(rec.sheets[0].rows[row]));
    EXPECT_EQ(rec.sheets[0].lastUpd, QStringLiteral("2004.04.07 09:00:00"));
}

TEST_F(MonthFileTest, EmptyRowsShowEmptyCellsAndDefaultTimes)
{
    // An empty 7-Zeiten value loads as the default captions, and the short BE row still fills its
    // first two cells.
    writeBytes(april(), crlf(QStringLiteral("[4]\n7=\n7-Zeiten=\n7-BE=1#2#\n")));
    const DaySheetState s = load(QDate(2004, 4, 7));
    EXPECT_TRUE(RowIsEmpty(s.rows[RowGlucose]));
    EXPECT_EQ(JoinRow(s.rows[RowTimes]), QStringLiteral("03:00#07:00#10:00#13:00#16:00#18:00#20:00#22:00#"));
    EXPECT_EQ(s.rows[RowBE][1], QStringLiteral("2"));
}

TEST_F(MonthFileTest, RemarkLinesRoundTripThroughDoubleBars)
{
    DaySheetState s = load(QDate(2004, 4, 7));
    // CR LF, lone LF and lone CR each become one "||" when stored and come back as LF.
    s.remark = QStringLiteral("Sport\r\nPizza\nspät\rmüde");
    ASSERT_TRUE(SaveDay(s));
    cIniFile ini(april());
    EXPECT_EQ(ini.Load(QStringLiteral("4"), QStringLiteral("7-Bem")),
              QStringLiteral("Sport||Pizza||spät||müde"));
    EXPECT_EQ(load(QDate(2004, 4, 7)).remark, QStringLiteral("Sport\nPizza\nspät\nmüde"));
}

TEST_F(MonthFileTest, SheetCountLimitsReadableSheets)
{
    // With 7-NS=2 only sheets 0 to 2 are read, and the 7-3 key is ignored.
    writeBytes(april(), crlf(QStringLiteral("[4]\n7-NS=2\n7=1#\n7-1=2#\n7-2=3#\n7-3=4#\n")));
    const DayRecord rec = ReadMonthDays(april(), 4).value(0);
    ASSERT_EQ(rec.sheets.size(), 3);
    EXPECT_EQ(rec.sheets[2].rows[RowGlucose][0], QStringLiteral("3"));
}

TEST_F(MonthFileTest, DamagedSheetCountsAreClamped)
{
    struct Case {
        const char *ns;
        int expected;
    } cases[] = {{"x", 0}, {"-5", 0}, {"", 0}, {"2", 2}, {"1,9", 1}, {"99999", 3}, {"1e300", 3}};
    for (const Case &c : cases) {
        writeBytes(april(),
                   crlf(QStringLiteral("[4]\n7-NS=%1\n7=1#\n7-3=4#\n7-3-Bem=x\n").arg(QLatin1String(c.ns))));
        EXPECT_EQ(load(QDate(2004, 4, 7)).extraSheets, c.expected) << c.ns;
    }
}

TEST_F(MonthFileTest, BrokenRowsLoadAndSaveCleanly)
{
    // Three and twelve cells, a remark broken over two lines, garbage glucose.
    writeBytes(april(), crlf(QStringLiteral("[4]\n7-NS=x\n7=120#abc#0#\n7-BE=1#2#3#4#5#6#7#8#9#10#11#12#\n"
                                            "7-Bem=erste Zeile\nzweite Zeile\n7-Bolus=4*#2\n")));
    // The garbage cell "abc" and the zero cell both load empty. The second remark line has no '='
    // and is not part of the remark.
    DaySheetState s = load(QDate(2004, 4, 7));
    EXPECT_EQ(s.rows[RowGlucose][0], QStringLiteral("120"));
    EXPECT_EQ(s.rows[RowGlucose][1], QString());
    EXPECT_EQ(s.rows[RowGlucose][2], QString());
    EXPECT_EQ(s.rows[RowBE][7], QStringLiteral("8"));
    EXPECT_EQ(s.remark, QStringLiteral("erste Zeile"));
    s.markChanged();
    // On save the BE row is cut to eight cells, the damaged count is rewritten as 0 and the
    // two-cell bolus row is padded.
    ASSERT_TRUE(SaveDay(s, {{}, true, false, {}}));
    cIniFile ini(april());
    EXPECT_EQ(ini.Load(QStringLiteral("4"), QStringLiteral("7-BE")), QStringLiteral("1#2#3#4#5#6#7#8#"));
    EXPECT_EQ(ini.Load(QStringLiteral("4"), QStringLiteral("7")), QStringLiteral("120########"));
    EXPECT_EQ(ini.Load(QStringLiteral("4"), QStringLiteral("7-NS")), QStringLiteral("0"));
    EXPECT_EQ(ini.Load(QStringLiteral("4"), QStringLiteral("7-Bolus")), QStringLiteral("4*#2#######"));
}

TEST_F(MonthFileTest, WeightIsWrittenOnTheFirstOfAMonthOnlyWhenAboveZero)
{
    // An empty, zero or non-numeric weight writes no 1-Gew key at all.
    for (const char *w : {"", "0", "abc"}) {
        DaySheetState s = load(QDate(2004, 4, 1));
        ASSERT_TRUE(SaveDay(s, {{}, false, false, QString::fromLatin1(w)}));
        EXPECT_EQ(cIniFile(april()).Load(QStringLiteral("4"), QStringLiteral("1-Gew")), QString()) << w;
    }
    DaySheetState s = load(QDate(2004, 4, 1));
    // The weight is stored as given, comma included. On day 2 it is not written even when above
    // zero.
    ASSERT_TRUE(SaveDay(s, {{}, false, false, QStringLiteral("81,5")}));
    EXPECT_EQ(cIniFile(april()).Load(QStringLiteral("4"), QStringLiteral("1-Gew")), QStringLiteral("81,5"));
    DaySheetState s2 = load(QDate(2004, 4, 2));
    ASSERT_TRUE(SaveDay(s2, {{}, false, false, QStringLiteral("81,5")}));
    EXPECT_EQ(cIniFile(april()).Load(QStringLiteral("4"), QStringLiteral("2-Gew")), QString());
}

TEST_F(MonthFileTest, AmPmDefaultCaptionsAreWrittenAsShown)
{
    // In 12-hour mode the default captions are written in the form shown, with an a or p suffix.
    ValueSettings().amPm = true;
    DaySheetState s = load(QDate(2004, 4, 7));
    ASSERT_TRUE(SaveDay(s));
    EXPECT_EQ(cIniFile(april()).Load(QStringLiteral("4"), QStringLiteral("7-Zeiten")),
              QStringLiteral("3:00a#7:00a#10:00a#1:00p#4:00p#6:00p#8:00p#10:00p#"));
}

TEST_F(MonthFileTest, FurtherSheetTimesContinueFromThePreviousSheet)
{
    writeBytes(april(),
               crlf(QStringLiteral("[4]\n7-NS=1\n7-Zeiten=06:00#07:00#08:00#09:00#10:00#11:00#12:00#13:00#\n"
                                   "7-1-Zeiten=#######23:00#\n")));
    // Sheet 0 ends at 13:00 and sheet 1 has only its last cell. The 600 minutes up to 23:00 are
    // split into eight steps of 75, which fill the empty cells.
    const DaySheetState s = load(QDate(2004, 4, 7), 1);
    // From 13:00 to 23:00 in eight steps of 75 minutes.
    EXPECT_EQ(JoinRow(s.rows[RowTimes]), QStringLiteral("14:15#15:30#16:45#18:00#19:15#20:30#21:45#23:00#"));
}

TEST_F(MonthFileTest, GlucoseConvertsIntoTheProfileUnitWhenAsked)
{
    writeBytes(april(), crlf(QStringLiteral("[4]\n7=120#-#52-#0#99--#\n")));
    ValueSettings().profileUnit = QStringLiteral("mmol/l");
    // Without convertUnits the stored values stay as they are, and the zero cell shows empty.
    DaySheetState plain = load(QDate(2004, 4, 7));
    EXPECT_EQ(plain.rows[RowGlucose][0], QStringLiteral("120"));
    EXPECT_EQ(plain.rows[RowGlucose][3], QString());

    ValueSettings().convertUnits = true;
    const DaySheetState s = load(QDate(2004, 4, 7));
    // Converted cells keep their trailing '-' marks, and a lone '-' or a zero cell stays as
    // loaded.
    const std::array<const char *, 5> expected = {"6,7", "-", "2,9-", "", "5,5--"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.rows[RowGlucose][i], QString::fromUtf8(expected[i])) << i;

    // A day already in the profile unit stays as stored.
    writeBytes(april(), crlf(QStringLiteral("[4]\n7=6,1#5.5#\n")));
    // The stored point in "5.5" is kept and not turned into a comma.
    EXPECT_EQ(load(QDate(2004, 4, 7)).rows[RowGlucose][1], QStringLiteral("5.5"));
}

TEST_F(MonthFileTest, PumpProfileMarkerIsSplitAndRejoined)
{
    writeBytes(april(), crlf(QStringLiteral("[4]\n7-Basis=#12:2#\n")));
    DaySheetState s = load(QDate(2004, 4, 7), 0, true);
    EXPECT_EQ(s.rows[RowBasal][1], QStringLiteral("12"));
    EXPECT_EQ(s.basalProfile, 2);
    EXPECT_EQ(s.basalProfileColumn, 1);
    // Saving with the pump option joins value and profile marker back into cell 1 and pads the row
    // to eight cells.
    ASSERT_TRUE(SaveDay(s, {{}, true, true, {}}));
    EXPECT_EQ(cIniFile(april()).Load(QStringLiteral("4"), QStringLiteral("7-Basis")),
              QStringLiteral("#12:2#######"));
}

TEST_F(MonthFileTest, UnchangedDaysRoundTripByteForByte)
{
    // A month written by this program: load and save each day again without a new stamp.
    for (int d : {1, 2, 15}) {
        // Only day 1 gets 1-Gew, because the weight is written on the first of the month only.
        DaySheetState s = load(QDate(2004, 4, d));
        s.rows[RowGlucose][0] = QString::number(100 + d);
        s.rows[RowBE][1] = QStringLiteral("2,5");
        s.rows[RowBolus][1] = QStringLiteral("4*");
        s.remark = QStringLiteral("Tag %1\nzweite Zeile").arg(d);
        ASSERT_TRUE(SaveDay(s, {{}, false, false, QStringLiteral("80")}));
    }
    const QByteArray before = readBytes(april());
    for (int d : {1, 2, 15}) {
        DaySheetState s = load(QDate(2004, 4, d));
        // With the second option field set, saving a loaded, unchanged day leaves every byte in
        // place, LastUpd included.
        ASSERT_TRUE(SaveDay(s, {{}, true, false, QStringLiteral("80")}));
    }
    EXPECT_EQ(readBytes(april()), before);
}

TEST_F(MonthFileTest, HandheldFileIsReadWholeAndTurnsIntoADesktopFileOnSave)
{
    // A long handheld month: day 30 lies far beyond the first 10000 characters.
    QString text = QStringLiteral("[4]\r\n");
    for (int d = 1; d <= 30; ++d)
        text +=
            QStringLiteral("%1-Bem=%2\r\n%1=%3#\r\n").arg(d).arg(QString(400, QLatin1Char('x'))).arg(100 + d);
    // Handheld bytes are the three '@' bytes followed by every character as a low byte and then a
    // zero byte.
    QByteArray bytes = "@@@";
    for (QChar c : text) {
        bytes.append(char(c.unicode()));
        bytes.append('\0');
    }
    writeBytes(april(), bytes);
    // Day 30 sits past the first 10000 characters of this file and still loads whole.
    DaySheetState s = load(QDate(2004, 4, 30));
    EXPECT_EQ(s.rows[RowGlucose][0], QStringLiteral("130"));
    s.rows[RowGlucose][1] = QStringLiteral("140");
    ASSERT_TRUE(SaveDay(s));
    const QByteArray after = readBytes(april());
    // After the save the file is single-byte text with CR LF line ends, and all 30 days survive
    // the conversion.
    EXPECT_TRUE(after.startsWith("[4]\r\n1-Bem=xxx"));
    EXPECT_TRUE(after.contains("30=130#140#######\r\n"));
    EXPECT_EQ(ReadMonthDays(april(), 4).size(), 30);
}

TEST_F(MonthFileTest, FailedWriteKeepsTheChangeAndRecordsNothing)
{
    DaySheetState s = load(QDate(2004, 4, 15));
    s.rows[RowGlucose][0] = QStringLiteral("120");
    ASSERT_TRUE(SaveDay(s));
    s = load(QDate(2004, 4, 15));
    s.rows[RowGlucose][0].clear();
    s.markChanged();
    {
        // While writes fail, SaveDay returns false, keeps the changed flag, leaves the stored
        // glucose alone and creates no GlykodoADel.dat.
        ScopedWriteFailure fullDisk;
        EXPECT_FALSE(SaveDay(s));
    }
    EXPECT_TRUE(s.changed());
    EXPECT_EQ(cIniFile(april()).Load(QStringLiteral("4"), QStringLiteral("15")),
              QStringLiteral("120########"));
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("GlykodoADel.dat"))));
    // The later save that succeeds and empties the stored glucose is the one that leaves a
    // deletion record for the day.
    EXPECT_TRUE(SaveDay(s));
    EXPECT_TRUE(HasDeletionRecord(QStringLiteral("PC"), QDate(2004, 4, 15), 0, 2, 0));
}

TEST_F(MonthFileTest, BulkReaderReturnsEveryDayWithItsSheets)
{
    writeBytes(april(),
               crlf(QStringLiteral("[4]\n3=100#\n3-Gew=80\n12-NS=1\n12-1-BE=2#\n12-1-Bem=a||b\n31-LastUpd=x\n"
                                   "[5]\n4=1#\n")));
    // Days come back in order, and a day with only a LastUpd key still counts. Keys in section [5]
    // are not part of April.
    const QVector<DayRecord> days = ReadMonthDays(2004, 4, Paths::DataDirectory());
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].day, 3);
    EXPECT_EQ(days[0].weight, QStringLiteral("80"));
    EXPECT_EQ(days[1].day, 12);
    ASSERT_EQ(days[1].sheets.size(), 2);
    EXPECT_EQ(days[1].sheets[1].rows[RowBE][0], QStringLiteral("2"));
    EXPECT_EQ(days[1].sheets[1].remark, QStringLiteral("a\nb"));
    EXPECT_EQ(days[2].day, 31);
    // A month without a file gives an empty result.
    EXPECT_TRUE(ReadMonthDays(2004, 6, Paths::DataDirectory()).isEmpty());
}

TEST_F(MonthFileTest, BulkReaderAgreesWithTheDayReaderOnAwkwardKeys)
{
    // Case variants (the first wins), numbers with leading zeros, sheet 0 spelled out, a sheet
    // count on a sheet, a damaged count, keys of no day and a row without its last mark.
    writeBytes(april(), crlf(QStringLiteral("[4]\n3=100#110\n3-zeiten=07:00#\n3-ZEITEN=08:00#\n03-BE=9#\n"
                                            "3-0-Bolus=7#\n3-Bolus=4+2#\n3-NS=2\n3-2=5,6#-#\n3-2-NS=9\n"
                                            "3-2-bem=x||y\n3-2-LastUpd=t\n7-NS=500\n7-4-Basis=12*#\n"
                                            "x-Bem=no day\n32=1#\n10-Blutdruck=140/#\n10-gew=70,5\n")));
    const QVector<DayRecord> bulk = ReadMonthDays(april(), 4);
    const MonthFileReader reader(april(), QStringLiteral("4"));
    ASSERT_EQ(bulk.size(), 3);
    // The bulk reader and the per-day reader must agree on every field for each day the bulk
    // reader finds.
    for (const DayRecord &b : bulk) {
        SCOPED_TRACE(b.day);
        const DayRecord d = ReadDayRecord(reader, b.day);
        EXPECT_EQ(b.extraSheets, d.extraSheets);
        EXPECT_EQ(b.weight, d.weight);
        ASSERT_EQ(b.sheets.size(), d.sheets.size());
        for (qsizetype s = 0; s < b.sheets.size(); ++s) {
            EXPECT_EQ(b.sheets[s].rows, d.sheets[s].rows) << "sheet " << s;
            EXPECT_EQ(b.sheets[s].remark, d.sheets[s].remark);
            EXPECT_EQ(b.sheets[s].lastUpd, d.sheets[s].lastUpd);
        }
    }
    // The first spelling of a case-variant key wins, and "03-BE" does not fill day 3. The bolus
    // comes from 3-Bolus rather than from 3-0-Bolus.
    EXPECT_EQ(bulk[0].sheets[0].rows[RowTimes][0], QStringLiteral("07:00"));
    EXPECT_EQ(bulk[0].sheets[0].rows[RowBolus][0], QStringLiteral("4+2"));
    EXPECT_TRUE(bulk[0].sheets[0].rows[RowBE][0].isEmpty());
    // A lower-case "bem" key is still found as sheet 2's remark.
    EXPECT_EQ(bulk[0].sheets[2].rows[RowGlucose][1], QStringLiteral("-"));
    EXPECT_EQ(bulk[0].sheets[2].remark, QStringLiteral("x\ny"));
    // Day 7's count of 500 still lets its sheet 4 be read, while "x-Bem" and "32" belong to no
    // day, which leaves days 3, 7 and 10.
    EXPECT_EQ(bulk[1].sheets[4].rows[RowBasal][0], QStringLiteral("12*"));
    // The lower-case "gew" key is read as the weight.
    EXPECT_EQ(bulk[2].weight, QStringLiteral("70,5"));
}
