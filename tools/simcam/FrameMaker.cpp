// Drawing and laying out the plain video device's frames.
#include "FrameMaker.h"

#include "tools/simcam/TestPattern.h"

#include <cstring>

namespace {

// Full white and black: luma 235 and 16.
constexpr uint8_t COUNTER_ONE = 255;
constexpr uint8_t COUNTER_ZERO = 0;
// Its luma is 126, inside the band that ReadFrameCounter refuses, so a reader that lands beside
// the blocks fails instead of reading a bit.
constexpr uint32_t COUNTER_GAP_COLOUR = MakePixel(128, 128, 128);

uint8_t Clamp(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The three weights add up to 0 for both U and V, so any grey gives exactly 128. Adding 128 before
// the shift rounds; pure blue gives U = 112 + 128 = 240.
int Chroma(uint32_t pixel, int red, int green, int blue) {
    return ((red * PixelRed(pixel) + green * PixelGreen(pixel) + blue * PixelBlue(pixel) + 128) >>
            8) +
           128;
}
int PixelU(uint32_t pixel) {
    return Chroma(pixel, -38, -74, 112);
}
int PixelV(uint32_t pixel) {
    return Chroma(pixel, 112, -94, -18);
}

// The right and bottom edges are exclusive and are cut to the picture; left and top are used as
// given, so they must not be negative.
void Fill(PixelBuffer& picture, int left, int top, int right, int bottom, uint32_t colour) {
    if (right > picture.Width())
        right = picture.Width();
    if (bottom > picture.Height())
        bottom = picture.Height();
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = picture.Row(static_cast<uint16_t>(y));
        for (int x = left; x < right; ++x)
            row[x] = colour;
    }
}

} // namespace

// Saturation spreads the channels around the luma, contrast spreads them around 128, and
// brightness is added last. Neutral controls (0, 100, 100) return the channels unchanged.
uint32_t ApplyPictureControls(uint32_t pixel, const PictureControls& controls) {
    const int luma = PixelLuma(pixel);
    const int channels[3] = {PixelRed(pixel), PixelGreen(pixel), PixelBlue(pixel)};
    uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        const int saturated = luma + (channels[i] - luma) * controls.saturation / 100;
        const int contrasted = 128 + (saturated - 128) * controls.contrast / 100;
        // Clamped only here, so a value pushed out of range by one step can be brought back by the
        // next: channel 200 at contrast 150 gives 236, and brightness 30 makes it 266, stored as
        // 255.
        out[i] = Clamp(contrasted + controls.brightness);
    }
    return MakePixel(out[0], out[1], out[2]);
}

int PixelLuma(uint32_t pixel) {
    // The weights add up to 220, which puts black at 16 and white at 235; the 128 rounds the
    // shift.
    return ((66 * PixelRed(pixel) + 129 * PixelGreen(pixel) + 25 * PixelBlue(pixel) + 128) >> 8) +
           16;
}

int FrameCounterBlock(uint16_t width) {
    // Dividing by 8 and multiplying back rounds down to a multiple of 8: width 320 gives 20, so
    // 16; width 640 gives 40, which the cap below makes 32.
    int block = width / FRAME_COUNTER_BITS / 8 * 8;
    if (block > 32)
        block = 32;
    return block < 8 ? 8 : block;
}

uint32_t FrameCounterValue(uint32_t frameNumber) {
    return frameNumber & ((1u << FRAME_COUNTER_BITS) - 1);
}

bool ReadFrameCounter(uint16_t width, const std::function<int(int x, int y)>& lumaAt,
                      uint32_t& value) {
    const int block = FrameCounterBlock(width);
    uint32_t read = 0;
    for (int bit = 0; bit < FRAME_COUNTER_BITS; ++bit) {
        // The middle is furthest from the block's edges, where compression blurs most. With blocks
        // of 16, bit 3 is read at x = 56, y = 8.
        const int luma = lumaAt(bit * block + block / 2, block / 2);
        if (luma > 95 && luma < 155)
            return false;
        // The first block read ends up as the highest bit, matching the order in which
        // DrawFrameCounter lays them out.
        read = read << 1 | (luma >= 155 ? 1u : 0u);
    }
    // Written only once all the bits are read, so a failed read leaves the caller's value alone.
    value = read;
    return true;
}

bool ReadFrameCounterFromFrame(const StreamFormat& format, const uint8_t* frame, size_t bytes,
                               uint32_t& value) {
    // The size check comes first because the reads below index the frame without checks of their
    // own; MJPG has no pixels to index.
    if (!frame || format.kind == StreamKind::Mjpg || bytes < StreamFrameBytes(format))
        return false;
    const uint32_t stride = StreamRowBytes(format);
    return ReadFrameCounter(
        format.width,
        [&](int x, int y) -> int {
            switch (format.kind) {
            case StreamKind::Yuy2:
                // YUY2 takes two bytes a pixel with the luma in the first, so x * 2 lands on luma
                // for even and odd x.
                return frame[static_cast<size_t>(y) * stride + x * 2];
            case StreamKind::I420:
                return frame[static_cast<size_t>(y) * stride + x];
            default: {
                // RGB24 rows are stored bottom-up, so y = 0 is the last row in memory; the bytes
                // lie blue, green, red.
                const uint8_t* bgr =
                    frame + static_cast<size_t>(format.height - 1 - y) * stride + x * 3;
                return PixelLuma(MakePixel(bgr[2], bgr[1], bgr[0]));
            }
            }
        },
        value);
}

