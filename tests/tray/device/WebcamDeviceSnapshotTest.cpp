// A webcam frame of every format and many sizes as a snapshot file, read back and decoded by
// the viewer's own reader and decoder and compared with the frame's pixels; short frames and
// formats the file cannot hold are refused; the file's contract matches the viewer's.
#include "tray/device/WebcamDeviceSnapshot.h"
#include "tray/device/WebcamFrameSamples.h"
#include "support/TestFiles.h"
#include "viewer/snapshot/SnapshotDecoder.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tray program writes the file the viewer reads: both sides name the same codes and the
// same places.
static_assert(int{SNAP_LAYOUT_I420} == int{SNAP_FORMAT_I420}, "I420 code");
static_assert(int{SNAP_LAYOUT_BGR24} == int{SNAP_FORMAT_BGR24}, "BGR24 code");
static_assert(int{SNAP_LAYOUT_YUY2} == int{SNAP_FORMAT_YUY2}, "YUY2 code");
static_assert(SNAP_FILE_HEADER_BYTES == SNAP_HEADER_SIZE, "header size");
static_assert(SNAP_FIELD_DATA_SIZE == offsetof(SnapHeader, dwDataSize), "data size");
static_assert(SNAP_FIELD_FORMAT == offsetof(SnapHeader, wFormat), "format");
static_assert(SNAP_FIELD_STORED_WIDTH == offsetof(SnapHeader, wStoredWidth), "stored width");
static_assert(SNAP_FIELD_STORED_HEIGHT == offsetof(SnapHeader, wStoredHeight), "stored height");
static_assert(SNAP_FIELD_WIDTH == offsetof(SnapHeader, wWidth), "width");
static_assert(SNAP_FIELD_HEIGHT == offsetof(SnapHeader, wHeight), "height");

std::string Describe(const WebcamFormat& format) {
    return std::string(WebcamSubtypeName(format.subtype)) + " " +
           WebcamSizeName(format.nWidth, format.nHeight) + " stride " +
           std::to_string(format.nStride) + (format.bBottomUp ? " bottom-up" : " top-down");
}

// A synthetic frame and what each of its pixels is, read from the frame by the layout's own
// rules (independently of the conversion).
struct SourceFrame {
    std::vector<uint8_t> bytes;
    // Pixel (x, y), row 0 the top of the picture, as the decoder packs it.
    std::vector<uint32_t> expected;
};

SourceFrame MakeFrame(const WebcamFormat& format, uint32_t seed) {
    SourceFrame frame;
    // Every byte, padding included, is noise: padding read into the picture would show.
    frame.bytes = NoiseBytes(static_cast<size_t>(WebcamFrameBytesNeeded(format)), seed);
    const uint32_t w = format.nWidth, h = format.nHeight;
    frame.expected.resize(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const FrameSample sample = SampleFrame(format, frame.bytes.data(), x, y);
            uint32_t pixel = PackPixel(sample.red, sample.green, sample.blue);
            if (!sample.rgb) {
                const RgbDouble rgb = YCbCrToRgb(sample.y, sample.cb - 128.0, sample.cr - 128.0);
                pixel = PackPixel(rgb.r, rgb.g, rgb.b);
            }
            frame.expected[static_cast<size_t>(y) * w + x] = pixel;
        }
    return frame;
}

uint16_t ViewerFormatFor(WebcamSubtype subtype) {
    switch (subtype) {
    case WebcamSubtype::Yuy2:
        return SNAP_FORMAT_YUY2;
    case WebcamSubtype::Rgb24:
    case WebcamSubtype::Rgb32:
        return SNAP_FORMAT_BGR24;
    default:
        return SNAP_FORMAT_I420;
    }
}

