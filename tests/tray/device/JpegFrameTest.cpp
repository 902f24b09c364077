// Motion-JPEG frames through the imaging component: a JPEG made by its own encoder, as it is
// and with its Huffman tables taken out (as a camera sends it), becomes a BGR24 snapshot that
// the viewer decodes to the picture encoded, within what JPEG loses, and the preview's picture
// of the same pixels.
#include "tray/device/JpegFrame.h"
#include "support/BgrJpeg.h"
#include "tools/simcam/FrameMaker.h"
#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "tray/device/JpegFrameTables.h"
#include "viewer/snapshot/SnapshotDecoder.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The bottom sixth of the test picture (whole rows of 16 x 16 blocks) is noise, which exercises
// most of the Huffman codes; the rest is smooth (JPEG keeps it closely) with a sharp-edged block.
bool InNoise(UINT y, UINT height) {
    return y >= height - height / 6;
}

// The test picture, 24-bit BGR, top row first.
std::vector<uint8_t> TestPicture(UINT width, UINT height) {
    std::vector<uint8_t> bgr(3u * width * height);
    uint32_t noise = 12345;
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            uint8_t* p = &bgr[3u * (y * width + x)];
            if (InNoise(y, height)) {
                for (int c = 0; c < 3; ++c) {
                    noise = noise * 1103515245u + 12345u;
                    p[c] = static_cast<uint8_t>(noise >> 16);
                }
                continue;
            }
            const bool block = x >= width / 4 && x < width / 2 && y >= height / 4 && y < height / 2;
            p[0] = static_cast<uint8_t>(block ? 40 : 255 * x / width);   // blue
            p[1] = static_cast<uint8_t>(block ? 200 : 255 * y / height); // green
            p[2] = static_cast<uint8_t>(block ? 40 : 128);               // red
        }
    }
    return bgr;
}

// The snapshot file decoded by the viewer, 0x00BBGGRR, top row first.
std::vector<uint32_t> ViewerPicture(const SnapFileBytes& file, SnapHeader& header) {
    header = ParseSnapHeader(file.pBytes.get());
    std::vector<uint32_t> picture(size_t{header.wWidth} * header.wHeight, 0);
    if (file.nLength == SNAP_HEADER_SIZE + uint64_t{header.dwDataSize} && SnapshotDecodable(header))
        DecodeSnapshot(header, file.Payload(), picture.data());
    return picture;
}

TEST(JpegFrame, FramesWithAndWithoutTheirTablesDecodeToThePictureEncoded) {
    ComApartment com;
    ASSERT_TRUE(com.IsValid());
    const UINT width = 128, height = 96;
    const std::vector<uint8_t> bgr = TestPicture(width, height);
    const std::vector<uint8_t> jpeg = EncodeBgrJpeg(bgr, width, height);
    ASSERT_FALSE(jpeg.empty());
    // Without its tables, as Motion-JPEG cameras send their frames.
    ASSERT_TRUE(JpegHasHuffmanTables(jpeg.data(), jpeg.size()));
    std::vector<uint8_t> bare = jpeg;
    ASSERT_TRUE(StripJpegHuffmanTables(bare));
    ASSERT_FALSE(JpegHasHuffmanTables(bare.data(), bare.size()));
    std::unique_ptr<uint8_t[]> unused;
    uint64_t unusedLength = 0;
    ASSERT_EQ(JpegTablesResult::Added,
              AddStandardHuffmanTables(bare.data(), bare.size(), unused, unusedLength));

    std::vector<uint32_t> pictures[2];
    const std::vector<uint8_t>* frames[2] = {&jpeg, &bare};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "with its tables" : "without them");
        SnapFileBytes file;
        ASSERT_EQ(S_OK, SnapFileFromJpegFrame(frames[i]->data(), frames[i]->size(), file));
        SnapHeader header;
        pictures[i] = ViewerPicture(file, header);
        EXPECT_EQ(SNAP_FORMAT_BGR24, header.wFormat);
        EXPECT_EQ(width, header.wStoredWidth);
        EXPECT_EQ(height, header.wStoredHeight);
        EXPECT_EQ(width, header.wWidth);
        EXPECT_EQ(height, header.wHeight);
        EXPECT_EQ(3u * width * height, header.dwDataSize);
        int worst = 0;
        long total = 0;
        const UINT smoothRows = height - height / 6;
        for (UINT y = 0; y < smoothRows; ++y) {
            for (UINT x = 0; x < width; ++x) {
                const uint8_t* p = &bgr[3u * (y * width + x)];
                const uint32_t got = pictures[i][y * width + x];
                const int channels[3][2] = {{p[2], int(got & 0xFF)},
                                            {p[1], int(got >> 8 & 0xFF)},
                                            {p[0], int(got >> 16 & 0xFF)}};
                for (const auto& c : channels) {
                    const int difference = std::abs(c[0] - c[1]);
                    worst = difference > worst ? difference : worst;
                    total += difference;
                }
            }
        }
        // JPEG's loss at the encoder's default quality: small on average, bounded at the
        // block's sharp edges.
        EXPECT_LE(worst, 48);
        EXPECT_LE(total, 4L * 3 * width * smoothRows);
        // The top row stays the top row: the green gradient starts dark at the top.
        EXPECT_LT(pictures[i][width / 8] >> 8 & 0xFF, 40u);
        EXPECT_GT(pictures[i][(smoothRows - 1) * width + width / 8] >> 8 & 0xFF, 180u);
    }
    // The encoder used the standard tables, so the frame with ours decodes to the same pixels,
    // noise included.
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(JpegFrame, BytesThatAreNoPictureGiveNoFile) {
    ComApartment com;
    ASSERT_TRUE(com.IsValid());
    const std::vector<uint8_t> cases[] = {
        {0x12, 0x34, 0x56, 0x78},
        {0xFF, 0xD8, 0xFF, 0xD9},
        {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43},
    };
    for (const auto& bytes : cases) {
        SnapFileBytes file;
        EXPECT_TRUE(FAILED(SnapFileFromJpegFrame(bytes.data(), bytes.size(), file)));
        EXPECT_FALSE(file.pBytes);
    }
    SnapFileBytes file;
    EXPECT_EQ(E_INVALIDARG, SnapFileFromJpegFrame(nullptr, 0, file));
}

} // namespace

