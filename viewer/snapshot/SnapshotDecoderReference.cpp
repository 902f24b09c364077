// The step-by-step decoder: one output pixel at a time, every channel blended on its own.
#include "SnapshotDecoder.h"

// Both neighbours come from truncation, which is a floor here because s is never negative. With 4
// stored samples and 6 output ones the ratio is about 0.667, so i = 4 gives s = 2.667, n0 = 2 and
// n1 = 3. stored must not be 0, since stored - 1 would wrap to the largest uint32_t and the clamps
// would do nothing.
AxisSample SampleAxis(uint32_t i, double ratio, uint32_t stored) {
    AxisSample sample;
    sample.s = i * ratio;
    sample.n0 = static_cast<uint32_t>(sample.s);
    sample.n1 = static_cast<uint32_t>(sample.s + SNAP_ROUNDING_OFFSET);
    if (sample.n0 > stored - 1)
        sample.n0 = stored - 1;
    // Enlarging 2 samples to 4 gives ratio 0.5; at i = 3, s = 1.5 and n1 = trunc(2.0) = 2, which
    // is pulled back to index 1.
    if (sample.n1 > stored - 1)
        sample.n1 = stored - 1;
    return sample;
}

SnapNeighbours SampleNeighbours(uint32_t x, uint32_t y, double rx, double ry, uint32_t storedWidth,
                                uint32_t storedHeight) {
    const AxisSample row = SampleAxis(y, ry, storedHeight);
    const AxisSample column = SampleAxis(x, rx, storedWidth);
    SnapNeighbours nb;
    const uint32_t xs[4] = {column.n0, column.n1, column.n0, column.n1};
    const uint32_t ys[4] = {row.n0, row.n0, row.n1, row.n1};
    for (int k = 0; k < 4; ++k) {
        nb.x[k] = xs[k];
        nb.y[k] = ys[k];
        // The unsigned index is converted to double before the subtraction, so a neighbour beyond
        // s gives a small negative distance instead of wrapping.
        const double dx = column.s - xs[k];
        const double dy = row.s - ys[k];
        nb.w[k] = NeighbourWeight(dx * dx, dy * dy);
    }
    return nb;
}

// Luma 16 with zero chroma gives 0 in every channel; luma 235 gives 1.164 * 219 = 254.916, which
// PackPixel truncates to 254.
RgbDouble YCbCrToRgb(double y, double cb, double cr) {
    const double t = SNAP_LUMA_GAIN * (y - SNAP_LUMA_OFFSET);
    double r = t + SNAP_CR_TO_RED * cr;
    double g = t - SNAP_CB_TO_GREEN * cb - SNAP_CR_TO_GREEN * cr;
    double b = t + SNAP_CB_TO_BLUE * cb;
    double* channels[3] = {&r, &g, &b};
    for (double* c : channels) {
        // PackPixel keeps only the low 8 bits, so without these limits 256 would turn into 0 and
        // -1 into 255.
        if (*c > SNAP_CLAMP_HIGH)
            *c = SNAP_CLAMP_HIGH;
        if (*c < SNAP_CLAMP_LOW)
            *c = SNAP_CLAMP_LOW;
    }
    return {r, g, b};
}

bool SnapshotDecodable(const SnapHeader& header) {
    if (header.wWidth == 0 || header.wHeight == 0 || !IsKnownSnapFormat(header.wFormat))
        return false;
    // Must be tested separately: SnapPayloadBytesNeeded returns 0 for an empty stored frame, so
    // the size comparison below would pass.
    if (header.wStoredWidth == 0 || header.wStoredHeight == 0)
        return false;
    return header.dwDataSize >= SnapPayloadBytesNeeded(header);
}

namespace {

// v = (sum of w * s) / (sum of w), both sums taken in neighbour order.
template <class Sample> double Blend(const SnapNeighbours& nb, Sample sample) {
    double weighted = 0;
    double weights = 0;
    for (int k = 0; k < 4; ++k) {
        // Floating-point sums depend on their order, so reordering the neighbours can change the
        // last bits of the result.
        weighted += nb.w[k] * sample(nb.x[k], nb.y[k]);
        weights += nb.w[k];
    }
    // The divisor cannot be zero, because the guard in NeighbourWeight keeps each weight finite
    // and positive.
    return weighted / weights;
}

} // namespace

