// Lengths and pixel art on screens of other densities than 96 dots per inch.
#include "framework/DpiScale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks scaling against 96 dots per inch: first lengths, then whole factors for pixel art, then
// the enlarging of a pixel buffer by such a factor.
TEST(DpiScaleTest, LengthsScaleInProportionRoundedToTheNearestPixel) {
    // 13 at 144 gives 19.5 and so 20; -3 gives -4.5 and so -5, halves going away from zero.
    const struct {
        int32_t value;
        uint32_t dpi;
        int32_t scaled;
    } cases[] = {{800, 96, 800}, {800, 144, 1200}, {800, 192, 1600}, {13, 144, 20},
                 {7, 120, 9},    {6, 144, 9},      {1, 144, 2},      {0, 192, 0},
                 {-3, 144, -5},  {160, 120, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleForDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
}

TEST(DpiScaleTest, PixelArtGrowsByTheNearestWholeFactorHalvesUp) {
    // 143 / 96 is just under 1.5 and stays at 1, while 144 reaches 2; 0 still gives 1.
    const struct {
        uint32_t dpi, factor;
    } cases[] = {{72, 1},  {96, 1},  {120, 1}, {143, 1}, {144, 2}, {168, 2},
                 {192, 2}, {239, 2}, {240, 3}, {288, 3}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelArtFactorForDpi(c.dpi), c.factor) << c.dpi;
}

TEST(DpiScaleTest, EachPixelBecomesASquareOfTheFactor) {
    const uint32_t source[] = {1, 2, 3, 4, 5, 6}; // 3 x 2
    // The caller provides the room: 3 x 2 doubled each way needs 6 x 4.
    std::vector<uint32_t> target(6 * 4, 0);
    EnlargePixels(source, 3, 2, 2, target.data());
    const std::vector<uint32_t> expected = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,
                                            4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};
    EXPECT_EQ(target, expected);
    std::vector<uint32_t> same(6, 0);
    EnlargePixels(source, 3, 2, 1, same.data());
    EXPECT_EQ(same, std::vector<uint32_t>(source, source + 6));
}

} // namespace
