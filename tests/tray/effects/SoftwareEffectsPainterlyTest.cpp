// The painterly effects: defining pixels, one colour, and each against its plain definition.
#include "EffectTestPictures.h"

namespace {

// Checks Oil Painting, Watercolour and Cartoon against a slow reference that sums a whole box
// afresh for each pixel. ReferencePixel works from Box sums, helped by Clamp, Grey and Nearest,
// and the first test compares it with what Applied returns for noise of several sizes. The other
// tests do without the reference: they use pixels worked out by hand, pictures of one colour, and
// a flat square that Oil Painting must keep and Blur must change. Expected pixels have a zero top
// byte.
enum Code : int { BLUR = 10, OIL_PAINTING = 19, WATERCOLOUR = 20, CARTOON = 21 };

int Clamp(int i, int n) {
    return i < 0 ? 0 : i >= n ? n - 1 : i;
}
// The weights add up to 256, so a pixel of equal channels keeps its value: for white, (256 * 255 +
// 128) >> 8 is 255.
int Grey(uint32_t p) {
    return (77 * Channel(p, 16) + 150 * Channel(p, 8) + 29 * Channel(p, 0) + 128) >> 8;
}
// The nearest of `levels` levels 255 k / (levels - 1) to a channel value, rounded.
int Nearest(int c, int levels) {
    int best = 0;
    // Both sides are scaled by levels - 1 to stay in integers. For c = 51 and 8 levels, 357 is 102
    // away from 255 and 153 away from 510, so best is 1 and the result is (255 + 3) / 7 = 36.
    for (int k = 1; k < levels; ++k)
        if (std::abs(c * (levels - 1) - 255 * k) < std::abs(c * (levels - 1) - 255 * best))
            best = k;
    return (best * 255 + (levels - 1) / 2) / (levels - 1);
}

// Sums over the square of side 2 r + 1 centred at (cx, cy), edge pixels repeated.
struct Box {
    int sum[3] = {0, 0, 0};
    long greySum = 0, greySquares = 0;
    int n = 0;
    // A pixel repeated at an edge is summed and counted each time, so n is (2 r + 1) squared
    // wherever the box lies.
    Box(const TestPicture& in, int cx, int cy, int r) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const uint32_t p = in.At(Clamp(x, in.width), Clamp(y, in.height));
                for (int c = 0; c < 3; ++c)
                    sum[c] += Channel(p, 16 - 8 * c);
                greySum += Grey(p);
                greySquares += Grey(p) * Grey(p);
                ++n;
            }
    }
    // Rounding to nearest can decide the level: in the Cartoon step below, 1915 / 25 = 76.6
    // becomes 77 and goes to 102, while 76 would go to 51.
    int Mean(int c) const { return (sum[c] + n / 2) / n; }
    uint32_t MeanPixel(int levels = 256) const {
        uint32_t p = 0;
        for (int c = 0; c < 3; ++c)
            p = p << 8 | static_cast<uint32_t>(levels == 256 ? Mean(c) : Nearest(Mean(c), levels));
        return p;
    }
    // The mean of the squares less the square of the mean, of the grey values only; a box of one
    // colour gives zero up to rounding.
    double Variance() const {
        const double mean = static_cast<double>(greySum) / n;
        return static_cast<double>(greySquares) / n - mean * mean;
    }
};

uint32_t ReferencePixel(int code, const TestPicture& in, int x, int y) {
    switch (code) {
    case OIL_PAINTING: {
        const int r = OIL_RADIUS;
        // The centres are clamped here and the pixels once more inside Box. Bit 0 of i picks left
        // or right, bit 1 upper or lower.
        const int xs[2] = {Clamp(x - r, in.width), Clamp(x + r, in.width)};
        const int ys[2] = {Clamp(y - r, in.height), Clamp(y + r, in.height)};
        int best = 0;
        double bestVariance = 1e30;
        for (int i = 0; i < 4; ++i) {
            const double variance = Box(in, xs[i & 1], ys[i >> 1], r).Variance();
            // The margin absorbs rounding in the doubles, so among equal variances the first box
            // wins, in the order upper left, upper right, lower left, lower right.
            if (variance < bestVariance - 1e-9) {
                bestVariance = variance;
                best = i;
            }
        }
        return Box(in, xs[best & 1], ys[best >> 1], r).MeanPixel();
    }
    case WATERCOLOUR:
        return Box(in, x, y, WATERCOLOUR_RADIUS).MeanPixel(WATERCOLOUR_LEVELS);
    default: { // Cartoon
        auto g = [&](int dx, int dy) {
            return Grey(in.At(Clamp(x + dx, in.width), Clamp(y + dy, in.height)));
        };
        // Sobel differences of the grey. A vertical step from 255 to 32 gives |gx| = 4 * 223 = 892
        // on the pixel at either side of it, hence a line two pixels wide.
        const int gx = g(1, -1) + 2 * g(1, 0) + g(1, 1) - g(-1, -1) - 2 * g(-1, 0) - g(-1, 1);
        const int gy = g(-1, 1) + 2 * g(0, 1) + g(1, 1) - g(-1, -1) - 2 * g(0, -1) - g(1, -1);
        if (std::abs(gx) + std::abs(gy) >= CARTOON_EDGE)
            return 0;
        return Box(in, x, y, CARTOON_RADIUS).MeanPixel(CARTOON_LEVELS);
    }
    }
}

