// Bolus proposal arithmetic and every rule that hides it.
#include "daysheet/BolusSuggestion.h"

#include "store/mGlobSub.h"

#include <gtest/gtest.h>

using namespace DaySheet;

namespace
{
// Shared starting inputs: a non-zero display time enables the suggestion, and "*" multiplies BE by
// the slot's factor. Targets 80 and 120 give the target 100, with a minimum dose of 0.5. Factors
// and correction rules have three entries, picked by the time of day (morning, midday, evening in
// the cases below). Number strings use decimal commas.
BolusInputs base()
{
    BolusInputs in;
    in.displaySeconds = 10;
    in.formula = "*";
    in.minDose = "0.5";
    in.targetMin = "80";
    in.targetMax = "120";
    in.unit = "mg/dl";
    in.factors = {"1,5", "1", "1,2"};
    in.rules = {"30", "40", "50"};
    in.time = "07:00";
    return in;
}
} // namespace

TEST(BolusSuggestion, Arithmetic)
{
    // One row per case: inputs override the base, and show says whether a proposal is expected.
    // meal, correction and total matter only when shown, e.g. "meal+corr" is 1,5 × 4 = 6 plus (160
    // − 100) / 30 = 2.
    struct Case {
        const char *name, *glucose, *be, *time, *formula;
        std::array<const char *, 3> factors, rules;
        const char *targetMin, *targetMax, *unit;
        bool show;
        double meal, correction, total;
    } cases[] = {
        // clang-format off
        // morning, 160 with 4 BE: target 100, meal 6, correction +2, total 8
        {"meal+corr",        "160",  "4",    "07:00", "*", {"1,5", "1", "1"},  {"30", "40", "40"}, "80", "120", "mg/dl",  true,  6,  2,    8},
        {"below target",     "85",   "4",    "07:00", "*", {"1,5", "1", "1"},  {"30", "40", "40"}, "80", "120", "mg/dl",  true,  6,  -0.5, 5.5},
        {"corr only 0.5",    "120",  "",     "12:30", "*", {"1,5", "1", "1"},  {"30", "40", "40"}, "80", "120", "mg/dl",  true,  0,  0.5,  0.5},
        {"corr 0.3 < min",   "110",  "",     "12:30", "*", {"1,5", "1", "1"},  {"30", "40", "40"}, "80", "120", "mg/dl",  false, 0,  0,    0},
        {"grams/ratio",      "100",  "60",   "18:00", "/", {"1", "1", "12"},   {"30", "40", "40"}, "80", "120", "mg/dl",  true,  5,  0,    5},
        {"ratio 0",          "140",  "60",   "18:00", "/", {"1", "1", "0"},    {"30", "40", "40"}, "80", "120", "mg/dl",  true,  0,  1,    1},
        {"half up boundary", "100",  "1,5",  "07:00", "*", {"1,3", "1", "1"},  {"30", "40", "40"}, "80", "120", "mg/dl",  true,  2,  0,    2},
        {"11:00 is morning", "100",  "2",    "11:00", "*", {"1", "2", "3"},    {"30", "40", "40"}, "80", "120", "mg/dl",  true,  2,  0,    2},
        {"11:01 is midday",  "100",  "2",    "11:01", "*", {"1", "2", "3"},    {"30", "40", "40"}, "80", "120", "mg/dl",  true,  4,  0,    4},
        {"15:00 is midday",  "100",  "2",    "3:00p", "*", {"1", "2", "3"},    {"30", "40", "40"}, "80", "120", "mg/dl",  true,  4,  0,    4},
        {"15:05 is evening", "100",  "2",    "15:05", "*", {"1", "2", "3"},    {"30", "40", "40"}, "80", "120", "mg/dl",  true,  6,  0,    6},
        {"no rule, no corr", "200",  "2",    "07:00", "*", {"1", "2", "3"},    {"0", "0", "0"},    "80", "120", "mg/dl",  true,  2,  0,    2},
        {"mmol",             "10",   "2",    "07:00", "*", {"1", "1", "1"},    {"2", "2", "2"},    "4",  "8",   "mmol/l", true,  2,  2,    4},
        {"mmol 3.5 = 63",    "3,5",  "2",    "07:00", "*", {"1", "1", "1"},    {"2", "2", "2"},    "4",  "8",   "mmol/l", false, 0,  0,    0},
        {"65 hidden",        "65",   "2",    "07:00", "*", {"1", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  false, 0,  0,    0},
        {"60 hidden",        "60",   "2",    "07:00", "*", {"1", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  false, 0,  0,    0},
        {"66 shown",         "66",   "2",    "07:00", "*", {"1", "1", "1"},    {"0", "0", "0"},    "80", "120", "mg/dl",  true,  2,  0,    2},
        {"hypo mark ignored","70-",  "2",    "07:00", "*", {"1", "1", "1"},    {"0", "0", "0"},    "80", "120", "mg/dl",  true,  2,  0,    2},
        {"lone hypo mark",   "-",    "2",    "07:00", "*", {"1", "1", "1"},    {"0", "0", "0"},    "80", "120", "mg/dl",  false, 0,  0,    0},
        {"BE over 20",       "100",  "20,5", "07:00", "*", {"1", "1", "1"},    {"0", "0", "0"},    "80", "120", "mg/dl",  false, 0,  0,    0},
        {"BE 20",            "100",  "20",   "07:00", "*", {"1", "1", "1"},    {"0", "0", "0"},    "80", "120", "mg/dl",  true,  20, 0,    20},
        {"grams over 20 ok", "100",  "60",   "07:00", "/", {"10", "1", "1"},   {"0", "0", "0"},    "80", "120", "mg/dl",  true,  6,  0,    6},
        {"total over 30",    "400",  "11",   "07:00", "*", {"2", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  false, 0,  0,    0},
        {"total 30",         "340",  "11",   "07:00", "*", {"2", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  true,  22, 8,    30},
        {"sum BE counts 0",  "160",  "2+1",  "07:00", "*", {"1", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  true,  0,  2,    2},
        {"starred BE is 0",  "160",  "2*",   "07:00", "*", {"1", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  true,  0,  2,    2},
        {"dot decimal",      "100",  "1.5",  "07:00", "*", {"2", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  true,  3,  0,    3},
        {"no glucose",       "",     "4",    "07:00", "*", {"2", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  false, 0,  0,    0},
        {"letters",          "abc",  "4",    "07:00", "*", {"2", "1", "1"},    {"30", "30", "30"}, "80", "120", "mg/dl",  false, 0,  0,    0},
        {"no target",        "100",  "4",    "07:00", "*", {"2", "1", "1"},    {"30", "30", "30"}, "0",  "0",   "mg/dl",  false, 0,  0,    0},
        {"neg. half up",     "95",   "4",    "07:00", "*", {"1", "1", "1"},    {"20", "30", "30"}, "80", "120", "mg/dl",  true,  4,  -0.2, 3.8},
        // clang-format on
    };
    // Each case starts from base(), so display time and minimum dose stay 10 and "0.5".
    for (const Case &c : cases) {
        BolusInputs in = base();
        in.glucose = c.glucose;
        in.be = c.be;
        in.time = c.time;
        in.formula = c.formula;
        for (int i = 0; i < 3; ++i) {
            in.factors[i] = c.factors[i];
            in.rules[i] = c.rules[i];
        }
        in.targetMin = c.targetMin;
        in.targetMax = c.targetMax;
        in.unit = c.unit;
        const BolusSuggestion s = SuggestBolus(in);
        EXPECT_EQ(s.show, c.show) << c.name;
        // Hidden cases list zeros that are never compared.
        if (s.show && c.show) {
            // Exact double comparison, so the rounding must hit these values exactly.
            EXPECT_DOUBLE_EQ(s.meal, c.meal) << c.name;
            EXPECT_DOUBLE_EQ(s.correction, c.correction) << c.name;
            EXPECT_DOUBLE_EQ(s.total, c.total) << c.name;
        }
    }
}

TEST(BolusSuggestion, FrameTexts)
{
    BolusInputs in = base();
    in.glucose = "160";
    in.be = "4";
    BolusSuggestion s = SuggestBolus(in);
    ASSERT_TRUE(s.show);
    // The caption carries the base time 07:00, and the factor text shows the morning factor as
    // stored.
    EXPECT_EQ(s.caption, "Insulinvorschlag Bolus für 07:00");
    EXPECT_EQ(s.factorText, "BE-Faktor = 1,5");
    EXPECT_EQ(s.mealText, "-> 6 i.E. für Essen + 2 i.E. Korrektur");
    EXPECT_EQ(s.totalText, "Gesamt = 8 i.E.");
    EXPECT_EQ(s.targetText, "Zielwert = 100");

    in.glucose = "85";
    s = SuggestBolus(in);
    ASSERT_TRUE(s.show);
    // A negative correction is written with a separate "-" sign and a decimal comma.
    EXPECT_EQ(s.mealText, "-> 6 i.E. für Essen - 0,5 i.E. Korrektur");
    EXPECT_EQ(s.totalText, "Gesamt = 5,5 i.E.");

    in.glucose = "100"; // exactly on target: no correction, shown as "- 0"
    s = SuggestBolus(in);
    ASSERT_TRUE(s.show);
    EXPECT_EQ(s.mealText, "-> 6 i.E. für Essen - 0 i.E. Korrektur");
}

TEST(BolusSuggestion, HiddenWhenOffOrDoseRecorded)
{
    BolusInputs in = base();
    in.glucose = "160";
    in.be = "4";
    // Guards that the baseline shows, so each later false is caused by the change made.
    ASSERT_TRUE(SuggestBolus(in).show);
    in.displaySeconds = 0;
    EXPECT_FALSE(SuggestBolus(in).show);
    in.displaySeconds = 10;
    // Any recorded dose hides the proposal, including starred, summed and fractional entries.
    for (const char *bolus : {"4", "4*", "2+3>", "0,5"}) {
        in.bolus = bolus;
        EXPECT_FALSE(SuggestBolus(in).show) << bolus;
    }
    // An empty, zero or non-numeric dose does not count as recorded.
    for (const char *bolus : {"", "0", "x"}) {
        in.bolus = bolus;
        EXPECT_TRUE(SuggestBolus(in).show) << bolus;
    }
}

TEST(BolusSuggestion, MinimumDoseComparedExactly)
{
    BolusInputs in = base();
    in.time = "12:30";
    // At 12:30 the midday rule 100 applies, giving a correction of exactly 0.1.
    in.rules = {"40", "100", "40"};
    in.glucose = "110"; // (110-100)/100 = 0.1
    in.minDose = "0.1";
    // A correction equal to the minimum still shows; only one below it hides.
    EXPECT_TRUE(SuggestBolus(in).show);
    in.minDose = "0.2";
    EXPECT_FALSE(SuggestBolus(in).show);
}
