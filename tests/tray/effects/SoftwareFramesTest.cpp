// The frames done in software: centre untouched, border covered, designs, every size.
#include "tray/effects/SoftwareFrames.h"

#include "support/GuardedBuffer.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Frame {
    int code;
    const char* name;
    SoftwareEffectFunction function;
};
const Frame FRAMES[] = {
    {51, "classic_frame", FrameClassic},
    {52, "film_strip", FrameFilmStrip},
    {53, "hearts", FrameHearts},
    {54, "stars", FrameStars},
    {55, "flowers", FrameFlowers},
    {56, "balloons", FrameBalloons},
    {57, "snowflakes", FrameSnowflakes},
    {58, "postcard", FramePostcard},
    {59, "instant_photo", FrameInstantPhoto},
    {60, "comic_bubble", FrameComicBubble},
    {61, "wooden_frame", FrameWooden},
};

// A picture with its own pixels.
struct Image {
    int width;
    int height;
    std::vector<uint32_t> pixels;
    Image(int w, int h, uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    EffectPicture Picture() { return EffectPicture{pixels.data(), width, height, width}; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t Pseudo(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

Image Noise(int width, int height, uint32_t seed) {
    Image image(width, height);
    for (uint32_t& p : image.pixels)
        p = Pseudo(seed) | 0xFF000000u; // a top byte the frames must clear
    return image;
}

Image Framed(int code, Image source) {
    Image out(source.width, source.height, 0xDEADBEEF);
    EXPECT_TRUE(ApplySoftwareEffect(code, source.Picture(), out.Picture()));
    return out;
}

int Depth(int x, int y, int width, int height) {
    return std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
}

const int SIZES[][2] = {{1280, 720}, {640, 480}, {333, 517}, {517, 333}, {31, 17}, {17, 31}};

TEST(SoftwareFrames, TheCentreIsTheSourceAndTheBorderIsCovered) {
    const uint32_t unusual = 0x123457;
    for (const Frame& frame : FRAMES)
        for (const auto& size : SIZES) {
            const int w = size[0], h = size[1], s = std::min(w, h);
            SCOPED_TRACE(testing::Message() << frame.name << " at " << w << "x" << h);
            const FrameOpening o = SoftwareFrameOpening(frame.code, w, h);
            // The opening holds the middle 40 % of the picture each way.
            EXPECT_LE(o.nLeft, w * 3 / 10);
            EXPECT_LE(o.nTop, h * 3 / 10);
            EXPECT_GE(o.nRight, w * 7 / 10);
            EXPECT_GE(o.nBottom, h * 7 / 10);
            const Image noise = Noise(w, h, 17);
            const Image framed = Framed(frame.code, noise);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (x >= o.nLeft && x < o.nRight && y >= o.nTop && y < o.nBottom) {
                        ASSERT_EQ(framed.At(x, y), noise.At(x, y) & 0xFFFFFF) << x << "," << y;
                    } else {
                        ASSERT_EQ(framed.At(x, y) >> 24, 0u) << x << "," << y;
                    }
            // Over a picture of one unusual colour, the outer 2 % of every side is the frame's.
            const Image plain = Framed(frame.code, Image(w, h, unusual));
            const int edge = std::max(1, s * 2 / 100);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (Depth(x, y, w, h) < edge) {
                        ASSERT_NE(plain.At(x, y), unusual) << x << "," << y;
                    }
        }
}

// The colours the designs fix, at 1280 x 720 over a grey picture.
TEST(SoftwareFrames, PixelsThatDefineEachDesign) {
    const int w = 1280, h = 720, s = 720;
    const uint32_t grey = 0x808080;
    auto framed = [&](int code) { return Framed(code, Image(w, h, grey)); };
    auto corners = [&](const Image& image, uint32_t colour) {
        for (const auto& at : {std::make_pair(0, 0), std::make_pair(w - 1, 0),
                               std::make_pair(0, h - 1), std::make_pair(w - 1, h - 1)})
            EXPECT_EQ(image.At(at.first, at.second), colour) << at.first << "," << at.second;
    };

    const Image classic = framed(51);
    EXPECT_EQ(classic.At(0, 0), CLASSIC_FRAME_RIM);
    EXPECT_EQ(classic.At(w / 2, 0), CLASSIC_FRAME_RIM);
    EXPECT_EQ(classic.At(w / 2, h - 1), CLASSIC_FRAME_RIM_SHADE);
    for (int y = 0; y < h; ++y) // gold throughout: more red than green, more green than blue
        for (int x : {0, s * 4 / 100, s * 8 / 100 - 1, w - 1}) {
            const uint32_t p = classic.At(x, y);
            ASSERT_TRUE(((p >> 16) > ((p >> 8) & 0xFF) && ((p >> 8) & 0xFF) > (p & 0xFF)) ||
                        p == 0x422600)
                << std::hex << p;
        }

    const Image wood = framed(61);
    for (int y = 0; y < h; ++y) // brown throughout, with its grain: many shades
        for (int x = 0; x < s * 9 / 100; ++x) {
            const uint32_t p = wood.At(x, y);
            ASSERT_TRUE((p >> 16) > ((p >> 8) & 0xFF) && ((p >> 8) & 0xFF) >= (p & 0xFF))
                << std::hex << p << " at " << x << "," << y;
        }
    std::vector<uint32_t> shades;
    for (int y = s * 9 / 100; y < h - s * 9 / 100; ++y)
        shades.push_back(wood.At(s * 9 / 200, y));
    std::sort(shades.begin(), shades.end());
    EXPECT_GT(std::unique(shades.begin(), shades.end()) - shades.begin(), 20);

    // The film: black at the sides and edges, sprocket holes in a row above and below, the
    // same number of each, evenly spaced.
    const Image film = framed(52);
    corners(film, FILM_STRIP_BLACK);
    EXPECT_EQ(film.At(0, h / 2), FILM_STRIP_BLACK);
    EXPECT_EQ(film.At(w - 1, h / 2), FILM_STRIP_BLACK);
    const int filmHeight = s * 12 / 100;
    for (int row : {filmHeight / 2, h - 1 - filmHeight / 2}) {
        std::vector<int> starts;
        for (int x = 0; x < w; ++x)
            if (film.At(x, row) == FILM_STRIP_HOLE &&
                (x == 0 || film.At(x - 1, row) != FILM_STRIP_HOLE))
                starts.push_back(x);
        EXPECT_GE(starts.size(), 10u) << row;
        for (size_t i = 2; i < starts.size(); ++i)
            EXPECT_EQ(starts[i] - starts[i - 1], starts[1] - starts[0]) << row;
        EXPECT_EQ(film.At(starts[0], row), FILM_STRIP_HOLE);
    }
    for (int y = 0; y < filmHeight; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(film.At(x, y), film.At(x, h - 1 - y)) << x << "," << y;

    // The shapes: an edge of the frame's colour, the picture tinted, and shapes along all four
    // sides in the shape's own colour.
    const struct {
        int code;
        uint32_t edge;
        uint32_t shape;
    } decorations[] = {{53, HEARTS_EDGE, 0xE0244E},
                       {54, STARS_EDGE, 0xFFD63C},
                       {55, FLOWERS_EDGE, 0xFFD23A},
                       {56, BALLOONS_EDGE, 0xE8323C},
                       {57, SNOWFLAKES_EDGE, 0xFFFFFF}};
    const int band = s * 14 / 100;
    for (const auto& decoration : decorations) {
        SCOPED_TRACE(decoration.code);
        const Image image = framed(decoration.code);
        corners(image, decoration.edge);
        EXPECT_EQ(image.At(w / 2, band / DECORATION_EDGE_DIVISOR - 1), decoration.edge);
        EXPECT_NE(image.At(w / 2, band / DECORATION_EDGE_DIVISOR), decoration.edge);
        // The tinted picture is the band's commonest colour; the shapes are what is neither it
        // nor the edge.
        std::vector<uint32_t> colours;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Depth(x, y, w, h) < band)
                    colours.push_back(image.At(x, y));
                else
                    ASSERT_EQ(image.At(x, y), grey) << x << "," << y;
        std::sort(colours.begin(), colours.end());
        uint32_t tint = 0;
        size_t most = 0;
        for (size_t i = 0, j; i < colours.size(); i = j) {
            for (j = i; j < colours.size() && colours[j] == colours[i]; ++j) {
            }
            if (j - i > most)
                most = j - i, tint = colours[i];
        }
        EXPECT_NE(tint, grey);
        EXPECT_GT(most, colours.size() / 2);
        int top = 0, bottom = 0, left = 0, right = 0, own = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = image.At(x, y);
                if (Depth(x, y, w, h) >= band || p == tint || p == decoration.edge)
                    continue;
                own += p == decoration.shape;
                top += y < band;
                bottom += y >= h - band;
                left += x < band && y >= band && y < h - band;
                right += x >= w - band && y >= band && y < h - band;
            }
        EXPECT_GT(top, band * band);
        EXPECT_GT(bottom, band * band);
        EXPECT_GT(left, band * band / 4);
        EXPECT_GT(right, band * band / 4);
        EXPECT_GT(own, band * band / 8);
    }

    // The postcard: airmail stripes, cream card, and a stamp at the top right only.
    const Image postcard = framed(58);
    EXPECT_EQ(postcard.At(0, 0), POSTCARD_RED);
    EXPECT_EQ(postcard.At(s * 7 / 100 - 1, h / 2), POSTCARD_CARD);
    const FrameOpening po = SoftwareFrameOpening(58, w, h);
    int stampRight = 0, stampLeft = 0;
    for (int y = s * 7 / 100; y < po.nTop; ++y)
        for (int x = s * 7 / 100; x < w - s * 7 / 100; ++x) {
            const uint32_t p = postcard.At(x, y);
            (x >= w / 2 ? stampRight : stampLeft) += p == POSTCARD_RED;
        }
    EXPECT_GT(stampRight, 100);
    EXPECT_EQ(stampLeft, 0);
    int stripes[3] = {};
    for (int x = 0; x < w; ++x) {
        const uint32_t p = postcard.At(x, 0);
        stripes[p == POSTCARD_RED ? 0 : p == POSTCARD_BLUE ? 1 : 2]++;
    }
    EXPECT_GT(stripes[0], w / 5);
    EXPECT_GT(stripes[1], w / 5);

    // The instant photo: white card, the bottom at least twice as wide as the top.
    const Image instant = framed(59);
    corners(instant, INSTANT_PHOTO_CARD);
    const FrameOpening io = SoftwareFrameOpening(59, w, h);
    EXPECT_GE(h - io.nBottom, 2 * io.nTop);
    EXPECT_EQ(instant.At(w / 2, (io.nBottom + h) / 2), INSTANT_PHOTO_CARD);

    // The comic panel: white margin, black line, a white bubble outlined in black at the top
    // left, nothing at the top right.
    const Image comic = framed(60);
    corners(comic, COMIC_WHITE);
    const int margin = s * 3 / 100;
    EXPECT_EQ(comic.At(w / 2, margin - 1), COMIC_INK);
    EXPECT_EQ(comic.At(margin - 1, h / 2), COMIC_INK);
    const FrameOpening co = SoftwareFrameOpening(60, w, h);
    int bubble = 0, ink = 0, elsewhere = 0;
    for (int y = margin; y < co.nTop; ++y)
        for (int x = margin; x < w - margin; ++x) {
            const uint32_t p = comic.At(x, y);
            if (x >= w / 2)
                elsewhere += p != grey;
            else
                (p == COMIC_WHITE ? bubble : ink) += p != grey;
        }
    EXPECT_GT(bubble, s * s * 4 / 100);
    EXPECT_GT(ink, s * 2);
    EXPECT_EQ(elsewhere, 0);
}

TEST(SoftwareFrames, TheTableHoldsTheElevenFramesByCode) {
    for (const Frame& frame : FRAMES)
        EXPECT_EQ(FindSoftwareFrame(frame.code), frame.function) << frame.name;
    for (int code : {-1, 0, 1, 21, 50, 62})
        EXPECT_EQ(FindSoftwareFrame(code), nullptr) << code;
    const FrameOpening none = SoftwareFrameOpening(50, 64, 48);
    EXPECT_TRUE(none.nLeft >= none.nRight && none.nTop >= none.nBottom);
    // Through the effects' entry point too, which refuses what does not fit.
    Image in = Noise(9, 7, 3), out(9, 7, 0xDEADBEEF);
    EXPECT_FALSE(ApplySoftwareEffect(51, in.Picture(), in.Picture()));
    EXPECT_FALSE(ApplySoftwareEffect(51, in.Picture(), EffectPicture{out.pixels.data(), 7, 9, 7}));
    EXPECT_EQ(out.pixels, std::vector<uint32_t>(63, 0xDEADBEEF));
    for (const Frame& frame : FRAMES) {
        Image direct(9, 7);
        frame.function(in.Picture(), direct.Picture());
        EXPECT_EQ(Framed(frame.code, in).pixels, direct.pixels) << frame.name;
    }
}

// Source and destination against guard pages, rows tight and with a wider stride whose pixels
// past each row's end must stay as they were; one pixel is all border.
TEST(SoftwareFrames, EveryFrameAtEverySizeStaysInsideItsBuffers) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {5, 3}, {7, 1}, {1, 9}, {2560, 1600}};
    for (const auto& size : sizes)
        for (GuardSide side : {GuardSide::AfterEnd, GuardSide::BeforeStart})
            for (int extra : {0, 3}) {
                const int width = size[0], height = size[1], stride = width + extra;
                const size_t count = static_cast<size_t>(stride) * (height - 1) + width;
                GuardedBuffer in(count * 4, side), out(count * 4, side);
                ASSERT_TRUE(in.Valid() && out.Valid());
                uint32_t seed = 5;
                for (size_t i = 0; i < count; ++i)
                    in.As<uint32_t>()[i] = Pseudo(seed);
                const EffectPicture source{in.As<uint32_t>(), width, height, stride};
                const EffectPicture destination{out.As<uint32_t>(), width, height, stride};
                for (const Frame& frame : FRAMES) {
                    SCOPED_TRACE(testing::Message() << frame.name << " at " << width << "x"
                                                    << height << " stride " << stride);
                    std::fill(out.As<uint32_t>(), out.As<uint32_t>() + count, 0xDEADBEEFu);
                    ASSERT_TRUE(ApplySoftwareEffect(frame.code, source, destination));
                    for (size_t i = 0; i < count; ++i) {
                        const bool padding = static_cast<int>(i % stride) >= width;
                        ASSERT_EQ(out.As<uint32_t>()[i] == 0xDEADBEEFu, padding) << i;
                    }
                    if (width == 1 && height == 1) {
                        EXPECT_NE(out.As<uint32_t>()[0], in.As<uint32_t>()[0] & 0xFFFFFF);
                    }
                }
            }
}

// The same picture gives the same bytes every time and on every build: a hash of each frame's
// output over one noise picture, the same natively and under Wine.
uint32_t Hash(const std::vector<uint32_t>& pixels) {
    uint32_t hash = 2166136261u;
    for (uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8)
            hash = (hash ^ ((p >> shift) & 0xFF)) * 16777619u;
    return hash;
}

// The hashes are those of the frames' output when they were drawn as they are; a change to a
// design changes its hash here.
TEST(SoftwareFrames, TheSamePictureGivesTheSameBytes) {
    const uint32_t hashes[] = {0x16abec17, 0x52cceb3e, 0x6a404f2f, 0x33794e81,
                               0x23965e9c, 0x9469dc7d, 0x32475f78, 0x32895989,
                               0x49e1f654, 0x4b63ca26, 0x885e3f82};
    static_assert(sizeof hashes / sizeof hashes[0] == sizeof FRAMES / sizeof FRAMES[0], "");
    const Image noise = Noise(333, 217, 23);
    for (size_t i = 0; i < sizeof FRAMES / sizeof FRAMES[0]; ++i) {
        const Image first = Framed(FRAMES[i].code, noise);
        EXPECT_EQ(Framed(FRAMES[i].code, noise).pixels, first.pixels) << FRAMES[i].name;
        EXPECT_EQ(Hash(first.pixels), hashes[i]) << FRAMES[i].name;
    }
}

#ifdef COMPANION_FRAME_PICTURES
// A picture to show the frames on: colours running across and down, a grid and a disc.
Image TestPattern(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t r = static_cast<uint32_t>(x * 255 / std::max(1, w - 1));
            uint32_t g = static_cast<uint32_t>(y * 255 / std::max(1, h - 1));
            uint32_t b = 160;
            const int dx = x - w / 2, dy = y - h / 2, rad = std::min(w, h) / 4;
            if (dx * dx + dy * dy <= rad * rad)
                r = 250, g = 240, b = 90;
            else if (x % 40 == 0 || y % 40 == 0)
                r = g = b = 30;
            image.pixels[static_cast<size_t>(y) * w + x] = (r << 16) | (g << 8) | b;
        }
    return image;
}
#endif

