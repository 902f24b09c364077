// Webcam frames of every layout as the preview's RGB picture: known colours give known pixels,
// every layout's rows, strides, padding and row order are read right on both paths, the colour
// follows the viewer's decoder, bad frames are refused untouched, and nothing is read or
// written outside the frame and the picture (guard pages on both sides).
#include "tray/device/FrameConversion.h"
#include "tray/device/WebcamFrameSamples.h"
#include "support/GuardedBuffer.h"
#include "support/TestFiles.h"
#include "tray/device/WebcamDeviceSnapshot.h"
#include "viewer/snapshot/SnapshotDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the frame conversion through its scalar and SSE2 paths and compares the pixels with
// independent answers. A test describes a layout with Format, fills its bytes with UniformFrame or
// NoiseBytes, converts into a picture prefilled with a marker, and checks the result against fixed
// colours, ExpectedPixel or the other path. The colour formula itself is held against the viewer's
// decoder. Loops over the paths must ask FrameConversionPathAvailable first, and the order here
// matters: the path comparison takes entry 0 as scalar and entry 1 as SSE2.
const FrameConversionPath PATHS[] = {FrameConversionPath::Scalar, FrameConversionPath::Sse2};
const WebcamSubtype YCBCR[] = {WebcamSubtype::Yuy2, WebcamSubtype::I420, WebcamSubtype::Yv12,
                               WebcamSubtype::Nv12};
const WebcamSubtype ALL[] = {WebcamSubtype::Yuy2, WebcamSubtype::I420,  WebcamSubtype::Yv12,
                             WebcamSubtype::Nv12, WebcamSubtype::Rgb24, WebcamSubtype::Rgb32};
// Its top byte is 0xA5, while converted pixels have the form 0x00RRGGBB, so no correct pixel can
// be mistaken for one that was never written.
constexpr uint32_t UNTOUCHED = 0xA5C3E1F7;

std::string Describe(const WebcamFormat& format, FrameConversionPath path) {
    return std::string(WebcamSubtypeName(format.subtype)) + " " +
           WebcamSizeName(format.nWidth, format.nHeight) + " stride " +
           std::to_string(format.nStride) + (format.bBottomUp ? " bottom-up" : " top-down") +
           (path == FrameConversionPath::Sse2 ? " SSE2" : " scalar");
}

// A picture buffer of `stride` pixels a row whose every pixel, padding included, starts as
// UNTOUCHED, its last pixel against a guard page.
struct GuardedPicture {
    // Owns the memory that picture.pPixels points into, so a copy of picture must not be used
    // after this object is gone.
    GuardedBuffer buffer;
    FramePicture picture;

    // The last row is allocated without padding, which puts the final pixel at the very end of the
    // buffer. Width 5, height 2 and stride 8 give 8 * 1 + 5 = 13 pixels, or 52 bytes. The height
    // must be at least 1 and the stride no less than the width.
    GuardedPicture(int width, int height, int stride, GuardSide side = GuardSide::AfterEnd)
        : buffer(sizeof(uint32_t) * (size_t(stride) * (height - 1) + width), side) {
        picture.pPixels = buffer.As<uint32_t>();
        picture.nWidth = width;
        picture.nHeight = height;
        picture.nStride = stride;
        for (size_t i = 0; i < buffer.Size() / sizeof(uint32_t); ++i)
            picture.pPixels[i] = UNTOUCHED;
    }
    // Uses the stride held in picture, not the one the buffer was sized with, and checks no
    // bounds. The padding after the last row does not exist and must not be asked for.
    uint32_t At(int x, int y) const { return picture.pPixels[size_t(y) * picture.nStride + x]; }
};

