// The geometric effects: their formulas, what they keep and what they do to a shape.
#include "EffectTestPictures.h"

#include <cmath>
#include <cstdio>

namespace {

enum Code : int { FISHEYE = 13, BULGE = 14, PINCH = 15, SWIRL = 16, RIPPLE = 17 };
const int WARPS[] = {FISHEYE, BULGE, PINCH, SWIRL, RIPPLE};
const int RADIAL[] = {FISHEYE, BULGE, PINCH, RIPPLE};

const double PI = 3.14159265358979323846;

// The source position, in pixels, of the destination pixel (x, y) as each effect defines it.
void FormulaSource(int code, int width, int height, int x, int y, double& sx, double& sy) {
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const double radius = (width < height ? width : height) / 2.0;
    const double dx = x - cx, dy = y - cy;
    const double rho = std::sqrt(dx * dx + dy * dy) / radius;
    double scale = 1, angle = 0;
    if (rho == 0) {
        sx = cx;
        sy = cy;
        return;
    }
    switch (code) {
    case FISHEYE:
        scale = (rho + 1 - std::sqrt(1 - rho * rho)) / 2 / rho;
        break;
    case BULGE:
        scale = 1 - (1 - rho) * (1 - rho) / 2;
        break;
    case PINCH:
        scale = 1 + (1 - rho) * (1 - rho) / 2;
        break;
    case RIPPLE:
        scale = 1 + (1 - rho) * std::sin(2 * PI * RIPPLE_WAVES * rho) / RIPPLE_DEPTH / rho;
        break;
    case SWIRL:
        angle = PI * (1 - rho) * (1 - rho);
        break;
    }
    sx = cx + scale * (dx * std::cos(angle) - dy * std::sin(angle));
    sy = cy + scale * (dx * std::sin(angle) + dy * std::cos(angle));
}

bool InsideTheRadius(int width, int height, int x, int y) {
    const long dx = 2 * x - (width - 1), dy = 2 * y - (height - 1);
    const long diameter = width < height ? width : height;
    return dx * dx + dy * dy < diameter * diameter;
}

// Red 2 x and green 2 y: bilinear sampling of it gives back the source position.
TestPicture Ramp(int width, int height) {
    return TestPicture(width, height, [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(2 * x) << 16 | static_cast<uint32_t>(2 * y) << 8;
    });
}

TEST(SoftwareEffectsWarps, EachPixelWithinTheRadiusComesFromItsFormulasSource) {
    const int width = 101, height = 81; // the radius is 40.5, from the height
    const TestPicture ramp = Ramp(width, height);
    for (int code : WARPS) {
        SCOPED_TRACE(code);
        const TestPicture out = Applied(code, ramp);
        int inside = 0, moved = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!InsideTheRadius(width, height, x, y)) {
                    ASSERT_EQ(out.At(x, y), ramp.At(x, y) & 0xFFFFFF) << x << "," << y;
                    continue;
                }
                double sx, sy;
                FormulaSource(code, width, height, x, y, sx, sy);
                const uint32_t p = out.At(x, y);
                // Within half a pixel each way (one step of the ramp).
                ASSERT_NEAR(Channel(p, 16), 2 * sx, 1.0) << x << "," << y;
                ASSERT_NEAR(Channel(p, 8), 2 * sy, 1.0) << x << "," << y;
                ASSERT_EQ(Channel(p, 0), 0);
                ++inside;
                moved += std::hypot(sx - x, sy - y) >= 0.5;
            }
        EXPECT_GT(inside, 5000);
        EXPECT_GT(moved, inside / 10) << moved << " of " << inside; // by half a pixel or more
    }
}

// Three by three, black in the middle of white: every pixel is within the radius of 1.5.
// Bulge draws the right neighbour (rho 2/3, its table step 1820 of 4096) from 0.945 of a pixel
// out, 484/512 of the way to white: 241; a corner comes from 1023/512 each way, white. Pinch
// draws from past the edge, kept to the last pixel: white.
TEST(SoftwareEffectsWarps, ThreeByThreePixels) {
    const uint32_t W = 0xFFFFFF, E = 0xF1F1F1;
    TestPicture in(3, 3, W);
    in.At(1, 1) = 0;
    EXPECT_EQ(Applied(BULGE, in).pixels, (std::vector<uint32_t>{W, E, W, E, 0, E, W, E, W}));
    EXPECT_EQ(Applied(PINCH, in).pixels, (std::vector<uint32_t>{W, W, W, W, 0, W, W, W, W}));
}

TEST(SoftwareEffectsWarps, TheCentreOneColourAndThinPicturesStayAsTheyAre) {
    // 4097 wide and more take sums of 64 bits.
    const int sizes[][2] = {{1, 1}, {1, 9},   {9, 1},    {2, 2},   {3, 3},
                            {7, 5}, {31, 17}, {4097, 5}, {5, 4097}};
    for (const auto& size : sizes)
        for (int code : WARPS) {
            const int width = size[0], height = size[1];
            SCOPED_TRACE(testing::Message() << code << " at " << width << "x" << height);
            const TestPicture one(width, height, 0xFF336699);
            EXPECT_EQ(Applied(code, one).pixels,
                      std::vector<uint32_t>(one.pixels.size(), 0x336699));
            const TestPicture noise = NoisePicture(width, height, 17);
            const TestPicture out = Applied(code, noise);
            if (width % 2 && height % 2) {
                EXPECT_EQ(out.At(width / 2, height / 2),
                          noise.At(width / 2, height / 2) & 0xFFFFFF);
            }
            // A picture one pixel thin has no pixel but its centre within the radius.
            if (width == 1 || height == 1) {
                for (size_t i = 0; i < noise.pixels.size(); ++i)
                    EXPECT_EQ(out.pixels[i], noise.pixels[i] & 0xFFFFFF) << i;
            }
        }
}

