// The screenshot writer produces a well-formed PNG file.
#include "support/PngFile.h"

#include <gtest/gtest.h>

namespace {

uint32_t Big32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

TEST(PngFileTest, HeaderSizesAndStoredPixels) {
    Screenshot shot;
    shot.width = 3;
    shot.height = 2;
    shot.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    const std::vector<uint8_t> png = EncodePng(shot);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[0], 0x89);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(Big32(png, 8), 13u); // IHDR length
    EXPECT_EQ(Big32(png, 16), 3u);
    EXPECT_EQ(Big32(png, 20), 2u);
    // The stored block holds filter byte 0 then R, G, B for each row.
    const uint8_t firstRow[] = {0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    const size_t idat = 33 + 8 + 2 + 5; // chunk header, zlib header, stored block header
    for (size_t i = 0; i < sizeof firstRow; ++i)
        EXPECT_EQ(png[idat + i], firstRow[i]) << i;
    // The file ends with IEND and its fixed CRC.
    EXPECT_EQ(Big32(png, png.size() - 4), 0xAE426082u);
}

} // namespace