// A frame of this format whose every byte (its layout's) is `value`s of Y, Cb, Cr, or of blue,
// green, red for the RGB layouts.
std::vector<uint8_t> UniformFrame(const WebcamFormat& format, uint8_t a, uint8_t b, uint8_t c) {
    // The vector starts zeroed, so row padding and the fourth byte of Rgb32 stay 0. Row order can
    // be ignored because all rows come out alike.
    std::vector<uint8_t> bytes(static_cast<size_t>(WebcamFrameBytesNeeded(format)));
    const uint64_t stride = WebcamFrameStride(format);
    const uint32_t w = format.nWidth, h = format.nHeight;
    switch (format.subtype) {
    case WebcamSubtype::Yuy2:
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; x += 2) {
                // Four bytes carry two pixels that share one Cb and Cr, in the order Y, Cb, Y, Cr.
                // Pixel pair 6 and 7 starts at byte 12 of its row. The width must be even, or the
                // last group would run past the row's pixels.
                uint8_t* p = &bytes[y * stride + 2 * x];
                p[0] = a, p[1] = b, p[2] = a, p[3] = c;
            }
        break;
    case WebcamSubtype::Rgb24:
    case WebcamSubtype::Rgb32:
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p =
                    &bytes[y * stride + x * (format.subtype == WebcamSubtype::Rgb24 ? 3 : 4)];
                p[0] = a, p[1] = b, p[2] = c;
            }
        break;
    default: {
        for (uint32_t y = 0; y < h; ++y)
            std::memset(&bytes[y * stride], a, w);
        // Chroma starts right after h full luma rows, padding included: with stride 20 and height
        // 4 that is byte 80. It has half as many rows, each sample pair serving a 2 by 2 block of
        // pixels.
        uint8_t* chroma = &bytes[stride * h];
        for (uint32_t y = 0; y < h / 2; ++y) {
            if (format.subtype == WebcamSubtype::Nv12) {
                // Cb and Cr alternate in one plane here, so a chroma row keeps the full luma
                // stride.
                for (uint32_t x = 0; x < w / 2; ++x)
                    chroma[y * stride + 2 * x] = b, chroma[y * stride + 2 * x + 1] = c;
            } else {
                // The two planes lie one after the other with rows of half the stride. With stride
                // 20 and height 4, cs is 10 and the second plane starts 20 bytes after the first.
                // I420 puts Cb first and YV12 puts Cr first, hence the swapped values below.
                const uint64_t cs = stride / 2;
                const bool yv12 = format.subtype == WebcamSubtype::Yv12;
                std::memset(chroma + y * cs, yv12 ? c : b, w / 2);
                std::memset(chroma + cs * (h / 2) + y * cs, yv12 ? b : c, w / 2);
            }
        }
        break;
    }
    }
    return bytes;
}

