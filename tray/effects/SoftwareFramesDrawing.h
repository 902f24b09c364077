// The frames' shared drawing: the picture copied, then each pixel outside the opening.
#pragma once

#include "tray/effects/SoftwareEffectsPixels.h"
#include "tray/effects/SoftwareFrames.h"

#include <cstddef>
#include <cstdint>

namespace frames {

inline int Smaller(int a, int b) {
    return a < b ? a : b;
}
inline int Larger(int a, int b) {
    return a > b ? a : b;
}
// p percent of n, at least one.
inline int Part(int n, int p) {
    return Larger(1, n * p / 100);
}

using effect_pixels::Blue;
using effect_pixels::Green;
using effect_pixels::Red;
inline uint32_t Pack(int r, int g, int b) {
    auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}
// Every channel moved by delta, within 0-255.
inline uint32_t Shade(uint32_t p, int delta) {
    return Pack(static_cast<int>(Red(p)) + delta, static_cast<int>(Green(p)) + delta,
                static_cast<int>(Blue(p)) + delta);
}
// Half the picture's pixel, half the colour.
inline uint32_t Tint(uint32_t p, uint32_t colour) {
    return ((p & 0xFEFEFEu) >> 1) + ((colour & 0xFEFEFEu) >> 1);
}
// a and b mixed, weight (0-256) of b.
inline uint32_t Mix(uint32_t a, uint32_t b, int weight) {
    const int keep = 256 - weight;
    return Pack(static_cast<int>((Red(a) * keep + Red(b) * weight) >> 8),
                static_cast<int>((Green(a) * keep + Green(b) * weight) >> 8),
                static_cast<int>((Blue(a) * keep + Blue(b) * weight) >> 8));
}

// A triangle wave of period 256 and height 0-128.
inline int Triangle(int v) {
    const int t = v & 255;
    return t < 128 ? t : 256 - t;
}

// The largest integer whose square is at most n.
inline int64_t SquareRoot(int64_t n) {
    if (n <= 0)
        return 0;
    int64_t r = 0;
    for (int64_t bit = int64_t{1} << 62; bit != 0; bit >>= 2) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

// Whether (x, y) lies in the ellipse of half-axes a, b about the origin (any unit).
inline bool InEllipse(int64_t x, int64_t y, int64_t a, int64_t b) {
    return x * x * b * b + y * y * a * a <= a * a * b * b;
}

// The opening clamped to the picture, never inverted.
inline FrameOpening Opening(int width, int height, int left, int top, int right, int bottom) {
    FrameOpening o{left, top, width - right, height - bottom};
    o.nLeft = Smaller(Larger(o.nLeft, 0), width);
    o.nTop = Smaller(Larger(o.nTop, 0), height);
    o.nRight = Larger(o.nRight, o.nLeft);
    o.nBottom = Larger(o.nBottom, o.nTop);
    return o;
}

// Copies the source into the destination and then gives every pixel outside the opening the
// value of f(x, y, source pixel).
template <class F>
void DrawFrame(const EffectPicture& source, const EffectPicture& destination,
               const FrameOpening& opening, F f) {
    const int w = source.nWidth;
    for (int y = 0; y < source.nHeight; ++y) {
        const uint32_t* in = source.pPixels + static_cast<ptrdiff_t>(y) * source.nStride;
        uint32_t* out = destination.pPixels + static_cast<ptrdiff_t>(y) * destination.nStride;
        if (y < opening.nTop || y >= opening.nBottom) {
            for (int x = 0; x < w; ++x)
                out[x] = f(x, y, in[x] & 0xFFFFFFu);
            continue;
        }
        for (int x = 0; x < opening.nLeft; ++x)
            out[x] = f(x, y, in[x] & 0xFFFFFFu);
        for (int x = opening.nLeft; x < opening.nRight; ++x)
            out[x] = in[x] & 0xFFFFFFu;
        for (int x = opening.nRight; x < w; ++x)
            out[x] = f(x, y, in[x] & 0xFFFFFFu);
    }
}

// Where a pixel lies in a border of even width band that is mitred at the corners: its depth
// into the band from the picture's edge and the side it belongs to.
enum class Side { Top, Left, Bottom, Right };
struct MitrePlace {
    int nDepth;
    Side side;
};
inline MitrePlace Mitre(int x, int y, int width, int height) {
    const int top = y, bottom = height - 1 - y, left = x, right = width - 1 - x;
    MitrePlace place{top, Side::Top};
    if (bottom < place.nDepth)
        place = {bottom, Side::Bottom};
    if (left < place.nDepth)
        place = {left, Side::Left};
    if (right < place.nDepth)
        place = {right, Side::Right};
    return place;
}

} // namespace frames

// The openings that depend on a frame's own drawing: of the five frames of shapes
// (SoftwareFramesShapes.cpp), and of the postcard, the instant photo and the comic panel
// (SoftwareFramesCards.cpp).
FrameOpening DecorationOpening(int nWidth, int nHeight);
FrameOpening PostcardOpening(int nWidth, int nHeight);
FrameOpening InstantPhotoOpening(int nWidth, int nHeight);
FrameOpening ComicOpening(int nWidth, int nHeight);
