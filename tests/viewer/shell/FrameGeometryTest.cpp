// The main frame's size for a picture.
#include "viewer/shell/FrameGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks FrameSizeForPicture against a table of picture sizes, each paired with the frame size
// expected for it. FrameSizeTest runs once per row. The rows show 13 added to the width and 85 to
// the height, within 173 x 205 and 800 x 600.
struct FitCase {
    uint16_t width, height;
    uint16_t frameWidth, frameHeight;
};

// GoogleTest finds this overload by the argument's type and uses it to print the row's picture
// size.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class FrameSizeTest : public testing::TestWithParam<FitCase> {};

TEST_P(FrameSizeTest, PictureSizeWithinLimits) {
    const FitCase& c = GetParam();
    const FrameSize size = FrameSizeForPicture(c.width, c.height);
    EXPECT_EQ(size.width, c.frameWidth) << c.width << " x " << c.height;
    EXPECT_EQ(size.height, c.frameHeight) << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSizeTest,
    testing::Values(FitCase{640, 480, 653, 565}, FitCase{480, 640, 493, 600},
                    FitCase{100, 80, 173, 205}, FitCase{1280, 1024, 800, 600},
                    FitCase{0, 0, 173, 205}, FitCase{159, 119, 173, 205},
                    FitCase{160, 120, 173, 205}, FitCase{161, 121, 174, 206},
                    FitCase{786, 514, 799, 599}, FitCase{787, 515, 800, 600},
                    // The sums are not taken in 16 bits: the largest sizes stop at the limit.
                    FitCase{65535, 65535, 800, 600}, FitCase{65530, 65520, 800, 600}));

} // namespace