TEST(FrameConversion, KnownColoursGiveTheirPixelsInEveryLayout) {
    struct Case {
        const char* name;
        uint8_t y, cb, cr;
        uint32_t pixel; // 0x00RRGGBB
    };
    // BT.601 video range, each channel rounded to nearest and held within 0..255.
    const Case cases[] = {
        {"black", 16, 128, 128, 0x000000},    {"white", 235, 128, 128, 0xFFFFFF},
        {"grey", 126, 128, 128, 0x808080},    {"red", 81, 90, 240, 0xFE0000},
        {"green", 145, 54, 34, 0x00FF01},     {"blue", 41, 240, 110, 0x0000FF},
        {"all 255", 255, 255, 255, 0xFF7DFF}, {"all 0", 0, 0, 0, 0x008700},
        {"orange", 180, 16, 200, 0xFFB000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The formula is checked alone before any frame is built, so a wrong colour can be told
        // from a wrong byte position. For red, the red channel is about 1.164 * (81 - 16) + 1.596
        // * (240 - 128) = 254.4, which rounds to 0xFE. Rows whose Cb and Cr differ also expose
        // swapped chroma.
        EXPECT_EQ(c.pixel, FrameYCbCrToPixel(c.y, c.cb, c.cr));
        for (FrameConversionPath path : PATHS) {
            if (!FrameConversionPathAvailable(path))
                continue;
            // 18 pixels wide: two groups of eight and a tail on the SSE2 path.
            for (WebcamSubtype subtype : YCBCR) {
                const WebcamFormat format = Format(subtype, 18, 4);
                SCOPED_TRACE(Describe(format, path));
                const GuardedBuffer frame(UniformFrame(format, c.y, c.cb, c.cr));
                GuardedPicture out(18, 4, 18);
                ASSERT_TRUE(ConvertFrameToPictureWith(path, format, frame.Data(), frame.Size(),
                                                      out.picture));
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 18; ++x)
                        ASSERT_EQ(c.pixel, out.At(x, y)) << x << "," << y;
            }
        }
    }
    // The RGB layouts keep blue, green and red and clear the fourth byte.
    for (WebcamSubtype subtype : {WebcamSubtype::Rgb24, WebcamSubtype::Rgb32}) {
        const WebcamFormat format = Format(subtype, 3, 2);
        std::vector<uint8_t> bytes = UniformFrame(format, 0x12, 0x34, 0x56);
        // Noise in the unused byte proves that it is dropped, not copied into the pixel. Rgb24 has
        // no such byte: its index 3 is already the next pixel's blue.
        if (subtype == WebcamSubtype::Rgb32)
            for (size_t i = 3; i < bytes.size(); i += 4)
                bytes[i] = 0xEE;
        GuardedPicture out(3, 2, 3);
        // Goes through the entry that takes no path, unlike the other conversions in these tests.
        // Bytes 12 34 56 are blue, green, red and must become 0x00563412.
        ASSERT_TRUE(ConvertFrameToPicture(format, bytes.data(), bytes.size(), out.picture));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(0x563412u, out.picture.pPixels[i]) << WebcamSubtypeName(subtype);
    }
}

// What picture pixel (x, y) is, read from the frame by the layout's own rules.
uint32_t ExpectedPixel(const WebcamFormat& format, const uint8_t* b, uint32_t x, uint32_t y) {
    // Looks up one pixel at a time, with no grouping, and reuses FrameYCbCrToPixel for the colour.
    // A mismatch against it therefore points to bytes read from the wrong place, as the formula
    // has its own tests.
    const FrameSample sample = SampleFrame(format, b, x, y);
    return sample.rgb ? uint32_t{sample.red} << 16 | uint32_t{sample.green} << 8 | sample.blue
                      : FrameYCbCrToPixel(sample.y, sample.cb, sample.cr);
}

