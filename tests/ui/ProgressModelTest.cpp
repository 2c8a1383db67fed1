/*
 * Checks the arithmetic of ProgressModel: how many blocks fit a width, how many are shown for
 * steps, percentages and remaining counts, the traffic-light colours and the control height. The
 * last test checks that OrvProgressBar keeps its model in step with its own size. Every test first
 * sizes the row with widthFor, announces the steps with floodInit and advances with flood, then
 * reads shownCount or counts block kinds.
 */
#include "ui/ProgressModel.h"

#include "ui/OrvProgressBar.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
// Inner width that gives exactly `blocks` blocks of the default size.
int widthFor(int blocks)
{
    // Fixed margin of 7 plus one block and its gap per block; e.g. when a block and its gap take
    // 9, as the centring check assumes, widthFor(20) = 7 + 180 = 187.
    return 7 + blocks * (ProgressModel::kDefaultFloodWidth + ProgressModel::kDefaultFloodSpace);
}

// Counts only the shown blocks, indices 0 through lastShown inclusive.
int count(const ProgressModel &m, ProgressModel::BlockKind kind)
{
    int n = 0;
    for (int i = 0; i <= m.lastShown(); ++i)
        n += m.blockKind(i) == kind ? 1 : 0;
    return n;
}
} // namespace

// Widths 0, 7 and 15 leave no room for a block, while 16 = 7 + 9 fits one. Eight spare pixels make
// no extra block, and a negative width gives 0.
TEST(ProgressModel, BlockCountFollowsTheFrameWidth)
{
    ProgressModel m;
    const struct {
        int width;
        int blocks;
    } cases[] = {{0, 0}, {7, 0}, {15, 0}, {16, 1}, {widthFor(20), 20}, {widthFor(20) + 8, 20}, {-5, 0}};
    for (const auto &c : cases) {
        m.setInnerWidth(c.width);
        EXPECT_EQ(m.blockCount(), c.blocks) << c.width;
    }
    m.setInnerWidth(widthFor(20) + 8);
    // The row is 20 * 9 - 2 = 178 wide because the last block has no gap after it; (195 - 178) / 2
    // = 8 is the left offset.
    EXPECT_EQ(m.firstBlockX(), (widthFor(20) + 8 - (20 * 9 - 2)) / 2) << "row is centred";
}

// Ten steps over 20 blocks is 2 blocks per step, so 3 floods give 6. flood(50) sets 50 % whatever
// the counter was, giving 10. flood(0, 2) means 8 of 10 done, giving 16. The same 80 % over 10
// blocks after a resize gives 8.
TEST(ProgressModel, StepsPercentAndRemaining)
{
    ProgressModel m;
    m.setInnerWidth(widthFor(20));
    m.floodInit(10);
    EXPECT_EQ(m.shownCount(), 0);
    for (int i = 0; i < 3; ++i)
        m.flood();
    EXPECT_EQ(m.shownCount(), 6);

    m.flood(50); // whatever the counter was
    EXPECT_EQ(m.shownCount(), 10);
    m.flood(0, 2); // two steps left
    EXPECT_EQ(m.shownCount(), 16);

    m.setInnerWidth(widthFor(10)); // a resize shows the progress reached so far again
    EXPECT_EQ(m.shownCount(), 8);

    // floodEnd clears the shown blocks but keeps the 10 steps, so the next flood shows 1 of 10 on
    // the 10-block row.
    m.floodEnd();
    EXPECT_EQ(m.shownCount(), 0);
    EXPECT_EQ(m.steps(), 10);
    m.flood(); // Flood after FloodEnd counts from the start again
    EXPECT_EQ(m.shownCount(), 1);
}

// In style 1, 9 of 10 steps show 18 blocks. By these counts, blocks 1 to 15 are green, 16 to 18
// orange, and the last step adds blocks 19 and 20 in red.
TEST(ProgressModel, TrafficLight)
{
    ProgressModel m;
    m.setProgressBarStyle(1);
    m.setInnerWidth(widthFor(20));
    m.floodInit(10);
    for (int i = 0; i < 9; ++i)
        m.flood();
    EXPECT_EQ(count(m, ProgressModel::Green), 15);
    EXPECT_EQ(count(m, ProgressModel::Orange), 3);
    EXPECT_EQ(count(m, ProgressModel::Red), 0);
    m.flood();
    EXPECT_EQ(count(m, ProgressModel::Red), 2);
    EXPECT_EQ(m.shownCount(), 20);
}

