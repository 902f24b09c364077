// The outline from a mask equals the pixel-by-pixel exclusive-or it replaces.
#include "tray/ui/ShapedPopupMask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The region as the per-pixel method builds it: the window rectangle, each black mask pixel
// of the scan toggled. Returned as a coverage grid one larger than the window each way.
std::vector<char> PixelByPixel(const std::vector<uint32_t>& mask, int mw, int mh, int w, int h) {
    std::vector<char> grid(static_cast<size_t>(w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grid[y * (w + 1) + x] = 1;
    for (int x = 0; x <= w; ++x)
        for (int y = 0; y <= h; ++y)
            if (x < mw && y < mh && (mask[y * mw + x] & 0xFFFFFF) == 0)
                grid[y * (w + 1) + x] ^= 1;
    return grid;
}

std::vector<char> Rasterise(const std::vector<RegionRect>& rects, int w, int h) {
    std::vector<char> grid(static_cast<size_t>(w + 1) * (h + 1), 0);
    for (const RegionRect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                grid[y * (w + 1) + x] += 1; // overlapping rectangles would show as 2
    return grid;
}

std::vector<uint32_t> RandomMask(int mw, int mh, unsigned seed, int blackPercent) {
    std::vector<uint32_t> mask(static_cast<size_t>(mw) * mh);
    unsigned state = seed;
    for (uint32_t& p : mask) {
        state = state * 1664525u + 1013904223u;
        const bool black = static_cast<int>((state >> 16) % 100) < blackPercent;
        p = black ? (state & 0xFF000000u) : 0x00101010u | (state >> 8 & 0x00FF00FFu);
    }
    return mask;
}

TEST(MaskRegionTest, SameAsPixelByPixelForRandomMasksAndSizes) {
    const struct {
        int mw, mh, w, h, black;
    } cases[] = {
        {200, 150, 200, 150, 30}, {200, 150, 201, 151, 30}, {20, 15, 12, 9, 50},
        {20, 15, 25, 18, 10},     {7, 5, 7, 5, 100},        {9, 4, 3, 2, 60},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        const std::vector<uint32_t> mask = RandomMask(c.mw, c.mh, seed++, c.black);
        const std::vector<RegionRect> rects = BuildMaskRegion(mask.data(), c.mw, c.mh, c.w, c.h);
        EXPECT_EQ(Rasterise(rects, c.w, c.h), PixelByPixel(mask, c.mw, c.mh, c.w, c.h))
            << c.mw << "x" << c.mh << " window " << c.w << "x" << c.h;
    }
}

TEST(MaskRegionTest, MaskWithoutBlackIsTheWholeWindow) {
    const std::vector<uint32_t> mask(200 * 150, 0x00FFFFFF);
    const std::vector<RegionRect> rects = BuildMaskRegion(mask.data(), 200, 150, 201, 151);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_EQ(rects[0].top, 0);
    EXPECT_EQ(rects[0].right, 201);
    EXPECT_EQ(rects[0].bottom, 151);
}

TEST(MaskRegionTest, OnlyPureBlackIsCut) {
    // Left half black, one nearly black pixel 0x010101 in it that stays.
    std::vector<uint32_t> mask(8 * 2, 0x00FFFFFF);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            mask[y * 8 + x] = 0;
    mask[1 * 8 + 2] = 0x00010101;
    const std::vector<RegionRect> rects = BuildMaskRegion(mask.data(), 8, 2, 8, 2);
    const std::vector<char> grid = Rasterise(rects, 8, 2);
    EXPECT_EQ(grid[0 * 9 + 0], 0);
    EXPECT_EQ(grid[0 * 9 + 4], 1);
    EXPECT_EQ(grid[1 * 9 + 2], 1);
    EXPECT_EQ(grid[1 * 9 + 3], 0);
}

} // namespace