int PatternBarShift(uint16_t width, uint32_t frameNumber) {
    // A zero width would divide by zero. At width 640, frame 85 gives 680 % 640 = 40.
    return width ? static_cast<int>(frameNumber * 8u % width) : 0;
}

bool RenderStreamPicture(uint16_t width, uint16_t height, uint32_t frameNumber,
                         const PictureControls& controls, PixelBuffer& picture) {
    if (!picture.AllocateForWriter(width, height))
        return false;
    // An empty picture counts as drawn; going on would ask for a row that is not there.
    if (width == 0 || height == 0)
        return true;
    uint32_t bars[8];
    // The controls are applied to the eight colours once, not to each pixel of the picture.
    for (int bar = 0; bar < 8; ++bar)
        bars[bar] = ApplyPictureControls(TestPatternBarColour(bar), controls);
    const int shift = PatternBarShift(width, frameNumber);
    uint32_t* first = picture.Row(0);
    // A growing shift moves the bars left: at width 640, frame 10 shifts by 80, so x = 0 already
    // shows bar 80 * 8 / 640 = 1.
    for (int x = 0; x < width; ++x)
        first[x] = bars[(x + shift) % width * 8 / width];
    // The bars are vertical, so every row equals the first and can be copied.
    for (uint16_t y = 1; y < height; ++y)
        std::memcpy(picture.Row(y), first, width * sizeof(uint32_t));
    // The counter is drawn over the controls' result, so that it reads the same whatever
    // they are set to.
    DrawFrameCounter(picture, frameNumber);
    return true;
}

void DrawFrameCounter(PixelBuffer& picture, uint32_t frameNumber) {
    const uint16_t width = picture.Width();
    if (width == 0 || picture.Height() == 0)
        return;
    const int block = FrameCounterBlock(width);
    // The whole band is cleared first, which removes anything drawn there since and leaves grey
    // right of the last block: at width 640 the blocks end at 512.
    Fill(picture, 0, 0, width, block, COUNTER_GAP_COLOUR);
    const uint32_t counter = FrameCounterValue(frameNumber);
    for (int bit = 0; bit < FRAME_COUNTER_BITS; ++bit) {
        // Bit 0 of the loop is the leftmost block and the highest bit; a counter of 5 makes blocks
        // 13 and 15 white.
        const bool one = (counter >> (FRAME_COUNTER_BITS - 1 - bit)) & 1u;
        const uint8_t level = one ? COUNTER_ONE : COUNTER_ZERO;
        Fill(picture, bit * block, 0, (bit + 1) * block, block, MakePixel(level, level, level));
    }
}

