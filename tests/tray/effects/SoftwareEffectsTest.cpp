// The effects done in software: the pixels that define each, every size, no byte outside.
#include "tray/effects/SoftwareEffects.h"

#include "support/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Runs the software effects over small pictures and compares the pixels drawn with exact
// expectations. Most tests go through Apply, which wraps tight vectors as pictures and returns a
// fresh destination, with Noise supplying repeatable input. Others call ApplySoftwareEffect
// directly, to check refused arguments, buffers that end at a guard page, and the time per frame.
// The lookup by code is tested on its own, and a hash per effect pins the output bit for bit. The
// codes here must agree with the table behind FindSoftwareEffect.
enum Code : int {
    NORMAL = 1,
    BLACK_AND_WHITE = 2,
    SEPIA = 3,
    NEGATIVE = 4,
    EMBOSS = 5,
    SOLARIZE = 7,
    POSTERIZE = 8,
    MOSAIC = 9,
    BLUR = 10,
    SHARPEN = 11,
    MIRROR = 12,
    SKETCH = 6,
    NEON = 18,
    FISHEYE = 13,
    BULGE = 14,
    PINCH = 15,
    SWIRL = 16,
    RIPPLE = 17,
    OIL_PAINTING = 19,
    WATERCOLOUR = 20,
    CARTOON = 21,
};
// Each code may stand here only once, since the table test compares the length of this list with
// the number of effects found. The timing test relies on the last entry being the last one run.
const int IMPLEMENTED[] = {NORMAL,       BLACK_AND_WHITE, SEPIA,  NEGATIVE, EMBOSS, SOLARIZE,
                           POSTERIZE,    MOSAIC,          BLUR,   SHARPEN,  MIRROR, SKETCH,
                           NEON,         FISHEYE,         BULGE,  PINCH,    SWIRL,  RIPPLE,
                           OIL_PAINTING, WATERCOLOUR,     CARTOON};

// The result points into the vector, which must outlive it and must not be resized meanwhile. The
// stride equals the width.
EffectPicture Picture(std::vector<uint32_t>& pixels, int width, int height) {
    return EffectPicture{pixels.data(), width, height, width};
}

// The input is taken by value, so the caller's picture stays as it was and results can be nested.
// The fill has a non-zero top byte, so a pixel left undrawn cannot match an expected one, whose
// top byte is zero.
std::vector<uint32_t> Apply(int code, std::vector<uint32_t> in, int width, int height) {
    std::vector<uint32_t> out(in.size(), 0xDEADBEEF);
    EXPECT_TRUE(ApplySoftwareEffect(code, Picture(in, width, height), Picture(out, width, height)));
    return out;
}