TEST(WebcamDeviceSnapshot, EveryFormatAndSizeDecodesInTheViewerToTheFramesPixels) {
    const WebcamFormat cases[] = {
        // RGB, top-down and bottom-up, odd sizes, rows padded to four bytes or wider still.
        Format(WebcamSubtype::Rgb24, 1, 1),
        Format(WebcamSubtype::Rgb24, 1, 1, true),
        Format(WebcamSubtype::Rgb24, 3, 5),
        Format(WebcamSubtype::Rgb24, 3, 5, true),
        Format(WebcamSubtype::Rgb24, 7, 2, false, 32),
        Format(WebcamSubtype::Rgb24, 640, 480, true),
        Format(WebcamSubtype::Rgb24, 2560, 1600, true),
        Format(WebcamSubtype::Rgb32, 1, 1),
        Format(WebcamSubtype::Rgb32, 5, 3, true),
        Format(WebcamSubtype::Rgb32, 5, 3, false, 24),
        Format(WebcamSubtype::Rgb32, 2560, 1600),
        // YUY2: even widths, any height.
        Format(WebcamSubtype::Yuy2, 2, 1),
        Format(WebcamSubtype::Yuy2, 6, 3),
        Format(WebcamSubtype::Yuy2, 6, 3, true),
        Format(WebcamSubtype::Yuy2, 10, 4, false, 24),
        Format(WebcamSubtype::Yuy2, 1280, 720),
        Format(WebcamSubtype::Yuy2, 2560, 1600),
        // The planar layouts: even sizes.
        Format(WebcamSubtype::I420, 2, 2),
        Format(WebcamSubtype::I420, 6, 4),
        Format(WebcamSubtype::I420, 6, 4, false, 8),
        Format(WebcamSubtype::I420, 2560, 1600),
        Format(WebcamSubtype::Yv12, 2, 2),
        Format(WebcamSubtype::Yv12, 10, 6, false, 16),
        Format(WebcamSubtype::Yv12, 2560, 1600),
        Format(WebcamSubtype::Nv12, 2, 2),
        Format(WebcamSubtype::Nv12, 6, 4, true),
        Format(WebcamSubtype::Nv12, 10, 6, false, 12),
        Format(WebcamSubtype::Nv12, 2560, 1600),
    };
    uint32_t seed = 1;
    for (const WebcamFormat& format : cases) {
        SCOPED_TRACE(Describe(format));
        const SourceFrame source = MakeFrame(format, seed++);
        SnapFileBytes file;
        ASSERT_EQ(SnapFrameResult::Ok,
                  SnapFileFromFrame(format, source.bytes.data(), source.bytes.size(), file));
        const std::string path = TempPath("webcam.dat");
        ASSERT_TRUE(WriteBytes(
            path, std::vector<uint8_t>(file.pBytes.get(), file.pBytes.get() + file.nLength)));
        SnapFile read;
        ASSERT_EQ(SnapReadResult::Ok, ReadSnapFile(path.c_str(), read));
        EXPECT_EQ(ViewerFormatFor(format.subtype), read.header.wFormat);
        EXPECT_EQ(format.nWidth, read.header.wStoredWidth);
        EXPECT_EQ(format.nHeight, read.header.wStoredHeight);
        EXPECT_EQ(format.nWidth, read.header.wWidth);
        EXPECT_EQ(format.nHeight, read.header.wHeight);
        // The payload holds exactly what the layout reaches, and the file nothing more.
        EXPECT_EQ(SnapPayloadBytesNeeded(read.header), read.header.dwDataSize);
        EXPECT_EQ(SNAP_HEADER_SIZE + uint64_t{read.header.dwDataSize}, file.nLength);
        EXPECT_EQ(SnapVerdict::Show, JudgeSnapshot(read.header, file.nLength));
        for (size_t i = 14; i < SNAP_HEADER_SIZE; ++i)
            EXPECT_EQ(0, file.pBytes[i]) << "reserved byte " << i;

        std::vector<uint32_t> picture(source.expected.size(), 0);
        DecodeSnapshot(read.header, read.payload.get(), picture.data());
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            if (picture[i] != source.expected[i] && wrong++ == 0)
                first = i;
        EXPECT_EQ(0u, wrong) << "first wrong pixel at x " << first % format.nWidth << ", y "
                             << first / format.nWidth;
        std::remove(path.c_str());
    }
}

TEST(WebcamDeviceSnapshot, AFrameShorterThanItsFormatNeedsGivesNoFile) {
    const WebcamFormat cases[] = {
        Format(WebcamSubtype::Rgb24, 3, 5), Format(WebcamSubtype::Rgb24, 3, 5, true, 16),
        Format(WebcamSubtype::Rgb32, 1, 1), Format(WebcamSubtype::Yuy2, 6, 3),
        Format(WebcamSubtype::I420, 6, 4),  Format(WebcamSubtype::Yv12, 6, 4, false, 8),
        Format(WebcamSubtype::Nv12, 6, 4),  Format(WebcamSubtype::Yuy2, 1280, 720),
    };
    for (const WebcamFormat& format : cases) {
        SCOPED_TRACE(Describe(format));
        const std::vector<uint8_t> frame =
            NoiseBytes(static_cast<size_t>(WebcamFrameBytesNeeded(format)), 7);
        SnapFileBytes file;
        EXPECT_EQ(SnapFrameResult::ShortFrame,
                  SnapFileFromFrame(format, frame.data(), frame.size() - 1, file));
        EXPECT_FALSE(file.pBytes);
        EXPECT_EQ(0u, file.nLength);
        EXPECT_EQ(SnapFrameResult::ShortFrame, SnapFileFromFrame(format, nullptr, 1 << 30, file));
        EXPECT_EQ(SnapFrameResult::Ok, SnapFileFromFrame(format, frame.data(), frame.size(), file));
    }
}

