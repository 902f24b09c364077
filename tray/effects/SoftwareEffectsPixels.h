// Pixel and row helpers shared by the files of the effects and the frames.
#pragma once

#include "tray/effects/SoftwareEffects.h"

namespace effect_pixels {

inline uint32_t Red(uint32_t p) {
    return (p >> 16) & 0xFF;
}
inline uint32_t Green(uint32_t p) {
    return (p >> 8) & 0xFF;
}
inline uint32_t Blue(uint32_t p) {
    return p & 0xFF;
}
inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) {
    return (r << 16) | (g << 8) | b;
}
inline int ClampIndex(int i, int n) {
    return i < 0 ? 0 : i >= n ? n - 1 : i;
}
inline const uint32_t* Row(const EffectPicture& picture, int y) {
    return picture.pPixels + static_cast<ptrdiff_t>(y) * picture.nStride;
}
inline uint32_t* RowOut(const EffectPicture& picture, int y) {
    return picture.pPixels + static_cast<ptrdiff_t>(y) * picture.nStride;
}
// BT.601 grey, as Black and White gives it.
inline uint32_t Grey(uint32_t p) {
    return (77 * Red(p) + 150 * Green(p) + 29 * Blue(p) + 128) >> 8;
}

// A pixel's channels in 16-bit lanes of one 64-bit word (red at bit 32, green at 16, blue at
// 0), so that the sums of up to 257 pixels are one addition a pixel.
inline uint64_t Lanes(uint32_t p) {
    return (static_cast<uint64_t>(Red(p)) << 32) | (Green(p) << 16) | Blue(p);
}
inline uint32_t Lane(uint64_t lanes, int shift) {
    return static_cast<uint32_t>(lanes >> shift) & 0xFFFF;
}

} // namespace effect_pixels
