// The effects of the effects menu done in software: simple integer loops over the pixels.
#include "tray/effects/SoftwareEffects.h"

#include "tray/effects/SoftwareEffectsPixels.h"
#include "tray/effects/SoftwareFrames.h"

namespace {

using effect_pixels::Blue;
using effect_pixels::ClampIndex;
using effect_pixels::Green;
using effect_pixels::Pack;
using effect_pixels::Red;
using effect_pixels::Row;
using effect_pixels::RowOut;

// Each effect here is a small function of one pixel, of one channel value or of a 3 x 3
// neighbourhood, handed to a shared loop that walks the rows; Mirror and Mosaic loop for
// themselves. ApplySoftwareEffect is the way in by code: it finds the function, checks that the
// pictures fit and only then draws. The effects check nothing themselves, so a direct caller must
// first make sure that EffectPicturesFit holds. Source and destination must be separate buffers,
// because Mirror and the neighbourhood effects still read source pixels whose places in the
// destination are already written.
inline uint32_t Clamp(int v) {
    return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v);
}

// Applies a function of one pixel to every pixel.
template <class F>
void PerPixel(const EffectPicture& source, const EffectPicture& destination, F f) {
    for (int y = 0; y < source.nHeight; ++y) {
        // Each row is found through its own picture's stride, so the two strides may differ and
        // the padding after a row is left alone.
        const uint32_t* in = Row(source, y);
        uint32_t* out = RowOut(destination, y);
        for (int x = 0; x < source.nWidth; ++x)
            out[x] = f(in[x]);
    }
}

// Applies a function of one channel value to every channel.
template <class F>
void PerChannel(const EffectPicture& source, const EffectPicture& destination, F f) {
    // f runs 256 times a call instead of three times a pixel. It must return 0 to 255, as the cast
    // to a byte would wrap anything else.
    uint8_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<uint8_t>(f(c));
    PerPixel(source, destination,
             [&](uint32_t p) { return Pack(table[Red(p)], table[Green(p)], table[Blue(p)]); });
}

// The weights add up to 256, so the result stays within a byte: white gives (256 * 255 + 128) >> 8
// = 255. It is signed so that Difference can take it as it is.
inline int Grey(uint32_t p) {
    return static_cast<int>((77 * Red(p) + 150 * Green(p) + 29 * Blue(p) + 128) >> 8);
}

inline int Difference(int a, int b) {
    return a > b ? a - b : b - a;
}


// Applies a function of a pixel's 3 x 3 neighbourhood (edge pixels repeated outside), given as
// the rows above, at and below, and the columns left, at and right.
template <class F>
void Neighbourhood(const EffectPicture& source, const EffectPicture& destination, F f) {
    const int w = source.nWidth;
    const int h = source.nHeight;
    for (int y = 0; y < h; ++y) {
        // In the top row, "above" is row 0 itself, and in a picture one row high all three
        // pointers are the same row, so f needs no edge cases.
        const uint32_t* rows[3] = {Row(source, ClampIndex(y - 1, h)), Row(source, y),
                                   Row(source, ClampIndex(y + 1, h))};
        uint32_t* out = RowOut(destination, y);
        for (int x = 0; x < w; ++x) {
            const int cols[3] = {ClampIndex(x - 1, w), x, ClampIndex(x + 1, w)};
            out[x] = f(rows, cols);
        }
    }
}

} // namespace

// The size must be positive because ClampIndex gives -1 for a length of 0. With that, the stride
// test also turns away negative strides.
bool EffectPicturesFit(const EffectPicture& source, const EffectPicture& destination) {
    return source.pPixels != nullptr && destination.pPixels != nullptr &&
           source.pPixels != destination.pPixels && source.nWidth > 0 && source.nHeight > 0 &&
           source.nWidth == destination.nWidth && source.nHeight == destination.nHeight &&
           source.nStride >= source.nWidth && destination.nStride >= destination.nWidth;
}

void EffectNormal(const EffectPicture& source, const EffectPicture& destination) {
    // More than a plain copy: the mask clears the top byte.
    PerPixel(source, destination, [](uint32_t p) { return p & 0xFFFFFFu; });
}

