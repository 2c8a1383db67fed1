// Pump mode of the day sheet: choosing in the pick lists, the one profile marker of a day, the
// bolus panel's cells and remark, the automatic weekday insertion.
#include "daysheet/PumpEntries.h"

#include "store/DiaryFixture.h"
#include "store/MonthFile.h"

namespace
{
using namespace PumpEntries;

// Fixture for the pump-entry tests: seedPump writes a pump file with two ordinary profiles and one
// temporary one, then reads it. Tests that never seed keep a PumpFile built on an empty path.
class PumpEntriesTest : public DiaryFixture
{
  protected:
    // "Standard" (3, Sum 24,5) on Monday, "Sport (leicht)" (4, Sum 18,25), a temporary one (6).
    void seedPump()
    {
        writeBytes(dataPath(QStringLiteral("GlykodoPump.dat")),
                   crlf(QStringLiteral("[Pump]\nType=P1\n\n[Profile]\nNumber=3\nID-1=3\nID-2=4\nID-3=6\n\n"
                                       "[3]\nName=Standard\nTemp=0\nSum=24,5\n\n"
                                       "[4]\nName=Sport (leicht)\nTemp=0\nSum=18,25\n\n"
                                       "[6]\nName=Temp 2004.04.01\nTemp=1\nSum=7\n\n"
                                       "[Profile per weekday]\n1=3\nSum1=24,5\n")));
        pump = PumpFile(Paths::DataDirectory());
        pump.read();
    }
    // A PumpFile on an empty path until seedPump replaces it with one on the data directory that
    // has been read.
    PumpFile pump{QString()};
};

TEST_F(PumpEntriesTest, ChoosingKeepsOneProfileMarkerPerDay)
{
    struct Step {
        int column, id;
        const char *entered;
        std::array<const char *, 3> basal; // columns 1..3 afterwards
        int markerId, markerColumn;        // column 1..8, 0 = none
    };
    // Id 0 stands for a code. Marker columns in the table are 1-based, while basalProfileColumn is
    // 0-based, so the checks add 1.
    const Step steps[] = {
        {2, 4, "18,25", {"", "18,25", ""}, 4, 2},
        // a second profile in another column empties the first one's box
        {3, 3, "24,5", {"", "", "24,5"}, 3, 3},
        // a code elsewhere leaves the marker alone
        {1, 0, "AW", {"AW", "", "24,5"}, 3, 3},
        // a code over the profile's column removes the marker
        {3, 0, "KW", {"AW", "", "KW"}, 0, 0},
        // a profile without Sum writes nothing but still marks
        {2, 7, "", {"AW", "", "KW"}, 7, 2},
        // "#" and line breaks never reach a cell
        {1, 0, " 1#2\n", {"12", "", "KW"}, 7, 2},
    };
    DaySheetState state;
    for (const Step &s : steps) {
        // The trace tag is column*100 + id, e.g. 204 for the first step.
        SCOPED_TRACE(s.column * 100 + s.id);
        ChooseBasal(state, s.column, s.id, QString::fromUtf8(s.entered));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(state.rows[RowBasal][c], QString::fromUtf8(s.basal[size_t(c)])) << c;
        // A marker counts only when both a profile id and a column are set.
        const bool marked = state.basalProfile != 0 && state.basalProfileColumn >= 0;
        EXPECT_EQ(marked ? state.basalProfile : 0, s.markerId);
        EXPECT_EQ(marked ? state.basalProfileColumn + 1 : 0, s.markerColumn);
        EXPECT_TRUE(state.changed());
    }
}

TEST_F(PumpEntriesTest, BasalListEntersTheSumFoundById)
{
    seedPump();
    // Profile 6 has Temp=1 and is not listed: the eight entries are the temporary-rate entry, five
    // codes and the two ordinary profiles.
    const QVector<BasalListEntry> list = pump.basalList();
    QStringList texts;
    for (const BasalListEntry &e : list)
        texts << e.text;
    ASSERT_EQ(texts.join(QLatin1Char('|')),
              QStringLiteral("[Temporäre Basalrate]|AW - Ampullenwechsel|BW - Batteriewechsel|"
                             "KW - Katheterwechsel|PAb - Pumpe abgelegt|PAn - Pumpe angelegt|"
                             "Sport (leicht) (18,25)|Standard (24,5)"));
    DaySheetState state;
    state.date = QDate(2004, 4, 5);
    // Index 6 is "Sport (leicht) (18,25)", whose entered text is its sum.
    const BasalListEntry &sport = list[6];
    ChooseBasal(state, 2, sport.id, sport.entered);
    EXPECT_EQ(state.rows[RowBasal][1], QStringLiteral("18,25"));
    EXPECT_EQ(state.basalProfile, 4);

    // Preselection: the marker's profile in its column, the code equal to the box elsewhere.
    state.rows[RowBasal][4] = QStringLiteral("KW");
    // Column 2 holds the marker, so its profile's index 6 is preselected. Column 5 holds "KW",
    // which matches index 3. Empty column 1 gives -1.
    EXPECT_EQ(BasalPreselection(list, state, 2), 6);
    EXPECT_EQ(BasalPreselection(list, state, 5), 3);
    EXPECT_EQ(BasalPreselection(list, state, 1), -1);
}

TEST_F(PumpEntriesTest, BolusPanelCells)
{
    struct Case {
        BolusKind kind;
        const char *normal, *delayed;
        const char *cell; // nullptr: refused
    };
    const Case cases[] = {
        {BolusKind::Dual, "2", "3", "2+3>"},           {BolusKind::Dual, "", "3", "3>"},
        {BolusKind::Dual, " 1,5 ", "0.5", "1,5+0.5>"}, {BolusKind::Delayed, "9", "3", "3>"},
        {BolusKind::Dual, "2", "", nullptr},           {BolusKind::Dual, "2", "abc", nullptr},
        {BolusKind::Dual, "x", "3", nullptr},          {BolusKind::Dual, "2#", "3", nullptr},
        {BolusKind::Delayed, "", "3#", nullptr},       {BolusKind::Delayed, "", "3\n4", nullptr},
        {BolusKind::Dual, "-1", "3", nullptr},         {BolusKind::Delayed, "", "-3", nullptr},
    };
    for (const Case &c : cases) {
        // A dual bolus with an empty normal amount falls back to the delayed form. A delayed bolus
        // ignores the normal amount. Input is trimmed and its separator kept. A missing or
        // non-numeric delayed amount, '#', a line break or a negative amount is refused.
        const auto cell = BolusCellText(c.kind, QString::fromUtf8(c.normal), QString::fromUtf8(c.delayed));
        if (c.cell)
            EXPECT_EQ(cell.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.cell)) << c.delayed;
        else
            EXPECT_FALSE(cell.has_value()) << c.normal << "/" << c.delayed;
    }
    // "+" together with ">" means dual, ">" alone means delayed, and neither gives nullopt.
    EXPECT_EQ(BolusPreselection(QStringLiteral("2+3>")), BolusKind::Dual);
    EXPECT_EQ(BolusPreselection(QStringLiteral("3>")), BolusKind::Delayed);
    EXPECT_EQ(BolusPreselection(QStringLiteral("4")), std::nullopt);

