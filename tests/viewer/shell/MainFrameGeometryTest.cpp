// The main frame's size for a picture.
#include "viewer/shell/MainFrameGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FitCase {
    uint16_t width, height;
    uint16_t frameWidth, frameHeight;
    FrameSize least = {0, 0}; // the frame that shows the docked toolbar whole
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " least " << c.least.width << "x" << c.least.height;
}

class FrameSizeTest : public testing::TestWithParam<FitCase> {};

TEST_P(FrameSizeTest, PictureSizeWithinLimits) {
    const FitCase& c = GetParam();
    const FrameSize size = FrameSizeForPicture(c.width, c.height, FRAME_METRICS_96, c.least);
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
                    FitCase{65535, 65535, 800, 600}, FitCase{65530, 65520, 800, 600},
                    // A toolbar across the top, 322 wide with the frame's borders: small
                    // pictures get that width, wide ones keep the rule's.
                    FitCase{160, 120, 322, 205, {322, 79}}, FitCase{0, 0, 322, 205, {322, 79}},
                    FitCase{309, 120, 322, 205, {322, 79}}, FitCase{310, 120, 323, 205, {322, 79}},
                    FitCase{640, 480, 653, 565, {322, 79}}, FitCase{480, 640, 493, 600, {322, 79}},
                    // Along the left side it needs height instead.
                    FitCase{100, 80, 173, 353, {112, 353}}, FitCase{640, 480, 653, 565, {112, 353}},
                    // Longer than the limit: the whole toolbar still shows.
                    FitCase{1280, 1024, 900, 600, {900, 79}}));

// On a denser screen the picture keeps its pixels, the limits grow in proportion and the
// extras by what the furniture grew by: at 96 the rule is the table's.
TEST(FrameMetricsTest, TheLimitsScaleAndTheExtrasFollowTheFurniture) {
    const FrameMetrics at96 = FrameMetricsForDpi(96, {12, 79}, {12, 79});
    EXPECT_EQ(FrameSizeForPicture(640, 480, at96).width, 653);
    EXPECT_EQ(FrameSizeForPicture(640, 480, at96).height, 565);
    // At 192: borders 14 across, 136 down (caption, menu bar and toolbar grew).
    const FrameMetrics at192 = FrameMetricsForDpi(192, {14, 136}, {12, 79});
    EXPECT_EQ(at192.minPictureWidth, 320);
    EXPECT_EQ(at192.minPictureHeight, 240);
    EXPECT_EQ(at192.extraWidth, 15);
    EXPECT_EQ(at192.extraHeight, 142);
    EXPECT_EQ(at192.maxWidth, 1600);
    EXPECT_EQ(at192.maxHeight, 1200);
    EXPECT_EQ(FrameSizeForPicture(640, 480, at192).width, 655);
    EXPECT_EQ(FrameSizeForPicture(640, 480, at192).height, 622);
    EXPECT_EQ(FrameSizeForPicture(0, 0, at192).width, 335);
    EXPECT_EQ(FrameSizeForPicture(4000, 4000, at192).height, 1200);
    // Furniture smaller than at 96 never makes a negative extra.
    EXPECT_EQ(FrameMetricsForDpi(96, {0, 0}, {100, 100}).extraWidth, 0);
}

} // namespace
