// The inverse of decoding: resample, convert to the layout's samples, write the file.
#include "SnapshotEncoder.h"

#include <cmath>
#include <cstdio>

namespace {

// Turns a picture into a snapshot file in three steps: ResamplePicture scales it to the stored
// size, EncodePayload converts the pixels to the samples of one layout, and WriteSnapFile puts the
// header in front. Callers run them in that order and fill in the header themselves, because
// WriteSnapFile does not compare it with the payload. ClampToByte rounds and limits the computed
// values of both scaling and colour conversion.
uint8_t ClampToByte(double value) {
    if (value < 0)
        return 0;
    if (value > 255)
        return 255;
    return static_cast<uint8_t>(std::lround(value));
}

} // namespace

bool ResamplePicture(const PixelBuffer& source, uint16_t width, uint16_t height,
                     PixelBuffer& result) {
    if (!result.Allocate(width, height))
        return false;
    // With nothing to sample, the result stays as allocated and the call still succeeds.
    if (!source.HasPixels() || source.Width() == 0 || source.Height() == 0)
        return true;
    const double sx = static_cast<double>(source.Width()) / width;
    const double sy = static_cast<double>(source.Height()) / height;
    for (uint32_t y = 0; y < height; ++y) {
        // The halves align pixel centres: shrinking 4 rows to 2 puts row 0 at 0.5, an even blend
        // of source rows 0 and 1, and row 1 at 2.5.
        double fy = (y + 0.5) * sy - 0.5;
        // Enlarging 2 rows to 4 puts row 0 at -0.25; clamping repeats the edge row and keeps the
        // conversion to unsigned valid.
        if (fy < 0)
            fy = 0;
        uint32_t y0 = static_cast<uint32_t>(fy);
        if (y0 > source.Height() - 1u)
            y0 = source.Height() - 1u;
        // The last row is its own neighbour, so nothing past the edge is read.
        const uint32_t y1 = y0 + 1 < source.Height() ? y0 + 1 : y0;
        const double ty = fy - y0;
        for (uint32_t x = 0; x < width; ++x) {
            double fx = (x + 0.5) * sx - 0.5;
            if (fx < 0)
                fx = 0;
            uint32_t x0 = static_cast<uint32_t>(fx);
            if (x0 > source.Width() - 1u)
                x0 = source.Width() - 1u;
            const uint32_t x1 = x0 + 1 < source.Width() ? x0 + 1 : x0;
            const double tx = fx - x0;
            const uint32_t p00 = source.At(static_cast<uint16_t>(x0), static_cast<uint16_t>(y0));
            const uint32_t p10 = source.At(static_cast<uint16_t>(x1), static_cast<uint16_t>(y0));
            const uint32_t p01 = source.At(static_cast<uint16_t>(x0), static_cast<uint16_t>(y1));
            const uint32_t p11 = source.At(static_cast<uint16_t>(x1), static_cast<uint16_t>(y1));
            uint8_t channels[3];
            for (int c = 0; c < 3; ++c) {
                // Relies on MakePixel packing its first argument into the lowest byte, since the
                // channels go back through it in the order they were shifted out.
                const int shift = 8 * c;
                const double top = ((p00 >> shift) & 0xFF) * (1 - tx) + ((p10 >> shift) & 0xFF) * tx;
                const double bottom =
                    ((p01 >> shift) & 0xFF) * (1 - tx) + ((p11 >> shift) & 0xFF) * tx;
                channels[c] = ClampToByte(top * (1 - ty) + bottom * ty);
            }
            result.Set(static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                       MakePixel(channels[0], channels[1], channels[2]));
        }
    }
    return true;
}

YCbCrBytes RgbToYCbCr(uint8_t red, uint8_t green, uint8_t blue) {
    YCbCrBytes out;
    // White gives 16 + 0.859 * 255 = 235 and black gives 16. Pure red gives y 82, cb 90 and cr
    // 240.
    out.y = ClampToByte(16 + 0.257 * red + 0.504 * green + 0.098 * blue);
    out.cb = ClampToByte(128 - 0.148 * red - 0.291 * green + 0.439 * blue);
    out.cr = ClampToByte(128 + 0.439 * red - 0.368 * green - 0.071 * blue);
    return out;
}