// Each case calls floodInit again, so no count carries over from the case before.
TEST(ProgressModel, OddInputStaysInRange)
{
    ProgressModel m;
    m.setInnerWidth(widthFor(20));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        int steps;
        int floods;
        double percent;
        double remaining;
        int shown;
    } cases[] = {
        {0, 3, 0, 0, 0},   // no steps: nothing to count
        {0, 1, 50, 0, 10}, // but a percentage still places the bar
        {-4, 2, 0, 0, 0},
        {10, 1, -30, 0, 2},  // negative percentage is ignored, the step counts
        {10, 1, 250, 0, 20}, // more than 100 %
        {10, 25, 0, 0, 20},  // more steps than announced
        {10, 1, 0, -5, 20},  // negative remaining
        {10, 1, 0, 50, 0},   // more remaining than steps
        {10, 1, nan, nan, 2},
        {10, 1, inf, 0, 2}, // not a number one can use: only the step counts
        {1000000, 999999, 0, 0, 19},
    };
    // The last case shows that shown blocks round down: 999999 / 1000000 * 20 = 19.99998 gives 19.
    for (const auto &c : cases) {
        m.floodInit(c.steps);
        for (int i = 0; i < c.floods; ++i)
            m.flood(c.percent, c.remaining);
        EXPECT_EQ(m.shownCount(), c.shown) << c.steps << " " << c.percent << " " << c.remaining;
    }
}

// The default height is 11 + 17 = 28, and border style 2 adds 2. After that, a control of 40
// leaves a block 40 - 19 = 21 high, and a control of 3 leaves the minimum of 1.
TEST(ProgressModel, HeightFollowsTheBlocks)
{
    ProgressModel m;
    EXPECT_EQ(m.controlHeight(), 11 + 17); // 11 * 15 + 255 twips
    m.setPanelBorderStyle(2);
    EXPECT_EQ(m.controlHeight(), 11 + 19);
    m.setControlHeight(40);
    EXPECT_EQ(m.floodHeight(), 21);
    m.setControlHeight(3);
    EXPECT_EQ(m.floodHeight(), 1);
    // Width 0 becomes 1 and gap -3 becomes 0, so 100 - 7 = 93 one-pixel blocks fit.
    m.setFloodWidth(0);
    m.setFloodSpace(-3);
    m.setInnerWidth(100);
    EXPECT_EQ(m.blockCount(), 93) << "block width at least 1, no negative gap";
    m.floodSizeDefault();
    EXPECT_EQ(m.floodWidth(), 7);
    EXPECT_EQ(m.floodHeight(), 11);
    EXPECT_EQ(m.floodSpace(), 2);
}

// The widget is 4 wider than the model's inner width. 3 of 10 steps give 6 of 20 blocks, and after
// a resize 12 of 40. Its height is the block height plus the default overhead of 17, so 20 + 17 =
// 37.
TEST(OrvProgressBar, WidgetKeepsBlocksInStepWithItsSize)
{
    OrvProgressBar bar;
    bar.resize(4 + widthFor(20), bar.sizeHint().height());
    bar.show();
    EXPECT_EQ(bar.height(), 28);
    EXPECT_EQ(bar.model().blockCount(), 20);
    bar.FloodInit(10);
    bar.Flood();
    bar.Flood();
    bar.Flood();
    EXPECT_EQ(bar.model().shownCount(), 6);
    bar.resize(4 + widthFor(40), bar.height());
    EXPECT_EQ(bar.model().shownCount(), 12);
    bar.setFloodHeight(20);
    EXPECT_EQ(bar.height(), 37);
    bar.FloodEnd();
    EXPECT_EQ(bar.model().shownCount(), 0);
}
