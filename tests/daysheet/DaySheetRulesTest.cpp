// Entry rules, glucose bands, colours, sheet buttons and keyboard moves of the day sheet.
#include "daysheet/DaySheetRules.h"

#include "store/mGlobSub.h"

#include <gtest/gtest.h>

using namespace DaySheet;

namespace
{
// Sets the global profile unit for the scope of a test and restores the previous unit when it is
// destroyed, so later tests see it unchanged.
struct UnitGuard {
    explicit UnitGuard(const QString &unit) : old(ValueSettings().profileUnit)
    {
        ValueSettings().profileUnit = unit;
    }
    ~UnitGuard() { ValueSettings().profileUnit = old; }
    QString old;
};
} // namespace

// value[0] is the minimum, value[2] the maximum, and value[1] their middle rounded half up, e.g.
// (60+150)/2 = 105. For mg/dl the cases fit G4 = (max+60)/50 rounded, times 50, e.g. (220+60)/50 =
// 5.6 gives 6, which gives 300. G5 and G6 then follow in steps of 50.
TEST(GlucoseBands, ThresholdsFromTargetRange)
{
    struct Case {
        const char *min, *max, *unit;
        std::array<double, 6> expected;
        const char *label;
    } cases[] = {
        {"60", "150", "mg/dl", {60, 105, 150, 200, 250, 300}, "mg/dl"},
        {"80", "220", "mg/dl", {80, 150, 220, 300, 350, 400}, "mg/dl"},
        {"50", "150", "mg/dl", {50, 100, 150, 200, 250, 300}, "mg/dl"},
        {"70", "200", "mg/dl", {70, 135, 200, 250, 300, 350}, "mg/dl"}, // (200+60)/50 = 5.2 -> 250
        {"4", "8", "mmol/l", {4, 6, 8, 11, 14, 17}, "mmol/l"},
        {"4,5", "12", "mmol/l", {4.5, 8, 12, 12, 15, 18}, "mmol/l"}, // 8.25 -> 8; 12/3 = 4 -> 12
        {"3,3", "8,3", "mmol/l", {3.3, 6, 8.3, 11, 14, 17}, "mmol/l"},
    };
    for (const Case &c : cases) {
        const GlucoseBands b = SetGlucoseBands(c.min, c.max, c.unit);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(b.value[i], c.expected[i]) << c.min << "-" << c.max << " G" << i + 1;
        EXPECT_EQ(b.unitLabel, c.label);
        EXPECT_EQ(b.text[0], QString(c.min));
        EXPECT_EQ(b.text[2], QString(c.max));
    }
    EXPECT_EQ(SetGlucoseBands("60", "150", "mg/dl").text[5], "300");
    // A reading equal to a threshold with decimals lands in the upper band.
    const GlucoseBands mmol = SetGlucoseBands("3,3", "8,3", "mmol/l");
    // Bands are numbered from 1, and a value equal to a threshold counts as above it. So 8.3,
    // equal to G3, is band 4, and 3.3, equal to G1, is band 2.
    EXPECT_EQ(GlucoseBandOfValue(8.3, mmol), 4);
    EXPECT_EQ(GlucoseBandOfValue(3.3, mmol), 2);
    // (4,1+8,2)/2 = 6,15, rounded half up and written with a comma.
    EXPECT_EQ(GlucosePrefill("4,1", "8,2", "mmol/l"), "6,2");              // 6.15 half up
    EXPECT_DOUBLE_EQ(SetGlucoseBands("3,3", "7,7", "mmol/l").value[1], 6); // 5.5 half up
}

TEST(GlucoseBands, ValuePlacement)
{
    UnitGuard unit("mg/dl");
    const GlucoseBands b = SetGlucoseBands("60", "150", "mg/dl");
    struct Case {
        const char *cell;
        int band;
    } cases[] = {
        {"45", 1},  {"59", 1},  {"60", 2},         {"104", 2}, {"105", 3}, {"150", 4},
        {"199", 4}, {"200", 5}, {"250", 6},        {"300", 7}, {"600", 7}, {"0", 0},
        {"", 0},    {"abc", 0}, {"-", 1} /* 55 */, {"--", 1},  {"52-", 1}, {"120--", 3},
    };
    // The cases fit band = 1 + the number of thresholds at or below the value, e.g. 104 is at or
    // above 60 only, giving band 2. Zero, empty and non-numeric cells give 0. A lone "-" or "--"
    // counts as band 1 (55 in the note), and trailing dashes after a number are ignored, e.g.
    // "120--" gives 3.
    for (const Case &c : cases)
        EXPECT_EQ(GlucoseBandOf(c.cell, b), c.band) << c.cell;
}