// Sizes are checked before the payload is assigned, so a refused call leaves its old contents in
// place.
bool EncodePayload(const PixelBuffer& stored, uint16_t format, std::vector<uint8_t>& payload,
                   std::string& error) {
    const size_t ws = stored.Width();
    const size_t hs = stored.Height();
    const size_t n = ws * hs;
    // Converts on demand instead of keeping a converted copy, so I420 computes each pixel twice,
    // once for y and once for the colour planes.
    auto ycbcr = [&](size_t x, size_t y) {
        const uint32_t p = stored.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        return RgbToYCbCr(PixelRed(p), PixelGreen(p), PixelBlue(p));
    };
    switch (format) {
    case SNAP_FORMAT_I420:
        // Each 2 x 2 block shares one cb and one cr; an odd side would make the last block read
        // past the edge.
        if (ws % 2 || hs % 2) {
            error = "I420 needs an even stored width and height";
            return false;
        }
        // The y plane comes first, then cb, then cr: a 4 x 2 picture has 8 y bytes, cb at 8 and 9,
        // and cr at 10 and 11.
        payload.assign(n + n / 2, 0);
        for (size_t y = 0; y < hs; ++y)
            for (size_t x = 0; x < ws; ++x)
                payload[y * ws + x] = ycbcr(x, y).y;
        for (size_t y = 0; y < hs; y += 2) {
            for (size_t x = 0; x < ws; x += 2) {
                int cb = 0, cr = 0;
                // Visits the block's upper two pixels, then its lower two.
                for (size_t k = 0; k < 4; ++k) {
                    const YCbCrBytes s = ycbcr(x + k % 2, y + k / 2);
                    cb += s.cb;
                    cr += s.cr;
                }
                const size_t at = (y / 2) * (ws / 2) + x / 2;
                // Adding 2 rounds the mean to nearest: a sum of 510 gives 128, where plain
                // division would give 127.
                payload[n + at] = static_cast<uint8_t>((cb + 2) / 4);
                payload[n + n / 4 + at] = static_cast<uint8_t>((cr + 2) / 4);
            }
        }
        return true;
    case SNAP_FORMAT_YUY2:
        if (ws % 2) {
            error = "YUY2 needs an even stored width";
            return false;
        }
        payload.assign(2 * n, 0);
        for (size_t y = 0; y < hs; ++y) {
            for (size_t x = 0; x < ws; x += 2) {
                const YCbCrBytes a = ycbcr(x, y);
                const YCbCrBytes b = ycbcr(x + 1, y);
                // Two pixels share four bytes, so the pair at x = 2 in row 0 starts at byte 4.
                uint8_t* group = &payload[2 * (y * ws + x)];
                group[0] = a.y;
                group[1] = static_cast<uint8_t>((a.cb + b.cb + 1) / 2);
                group[2] = b.y;
                group[3] = static_cast<uint8_t>((a.cr + b.cr + 1) / 2);
            }
        }
        return true;
    case SNAP_FORMAT_BGR24:
        payload.assign(3 * n, 0);
        for (size_t y = 0; y < hs; ++y) {
            // The first stored row is the bottom of the picture.
            const uint16_t row = static_cast<uint16_t>(hs - 1 - y);
            for (size_t x = 0; x < ws; ++x) {
                const uint32_t p = stored.At(static_cast<uint16_t>(x), row);
                // Rows follow each other without padding, unlike in a BMP file: 5 pixels take
                // exactly 15 bytes.
                uint8_t* bytes = &payload[3 * (y * ws + x)];
                bytes[0] = PixelBlue(p);
                bytes[1] = PixelGreen(p);
                bytes[2] = PixelRed(p);
            }
        }
        return true;
    default:
        error = "unknown layout";
        return false;
    }
}

bool WriteSnapFile(const char* path, const SnapHeader& header, const std::vector<uint8_t>& payload) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    uint8_t bytes[SNAP_HEADER_SIZE];
    SerializeSnapHeader(header, bytes);
    bool ok = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    // An empty payload leaves a file with the header only.
    if (ok && !payload.empty())
        ok = std::fwrite(payload.data(), 1, payload.size(), file) == payload.size();
    // The close comes first in the expression so that it also runs after a failed write. Its own
    // failure counts too, as buffered bytes may be lost there. A partly written file is not
    // removed.
    return std::fclose(file) == 0 && ok;
}