namespace {

TEST(JpegFrame, FramesWithAndWithoutTheirTablesBecomeThePreviewsPictureAsTheSnapshotHasIt) {
    ComApartment com;
    ASSERT_TRUE(com.IsValid());
    struct Size {
        UINT width, height;
    };
    for (const Size& size : {Size{128, 96}, Size{37, 96}}) {
        const UINT width = size.width, height = size.height;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::vector<uint8_t> bgr = TestPicture(width, height);
        const std::vector<uint8_t> jpeg = EncodeBgrJpeg(bgr, width, height);
        ASSERT_FALSE(jpeg.empty());
        // Without its tables, as Motion-JPEG cameras send their frames.
        ASSERT_TRUE(JpegHasHuffmanTables(jpeg.data(), jpeg.size()));
        std::vector<uint8_t> bare = jpeg;
        ASSERT_TRUE(StripJpegHuffmanTables(bare));
        ASSERT_FALSE(JpegHasHuffmanTables(bare.data(), bare.size()));
        const std::vector<uint8_t>* frames[2] = {&jpeg, &bare};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "with its tables" : "without them");
            std::vector<uint32_t> pixels;
            uint32_t w = 0, h = 0;
            ASSERT_EQ(S_OK,
                      PictureFromJpegFrame(frames[i]->data(), frames[i]->size(), pixels, w, h));
            ASSERT_EQ(width, w);
            ASSERT_EQ(height, h);
            ASSERT_EQ(size_t{width} * height, pixels.size());
            // The same decode as the snapshot's: its BGR rows, bottom first, pixel for pixel.
            SnapFileBytes file;
            ASSERT_EQ(S_OK, SnapFileFromJpegFrame(frames[i]->data(), frames[i]->size(), file));
            long total = 0;
            const UINT smoothRows = height - height / 6;
            for (UINT y = 0; y < height; ++y) {
                for (UINT x = 0; x < width; ++x) {
                    const uint32_t got = pixels[size_t{y} * width + x];
                    const uint8_t* stored = file.Payload() + 3u * ((height - 1 - y) * width + x);
                    ASSERT_EQ(uint32_t{stored[2]} << 16 | uint32_t{stored[1]} << 8 | stored[0], got)
                        << x << "," << y;
                    if (y >= smoothRows)
                        continue;
                    const uint8_t* p = &bgr[3u * (y * width + x)];
                    for (int c = 0; c < 3; ++c)
                        total += std::abs(int(p[c]) - int(got >> (8 * c) & 0xFF));
                }
            }
            // JPEG's loss at the encoder's default quality, small on average (a little more on
            // the narrow picture's steeper gradient).
            EXPECT_LE(total, 5L * 3 * width * smoothRows);
        }
    }
}

TEST(JpegFrame, BytesThatAreNoPictureGiveNoPreviewPicture) {
    ComApartment com;
    ASSERT_TRUE(com.IsValid());
    const std::vector<uint8_t> cases[] = {
        {0x12, 0x34, 0x56, 0x78},
        {0xFF, 0xD8, 0xFF, 0xD9},
        {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43},
        {},
    };
    for (const auto& bytes : cases) {
        std::vector<uint32_t> pixels(4, 1);
        uint32_t w = 5, h = 5;
        EXPECT_TRUE(FAILED(PictureFromJpegFrame(bytes.data(), bytes.size(), pixels, w, h)));
        EXPECT_TRUE(pixels.empty());
        EXPECT_EQ(0u, w);
        EXPECT_EQ(0u, h);
    }
}

} // namespace