bool WriteStreamFrame(const StreamFormat& format, const PixelBuffer& picture, uint8_t* out,
                      size_t bytes) {
    // The loops below trust these checks: they read the picture by the format's size and write up
    // to a full frame without looking at `bytes` again.
    if (!out || format.kind == StreamKind::Mjpg || picture.Width() != format.width ||
        picture.Height() != format.height || bytes < StreamFrameBytes(format))
        return false;
    const uint16_t width = format.width;
    const uint16_t height = format.height;
    const uint32_t stride = StreamRowBytes(format);
    switch (format.kind) {
    case StreamKind::Rgb24:
        for (uint16_t y = 0; y < height; ++y) {
            uint8_t* row = out + static_cast<size_t>(height - 1 - y) * stride;
            const uint32_t* source = picture.Row(y);
            for (uint16_t x = 0; x < width; ++x) {
                row[x * 3] = PixelBlue(source[x]);
                row[x * 3 + 1] = PixelGreen(source[x]);
                row[x * 3 + 2] = PixelRed(source[x]);
            }
            // The padding is zeroed so that no old buffer contents are sent; a row of 638 pixels
            // has 1914 bytes and 2 of padding.
            std::memset(row + width * 3, 0, stride - width * 3u);
        }
        return true;
    case StreamKind::Yuy2:
        for (uint16_t y = 0; y < height; ++y) {
            uint8_t* row = out + static_cast<size_t>(y) * stride;
            const uint32_t* source = picture.Row(y);
            for (uint16_t x = 0; x + 1 < width; x += 2) {
                const uint32_t left = source[x];
                const uint32_t right = source[x + 1];
                row[x * 2] = Clamp(PixelLuma(left));
                // Each pair of pixels shares one U and one V, the rounded mean of both, in the
                // byte order Y, U, Y, V.
                row[x * 2 + 1] = Clamp((PixelU(left) + PixelU(right) + 1) / 2);
                row[x * 2 + 2] = Clamp(PixelLuma(right));
                row[x * 2 + 3] = Clamp((PixelV(left) + PixelV(right) + 1) / 2);
            }
        }
        return true;
    case StreamKind::I420: {
        uint8_t* lumaPlane = out;
        // The planes follow each other without gaps: at 640x480, U starts at byte 307200 and V at
        // 384000.
        uint8_t* uPlane = out + static_cast<size_t>(width) * height;
        uint8_t* vPlane = uPlane + static_cast<size_t>(width / 2) * (height / 2);
        for (uint16_t y = 0; y < height; ++y) {
            const uint32_t* source = picture.Row(y);
            for (uint16_t x = 0; x < width; ++x)
                lumaPlane[static_cast<size_t>(y) * width + x] = Clamp(PixelLuma(source[x]));
        }
        for (uint16_t y = 0; y + 1 < height; y += 2) {
            const uint32_t* top = picture.Row(y);
            const uint32_t* bottom = picture.Row(static_cast<uint16_t>(y + 1));
            for (uint16_t x = 0; x + 1 < width; x += 2) {
                const uint32_t four[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
                int u = 0;
                int v = 0;
                for (uint32_t pixel : four) {
                    u += PixelU(pixel);
                    v += PixelV(pixel);
                }
                const size_t at = static_cast<size_t>(y / 2) * (width / 2) + x / 2;
                // One chroma sample stands for a square of four pixels; adding 2 before dividing
                // by 4 rounds the mean.
                uPlane[at] = Clamp((u + 2) / 4);
                vPlane[at] = Clamp((v + 2) / 4);
            }
        }
        return true;
    }
    // Already refused by the check at the top; named here so that the switch covers each kind.
    case StreamKind::Mjpg:
        break;
    }
    return false;
}

// The buffer must hold `stride` bytes for each row, and `stride` at least three bytes a pixel.
// Bytes past the pixels are left as they were.
void WriteBgrRows(const PixelBuffer& picture, uint8_t* out, size_t stride) {
    for (uint16_t y = 0; y < picture.Height(); ++y) {
        uint8_t* row = out + y * stride;
        const uint32_t* source = picture.Row(y);
        for (uint16_t x = 0; x < picture.Width(); ++x) {
            row[x * 3] = PixelBlue(source[x]);
            row[x * 3 + 1] = PixelGreen(source[x]);
            row[x * 3 + 2] = PixelRed(source[x]);
        }
    }
}

namespace {

// Calls `segment(offset, length)` for each marker segment between SOI and SOS (offset at its
// 0xFF, length counting the marker); false when the stream is not well formed up to SOS.
template <class Visit> bool WalkJpegHeader(const uint8_t* jpeg, size_t bytes, Visit segment) {
    if (!jpeg || bytes < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= bytes) {
        if (jpeg[at] != 0xFF)
            return false;
        const uint8_t marker = jpeg[at + 1];
        // The stored big-endian length counts its own two bytes but not the marker's two, hence
        // the 2: a stored 16 makes a segment of 18 bytes.
        const size_t length = 2u + (static_cast<size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
        // A stored length below 2 cannot cover its own field, and a segment must end within the
        // data, so visitors get ranges they can use as they are.
        if (length < 4 || at + length > bytes)
            return false;
        // After the scan header comes compressed data, which is not divided into segments with
        // lengths, so the walk ends here.
        if (marker == 0xDA)
            return true;
        segment(at, length, marker);
        at += length;
    }
    return false;
}

} // namespace

bool JpegHasHuffmanTables(const uint8_t* jpeg, size_t bytes) {
    bool found = false;
    // The walk's own result is not used: a table seen before a malformed segment still counts.
    WalkJpegHeader(jpeg, bytes, [&](size_t, size_t, uint8_t marker) { found |= marker == 0xC4; });
    return found;
}

bool StripJpegHuffmanTables(std::vector<uint8_t>& jpeg) {
    std::vector<std::pair<size_t, size_t>> tables;
    // Tables are only noted during the walk; erasing then would move the bytes being walked, and a
    // stream that proves malformed must stay untouched.
    if (!WalkJpegHeader(jpeg.data(), jpeg.size(), [&](size_t at, size_t length, uint8_t marker) {
            if (marker == 0xC4)
                tables.emplace_back(at, length);
        }))
        return false;
    // Erased from the last to the first, so the offsets still to come stay right: with tables at
    // 20 and 200, removing the one at 200 does not move the one at 20.
    for (auto table = tables.rbegin(); table != tables.rend(); ++table)
        jpeg.erase(jpeg.begin() + static_cast<std::ptrdiff_t>(table->first),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(table->first + table->second));
    return true;
}
