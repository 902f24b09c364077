// Sizes on screens of other densities than 96 dots per inch, the one every size in our
// resources and layouts is given for.
#pragma once

#include <cstdint>

constexpr uint32_t DEFAULT_DPI = 96;

// A length of `value` pixels at 96 dots per inch at `dpi`, rounded to the nearest pixel.
constexpr int32_t ScaleForDpi(int32_t value, uint32_t dpi) {
    const int64_t scaled = static_cast<int64_t>(value) * dpi;
    return static_cast<int32_t>(
        (scaled >= 0 ? scaled + DEFAULT_DPI / 2 : scaled - DEFAULT_DPI / 2) /
        static_cast<int64_t>(DEFAULT_DPI));
}

// The whole factor by which pixel art drawn for 96 dots per inch is enlarged at `dpi`: each
// pixel becomes a square of whole pixels, so edges stay sharp. Halves round up (1.5 at 144
// gives 2): a picture a third too large reads better than one a third too small.
constexpr uint32_t PixelArtFactorForDpi(uint32_t dpi) {
    const uint32_t factor = (dpi + DEFAULT_DPI / 2) / DEFAULT_DPI;
    return factor < 1 ? 1 : factor;
}

// Each pixel of a width x height picture (rows top-down) as a factor x factor square of
// `target`, which holds width * factor x height * factor pixels.
inline void EnlargePixels(const uint32_t* source, int32_t width, int32_t height, uint32_t factor,
                          uint32_t* target) {
    const int64_t targetWidth = static_cast<int64_t>(width) * factor;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = target + static_cast<int64_t>(y) * factor * targetWidth;
        for (int32_t x = 0; x < width; ++x)
            for (uint32_t copy = 0; copy < factor; ++copy)
                row[static_cast<int64_t>(x) * factor + copy] =
                    source[static_cast<int64_t>(y) * width + x];
        for (uint32_t copy = 1; copy < factor; ++copy)
            for (int64_t x = 0; x < targetWidth; ++x)
                row[copy * targetWidth + x] = row[x];
    }
}