// Scheme 0 uses one colour for every band. In scheme 1, bands 2 and 3 share a colour, and so do
// bands 5 to 7.
TEST(SheetColours, BothSchemes)
{
    for (int band = 1; band <= 7; ++band)
        EXPECT_EQ(BandColour(0, band), 0xC0C0FFu) << band;
    // Entry 0 is padding so that the table can be indexed by band number.
    const quint32 byRange[8] = {0, 0xFFFFC0, 0xC0FFC0, 0xC0FFC0, 0xFFE0C0, 0xFFC0C0, 0xFFC0C0, 0xFFC0C0};
    for (int band = 1; band <= 7; ++band)
        EXPECT_EQ(BandColour(1, band), byRange[band]) << band;
}

// A letter, "+" or "*" after a number becomes "*" in both modes. A leading separator gets a 0 and
// keeps its kind. Pump mode also keeps bolus forms such as "2+3>" and codes such as "KW".
TEST(EntryRules, InsulinAndBE)
{
    struct Case {
        const char *in, *out;
        bool pump;
    } cases[] = {
        {"", "", false},      {"4", "4", false},     {"12", "12", false},    {"4x", "4*", false},
        {"4a", "4*", false},  {"4+", "4*", false},   {"4*", "4*", false},    {",5", "0,5", false},
        {".5", "0.5", false}, {"2,5", "2,5", false}, {"2+3>", "2+3>", true}, {"3>", "3>", true},
        {"KW", "KW", true},   {"4", "4", true},      {"4x", "4*", true},     {"2+1", "2+1", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormaliseInsulinEntry(c.in, c.pump), QString(c.out)) << c.in << " pump " << c.pump;
    EXPECT_EQ(NormaliseBEEntry(",5"), "0,5");
    EXPECT_EQ(NormaliseBEEntry(".5"), "0.5");
    EXPECT_EQ(NormaliseBEEntry("3"), "3");
    EXPECT_EQ(NormaliseBEEntry(""), "");
}

TEST(EntryRules, CellTextCannotBreakARow)
{
    // '#', CR and LF are removed. '#' separates the cells of a stored row, so a cell must never
    // contain one.
    EXPECT_EQ(CleanCellText("1#2"), "12");
    EXPECT_EQ(CleanCellText("++\r\n#"), "++");
    EXPECT_EQ(CleanCellText("4,5"), "4,5");
    EXPECT_TRUE(HasRowBreakingChars("a#"));
    EXPECT_FALSE(HasRowBreakingChars("a/b"));
}

// The unit is set to mg/dl for the scope, while each case passes its own unit.
TEST(EntryRules, GlucoseEntryCheck)
{
    UnitGuard unit("mg/dl");
    struct Case {
        const char *text, *unit;
        EntryCheck result;
    } cases[] = {
        {"120", "mg/dl", EntryCheck::Ok},      {"52-", "mg/dl", EntryCheck::Ok},
        {"40--", "mg/dl", EntryCheck::Ok},     {"-", "mg/dl", EntryCheck::Ok},
        {"--", "mg/dl", EntryCheck::Ok},       {"", "mg/dl", EntryCheck::Empty},
        {"  ", "mg/dl", EntryCheck::Empty},    {"abc", "mg/dl", EntryCheck::Invalid},
        {"12a", "mg/dl", EntryCheck::Invalid}, {"12,,5", "mmol/l", EntryCheck::Invalid},
        {"--5", "mg/dl", EntryCheck::Invalid}, {"---", "mg/dl", EntryCheck::Invalid},
        {"1#2", "mg/dl", EntryCheck::Invalid}, {"9999", "mg/dl", EntryCheck::TooHigh},
        {"999", "mg/dl", EntryCheck::Ok},      {"6,5", "mmol/l", EntryCheck::Ok},
        {"12.5", "mmol/l", EntryCheck::Ok},    {"55,6", "mmol/l", EntryCheck::TooHigh},
        {",5", "mmol/l", EntryCheck::Ok},      {"0", "mg/dl", EntryCheck::Ok},
    };
    // The cases show that one or two trailing dashes are accepted and more are not. Blank text is
    // Empty, not Invalid. 999 mg/dl is accepted but 9999 is too high, and 55,6 mmol/l is too high.
    // Comma and dot are both accepted as separators in mmol/l.
    for (const Case &c : cases)
        EXPECT_EQ(CheckGlucoseEntry(c.text, c.unit), c.result) << c.text;
}

TEST(EntryRules, BloodPressure)
{
    struct Case {
        const char *in;
        std::optional<QString> out;
    } cases[] = {
        {"120-80", QString("120/80")},
        {"120/80", QString("120/80")},
        {"120--80", QString("120/80")},
        {" 139 / 89 ", QString("139/89")},
        {"", QString()},
        {"120", std::nullopt},
        {"abc", std::nullopt},
        {"120-80-70", std::nullopt},
        {"1200/80", std::nullopt},
    };
    // Dash, double dash or slash become a single "/" and spaces are trimmed. Empty input gives an
    // empty string rather than nullopt. A single value, a third part or a four-digit value gives
    // nullopt.
    for (const Case &c : cases)
        EXPECT_EQ(NormalisePressureEntry(c.in), c.out) << c.in;
}

TEST(EntryRules, TimeEntry)
{
    struct Case {
        const char *in;
        std::optional<QString> out;
    } cases[] = {
        {"7", QString("07:00")},      {"07:30", QString("07:30")}, {"730", QString("07:30")},
        {"0730", QString("07:30")},   {"7:05a", QString("07:05")}, {"1:30p", QString("13:30")},
        {"12:15p", QString("12:15")}, {"23:59", QString("23:59")}, {"0:00", QString("00:00")},
        {"7.30", QString("07:30")},   {"25:99", std::nullopt},     {"24:00", std::nullopt},
        {"12:60", std::nullopt},      {"13:00p", std::nullopt},    {"ab", std::nullopt},
        {"", std::nullopt},           {"7#", std::nullopt},
    };
    // Bare hours get ":00". Three or four digits split off the last two as minutes, and '.' works
    // as a separator. A "p" suffix adds 12 hours except for 12, and "13:00p" is refused. 24:00 and
    // minutes of 60 or more are refused.
    for (const Case &c : cases)
        EXPECT_EQ(ParseTimeEntry(c.in), c.out) << c.in;
}

TEST(GlucoseEntry, PrefillIsTheMiddleOfTheRange)
{
    EXPECT_EQ(GlucosePrefill("60", "150", "mg/dl"), "105");
    // (80+125)/2 = 102,5 rounds half up to 103.
    EXPECT_EQ(GlucosePrefill("80", "125", "mg/dl"), "103"); // 102.5 half up
    EXPECT_EQ(GlucosePrefill("4", "8,5", "mmol/l"), "6,3"); // 6.25 half up, German format
    // The flag must be set and the text must equal the prefill for the entry to count as
    // untouched.
    EXPECT_TRUE(IsUntouchedPrefill(true, "105", "105"));
    EXPECT_FALSE(IsUntouchedPrefill(false, "105", "105"));
    EXPECT_FALSE(IsUntouchedPrefill(true, "110", "105"));
}

TEST(GlucoseEntry, TimeStampDecision)
{
    struct Case {
        const char *column, *now;
        bool always;
        StampAction action;
    } cases[] = {
        {"10:00", "10:20", false, StampAction::Set},  {"10:00", "11:00", false, StampAction::Set},
        {"10:00", "11:05", false, StampAction::Ask},  {"10:00", "12:40", false, StampAction::Ask},
        {"10:00", "13:00", false, StampAction::Ask},  {"10:00", "13:05", false, StampAction::None},
        {"10:00", "14:30", false, StampAction::None}, {"10:00", "14:30", true, StampAction::Set},
        {"1:00p", "12:30", false, StampAction::Set},  {"22:00", "07:00", false, StampAction::None},
    };
    // Up to 60 minutes from the column time gives Set, up to 180 gives Ask, and anything beyond
    // gives None. The flag forces Set. A now 30 minutes before 1:00p still gives Set.
    for (const Case &c : cases)
        EXPECT_EQ(DecideTimeStamp(c.column, c.now, c.always), c.action) << c.column << " " << c.now;
}

TEST(SheetState, FillStateAndButtons)
{
    std::array<QString, 8> cols;
    // The result is 0 when every column is empty, 1 when some are filled, and 2 only when all
    // eight are filled.
    EXPECT_EQ(ColumnFillState(cols), 0);
    cols[2] = "120";
    EXPECT_EQ(ColumnFillState(cols), 1);
    cols.fill("x");
    EXPECT_EQ(ColumnFillState(cols), 2);
    // A blank column counts as empty, so the state drops back to 1.
    cols[7] = "  ";
    EXPECT_EQ(ColumnFillState(cols), 1);

    struct Case {
        int sheet, further, fill;
        bool eighth, prev, next, compress;
    } cases[] = {
        {0, 0, 2, true, false, true, false},   // full sheet: next shown
        {0, 0, 1, false, false, false, false}, // seven filled, no further sheet
        {0, 1, 1, false, false, true, false},  // seven filled, a further sheet exists
        {1, 1, 0, false, true, false, false},
        {0, 0, 1, true, false, false, true}, // column 8 used, sheet not full
        {2, 3, 1, true, true, true, true},
    };
    // The cases fit these rules: previous only for a sheet after the first; next when the sheet is
    // full or a further sheet exists beyond it; compress when column 8 is used on a sheet that is
    // not full.
    for (const Case &c : cases) {
        const SheetButtons b = ShowSheetButtons(c.sheet, c.further, c.fill, c.eighth);
        EXPECT_EQ(b.previous, c.prev);
        EXPECT_EQ(b.next, c.next);
        EXPECT_EQ(b.compress, c.compress);
    }
    // Both parts are trimmed and joined with a space, and an empty part is left out.
    EXPECT_EQ(AppendRemovedSheetRemark(" Sport ", " Pizza "), "Sport Pizza");
    EXPECT_EQ(AppendRemovedSheetRemark("", "Pizza"), "Pizza");
    EXPECT_EQ(AppendRemovedSheetRemark("Sport", "  "), "Sport");
}

TEST(Keyboard, MoveCellTargets)
{
    struct Case {
        Cell from;
        Direction d;
        bool acetone;
        std::optional<Cell> to;
    } cases[] = {
        {{3, CellGlucose}, Direction::Down, true, Cell{3, CellAcetone}},
        {{3, CellGlucose}, Direction::Down, false, Cell{3, CellBE}},
        {{3, CellBE}, Direction::Up, false, Cell{3, CellGlucose}},
        {{3, CellBE}, Direction::Up, true, Cell{3, CellAcetone}},
        {{3, CellBasal}, Direction::Down, true, std::nullopt}, // pressure is click-only
        {{3, CellTimes}, Direction::Up, true, std::nullopt},
        {{3, CellTimes}, Direction::Down, true, Cell{3, CellGlucose}},
        {{8, CellBE}, Direction::Right, true, std::nullopt},
        {{1, CellBE}, Direction::Left, true, std::nullopt},
        {{4, CellBolus}, Direction::Right, true, Cell{5, CellBolus}},
        {{4, CellBolus}, Direction::Left, true, Cell{3, CellBolus}},
    };
    // Down from glucose goes to the acetone row only when that row is shown, and otherwise to BE;
    // Up from BE mirrors this. Moves off the top row, past column 8 or before column 1 give
    // nullopt.
    for (const Case &c : cases)
        EXPECT_EQ(MoveCellTarget(c.from, c.d, c.acetone), c.to) << c.from.column << "/" << c.from.row;

    // With the cursor at position 0, Left leaves the field. At the end of a text of length 3,
    // Right leaves it. With the fourth argument true, Right leaves it even at position 0.
    EXPECT_TRUE(ArrowLeavesField(Direction::Left, 0, 3, false));
    EXPECT_FALSE(ArrowLeavesField(Direction::Left, 1, 3, false));
    EXPECT_TRUE(ArrowLeavesField(Direction::Right, 3, 3, false));
    EXPECT_TRUE(ArrowLeavesField(Direction::Right, 0, 3, true));
    EXPECT_FALSE(ArrowLeavesField(Direction::Right, 1, 3, false));
}

TEST(InsulinTooltip, WhichInsulin)
{
    // The index follows the normalised form: empty gives 0, a plain number 1 and a trailing "*" 2.
    EXPECT_EQ(InsulinIndexOf(""), 0);
    EXPECT_EQ(InsulinIndexOf("4"), 1);
    EXPECT_EQ(InsulinIndexOf("4*"), 2);
}

TEST(EntryRules, RemarkFitsTheStoredLimit)
{
    EXPECT_EQ(FitRemark("kurz\nText"), "kurz\nText");
    const QString plain(9999, u'x');
    EXPECT_EQ(FitRemark(plain), plain);
    EXPECT_EQ(FitRemark(plain + "y").size(), 9999);
    // The limit is 9999, and a line break counts as two characters.
    const QString lines = QString(9997, u'x') + "\nab"; // 9997 + 2 for the break = 9999
    // The cut text would be 10001, so it is cut back to the break: 9997 + 2 = 9999.
    EXPECT_EQ(FitRemark(lines), QString(9997, u'x') + "\n");
    // 9998 + 2 exceeds the limit, so the trailing break is dropped rather than half-kept.
    EXPECT_EQ(FitRemark(QString(9998, u'x') + "\n"), QString(9998, u'x'));
}