TestPicture Turned(const TestPicture& in) {
    return TestPicture(in.width, in.height,
                       [&](int x, int y) { return in.At(in.width - 1 - x, in.height - 1 - y); });
}
TestPicture Mirrored(const TestPicture& in) {
    return TestPicture(in.width, in.height,
                       [&](int x, int y) { return in.At(in.width - 1 - x, y); });
}

TEST(SoftwareEffectsWarps, TurningOrMirroringBeforeIsTheSameAsAfter) {
    for (const auto& size : {std::pair<int, int>{33, 21}, {20, 26}}) {
        const TestPicture noise = NoisePicture(size.first, size.second, 29);
        for (int code : WARPS) {
            SCOPED_TRACE(code);
            EXPECT_EQ(Applied(code, Turned(noise)), Turned(Applied(code, noise)));
        }
        for (int code : RADIAL) {
            SCOPED_TRACE(code);
            EXPECT_EQ(Applied(code, Mirrored(noise)), Mirrored(Applied(code, noise)));
        }
        // The swirl turns one way.
        EXPECT_NE(Applied(SWIRL, Mirrored(noise)), Mirrored(Applied(SWIRL, noise)));
    }
}

TEST(SoftwareEffectsWarps, TheRadialOnesDrawTheMiddleRowAndColumnFromThemselves) {
    const int width = 41, height = 29;
    TestPicture row = NoisePicture(width, height, 31), column = row;
    for (int x = 0; x < width; ++x)
        row.At(x, height / 2) = 0x00FF00;
    for (int y = 0; y < height; ++y)
        column.At(width / 2, y) = 0x0000FF;
    for (int code : RADIAL) {
        SCOPED_TRACE(code);
        const TestPicture rowOut = Applied(code, row), columnOut = Applied(code, column);
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(rowOut.At(x, height / 2), 0x00FF00u) << x;
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(columnOut.At(width / 2, y), 0x0000FFu) << y;
        EXPECT_NE(rowOut, row); // the rest does move
    }
}

int CountOf(const TestPicture& picture, uint32_t colour) {
    int n = 0;
    for (uint32_t p : picture.pixels)
        n += p == colour;
    return n;
}

TEST(SoftwareEffectsWarps, FisheyeAndBulgeSwellTheMiddlePinchShrinksIt) {
    const int size = 61;
    const TestPicture disc(size, size, [](int x, int y) {
        return (x - 30) * (x - 30) + (y - 30) * (y - 30) <= 64 ? 0xFF0000u : 0x0000FFu;
    });
    const int before = CountOf(disc, 0xFF0000);
    const int fisheye = CountOf(Applied(FISHEYE, disc), 0xFF0000);
    const int bulge = CountOf(Applied(BULGE, disc), 0xFF0000);
    const int pinch = CountOf(Applied(PINCH, disc), 0xFF0000);
    EXPECT_GT(fisheye, 2 * before);
    EXPECT_GT(bulge, before * 5 / 4);
    EXPECT_GT(fisheye, bulge);
    EXPECT_LT(pinch, before * 7 / 10);
    EXPECT_GT(pinch, 0);
}

TEST(SoftwareEffectsWarps, SwirlKeepsRingsWhereTheyAreAndTurnsTheMiddle) {
    const int size = 63; // the centre (31, 31), the radius 31.5
    auto distance = [](int x, int y) { return std::hypot(x - 31.0, y - 31.0); };
    const TestPicture rings(size, size, [&](int x, int y) {
        return static_cast<int>(distance(x, y) / 5) % 2 ? 0xFFFFFFu : 0x204060u;
    });
    const TestPicture swirled = Applied(SWIRL, rings);
    int checked = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = distance(x, y), fromEdge = std::fmod(d, 5.0);
            if (fromEdge < 1.5 || fromEdge > 3.5)
                continue; // next to a ring's edge, where sampling mixes the two
            ++checked;
            ASSERT_EQ(swirled.At(x, y), rings.At(x, y)) << x << "," << y;
        }
    EXPECT_GT(checked, 1000);
    // Left half red, right half green: near the middle the source lies turned by more than a
    // right angle, so right of the centre shows red; near the edge it hardly turns.
    const TestPicture halves(size, size,
                             [](int x, int) { return x <= 31 ? 0xFF0000u : 0x00FF00u; });
    const TestPicture turned = Applied(SWIRL, halves);
    EXPECT_EQ(turned.At(33, 31), 0xFF0000u);
    EXPECT_EQ(turned.At(61, 31), 0x00FF00u);
    EXPECT_EQ(turned.At(62, 62), 0x00FF00u); // a corner, outside the radius
}

} // namespace
