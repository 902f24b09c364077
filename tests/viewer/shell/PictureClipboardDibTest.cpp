// The clipboard's bitmap of a picture, byte by byte: its header, its rows from the bottom up
// in blue, green, red, and the padding of each row to four bytes.
#include "viewer/shell/PictureClipboardDib.h"

#include "support/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

uint32_t Read32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t Read16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

struct DibCase {
    uint16_t width, height;
    uint32_t rowBytes;
};

TEST(PictureClipboardDibTest, HeaderThenBottomUpRowsOfBlueGreenRedPaddedToFourBytes) {
    const DibCase cases[] = {{1, 1, 4},  {2, 3, 8},  {3, 2, 12},
                             {4, 2, 12}, {5, 1, 16}, {67, 2, 204}};
    for (const DibCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint32_t>(0x00102030 + i * 0x010203); // 0x00BBGGRR
        const uint64_t size = PackedDibSize(c.width, c.height);
        ASSERT_EQ(size, 40u + uint64_t{c.rowBytes} * c.height);
        // Against a guard page: nothing is written past the size it gives.
        GuardedBuffer buffer(static_cast<size_t>(size));
        ASSERT_TRUE(buffer.Valid());
        uint8_t* bytes = buffer.Data();
        std::memset(bytes, 0xCC, static_cast<size_t>(size));
        WritePackedDib(pixels.data(), c.width, c.height, bytes);
        EXPECT_EQ(Read32(bytes), 40u);          // biSize
        EXPECT_EQ(Read32(bytes + 4), c.width);  // biWidth
        EXPECT_EQ(Read32(bytes + 8), c.height); // biHeight: bottom-up
        EXPECT_EQ(Read16(bytes + 12), 1u);      // biPlanes
        EXPECT_EQ(Read16(bytes + 14), 24u);     // biBitCount
        EXPECT_EQ(Read32(bytes + 16), 0u);      // BI_RGB
        EXPECT_EQ(Read32(bytes + 20), c.rowBytes * c.height);
        EXPECT_EQ(Read32(bytes + 32), 0u); // no colour table
        for (uint32_t stored = 0; stored < c.height; ++stored) {
            const uint8_t* row = bytes + 40 + stored * c.rowBytes;
            const uint32_t y = c.height - 1 - stored;
            for (uint32_t x = 0; x < c.width; ++x) {
                const uint32_t pixel = pixels[y * c.width + x];
                EXPECT_EQ(row[3 * x], (pixel >> 16) & 0xFF) << x << ", " << y;
                EXPECT_EQ(row[3 * x + 1], (pixel >> 8) & 0xFF);
                EXPECT_EQ(row[3 * x + 2], pixel & 0xFF);
            }
            for (uint32_t pad = c.width * 3u; pad < c.rowBytes; ++pad)
                EXPECT_EQ(row[pad], 0u);
        }
    }
}

TEST(PictureClipboardDibTest, TheLargestPictureIsSizedIn64Bits) {
    EXPECT_EQ(PackedDibSize(65535, 65535), 40u + uint64_t{196608} * 65535);
}

} // namespace