TEST(SoftwareEffectsPainterly, EachIsItsDefinitionReadPixelByPixel) {
    const int sizes[][2] = {{1, 1}, {2, 9}, {9, 2}, {13, 11}, {40, 7}};
    for (const auto& size : sizes)
        for (int code : {OIL_PAINTING, WATERCOLOUR, CARTOON}) {
            SCOPED_TRACE(testing::Message() << code << " at " << size[0] << "x" << size[1]);
            // Noise, and noise of little contrast, so that Cartoon draws both lines and colour.
            TestPicture noise = NoisePicture(size[0], size[1], 41);
            TestPicture soft = noise;
            // Each channel ends up between 0x60 and 0x7F, so the addition never carries into the
            // next one.
            for (uint32_t& p : soft.pixels)
                p = 0x606060 + (p & 0x1F1F1F);
            for (const TestPicture* in : {&noise, &soft}) {
                const TestPicture out = Applied(code, *in);
                for (int y = 0; y < in->height; ++y)
                    for (int x = 0; x < in->width; ++x)
                        ASSERT_EQ(out.At(x, y), ReferencePixel(code, *in, x, y)) << x << "," << y;
            }
        }
}

struct Case {
    const char* what;
    int code;
    int width;
    int height;
    std::vector<uint32_t> in;
    std::vector<uint32_t> out;
};

TEST(SoftwareEffectsPainterly, PixelsThatDefineEachEffect) {
    const uint32_t W = 0xFFFFFF;
    // In the Watercolour row the last pixel counts again for each column past the edge: the means
    // 51, 102 and 153 become 36, 109 and 146, which are 0x24, 0x6D and 0x92.
    const Case cases[] = {
        {"Oil Painting keeps a lone bright pixel only as the mean of its quieter box",
         OIL_PAINTING,
         7,
         1,
         {0, 0, 0, 0xFAFAFA, 0, 0, 0},
         {0, 0, 0, 0x323232, 0, 0, 0}},
        {"Oil Painting keeps a step sharp",
         OIL_PAINTING,
         6,
         1,
         {0, 0, 0, W, W, W},
         {0, 0, 0, W, W, W}},
        {"Watercolour: the mean of five by five, then the nearest of eight levels",
         WATERCOLOUR,
         5,
         1,
         {0, 0, 0, 0, W},
         {0, 0, 0x242424, 0x6D6D6D, 0x929292}},
        {"Cartoon: a black line on both sides of a step, five by five means beyond it",
         CARTOON,
         8,
         1,
         {W, W, W, W, 0x202020, 0x202020, 0x202020, 0x202020},
         {W, W, 0xCCCCCC, 0, 0, 0x666666, 0x333333, 0x333333}},
        {"Cartoon: flat colour to the nearest of six levels",
         CARTOON,
         2,
         2,
         {0x345678, 0x345678, 0x345678, 0x345678},
         {0x336666, 0x336666, 0x336666, 0x336666}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPicture in(c.width, c.height);
        // The list replaces the pixels whole, so it must hold exactly width x height of them.
        in.pixels = c.in;
        EXPECT_EQ(Applied(c.code, in).pixels, c.out);
    }
}

TEST(SoftwareEffectsPainterly, OneColourStaysOneColour) {
    const TestPicture one(11, 7, 0xFF336699);
    EXPECT_EQ(Applied(OIL_PAINTING, one).pixels, std::vector<uint32_t>(77, 0x336699));
    EXPECT_EQ(Applied(WATERCOLOUR, one).pixels, std::vector<uint32_t>(77, 0x246D92));
    EXPECT_EQ(Applied(CARTOON, one).pixels, std::vector<uint32_t>(77, 0x336699));
}

TEST(SoftwareEffectsPainterly, OilPaintingKeepsTheEdgesOfFlatAreasWhereBlurSoftensThem) {
    // Wide enough for every pixel to have a box of one colour at a corner.
    const TestPicture square(19, 17, [](int x, int y) {
        return x >= 4 && x < 13 && y >= 3 && y < 12 ? 0xC08040u : 0x103050u;
    });
    EXPECT_EQ(Applied(OIL_PAINTING, square), square);
    EXPECT_NE(Applied(BLUR, square), square);
}

} // namespace
