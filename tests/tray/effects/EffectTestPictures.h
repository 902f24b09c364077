// Small pictures for the effects' tests: made from pixel lists, noise and formulas.
#pragma once

#include "tray/effects/SoftwareEffects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

// A picture of width x height pixels, rows tight.
struct TestPicture {
    int width;
    int height;
    std::vector<uint32_t> pixels;

    TestPicture(int w, int h, uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    TestPicture(int w, int h, const std::function<uint32_t(int, int)>& pixel) : TestPicture(w, h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(x, y) = pixel(x, y);
    }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    EffectPicture View() { return EffectPicture{pixels.data(), width, height, width}; }
    bool operator==(const TestPicture& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    bool operator!=(const TestPicture& other) const { return !(*this == other); }
};

// The picture the effect of this code draws.
inline TestPicture Applied(int code, TestPicture in) {
    TestPicture out(in.width, in.height, 0xDEADBEEF);
    EXPECT_TRUE(ApplySoftwareEffect(code, in.View(), out.View()));
    return out;
}

// Pseudo-random pixels, the top byte set as well.
inline TestPicture NoisePicture(int width, int height, uint32_t seed) {
    return TestPicture(width, height, [&](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    });
}

inline int Channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}