void EffectNegative(const EffectPicture& source, const EffectPicture& destination) {
    // Flipping the eight bits of a channel is the same as 255 - c; the mask clears the top byte,
    // which the flip would otherwise fill.
    PerPixel(source, destination, [](uint32_t p) { return ~p & 0xFFFFFFu; });
}

void EffectBlackAndWhite(const EffectPicture& source, const EffectPicture& destination) {
    PerPixel(source, destination, [](uint32_t p) {
        const uint32_t grey = (77 * Red(p) + 150 * Green(p) + 29 * Blue(p) + 128) >> 8;
        return Pack(grey, grey, grey);
    });
}

void EffectSepia(const EffectPicture& source, const EffectPicture& destination) {
    PerPixel(source, destination, [](uint32_t p) {
        const int r = static_cast<int>(Red(p)), g = static_cast<int>(Green(p)),
                  b = static_cast<int>(Blue(p));
        // The red and green weights add up to more than 256 (346 and 308), so bright pixels need
        // the clamp; the blue ones add up to 241. White comes out as 255, 255, 240.
        return Pack(Clamp((101 * r + 197 * g + 48 * b) >> 8),
                    Clamp((89 * r + 176 * g + 43 * b) >> 8),
                    Clamp((70 * r + 137 * g + 34 * b) >> 8));
    });
}

void EffectMirror(const EffectPicture& source, const EffectPicture& destination) {
    const int w = source.nWidth;
    for (int y = 0; y < source.nHeight; ++y) {
        const uint32_t* in = Row(source, y);
        uint32_t* out = RowOut(destination, y);
        for (int x = 0; x < w; ++x)
            out[x] = in[w - 1 - x] & 0xFFFFFFu;
    }
}

void EffectSolarize(const EffectPicture& source, const EffectPicture& destination) {
    // The two halves meet without a jump: 127 stays 127, 128 becomes 127, and 255 falls to 0.
    PerChannel(source, destination, [](int c) { return c >= 128 ? 255 - c : c; });
}

void EffectPosterize(const EffectPicture& source, const EffectPicture& destination) {
    // The top two bits pick the level: 130 >> 6 is 2, giving 170.
    PerChannel(source, destination, [](int c) { return (c >> 6) * 85; });
}

void EffectMosaic(const EffectPicture& source, const EffectPicture& destination) {
    for (int y0 = 0; y0 < source.nHeight; y0 += MOSAIC_CELL) {
        // The last cell may be shorter: a height of 20 gives rows 0-7, 8-15 and 16-19.
        const int y1 = y0 + MOSAIC_CELL < source.nHeight ? y0 + MOSAIC_CELL : source.nHeight;
        for (int x0 = 0; x0 < source.nWidth; x0 += MOSAIC_CELL) {
            const int x1 = x0 + MOSAIC_CELL < source.nWidth ? x0 + MOSAIC_CELL : source.nWidth;
            uint32_t r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                const uint32_t* in = Row(source, y);
                for (int x = x0; x < x1; ++x) {
                    r += Red(in[x]);
                    g += Green(in[x]);
                    b += Blue(in[x]);
                }
            }
            // Counts the pixels really in the cell, so cut cells get a true mean. It is never 0,
            // since each cell starts inside the picture. Adding n / 2 rounds: a sum of 10 over 4
            // pixels gives 12 / 4 = 3.
            const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            const uint32_t mean = Pack((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
            for (int y = y0; y < y1; ++y) {
                uint32_t* out = RowOut(destination, y);
                for (int x = x0; x < x1; ++x)
                    out[x] = mean;
            }
        }
    }
}

void EffectBlur(const EffectPicture& source, const EffectPicture& destination) {
    Neighbourhood(source, destination, [](const uint32_t* const rows[3], const int cols[3]) {
        uint32_t r = 0, g = 0, b = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const uint32_t p = rows[i][cols[j]];
                r += Red(p);
                g += Green(p);
                b += Blue(p);
            }
        // Adding 4 rounds the division by 9: one channel of 255 among eight of 0 gives 259 / 9 =
        // 28.
        return Pack((r + 4) / 9, (g + 4) / 9, (b + 4) / 9);
    });
}

