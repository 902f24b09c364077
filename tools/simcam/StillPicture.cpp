// Encoding the test pattern into a snapshot file.
#include "StillPicture.h"

#include "tools/simcam/TestPattern.h"
#include "tools/snaptool/SnapshotEncoder.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <cstring>
#include <utility>

namespace {

// Builds a snapshot file in memory: a header, then the test pattern in one of three pixel layouts.
// BuildStillFile takes the payload size from here, renders the pattern at the sensor's size,
// writes the header and lets one encoder fill the rest. The encoders check nothing themselves and
// rely on a buffer of exactly this size and on even sides. A 640x480 picture takes 460800 bytes as
// I420, 921600 as BGR24 and 614400 as YUY2; an unknown layout gives 0, which the caller treats as
// failure.
uint64_t PayloadBytes(uint16_t layout, uint32_t width, uint32_t height) {
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    switch (layout) {
    case SNAP_FORMAT_I420:
        return pixels * 3 / 2;
    case SNAP_FORMAT_BGR24:
        return pixels * 3;
    case SNAP_FORMAT_YUY2:
        return pixels * 2;
    default:
        return 0;
    }
}

// Adding 2 rounds to the nearest value: 10, 10, 11 and 11 give 44 / 4 = 11, where plain division
// would give 10.
uint8_t Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return static_cast<uint8_t>((a + b + c + d + 2) / 4);
}

void EncodeI420(const PixelBuffer& picture, uint8_t* out) {
    const uint32_t width = picture.Width();
    const uint32_t height = picture.Height();
    uint8_t* luma = out;
    // The three planes lie back to back: at 640x480, cb starts at byte 307200 and cr at 384000.
    uint8_t* cb = out + width * height;
    uint8_t* cr = cb + (width / 2) * (height / 2);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = picture.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
            luma[y * width + x] = RgbToYCbCr(PixelRed(p), PixelGreen(p), PixelBlue(p)).y;
        }
    }
    for (uint32_t y = 0; y + 1 < height; y += 2) {
        for (uint32_t x = 0; x + 1 < width; x += 2) {
            YCbCrBytes s[4];
            // The low bit of i steps right and the high bit steps down, covering a 2x2 block.
            for (int i = 0; i < 4; ++i) {
                const uint32_t p = picture.At(static_cast<uint16_t>(x + (i & 1)),
                                              static_cast<uint16_t>(y + (i >> 1)));
                s[i] = RgbToYCbCr(PixelRed(p), PixelGreen(p), PixelBlue(p));
            }
            // Each block has one entry in the quarter-size planes: at width 640 the block at x 6,
            // y 4 goes to 2 * 320 + 3 = 643.
            const uint32_t at = (y / 2) * (width / 2) + x / 2;
            cb[at] = Average(s[0].cb, s[1].cb, s[2].cb, s[3].cb);
            cr[at] = Average(s[0].cr, s[1].cr, s[2].cr, s[3].cr);
        }
    }
}

void EncodeYuy2(const PixelBuffer& picture, uint8_t* out) {
    const uint32_t width = picture.Width();
    for (uint32_t y = 0; y < picture.Height(); ++y) {
        for (uint32_t x = 0; x + 1 < width; x += 2) {
            const uint32_t p0 = picture.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
            const uint32_t p1 = picture.At(static_cast<uint16_t>(x + 1), static_cast<uint16_t>(y));
            const YCbCrBytes s0 = RgbToYCbCr(PixelRed(p0), PixelGreen(p0), PixelBlue(p0));
            const YCbCrBytes s1 = RgbToYCbCr(PixelRed(p1), PixelGreen(p1), PixelBlue(p1));
            // Two pixels share four bytes, so the offset is two bytes per pixel: x 2 in row 0
            // starts at byte 4.
            uint8_t* group = out + 2 * (y * width + x);
            group[0] = s0.y;
            group[1] = static_cast<uint8_t>((s0.cb + s1.cb + 1) / 2);
            group[2] = s1.y;
            group[3] = static_cast<uint8_t>((s0.cr + s1.cr + 1) / 2);
        }
    }
}

void EncodeBgr24(const PixelBuffer& picture, uint8_t* out) {
    const uint32_t width = picture.Width();
    const uint32_t height = picture.Height();
    // The first stored row is the bottom of the picture.
    for (uint32_t y = 0; y < height; ++y) {
        // Rows follow each other without padding, as PayloadBytes counts them. At 640x480 the top
        // row goes to 3 * 479 * 640 = 919680.
        uint8_t* row = out + 3 * static_cast<size_t>(height - 1 - y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = picture.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
            row[3 * x] = PixelBlue(p);
            row[3 * x + 1] = PixelGreen(p);
            row[3 * x + 2] = PixelRed(p);
        }
    }
}

} // namespace

bool BuildStillFile(const SimCamSettings& settings, StillFile& file) {
    const uint16_t width = settings.sensorWidth;
    const uint16_t height = settings.sensorHeight;
    const uint64_t payload = PayloadBytes(settings.layout, width, height);
    // A zero payload means an unknown layout or an empty side. Odd sides are refused because two
    // of the layouts share colour between neighbouring pixels.
    if (payload == 0 || payload > 0x7FFFFFFFu || width % 2 != 0 || height % 2 != 0)
        return false;
    PixelBuffer picture;
    if (!RenderTestPattern(width, height, settings.effect, picture))
        return false;
    std::unique_ptr<uint8_t[]> bytes = AllocateBytes(SNAP_HEADER_SIZE + payload);
    if (!bytes)
        return false;
    SnapHeader header{};
    header.dwDataSize = static_cast<uint32_t>(payload);
    header.wFormat = settings.layout;
    header.wStoredWidth = width;
    header.wStoredHeight = height;
    // Only the header carries this size; the pixels stay at the stored size. With still index 0 a
    // 640x480 sensor gives 160x120 here beside a stored 640x480.
    StillProducedSize(settings, header.wWidth, header.wHeight);
    SerializeSnapHeader(header, bytes.get());
    uint8_t* out = bytes.get() + SNAP_HEADER_SIZE;
    switch (settings.layout) {
    case SNAP_FORMAT_I420:
        EncodeI420(picture, out);
        break;
    case SNAP_FORMAT_YUY2:
        EncodeYuy2(picture, out);
        break;
    // Only BGR24 can arrive here, since PayloadBytes gave 0 for anything unknown.
    default:
        EncodeBgr24(picture, out);
        break;
    }
    // The result is handed over last, so a failure above leaves the caller's file unchanged.
    file.bytes = std::move(bytes);
    file.size = static_cast<size_t>(SNAP_HEADER_SIZE + payload);
    return true;
}