TEST(WebcamDeviceSnapshot, FormatsTheFileCannotHoldAreRefused) {
    const WebcamFormat cases[] = {
        Format(WebcamSubtype::Yuy2, 5, 4), // YUY2 pairs its pixels
        Format(WebcamSubtype::I420, 5, 4), // the chroma planes halve both ways
        Format(WebcamSubtype::Nv12, 6, 3),
        Format(WebcamSubtype::Rgb24, 0, 4),            // empty
        Format(WebcamSubtype::Rgb24, 65536, 1),        // past the file's 16-bit sizes
        Format(WebcamSubtype::Rgb24, 8, 2, false, 20), // a stride shorter than a row
        Format(WebcamSubtype::Other, 8, 8),
        Format(WebcamSubtype::Mjpg, 8, 8), // decoded elsewhere
    };
    const std::vector<uint8_t> frame(1 << 12, 0x55);
    for (const WebcamFormat& format : cases) {
        SCOPED_TRACE(Describe(format));
        SnapFileBytes file;
        EXPECT_EQ(SnapFrameResult::Unusable,
                  SnapFileFromFrame(format, frame.data(), frame.size(), file));
        EXPECT_FALSE(file.pBytes);
    }
}

TEST(WebcamDeviceSnapshot, APayloadPastThirtyTwoBitsIsRefusedBeforeAnythingIsReadOrObtained) {
    // 65535 x 65535 in BGR24 is about 12 GiB. The frame's claimed length passes its check;
    // the payload's must then fail before a byte of the frame is read.
    const uint8_t frame[1] = {0};
    SnapFileBytes file;
    EXPECT_EQ(
        SnapFrameResult::TooLarge,
        SnapFileFromFrame(Format(WebcamSubtype::Rgb32, 65535, 65535), frame, ~uint64_t{0}, file));
    EXPECT_FALSE(file.pBytes);
    EXPECT_EQ(SnapFrameResult::TooLarge, AllocateSnapFile(SNAP_LAYOUT_BGR24, 65535, 65535, file));
    EXPECT_EQ(SnapFrameResult::BadPicture, AllocateSnapFile(SNAP_LAYOUT_BGR24, 0, 5, file));
    EXPECT_EQ(SnapFrameResult::BadPicture, AllocateSnapFile(SNAP_LAYOUT_BGR24, 65536, 5, file));
    EXPECT_EQ(SnapFrameResult::BadPicture, AllocateSnapFile(3, 4, 4, file));
}

TEST(WebcamDeviceSnapshot, TheHeaderIsWrittenAsTheViewerParsesIt) {
    SnapFileBytes file;
    ASSERT_EQ(SnapFrameResult::Ok, AllocateSnapFile(SNAP_LAYOUT_YUY2, 0x1234, 0x0102, file));
    const SnapHeader header = ParseSnapHeader(file.pBytes.get());
    EXPECT_EQ(2u * 0x1234 * 0x0102, header.dwDataSize);
    EXPECT_EQ(SNAP_FORMAT_YUY2, header.wFormat);
    EXPECT_EQ(0x1234, header.wStoredWidth);
    EXPECT_EQ(0x0102, header.wStoredHeight);
    EXPECT_EQ(0x1234, header.wWidth);
    EXPECT_EQ(0x0102, header.wHeight);
    // Little-endian whatever the host.
    EXPECT_EQ(0x34, file.pBytes[6]);
    EXPECT_EQ(0x12, file.pBytes[7]);
}

TEST(WebcamDeviceSnapshot, RowsAreReversedInPlace) {
    const struct {
        uint32_t rows;
        std::vector<uint8_t> before, after;
    } cases[] = {
        {0, {}, {}},
        {1, {1, 2}, {1, 2}},
        {2, {1, 2, 3, 4}, {3, 4, 1, 2}},
        {3, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> rows = c.before;
        ReverseRows(rows.data(), 2, c.rows);
        EXPECT_EQ(c.after, rows) << c.rows << " rows";
    }
}

} // namespace