// A linear congruential step, wrapping modulo 2^32. The shift drops the low bits, which repeat
// soonest, and leaves the top byte zero, so noise can be compared directly with an effect's
// output.
uint32_t Pseudo(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// The seed is a copy advanced once per pixel, row by row, so equal arguments give the same
// picture. A change to this order also changes the hashes expected at the end of the file.
std::vector<uint32_t> Noise(int width, int height, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (uint32_t& p : pixels)
        p = Pseudo(seed);
    return pixels;
}

// Both lists run row by row. Apply sizes its result from the input list, so each must hold width x
// height pixels.
struct Case {
    const char* what;
    int code;
    int width;
    int height;
    std::vector<uint32_t> in;
    std::vector<uint32_t> out;
};

TEST(SoftwareEffects, PixelsThatDefineEachEffect) {
    // Neighbours past an edge repeat the edge pixel. In the Emboss row the last pixel's lower
    // right is itself and its upper left is the middle one: red 128 + 0x30 - 0x10 = 0xA0, green is
    // cut at 0xFF, blue 128 - 0x30 = 0x50. In the Blur picture every three by three box holds the
    // bright centre exactly once, so each mean is 9 / 9 = 1. The Mosaic cell has the mean 28 / 8 =
    // 3.5, rounded up to 4.
    const Case cases[] = {
        {"Normal copies, the top byte cleared",
         NORMAL,
         2,
         1,
         {0xFF123456, 0x00ABCDEF},
         {0x00123456, 0x00ABCDEF}},
        {"Negative of 10 is 245", NEGATIVE, 1, 1, {0x000A0A0A}, {0x00F5F5F5}},
        {"Negative channel by channel",
         NEGATIVE,
         2,
         1,
         {0x00123456, 0xFF000000},
         {0x00EDCBA9, 0x00FFFFFF}},
        {"Black and White: BT.601 weights, equal channels",
         BLACK_AND_WHITE,
         4,
         1,
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
         {0x4D4D4D, 0x959595, 0x1D1D1D, 0xFFFFFF}},
        {"Sepia: white, black, grey 100",
         SEPIA,
         3,
         1,
         {0xFFFFFF, 0x000000, 0x646464},
         {0xFFFFF0, 0x000000, 0x87785E}},
        {"Mirror swaps left and right", MIRROR, 3, 2, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {"Solarize turns 128 and up", SOLARIZE, 2, 1, {0x7F80FF, 0x000102}, {0x7F7F00, 0x000102}},
        {"Posterize to four levels", POSTERIZE, 2, 1, {0x3F40BF, 0xC0FF00}, {0x0055AA, 0xFFFF00}},
        {"Mosaic: the rounded mean of a cell, cut at the edge",
         MOSAIC,
         9,
         1,
         {0, 1, 2, 3, 4, 5, 6, 7, 100},
         {4, 4, 4, 4, 4, 4, 4, 4, 100}},
        {"Blur spreads one bright pixel over its neighbours",
         BLUR,
         3,
         3,
         {0, 0, 0, 0, 0x090909, 0, 0, 0, 0},
         std::vector<uint32_t>(9, 0x010101)},
        {"Sharpen: five times the pixel less its four neighbours",
         SHARPEN,
         3,
         3,
         {0, 0, 0, 0, 0x101010, 0, 0, 0, 0},
         {0, 0, 0, 0, 0x505050, 0, 0, 0, 0}},
        {"Sketch: dark lines where the grey changes",
         SKETCH,
         3,
         1,
         {0, 0, 0xFFFFFF},
         {0xFFFFFF, 0, 0}},
        {"Neon: twice the change of each channel",
         NEON,
         3,
         1,
         {0, 0, 0x102040},
         {0, 0x204080, 0x204080}},
        {"Emboss: 128 plus lower right less upper left",
         EMBOSS,
         3,
         1,
         {0x000000, 0x102030, 0x30FF00},
         {0x90A0B0, 0xB0FF80, 0xA0FF50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Apply(c.code, c.in, c.width, c.height), c.out);
    }
}

TEST(SoftwareEffects, UniformPicturesStayUniform) {
    // Effects that average, copy or move pixels must give the colour back, and Sharpen does too as
    // 5 p - 4 p = p. Those built on differences see zero everywhere: middle grey for Emboss, white
    // for Sketch, black for Neon.
    const std::vector<uint32_t> uniform(7 * 5, 0x336699);
    for (int code : {NORMAL, MOSAIC, BLUR, SHARPEN, MIRROR}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Apply(code, uniform, 7, 5), uniform);
    }
    EXPECT_EQ(Apply(EMBOSS, uniform, 7, 5), std::vector<uint32_t>(uniform.size(), 0x808080));
    EXPECT_EQ(Apply(SKETCH, uniform, 7, 5), std::vector<uint32_t>(uniform.size(), 0xFFFFFF));
    EXPECT_EQ(Apply(NEON, uniform, 7, 5), std::vector<uint32_t>(uniform.size(), 0));
}

TEST(SoftwareEffects, MirrorTwiceIsThePictureAndMosaicCellsAreUniform) {
    const int width = 21, height = 13; // cells cut at both edges
    const std::vector<uint32_t> noise = Noise(width, height, 7);
    // Equality with the input holds only because Noise leaves the top byte zero.
    EXPECT_EQ(Apply(MIRROR, Apply(MIRROR, noise, width, height), width, height), noise);
    const std::vector<uint32_t> mosaic = Apply(MOSAIC, noise, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The divisions round down to the cell's upper left pixel: with cells of 8, x = 19
            // gives 16. Each pixel is compared with that one, so a cell cut at the right or lower
            // edge is covered too.
            const int x0 = x / MOSAIC_CELL * MOSAIC_CELL, y0 = y / MOSAIC_CELL * MOSAIC_CELL;
            ASSERT_EQ(mosaic[y * width + x], mosaic[y0 * width + x0]) << x << "," << y;
        }
}

TEST(SoftwareEffects, BlackAndWhiteChannelsAreEqual) {
    const std::vector<uint32_t> grey = Apply(BLACK_AND_WHITE, Noise(5, 3, 11), 5, 3);
    // The first shift is not masked, so a top byte other than zero fails here as well.
    for (uint32_t p : grey)
        EXPECT_TRUE((p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF)) << std::hex << p;
}

TEST(SoftwareEffects, TheTableOffersTheEffectsDoneAndNothingElse) {
    int offered = 0;
    // The count over the whole range, together with the lookups of each listed code below, shows
    // that no other code from -1 to 62 yields an effect.
    for (int code = -1; code <= 62; ++code)
        offered += FindSoftwareEffect(code) != nullptr;
    EXPECT_EQ(offered, static_cast<int>(sizeof(IMPLEMENTED) / sizeof(IMPLEMENTED[0])));
    for (int code : IMPLEMENTED)
        EXPECT_NE(FindSoftwareEffect(code), nullptr) << code;
    // Comparing addresses shows that a code leads to its own function and not merely to some
    // effect.
    EXPECT_EQ(FindSoftwareEffect(NEGATIVE), &EffectNegative);
    EXPECT_EQ(FindSoftwareEffect(MIRROR), &EffectMirror);
    EXPECT_EQ(FindSoftwareEffect(SWIRL), &EffectSwirl);
    EXPECT_EQ(FindSoftwareEffect(CARTOON), &EffectCartoon);
    EXPECT_EQ(FindSoftwareEffect(0), nullptr);
    EXPECT_EQ(FindSoftwareEffect(22), nullptr); // the separator between effects and frames
    EXPECT_EQ(FindSoftwareEffect(51), nullptr); // a frame, not an effect
}

TEST(SoftwareEffects, PicturesThatDoNotFitAreRefusedUntouched) {
    std::vector<uint32_t> in(6, 0x0A0A0A), out(6, 0x12345678);
    // In turn: 3 x 2 against 2 x 3, which have equally many pixels; an empty picture; one buffer
    // as both source and destination; a stride of 2 under a width of 3; and a code with no effect.
    // The last check shows that none of these calls wrote to the output.
    EXPECT_FALSE(ApplySoftwareEffect(NEGATIVE, Picture(in, 3, 2), Picture(out, 2, 3)));
    EXPECT_FALSE(ApplySoftwareEffect(NEGATIVE, Picture(in, 0, 0), Picture(out, 0, 0)));
    EXPECT_FALSE(ApplySoftwareEffect(NEGATIVE, Picture(in, 3, 2), Picture(in, 3, 2)));
    EXPECT_FALSE(
        ApplySoftwareEffect(NEGATIVE, EffectPicture{in.data(), 3, 2, 2}, Picture(out, 3, 2)));
    EXPECT_FALSE(ApplySoftwareEffect(22, Picture(in, 3, 2), Picture(out, 3, 2)));
    EXPECT_EQ(out, std::vector<uint32_t>(6, 0x12345678));
}

// Source and destination each against a guard page, on either side, with rows tight and with
// a stride wider than the row: a read or write outside faults.
TEST(SoftwareEffects, EveryEffectAtEverySizeStaysInsideItsBuffers) {
    const int sizes[][2] = {{1, 1}, {3, 5}, {5, 3}, {1, 7}, {7, 1}, {2, 2}, {2560, 1600}};
    for (const auto& size : sizes)
        for (GuardSide side : {GuardSide::AfterEnd, GuardSide::BeforeStart})
            for (int extra : {0, 3}) {
                const int width = size[0], height = size[1], stride = width + extra;
                // The last row carries no padding, so the buffer ends with the last pixel: 3 x 5
                // with stride 6 takes (6 * 4 + 3) * 4 = 108 bytes. With padding there, an overrun
                // of the last row would miss the guard page.
                const size_t bytes = (static_cast<size_t>(stride) * (height - 1) + width) * 4;
                GuardedBuffer in(bytes, side), out(bytes, side);
                ASSERT_TRUE(in.Valid() && out.Valid());
                uint32_t seed = 3;
                // Fills the gaps between rows as well as the pixels.
                for (size_t i = 0; i < bytes / 4; ++i)
                    in.As<uint32_t>()[i] = Pseudo(seed);
                const EffectPicture source{in.As<uint32_t>(), width, height, stride};
                const EffectPicture destination{out.As<uint32_t>(), width, height, stride};
                for (int code : IMPLEMENTED) {
                    SCOPED_TRACE(testing::Message() << "effect " << code << " at " << width << "x"
                                                    << height << " stride " << stride);
                    ASSERT_TRUE(ApplySoftwareEffect(code, source, destination));
                    // One pixel is its own neighbourhood, cell, mirror image, box and the
                    // centre of every warp.
                    const bool unchanged = code == NORMAL || code == MOSAIC || code == BLUR ||
                                           code == SHARPEN || code == MIRROR || code == FISHEYE ||
                                           code == BULGE || code == PINCH || code == SWIRL ||
                                           code == RIPPLE || code == OIL_PAINTING;
                    // The effects left out of the list change the colour itself, as Negative does,
                    // or round it to levels, as Watercolour and Cartoon do.
                    if (width == 1 && height == 1 && unchanged) {
                        EXPECT_EQ(out.As<uint32_t>()[0], in.As<uint32_t>()[0] & 0xFFFFFF);
                    }
                    if (width == 1 && height == 1 && (code == SKETCH || code == NEON)) {
                        EXPECT_EQ(out.As<uint32_t>()[0], code == SKETCH ? 0xFFFFFFu : 0u);
                    }
                }
            }
}

// Not a timed assertion: the time per 1280 x 720 frame of each effect, printed beside a plain
// copy of the frame; 33 ms a frame is 30 frames a second.
TEST(SoftwareEffects, TimePerFrameAt1280x720) {
    const int width = 1280, height = 720, frames = 10;
    std::vector<uint32_t> in = Noise(width, height, 5), out(in.size());
    const EffectPicture source = Picture(in, width, height),
                        destination = Picture(out, width, height);
    // Gives the mean over all frames in milliseconds, by a clock that is never set back.
    auto timed = [&](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count() /
               frames;
    };
    std::printf("plain copy: %.2f ms a frame\n",
                timed([&] { std::copy(in.begin(), in.end(), out.begin()); }));
    for (int code : IMPLEMENTED)
        std::printf("effect %d: %.2f ms a frame\n", code,
                    timed([&] { ApplySoftwareEffect(code, source, destination); }));
    // Every effect timed draws into the same output, so what remains there is the work of the last
    // entry, which a fresh Apply must reproduce.
    const int last = IMPLEMENTED[sizeof(IMPLEMENTED) / sizeof(IMPLEMENTED[0]) - 1];
    EXPECT_EQ(out, Apply(last, in, width, height)); // the last effect timed did its work
}

// Integers only: every build (natively and the 32-bit one under Wine) draws the same bytes,
// here the FNV-1a hash of each effect's picture of gradients and noise, 97 x 61.
TEST(SoftwareEffects, EveryBuildDrawsTheSameBytes) {
    const int width = 97, height = 61;
    std::vector<uint32_t> in = Noise(width, height, 13);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t& p = in[static_cast<size_t>(y) * width + x];
            // The sums stay within their bytes: red is at most 192 + 15, green 240 + 15 = 255 and
            // blue 128 + 15. A picture taller than 61 rows would carry from green into red.
            p = (static_cast<uint32_t>(x * 2) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0x80) +
                (p & 0x0F0F0F);
        }
    // Indexed by code - 1. A change to the noise, the gradients, the size or an effect's rounding
    // gives other values; a failing check prints the new hash in hex.
    const uint32_t expected[21] = {
        0x443377e1u, 0xd6e2cc01u, 0xae4972cdu, 0xf95642c0u, 0x23f95effu, 0x5ce9833eu, 0xe81026deu,
        0x3b405af7u, 0x5c64f1d6u, 0x3918e854u, 0xb1f93c53u, 0x6e12b199u, 0x58787fd5u, 0x2b1a6661u,
        0xb2f7d98eu, 0xa8c9947cu, 0xef55d553u, 0x8f1b2bc9u, 0xc2382396u, 0xdc078697u, 0xb677b203u};
    for (int code = 1; code <= 21; ++code) {
        // Starts from the FNV offset basis and for each byte applies the xor before the
        // multiplication, as FNV-1a requires. The shifts take the lowest byte first, so the hash
        // does not depend on the machine's byte order.
        uint32_t hash = 2166136261u;
        for (uint32_t p : Apply(code, in, width, height))
            for (int i = 0; i < 4; ++i)
                hash = (hash ^ ((p >> (8 * i)) & 0xFF)) * 16777619u;
        EXPECT_EQ(hash, expected[code - 1]) << "effect " << code << std::hex << " 0x" << hash;
    }
}

} // namespace