// Leaves the picture untouched when the header is not decodable; otherwise it writes each pixel
// once, then turns BGR24 pictures over.
void DecodeSnapshotReference(const SnapHeader& header, const uint8_t* payload, uint32_t* picture) {
    if (!SnapshotDecodable(header))
        return;
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    // Held in 64 bits because byte offsets such as 3 * n can exceed 32 bits for 16-bit dimensions.
    const uint64_t ws = header.wStoredWidth;
    const uint64_t hs = header.wStoredHeight;
    const uint64_t n = ws * hs;
    const double rx = static_cast<double>(header.wStoredWidth) / static_cast<double>(header.wWidth);
    const double ry = static_cast<double>(header.wStoredHeight) / static_cast<double>(header.wHeight);

    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const SnapNeighbours nb = SampleNeighbours(x, y, rx, ry, header.wStoredWidth,
                                                       header.wStoredHeight);
            uint32_t pixel = 0;
            // No default case is needed, as SnapshotDecodable has already turned away other
            // layouts.
            switch (header.wFormat) {
            case SNAP_FORMAT_I420: {
                const double yv = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[yn * ws + xn]);
                });
                // Neighbours are picked on the luma grid and then halved, so several may share one
                // chroma sample while keeping their own weights. For a 4 x 4 frame n = 16, and
                // position (3, 2) reads Cb at 16 + 1 * 2 + 1 = 19 and Cr at 23.
                const double cb = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[n + (yn / 2) * (ws / 2) + xn / 2]);
                });
                const double cr = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[n + n / 4 + (yn / 2) * (ws / 2) + xn / 2]);
                });
                const RgbDouble rgb =
                    YCbCrToRgb(yv, cb - SNAP_CHROMA_OFFSET, cr - SNAP_CHROMA_OFFSET);
                pixel = PackPixel(rgb.r, rgb.g, rgb.b);
                break;
            }
            case SNAP_FORMAT_YUY2: {
                const double yv = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[2 * (yn * ws + xn)]);
                });
                // Two pixels share a four-byte group, so xn is rounded down to even. In row 0, xn
                // = 3 reads luma at byte 6, Cb at 5 and Cr at 7.
                const double cb = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[2 * (yn * ws + 2 * (xn / 2)) + 1]);
                });
                const double cr = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[2 * (yn * ws + 2 * (xn / 2)) + 3]);
                });
                const RgbDouble rgb =
                    YCbCrToRgb(yv, cb - SNAP_CHROMA_OFFSET, cr - SNAP_CHROMA_OFFSET);
                pixel = PackPixel(rgb.r, rgb.g, rgb.b);
                break;
            }
            case SNAP_FORMAT_BGR24: {
                const double blue = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[3 * (yn * ws + xn)]);
                });
                const double green = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[3 * (yn * ws + xn) + 1]);
                });
                const double red = Blend(nb, [&](uint64_t xn, uint64_t yn) {
                    return static_cast<double>(payload[3 * (yn * ws + xn) + 2]);
                });
                pixel = PackPixel(red, green, blue);
                break;
            }
            }
            picture[static_cast<uint64_t>(y) * width + x] = pixel;
        }
    }

    // Rows are swapped after resampling, so sampling positions still count from the first stored
    // row. With height 5, rows 0 and 4 and rows 1 and 3 trade places, and row 2 stays.
    if (header.wFormat == SNAP_FORMAT_BGR24) {
        for (uint32_t i = 0; i < height / 2; ++i) {
            uint32_t* top = picture + static_cast<uint64_t>(i) * width;
            uint32_t* bottom = picture + static_cast<uint64_t>(height - 1 - i) * width;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t swap = top[x];
                top[x] = bottom[x];
                bottom[x] = swap;
            }
        }
    }
}