    EXPECT_EQ(RemarkWithDelayedBolus(QString(), QStringLiteral("14:35"), QStringLiteral("2h")),
              QStringLiteral("14:35: Verzögerter Bolus (2h)"));
    EXPECT_EQ(RemarkWithDelayedBolus(QStringLiteral("Sport"), QStringLiteral("14:35"), QStringLiteral("2h")),
              QStringLiteral("Sport; 14:35: Verzögerter Bolus (2h)"));
    // '#', CR and LF are removed from the duration, and an existing remark is joined with "; ".
    EXPECT_EQ(RemarkWithDelayedBolus(QString(), QStringLiteral("8:00"), QStringLiteral("1#\r\nh")),
              QStringLiteral("8:00: Verzögerter Bolus (1h)"));
}

TEST_F(PumpEntriesTest, AutomaticInsertionOnlyWhereNothingIsLost)
{
    seedPump();
    const QDate monday(2004, 4, 5), tuesday(2004, 4, 6);
    struct Case {
        const char *what;
        QDate day, today;
        int sheet;
        bool setting, anyMarked;
        const char *firstBox;
        bool inserted;
        const char *afterBox;
    };
    // Insertion happens only on today's date, on the first sheet, with the setting on, with a
    // profile for that weekday, with no sheet of the day marked and with the first box empty.
    const Case cases[] = {
        {"empty Monday", monday, monday, 0, true, false, "", true, "24,5"},
        {"other day", monday, tuesday, 0, true, false, "", false, ""},
        {"no weekday profile", tuesday, tuesday, 0, true, false, "", false, ""},
        {"second sheet", monday, monday, 1, true, false, "", false, ""},
        {"setting off", monday, monday, 0, false, false, "", false, ""},
        {"a sheet is marked", monday, monday, 0, true, true, "", false, ""},
        {"code kept", monday, monday, 0, true, false, "KW", false, "KW"},
        {"typed value kept", monday, monday, 0, true, false, "20", false, "20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DaySheetState state;
        state.date = c.day;
        state.sheet = c.sheet;
        state.rows[RowBasal][0] = QString::fromUtf8(c.firstBox);
        const InsertResult r = ApplyAutoInsert(state, pump, c.setting, c.today, c.anyMarked);
        EXPECT_EQ(r.inserted, c.inserted) << r.reason.toStdString();
        // A reason is given exactly when nothing is inserted.
        EXPECT_EQ(r.reason.isEmpty(), c.inserted);
        EXPECT_EQ(state.rows[RowBasal][0], QString::fromUtf8(c.afterBox));
        // When inserted, the first box gets profile 3's sum 24,5 and the marker points to profile
        // 3.
        EXPECT_EQ(state.basalProfile, c.inserted ? 3 : 0);
        EXPECT_EQ(state.changed(), c.inserted);
    }
}

TEST_F(PumpEntriesTest, MarkerIsFoundOnAnySheetAndSurvivesSaving)
{
    const QDate monday(2004, 4, 5);
    // Before saving, no sheet of the day has a marker.
    EXPECT_FALSE(DayHasProfileMarker(monday, Paths::DataDirectory()));
    DaySheetState state;
    state.date = monday;
    state.sheet = 1;
    state.extraSheets = 1;
    // The profile goes into column 4 of the second sheet.
    ChooseBasal(state, 4, 3, QStringLiteral("24,5"));
    SaveDayOptions so;
    // Saving in pump mode writes the cell with its ":3" marker, which is what the lookup on any
    // sheet finds.
    so.pumpMode = true;
    ASSERT_TRUE(SaveDay(state, so));
    EXPECT_TRUE(DayHasProfileMarker(monday, Paths::DataDirectory()));
    const MonthFileLocation loc = MonthFileOf(monday);
    // Key "5-1-Basis" holds day 5, sheet 1. Split on '#', the value puts "24,5:3" in column 4.
    EXPECT_EQ(MonthFileReader(loc.path, loc.section).value(QStringLiteral("5-1-Basis")),
              QStringLiteral("###24,5:3#####"));
}
} // namespace