// Not an assertion on the looks: each frame over the test pattern written as a PNG file under
// the build tree's artifacts/frames, to be looked at.
TEST(SoftwareFrames, PicturesOfEachFrame) {
#ifdef COMPANION_FRAME_PICTURES
    for (const auto& size :
         {std::make_pair(1280, 720), std::make_pair(480, 640), std::make_pair(160, 120)}) {
        const Image pattern = TestPattern(size.first, size.second);
        for (const Frame& frame : FRAMES) {
            const Image framed = Framed(frame.code, pattern);
            Screenshot shot;
            shot.width = framed.width;
            shot.height = framed.height;
            shot.pixels = framed.pixels;
            const std::string path = std::string(COMPANION_FRAME_PICTURES) + "/" + frame.name +
                                     "_" + std::to_string(size.first) + "x" +
                                     std::to_string(size.second) + ".png";
            EXPECT_TRUE(WritePng(path, shot)) << path;
        }
    }
#else
    GTEST_SKIP() << "pictures are written by the native build";
#endif
}

// Not a timed assertion: the time per 1280 x 720 frame of each, beside a plain copy.
TEST(SoftwareFrames, TimePerFrameAt1280x720) {
    const int width = 1280, height = 720, runs = 20;
    Image in = Noise(width, height, 5), out(width, height);
    auto timed = [&](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i)
            work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count() /
               runs;
    };
    std::printf("plain copy: %.2f ms a frame\n",
                timed([&] { std::copy(in.pixels.begin(), in.pixels.end(), out.pixels.begin()); }));
    for (const Frame& frame : FRAMES)
        std::printf("%s (%d): %.2f ms a frame\n", frame.name, frame.code,
                    timed([&] { ApplySoftwareEffect(frame.code, in.Picture(), out.Picture()); }));
    EXPECT_EQ(out.pixels, Framed(FRAMES[10].code, in).pixels); // the last one timed did its work
}

} // namespace