TEST(FrameConversion, EveryLayoutStrideAndRowOrderOnEveryPathAgainstGuardPages) {
    struct Size {
        uint32_t w, h;
    };
    // Widths below, at and past a group of eight, odd RGB widths.
    const Size sizes[] = {{2, 2}, {6, 4}, {8, 2}, {18, 6}, {34, 10}, {640, 8}};
    const Size rgbSizes[] = {{1, 1}, {3, 5}, {17, 3}};
    // Moves on with each frame, so no two cases share a seed, yet every run produces the same
    // sequence.
    uint32_t seed = 1;
    for (FrameConversionPath path : PATHS) {
        if (!FrameConversionPathAvailable(path))
            continue;
        for (WebcamSubtype subtype : ALL) {
            const bool rgb = subtype == WebcamSubtype::Rgb24 || subtype == WebcamSubtype::Rgb32;
            std::vector<Size> list(std::begin(sizes), std::end(sizes));
            if (rgb)
                list.insert(list.end(), std::begin(rgbSizes), std::end(rgbSizes));
            for (const Size& size : list) {
                for (bool bottomUp : {false, true}) {
                    for (uint32_t padding : {0u, 4u, 14u}) {
                        WebcamFormat format = Format(subtype, size.w, size.h, bottomUp);
                        // Padding 0 leaves the stride as Format set it. Otherwise the stride is
                        // given outright: a YUY2 row of 36 bytes becomes 40 or 50. Both paddings
                        // are even, so an even stride can still be halved for the planar chroma
                        // rows.
                        if (padding)
                            format.nStride =
                                static_cast<uint32_t>(WebcamFrameStride(format)) + padding;
                        // A guard after the end catches access past the last byte, and one before
                        // the start catches access ahead of the first, which matters when rows are
                        // walked backwards. Frame and picture use the same side in each round.
                        for (GuardSide side : {GuardSide::AfterEnd, GuardSide::BeforeStart}) {
                            SCOPED_TRACE(Describe(format, path) + (side == GuardSide::AfterEnd
                                                                       ? " guard after"
                                                                       : " guard before"));
                            // Every byte is noise, padding included: padding read would show.
                            const GuardedBuffer frame(
                                NoiseBytes(size_t(WebcamFrameBytesNeeded(format)), seed++), side);
                            const int w = int(size.w), h = int(size.h);
                            GuardedPicture out(w, h, w + 3, side);
                            ASSERT_TRUE(ConvertFrameToPictureWith(path, format, frame.Data(),
                                                                  frame.Size(), out.picture));
                            for (int y = 0; y < h; ++y) {
                                for (int x = 0; x < w; ++x)
                                    ASSERT_EQ(ExpectedPixel(format, frame.Data(), x, y),
                                              out.At(x, y))
                                        << x << "," << y;
                                // The last row is left out because its padding was never
                                // allocated: a 2 by 2 picture with stride 5 has 5 + 2 = 7 pixels,
                                // and At(2, 1) would be index 7, just past them.
                                for (int x = w; x < w + 3 && y + 1 < h; ++x) {
                                    ASSERT_EQ(UNTOUCHED, out.At(x, y)) << "padding";
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(FrameConversion, RefusesBadFramesAndPicturesWritingNothing) {
    struct Case {
        const char* name;
        WebcamFormat format;
        // Applied only when the format needs any bytes at all, so it has no effect on rows whose
        // format is itself refused.
        int64_t lengthChange; // against the bytes the format needs
        int pictureWidth, pictureHeight, pictureStride;
    };
    // Each row spoils one thing and keeps the rest valid, so a refusal can be put down to that
    // thing. For example, 16 YUY2 pixels take 32 bytes, so a stride of 30 is two short.
    const Case cases[] = {
        {"YUY2 one byte short", Format(WebcamSubtype::Yuy2, 16, 4), -1, 16, 4, 16},
        {"I420 one byte short", Format(WebcamSubtype::I420, 16, 4), -1, 16, 4, 16},
        {"YV12 one byte short", Format(WebcamSubtype::Yv12, 16, 4, true, 20), -1, 16, 4, 16},
        {"NV12 one byte short", Format(WebcamSubtype::Nv12, 16, 4), -1, 16, 4, 16},
        {"RGB24 one byte short", Format(WebcamSubtype::Rgb24, 5, 3, true), -1, 5, 3, 5},
        {"RGB32 one byte short", Format(WebcamSubtype::Rgb32, 5, 3), -1, 5, 3, 5},
        {"YUY2 odd width", Format(WebcamSubtype::Yuy2, 15, 4), 0, 15, 4, 15},
        {"I420 odd width", Format(WebcamSubtype::I420, 15, 4), 0, 15, 4, 15},
        {"NV12 odd height", Format(WebcamSubtype::Nv12, 16, 3), 0, 16, 3, 16},
        {"YV12 odd height", Format(WebcamSubtype::Yv12, 16, 5), 0, 16, 5, 16},
        {"stride narrower than a row", Format(WebcamSubtype::Yuy2, 16, 4, false, 30), 0, 16, 4, 16},
        {"MJPG", Format(WebcamSubtype::Mjpg, 16, 4), 0, 16, 4, 16},
        {"other", Format(WebcamSubtype::Other, 16, 4), 0, 16, 4, 16},
        {"picture narrower", Format(WebcamSubtype::Yuy2, 16, 4), 0, 14, 4, 16},
        {"picture shorter", Format(WebcamSubtype::Rgb24, 5, 3), 0, 5, 2, 5},
        {"picture stride below its width", Format(WebcamSubtype::I420, 16, 4), 0, 16, 4, 15},
    };
    for (FrameConversionPath path : PATHS) {
        if (!FrameConversionPathAvailable(path))
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (path == FrameConversionPath::Sse2 ? " SSE2" : ""));
            // Formats that need no bytes (refused ones) are given a frame of plenty.
            const uint64_t needed = WebcamFrameBytesNeeded(c.format);
            // The sum is made in signed 64 bits so that -1 shortens it: 16 by 4 YUY2 needs 128
            // bytes and gets 127. When nothing is needed, 4096 bytes ensure that it is not a lack
            // of data that causes the refusal.
            const size_t length = size_t(needed ? int64_t(needed) + c.lengthChange : 4096);
            const GuardedBuffer frame(NoiseBytes(length, 7));
            // Memory is laid out with a stride that holds a whole row, and the row's own value is
            // put in afterwards. The case with stride 15 and width 16 thus has a full buffer of 64
            // pixels behind it.
            const int stride = std::max(c.pictureStride, c.pictureWidth);
            GuardedPicture out(c.pictureWidth, c.pictureHeight, stride);
            out.picture.nStride = c.pictureStride;
            EXPECT_FALSE(
                ConvertFrameToPictureWith(path, c.format, frame.Data(), frame.Size(), out.picture));
            // Walks the buffer directly, since At would use the stride just replaced and miss part
            // of the memory.
            for (size_t i = 0; i < out.buffer.Size() / sizeof(uint32_t); ++i)
                ASSERT_EQ(UNTOUCHED, out.buffer.As<uint32_t>()[i]) << i;
        }
        // No frame at all, and no picture.
        const WebcamFormat format = Format(WebcamSubtype::Yuy2, 16, 4);
        GuardedPicture out(16, 4, 16);
        // The length is the 128 bytes this format needs, so only the null pointer can be the
        // reason to refuse.
        EXPECT_FALSE(ConvertFrameToPictureWith(path, format, nullptr, 128, out.picture));
        EXPECT_EQ(UNTOUCHED, out.At(0, 0));
        const std::vector<uint8_t> bytes(128, 0);
        // A copy keeps the valid sizes and leaves out unchanged; only the pixel pointer is taken
        // away.
        FramePicture none = out.picture;
        none.pPixels = nullptr;
        EXPECT_FALSE(ConvertFrameToPictureWith(path, format, bytes.data(), bytes.size(), none));
    }
}

TEST(FrameConversion, ColourFollowsTheViewersDecoderWithinRounding) {
    // The viewer's decoder works in double precision; the conversion rounds each channel to
    // nearest (half a step at most) in fixed point, whose coefficients add well under 0.02.
    double worst = 0;
    for (int y = 0; y < 256; ++y)
        for (int cb = 0; cb < 256; cb += 3)
            for (int cr = 0; cr < 256; cr += 1) {
                // The viewer's function takes chroma centred on zero, while FrameYCbCrToPixel
                // takes the raw bytes, so the offset is removed on this side only.
                const RgbDouble viewer =
                    YCbCrToRgb(y, cb - SNAP_CHROMA_OFFSET, cr - SNAP_CHROMA_OFFSET);
                const uint32_t pixel = FrameYCbCrToPixel(y, cb, cr);
                const double channels[3][2] = {{viewer.r, double(pixel >> 16 & 0xFF)},
                                               {viewer.g, double(pixel >> 8 & 0xFF)},
                                               {viewer.b, double(pixel & 0xFF)}};
                for (const auto& channel : channels) {
                    const double difference = std::fabs(channel[0] - channel[1]);
                    if (difference > worst)
                        worst = difference;
                    // Half a step for rounding plus 0.02 for the fixed-point coefficients. A
                    // viewer value of 100.5 may become 100 or 101, but 100.6 must become 101. The
                    // first channel beyond the limit ends the test.
                    if (difference > 0.52)
                        FAIL() << y << " " << cb << " " << cr << ": " << channel[0] << " against "
                               << channel[1];
                }
            }
    EXPECT_GT(worst, 0.4); // the sweep does reach channels that are rounded
}

TEST(FrameConversion, Sse2GivesTheScalarPathsBytes) {
    // Skips the whole test, including the sweep further down, as there would be nothing to compare
    // with the scalar path.
    if (!FrameConversionPathAvailable(FrameConversionPath::Sse2))
        GTEST_SKIP() << "no SSE2 in this build";
    uint32_t seed = 100;
    for (WebcamSubtype subtype : YCBCR) {
        // 8 and 64 are whole groups of eight; 10, 70 and 646 leave 2, 6 and 6 pixels for the tail.
        for (uint32_t width : {8u, 10u, 64u, 70u, 646u}) {
            const WebcamFormat format = Format(subtype, width, 6, false, 0);
            SCOPED_TRACE(Describe(format, FrameConversionPath::Sse2));
            const std::vector<uint8_t> frame =
                NoiseBytes(size_t(WebcamFrameBytesNeeded(format)), seed++);
            std::vector<uint32_t> pictures[2];
            for (int i = 0; i < 2; ++i) {
                // Both pictures start from the marker, so a pixel that only one path leaves
                // unwritten shows up as a difference.
                pictures[i].assign(size_t(width) * 6, UNTOUCHED);
                FramePicture picture;
                picture.pPixels = pictures[i].data();
                picture.nWidth = picture.nStride = int(width);
                picture.nHeight = 6;
                ASSERT_TRUE(ConvertFrameToPictureWith(PATHS[i], format, frame.data(), frame.size(),
                                                      picture));
            }
            ASSERT_EQ(pictures[0], pictures[1]);
        }
    }
    // Every Y against every Cb and Cr, in every lane of a group of eight.
    for (WebcamSubtype subtype : YCBCR) {
        // 256 pixels make 32 groups of eight, with room for each Y value once in a row. Y equals
        // x, so value 9 sits in the second place of the second group.
        const WebcamFormat format = Format(subtype, 256, 2);
        std::vector<uint8_t> frame(size_t(WebcamFrameBytesNeeded(format)));
        std::vector<uint32_t> pictures[2];
        // Steps of 3 and 5 give 86 Cb and 52 Cr values, which is 4472 frames for each layout. One
        // pair fills a whole frame, so all eight places in a group meet it.
        for (int cb = 0; cb < 256; cb += 3) {
            for (int cr = 0; cr < 256; cr += 5) {
                // Y runs 0..255 along the rows, under one Cb and Cr.
                frame = UniformFrame(format, 0, uint8_t(cb), uint8_t(cr));
                const uint64_t stride = WebcamFrameStride(format);
                // Must come after UniformFrame, which sets all luma to 0. In YUY2 luma is every
                // second byte, so x = 5 goes to byte 10; in the other layouts it goes to byte 5 of
                // the row. Chroma stays as it was filled.
                for (uint32_t row = 0; row < 2; ++row)
                    for (uint32_t x = 0; x < 256; ++x)
                        frame[row * stride + (subtype == WebcamSubtype::Yuy2 ? 2 * x : x)] =
                            uint8_t(x);
                for (int i = 0; i < 2; ++i) {
                    pictures[i].assign(512, UNTOUCHED);
                    FramePicture picture{pictures[i].data(), 256, 2, 256};
                    ASSERT_TRUE(ConvertFrameToPictureWith(PATHS[i], format, frame.data(),
                                                          frame.size(), picture));
                }
                ASSERT_EQ(pictures[0], pictures[1])
                    << WebcamSubtypeName(subtype) << " " << cb << " " << cr;
            }
        }
    }
}

} // namespace
