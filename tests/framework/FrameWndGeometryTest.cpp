// The least client a frame needs for its docked bars.
#include "framework/FrameWndGeometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct DockCase {
    const char* name;
    std::vector<DockedBarSize> bars;
    DockExtent least;
};

void PrintTo(const DockCase& c, std::ostream* os) {
    *os << c.name;
}

class LeastClientTest : public testing::TestWithParam<DockCase> {};

TEST_P(LeastClientTest, EveryBarFitsWhole) {
    const DockCase& c = GetParam();
    const DockExtent least = LeastClientForBars(c.bars);
    EXPECT_EQ(least.cx, c.least.cx);
    EXPECT_EQ(least.cy, c.least.cy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeastClientTest,
    testing::Values(DockCase{"no bar", {}, {0, 0}},
                    // The viewer's toolbar at 96 dots per inch, along the top, then along the left.
                    DockCase{"one across", {{314, 29, true}}, {314, 29}},
                    DockCase{"one along a side", {{30, 302, false}}, {30, 302}},
                    // Across: the widest sets the width, the heights add up.
                    DockCase{"two across", {{314, 29, true}, {200, 40, true}}, {314, 69}},
                    // Along the sides: the widths add up, the tallest sets the height, under the
                    // bars across.
                    DockCase{"across and both sides",
                             {{100, 29, true}, {30, 302, false}, {40, 250, false}},
                             {100, 331}},
                    DockCase{"side bars wider than the one across",
                             {{50, 20, true}, {30, 10, false}, {40, 10, false}},
                             {70, 30}}),
    [](const testing::TestParamInfo<DockCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

} // namespace
