// Scroll steps, bars and limits of the scrolling view.
#include "framework/ScrollViewGeometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

TEST(ScrollGeometryTest, DefaultStepsAreTenthsOfTenths) {
    const ScrollExtent page = DefaultPageSize({639, 479});
    EXPECT_EQ(page.cx, 63);
    EXPECT_EQ(page.cy, 47);
    const ScrollExtent line = DefaultLineSize(page);
    EXPECT_EQ(line.cx, 6);
    EXPECT_EQ(line.cy, 4);
    EXPECT_EQ(DefaultPageSize({100, 100}).cx, 10);
    EXPECT_EQ(DefaultLineSize(DefaultPageSize({100, 100})).cy, 1);
}

struct BarCase {
    ScrollExtent total;
    ScrollExtent client;
    bool horizontal;
    bool vertical;
};

void PrintTo(const BarCase& c, std::ostream* os) {
    *os << "total " << c.total.cx << "x" << c.total.cy << " client " << c.client.cx << "x"
        << c.client.cy;
}

class ScrollBarTest : public testing::TestWithParam<BarCase> {};

TEST_P(ScrollBarTest, BarsAppearWhereTheTotalExceedsTheClient) {
    const BarCase& c = GetParam();
    const ScrollBarLayout layout = LayOutScrollBars(c.total, c.client, {16, 16});
    EXPECT_EQ(layout.horizontal, c.horizontal);
    EXPECT_EQ(layout.vertical, c.vertical);
    EXPECT_EQ(layout.client.cx, c.client.cx - (c.vertical ? 16 : 0));
    EXPECT_EQ(layout.client.cy, c.client.cy - (c.horizontal ? 16 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBarTest,
    testing::Values(
        // 640 x 480 at 100 % in a 640 x 500 client: neither bar (639 <= 640, 479 <= 500).
        BarCase{{639, 479}, {640, 500}, false, false}, BarCase{{641, 100}, {640, 500}, true, false},
        BarCase{{100, 501}, {640, 500}, false, true},
        // The vertical bar narrows the client to 624, which 630 no longer fits.
        BarCase{{630, 900}, {640, 500}, true, true},
        // The horizontal bar lowers the client to 484, which 490 no longer fits.
        BarCase{{900, 490}, {640, 500}, true, true}, BarCase{{0, 0}, {0, 0}, false, false}));

TEST(ScrollGeometryTest, PositionsStayInsideTheRange) {
    EXPECT_EQ(ClampScrollAxis(300, 479, 500), 0);
    EXPECT_EQ(ClampScrollAxis(-5, 1000, 500), 0);
    EXPECT_EQ(ClampScrollAxis(400, 1000, 500), 400);
    EXPECT_EQ(ClampScrollAxis(700, 1000, 500), 500);
}

TEST(ScrollGeometryTest, WheelMovesLinesUpToAPage) {
    // One notch toward the user: three lines down.
    EXPECT_EQ(WheelScrollDistance(-120, 3, false, 4, 47), 12);
    EXPECT_EQ(WheelScrollDistance(120, 3, false, 4, 47), -12);
    // Never more than a page.
    EXPECT_EQ(WheelScrollDistance(-120, 30, false, 4, 47), 47);
    EXPECT_EQ(WheelScrollDistance(-120, 3, true, 4, 47), 47);
    // A fine-grained wheel still moves.
    EXPECT_EQ(WheelScrollDistance(-1, 3, false, 4, 47), 1);
    EXPECT_EQ(WheelScrollDistance(0, 3, false, 4, 47), 0);
}

struct WheelTurn {
    int32_t delta, perNotch, units;
};

TEST(ScrollGeometryTest, PartsOfANotchAddUpToWhatTheNotchGives) {
    const std::vector<std::vector<WheelTurn>> sequences = {
        // Three thirds of a notch of 12 units: 4 each, 12 in all.
        {{40, 12, 4}, {40, 12, 4}, {40, 12, 4}},
        // A notch of one unit (one zoom step): only the third part gives it.
        {{40, 1, 0}, {40, 1, 0}, {40, 1, 1}, {-40, 1, 0}},
        // Toward the user, ten tenths of a notch of 57 units: 57 in all, where each part
        // taken alone would give 5 (50).
        {{-12, 57, -5},
         {-12, 57, -6},
         {-12, 57, -6},
         {-12, 57, -5},
         {-12, 57, -6},
         {-12, 57, -6},
         {-12, 57, -5},
         {-12, 57, -6},
         {-12, 57, -6},
         {-12, 57, -6}},
        // A turn back drops what was left over.
        {{60, 1, 0}, {-60, 1, 0}, {60, 1, 0}, {60, 1, 1}},
        // Whole notches as before.
        {{120, 12, 12}, {-240, 12, -24}}};
    for (const std::vector<WheelTurn>& turns : sequences) {
        WheelTravel travel;
        int step = 0;
        for (const WheelTurn& turn : turns)
            EXPECT_EQ(travel.Add(turn.delta, turn.perNotch), turn.units) << "turn " << step++;
    }
}

} // namespace