void EffectSharpen(const EffectPicture& source, const EffectPicture& destination) {
    Neighbourhood(source, destination, [](const uint32_t* const rows[3], const int cols[3]) {
        const uint32_t c = rows[1][cols[1]], n = rows[0][cols[1]], s = rows[2][cols[1]],
                       w = rows[1][cols[0]], e = rows[1][cols[2]];
        auto channel = [&](uint32_t (*get)(uint32_t)) {
            // The weights 5 and -4 leave flat areas unchanged. With 100 in the centre and
            // neighbours 100, 100, 100 and 60, the result is 500 - 360 = 140. The sum can leave
            // 0-255 on either side, so it is signed until clamped.
            return Clamp(5 * static_cast<int>(get(c)) -
                         static_cast<int>(get(n) + get(s) + get(w) + get(e)));
        };
        return Pack(channel(Red), channel(Green), channel(Blue));
    });
}

void EffectEmboss(const EffectPicture& source, const EffectPicture& destination) {
    Neighbourhood(source, destination, [](const uint32_t* const rows[3], const int cols[3]) {
        const uint32_t ul = rows[0][cols[0]], lr = rows[2][cols[2]];
        auto channel = [&](uint32_t (*get)(uint32_t)) {
            // Flat areas become mid grey, 128; a lower right of 200 against an upper left of 50
            // gives 278, clamped to 255.
            return Clamp(128 + static_cast<int>(get(lr)) - static_cast<int>(get(ul)));
        };
        return Pack(channel(Red), channel(Green), channel(Blue));
    });
}

void EffectSketch(const EffectPicture& source, const EffectPicture& destination) {
    Neighbourhood(source, destination, [](const uint32_t* const rows[3], const int cols[3]) {
        const int edge = Difference(Grey(rows[1][cols[2]]), Grey(rows[1][cols[0]])) +
                         Difference(Grey(rows[2][cols[1]]), Grey(rows[0][cols[1]]));
        // The edge can reach 510, so it is clamped before the subtraction, which is unsigned and
        // would wrap below 0. An edge of 50 gives 205.
        const uint32_t v = 255 - Clamp(edge);
        return Pack(v, v, v);
    });
}

void EffectNeon(const EffectPicture& source, const EffectPicture& destination) {
    Neighbourhood(source, destination, [](const uint32_t* const rows[3], const int cols[3]) {
        const uint32_t e = rows[1][cols[2]], w = rows[1][cols[0]], s = rows[2][cols[1]],
                       n = rows[0][cols[1]];
        auto channel = [&](uint32_t (*get)(uint32_t)) {
            // The centre pixel plays no part. With 90 on the right, 50 on the left and equal
            // values above and below, the channel is 2 * 40 = 80.
            return Clamp(2 * (Difference(static_cast<int>(get(e)), static_cast<int>(get(w))) +
                              Difference(static_cast<int>(get(s)), static_cast<int>(get(n)))));
        };
        return Pack(channel(Red), channel(Green), channel(Blue));
    });
}

namespace {

// By effect code - 1, in the effects menu's order (g_effectTable's codes 1 to 21).
// nullptr: not available in software yet.
constexpr SoftwareEffectFunction g_softwareEffects[21] = {
    EffectNormal, // 1 Normal
    EffectBlackAndWhite,
    EffectSepia,
    EffectNegative,
    EffectEmboss, // 5
    EffectSketch,
    EffectSolarize,
    EffectPosterize,
    EffectMosaic,
    EffectBlur, // 10
    EffectSharpen,
    EffectMirror,
    EffectFisheye,
    EffectBulge,
    EffectPinch, // 15
    EffectSwirl,
    EffectRipple,
    EffectNeon,
    EffectOilPainting,
    EffectWatercolour, // 20
    EffectCartoon,
};

} // namespace

SoftwareEffectFunction FindSoftwareEffect(int nCode) {
    // These bounds must follow the table's size, because code - 1 is used as the index unchecked.
    if (nCode < 1 || nCode > 21)
        return nullptr;
    return g_softwareEffects[nCode - 1];
}

bool ApplySoftwareEffect(int nCode, const EffectPicture& source, const EffectPicture& destination) {
    SoftwareEffectFunction effect = FindSoftwareEffect(nCode);
    // The frames are asked only when the effects have nothing for this code.
    if (effect == nullptr)
        effect = FindSoftwareFrame(nCode);
    if (effect == nullptr || !EffectPicturesFit(source, destination))
        return false;
    effect(source, destination);
    return true;
}
