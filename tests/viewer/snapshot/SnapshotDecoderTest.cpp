// Decoding: the worked examples through both decoders, and the shipped decoder against the
// step-by-step one over a table of layouts, sizes and ratios.
#include "viewer/snapshot/SnapshotDecoder.h"

#include "support/GuardedBuffer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using DecodeFunction = void (*)(const SnapHeader&, const uint8_t*, uint32_t*);

// A decoder under test: a plain entry point, or the shipped decoder with chosen options.
struct Decoder {
    std::string name;
    DecodeFunction decode;
    SnapDecodeOptions options;

    void operator()(const SnapHeader& header, const uint8_t* payload, uint32_t* picture) const {
        if (decode)
            decode(header, payload, picture);
        else
            DecodeSnapshotWith(options, header, payload, picture);
    }
};

void PrintTo(const Decoder& decoder, std::ostream* os) {
    *os << decoder.name;
}

const Decoder kShipped{"shipped", DecodeSnapshot, {}};
const Decoder kReference{"reference", DecodeSnapshotReference, {}};

struct SimdLevel {
    const char* name;
    SnapSimd simd;
};
const SimdLevel kSimdLevels[] = {
    {"sse2", SnapSimd::Sse2}, {"ssse3", SnapSimd::Ssse3}, {"avx2", SnapSimd::Avx2}};

Decoder WithOptions(const SimdLevel& level, unsigned threads) {
    SnapDecodeOptions options;
    options.simd = level.simd;
    options.threads = threads;
    return {std::string(level.name) + (threads == 0 ? "" : "_threads" + std::to_string(threads)),
            nullptr, options};
}

// Every vector unit of the shipped decoder that this processor has, each on its own choice
// of threads and on 1, 2, 3 and 7 bands of rows, so that small pictures are cut into bands
// too.
std::vector<Decoder> FastDecoders() {
    std::vector<Decoder> decoders = {kShipped};
    for (const SimdLevel& level : kSimdLevels) {
        if (!SnapSimdAvailable(level.simd))
            continue;
        for (unsigned threads : {0u, 1u, 2u, 3u, 7u})
            decoders.push_back(WithOptions(level, threads));
    }
    return decoders;
}

// The picture as the document hands it over: zeroed. The payload, of exactly its size, and
// the picture each lie against an inaccessible page on the chosen side, so that a read or a
// write past them faults on every build, under Wine too, where no sanitizer runs.
std::vector<uint32_t> Decode(const Decoder& decoder, uint16_t format, uint16_t ws, uint16_t hs,
                             uint16_t w, uint16_t h, const std::vector<uint8_t>& payload,
                             uint32_t fill = 0, GuardSide side = GuardSide::AfterEnd) {
    const SnapHeader header =
        MakeHeader(format, ws, hs, w, h, static_cast<uint32_t>(payload.size()));
    const GuardedBuffer exact(payload, side);
    const size_t count = static_cast<size_t>(w) * h;
    const GuardedBuffer picture(count * sizeof(uint32_t), side);
    if (!exact.Valid() || !picture.Valid()) {
        ADD_FAILURE() << "no guarded pages";
        return {};
    }
    uint32_t* pixels = picture.As<uint32_t>();
    std::fill(pixels, pixels + count, fill);
    decoder(header, exact.Data(), pixels);
    return std::vector<uint32_t>(pixels, pixels + count);
}

uint32_t Grey(uint8_t level) { return level << 16 | level << 8 | level; }

// A BGR24 payload whose three channels all carry the given levels.
std::vector<uint8_t> GreyBgr(const std::vector<uint8_t>& levels) {
    std::vector<uint8_t> payload;
    for (uint8_t level : levels)
        payload.insert(payload.end(), {level, level, level});
    return payload;
}

std::vector<uint32_t> Greys(const std::vector<uint8_t>& levels) {
    std::vector<uint32_t> pixels;
    for (uint8_t level : levels)
        pixels.push_back(Grey(level));
    return pixels;
}

class WorkedExampleTest : public testing::TestWithParam<Decoder> {};

TEST_P(WorkedExampleTest, OneRowUpAndDown) {
    const Decoder& d = GetParam();
    // Weights about 2.25 and 9.0; the guard keeps the blend just short of 204.
    EXPECT_EQ(Decode(d, SNAP_FORMAT_BGR24, 2, 1, 3, 1, GreyBgr({0, 255})), Greys({0, 203, 255}));
    // Downscaling takes samples and does not average the skipped ones.
    EXPECT_EQ(Decode(d, SNAP_FORMAT_BGR24, 4, 1, 2, 1, GreyBgr({0, 100, 200, 255})),
              Greys({0, 200}));
    EXPECT_EQ(Decode(d, SNAP_FORMAT_BGR24, 4, 1, 3, 1, GreyBgr({0, 100, 200, 255})),
              Greys({0, 100, 243}));
}

TEST_P(WorkedExampleTest, TwoByTwoToThreeByThree) {
    const Decoder& d = GetParam();
    const std::vector<uint8_t> rows = {10, 20, 30, 40};
    // In stored row order; the bottom-up layout then reverses the rows.
    const std::vector<uint32_t> stored = Greys({10, 17, 20, 25, 30, 34, 30, 37, 40});
    const std::vector<uint32_t> reversed = Greys({30, 37, 40, 25, 30, 34, 10, 17, 20});
    EXPECT_EQ(Decode(d, SNAP_FORMAT_BGR24, 2, 2, 3, 3, GreyBgr(rows)), reversed);
}

TEST_P(WorkedExampleTest, EqualSizesPassBgrThroughWithRowsReversed) {
    const Decoder& d = GetParam();
    // First stored row red, the others blue: the picture's bottom row is red.
    std::vector<uint8_t> payload;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            payload.insert(payload.end(), {static_cast<uint8_t>(y == 0 ? 0 : 255), 0,
                                           static_cast<uint8_t>(y == 0 ? 255 : 0)});
    const std::vector<uint32_t> picture = Decode(d, SNAP_FORMAT_BGR24, 4, 3, 4, 3, payload);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(picture[0 * 4 + x], 0xFF0000u);
        EXPECT_EQ(picture[1 * 4 + x], 0xFF0000u);
        EXPECT_EQ(picture[2 * 4 + x], 0x0000FFu);
    }
    // Any bytes come through unchanged.
    const std::vector<uint8_t> noise = NoiseBytes(5 * 3 * 3, 3);
    const std::vector<uint32_t> copy = Decode(d, SNAP_FORMAT_BGR24, 5, 3, 5, 3, noise);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* bgr = &noise[3 * ((2 - y) * 5 + x)];
            EXPECT_EQ(copy[y * 5 + x], static_cast<uint32_t>(bgr[0] << 16 | bgr[1] << 8 | bgr[2]));
        }
}

// Colour of a 2x2 I420 frame decoded at its own size: each sample converted on its own.
struct ColourCase {
    uint8_t y, cb, cr;
    uint8_t red, green, blue;
};

TEST_P(WorkedExampleTest, YCbCrColours) {
    const Decoder& d = GetParam();
    const ColourCase cases[] = {
        {16, 128, 128, 0, 0, 0},         {235, 128, 128, 254, 254, 254},
        {126, 128, 128, 128, 128, 128},  {255, 128, 128, 255, 255, 255},
        {128, 128, 255, 255, 27, 130},   {81, 90, 240, 254, 0, 0},
    };
    for (const ColourCase& c : cases) {
        const std::vector<uint32_t> i420 =
            Decode(d, SNAP_FORMAT_I420, 2, 2, 2, 2, {c.y, c.y, c.y, c.y, c.cb, c.cr});
        const uint32_t expected = static_cast<uint32_t>(c.blue << 16 | c.green << 8 | c.red);
        EXPECT_EQ(i420, std::vector<uint32_t>(4, expected)) << int(c.y) << "," << int(c.cb) << "," << int(c.cr);
        const std::vector<uint32_t> yuy2 =
            Decode(d, SNAP_FORMAT_YUY2, 2, 1, 2, 1, {c.y, c.cb, c.y, c.cr});
        EXPECT_EQ(yuy2, std::vector<uint32_t>(2, expected));
    }
}

TEST_P(WorkedExampleTest, ChromaIsSharedByItsPixels) {
    const Decoder& d = GetParam();
    // YUY2 width 2: both pixels take the group's Cb and Cr, each its own Y.
    const std::vector<uint32_t> yuy2 = Decode(d, SNAP_FORMAT_YUY2, 2, 1, 2, 1, {126, 60, 200, 200});
    const RgbDouble left = YCbCrToRgb(126, 60 - 128.0, 200 - 128.0);
    const RgbDouble right = YCbCrToRgb(200, 60 - 128.0, 200 - 128.0);
    EXPECT_EQ(yuy2[0], PackPixel(left.r, left.g, left.b));
    EXPECT_EQ(yuy2[1], PackPixel(right.r, right.g, right.b));
    // I420 4x2: chroma column x/2 of chroma row y/2.
    const std::vector<uint8_t> i420 = {100, 100, 100, 100, 100, 100, 100, 100, 50, 200, 220, 30};
    const std::vector<uint32_t> picture = Decode(d, SNAP_FORMAT_I420, 4, 2, 4, 2, i420);
    const RgbDouble a = YCbCrToRgb(100, 50 - 128.0, 220 - 128.0);
    const RgbDouble b = YCbCrToRgb(100, 200 - 128.0, 30 - 128.0);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(picture[y * 4 + 0], PackPixel(a.r, a.g, a.b));
        EXPECT_EQ(picture[y * 4 + 1], PackPixel(a.r, a.g, a.b));
        EXPECT_EQ(picture[y * 4 + 2], PackPixel(b.r, b.g, b.b));
        EXPECT_EQ(picture[y * 4 + 3], PackPixel(b.r, b.g, b.b));
    }
}

TEST_P(WorkedExampleTest, NeighbourPastTheFrameIsTheLastStoredOne) {
    const Decoder& d = GetParam();
    // Ws = 2, W = 4: at x = 3, trunc(1.5 + 0.5) = 2 = Ws. The payload is exactly 2 x 2 pixels,
    // so a read past it would be caught.
    const std::vector<uint32_t> picture =
        Decode(d, SNAP_FORMAT_BGR24, 2, 2, 4, 4, GreyBgr({10, 50, 90, 250}));
    // Picture row 0 is the last stored row (90, 250) after the reversal.
    EXPECT_EQ(picture[0 * 4 + 3], Grey(250));
    EXPECT_EQ(picture[3 * 4 + 3], Grey(50));
    EXPECT_EQ(picture[3 * 4 + 2], Grey(50));
    EXPECT_EQ(picture[3 * 4 + 0], Grey(10));
}

TEST_P(WorkedExampleTest, NothingIsWrittenWithoutADecodableFrame) {
    const Decoder& d = GetParam();
    const uint32_t sentinel = 0xDEADBEEF;
    // Unknown layout: the picture the document zeroed stays black.
    EXPECT_EQ(Decode(d, 3, 2, 2, 3, 2, NoiseBytes(64, 1), sentinel),
              std::vector<uint32_t>(6, sentinel));
    // Payload shorter than the layout needs, or a stored frame of 0 rows.
    EXPECT_EQ(Decode(d, SNAP_FORMAT_I420, 4, 4, 3, 2, NoiseBytes(23, 1), sentinel),
              std::vector<uint32_t>(6, sentinel));
    EXPECT_EQ(Decode(d, SNAP_FORMAT_YUY2, 4, 0, 3, 2, NoiseBytes(64, 1), sentinel),
              std::vector<uint32_t>(6, sentinel));
    // Empty picture: nothing to produce.
    EXPECT_TRUE(Decode(d, SNAP_FORMAT_BGR24, 2, 2, 0, 5, NoiseBytes(12, 1)).empty());
}

std::vector<Decoder> AllDecoders() {
    std::vector<Decoder> decoders = FastDecoders();
    decoders.push_back(kReference);
    return decoders;
}

INSTANTIATE_TEST_SUITE_P(AllDecoders, WorkedExampleTest, testing::ValuesIn(AllDecoders()),
                         [](const testing::TestParamInfo<Decoder>& info) {
                             return info.param.name;
                         });

TEST(YCbCrToRgbTest, ClampsEachChannel) {
    const RgbDouble high = YCbCrToRgb(128, 0, 127);
    EXPECT_EQ(high.r, 255.0);
    const RgbDouble low = YCbCrToRgb(16, -100, 0);
    EXPECT_EQ(low.b, 0.0);
    EXPECT_GT(low.g, 0.0);
    // Unclamped values keep their fraction: trunc comes later.
    const RgbDouble mid = YCbCrToRgb(126, 0, 0);
    EXPECT_DOUBLE_EQ(mid.r, 1.164 * 110);
}

TEST(SampleNeighboursTest, CornerAlignedWithoutHalfPixelOffset) {
    // 2 stored columns, 3 produced: x = 1 looks at 2/3.
    const double rx = 2.0 / 3.0;
    const SnapNeighbours nb = SampleNeighbours(1, 0, rx, 1.0, 2, 1);
    EXPECT_EQ(nb.x[0], 0u);
    EXPECT_EQ(nb.x[1], 1u);
    EXPECT_EQ(nb.y[0], 0u);
    EXPECT_EQ(nb.y[3], 0u);
    EXPECT_NEAR(nb.w[0], 2.25, 1e-4);
    EXPECT_NEAR(nb.w[1], 9.0, 1e-3);
    // Coinciding neighbours are each counted in full.
    EXPECT_EQ(nb.w[0], nb.w[2]);
    EXPECT_EQ(nb.w[1], nb.w[3]);
}

// Every vector unit of the shipped decoder against the step-by-step one.
struct MatchCase {
    uint16_t format;
    uint16_t ws, hs, w, h;
};

std::string LayoutName(uint16_t format) { return SnapFormatName(format); }

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << LayoutName(c.format) << " " << c.ws << "x" << c.hs << " to " << c.w << "x" << c.h;
}

class DecoderMatchTest : public testing::TestWithParam<MatchCase> {};

// Every shipped decoder against the step-by-step one on this payload, with the payload and
// the picture against a guard page after their ends and before their starts.
void ExpectEveryDecoderMatches(const MatchCase& c, const std::vector<uint8_t>& payload,
                               const std::string& what = "") {
    const std::vector<uint32_t> slow = Decode(kReference, c.format, c.ws, c.hs, c.w, c.h, payload);
    ASSERT_EQ(slow.size(), static_cast<size_t>(c.w) * c.h);
    for (GuardSide side : {GuardSide::AfterEnd, GuardSide::BeforeStart}) {
        for (const Decoder& decoder : AllDecoders()) {
            const std::vector<uint32_t> fast =
                Decode(decoder, c.format, c.ws, c.hs, c.w, c.h, payload, 0, side);
            ASSERT_EQ(fast.size(), slow.size());
            size_t differing = 0, first = 0;
            for (size_t i = 0; i < fast.size(); ++i)
                if (fast[i] != slow[i] && differing++ == 0)
                    first = i;
            EXPECT_EQ(differing, 0u)
                << what << decoder.name << (side == GuardSide::AfterEnd ? "" : ", guard before")
                << ": first difference at pixel " << first << ": " << std::hex << fast[first]
                << " vs " << slow[first];
        }
    }
}

std::vector<uint8_t> ExactPayload(const MatchCase& c, uint32_t seed) {
    const SnapHeader header = MakeHeader(c.format, c.ws, c.hs, c.w, c.h, 0);
    return NoiseBytes(static_cast<size_t>(SnapPayloadBytesNeeded(header)), seed);
}

TEST_P(DecoderMatchTest, EveryVectorUnitEqualsReferenceBitForBit) {
    const MatchCase c = GetParam();
    // Exactly the bytes the layout needs, so that the last stored row ends at the page.
    ExpectEveryDecoderMatches(c, ExactPayload(c, c.ws * 31 + c.hs * 7 + c.w + c.format));
}

std::vector<MatchCase> MatchCases() {
    const uint16_t formats[] = {SNAP_FORMAT_I420, SNAP_FORMAT_BGR24, SNAP_FORMAT_YUY2};
    // stored -> produced: up, down, equal, odd, mixed axes, extreme ratios.
    const uint16_t sizes[][4] = {
        {8, 6, 8, 6},     {8, 6, 16, 12},   {8, 6, 4, 3},     {8, 6, 13, 5},   {8, 6, 3, 11},
        {2, 2, 9, 7},     {2, 2, 1, 1},     {4, 4, 29, 3},    {16, 2, 3, 17},  {40, 30, 100, 75},
        {64, 48, 160, 120}, {64, 48, 37, 23}, {10, 8, 25, 20}, {2, 2, 200, 3},  {128, 96, 33, 211},
        {6, 4, 7, 9},     {30, 20, 64, 48},
    };
    std::vector<MatchCase> cases;
    for (uint16_t format : formats)
        for (const auto& s : sizes)
            cases.push_back({format, s[0], s[1], s[2], s[3]});
    // Odd stored sizes where the layout allows its formulas to be used as they stand.
    cases.push_back({SNAP_FORMAT_BGR24, 7, 5, 11, 3});
    cases.push_back({SNAP_FORMAT_BGR24, 1, 1, 5, 4});
    cases.push_back({SNAP_FORMAT_I420, 5, 3, 9, 8});
    cases.push_back({SNAP_FORMAT_I420, 1, 1, 3, 3});
    cases.push_back({SNAP_FORMAT_YUY2, 3, 3, 8, 2});
    // Edge sizes: single rows and columns, odd sides, widths on either side of the four
    // columns that the vector units take at once, pictures twice the frame and more.
    const uint16_t edges[][4] = {
        {1, 1, 1, 1},  {1, 1, 4, 5},  {1, 7, 1, 7},   {7, 1, 7, 1},   {3, 1, 9, 2},
        {1, 3, 2, 9},  {5, 5, 5, 5},  {5, 5, 10, 10}, {5, 5, 11, 11}, {3, 2, 1, 1},
        {17, 9, 4, 4}, {17, 9, 8, 5}, {9, 17, 35, 3}, {4, 3, 2, 6},   {13, 11, 26, 23},
    };
    for (uint16_t format : formats)
        for (const auto& s : edges)
            cases.push_back({format, s[0], s[1], s[2], s[3]});
    // Widths on either side of the eight columns that the YCbCr layouts take at once, and
    // reductions whose eight columns spread over more stored bytes than one 16-byte load holds.
    const uint16_t groups[][4] = {
        {6, 4, 15, 3},  {6, 4, 16, 3},  {6, 4, 17, 3},  {12, 4, 23, 5}, {12, 4, 24, 5},
        {12, 4, 25, 5}, {20, 6, 31, 4}, {20, 6, 33, 4}, {48, 8, 9, 7},  {48, 8, 17, 3},
    };
    for (uint16_t format : {SNAP_FORMAT_I420, SNAP_FORMAT_YUY2})
        for (const auto& s : groups)
            cases.push_back({format, s[0], s[1], s[2], s[3]});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ratios, DecoderMatchTest, testing::ValuesIn(MatchCases()),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             const MatchCase& c = info.param;
                             return LayoutName(c.format) + "_" + std::to_string(c.ws) + "x" +
                                    std::to_string(c.hs) + "_to_" + std::to_string(c.w) + "x" +
                                    std::to_string(c.h);
                         });

// Payloads whose blends land on or next to the places where a truncation changes: equal
// samples (a blend a rounding error from its byte), the 0 and 255 clamps, exact zeros of
// the colour expressions (black: Y 16 with Cb and Cr 128), a few values only.
struct BoundaryPayload {
    const char* name;
    // The byte at offset i of a payload whose luma bytes are those `isLuma` says.
    uint8_t (*byte)(size_t i, bool isLuma, uint8_t noise);
};

const BoundaryPayload kBoundaryPayloads[] = {
    {"all 0", [](size_t, bool, uint8_t) -> uint8_t { return 0; }},
    {"all 1", [](size_t, bool, uint8_t) -> uint8_t { return 1; }},
    {"all 16", [](size_t, bool, uint8_t) -> uint8_t { return 16; }},
    {"all 128", [](size_t, bool, uint8_t) -> uint8_t { return 128; }},
    {"all 235", [](size_t, bool, uint8_t) -> uint8_t { return 235; }},
    {"all 254", [](size_t, bool, uint8_t) -> uint8_t { return 254; }},
    {"all 255", [](size_t, bool, uint8_t) -> uint8_t { return 255; }},
    {"0 or 255", [](size_t, bool, uint8_t n) -> uint8_t { return n & 1 ? 255 : 0; }},
    {"edge values",
     [](size_t, bool, uint8_t n) -> uint8_t {
         static const uint8_t EDGES[] = {0, 1, 16, 128, 235, 254, 255};
         return EDGES[n % 7];
     }},
    {"black", [](size_t, bool luma, uint8_t) -> uint8_t { return luma ? 16 : 128; }},
    {"grey, noisy luma", [](size_t, bool luma, uint8_t n) -> uint8_t { return luma ? n : 128; }},
    {"saturated colour",
     [](size_t, bool luma, uint8_t n) -> uint8_t { return luma || n & 1 ? 255 : 0; }},
    {"two bands of equal bytes",
     [](size_t i, bool, uint8_t) -> uint8_t { return (i / 24) % 2 ? 40 : 200; }},
};

bool IsLumaByte(uint16_t format, uint16_t ws, uint16_t hs, size_t i) {
    if (format == SNAP_FORMAT_I420)
        return i < static_cast<size_t>(ws) * hs;
    if (format == SNAP_FORMAT_YUY2)
        return i % 2 == 0;
    return true;
}

class DecoderBoundaryTest : public testing::TestWithParam<MatchCase> {};

TEST_P(DecoderBoundaryTest, EveryVectorUnitEqualsReferenceOnTruncationBoundaries) {
    const MatchCase c = GetParam();
    const std::vector<uint8_t> noise = ExactPayload(c, c.ws * 17 + c.h);
    for (const BoundaryPayload& kind : kBoundaryPayloads) {
        std::vector<uint8_t> payload(noise.size());
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = kind.byte(i, IsLumaByte(c.format, c.ws, c.hs, i), noise[i]);
        ExpectEveryDecoderMatches(c, payload, std::string(kind.name) + ": ");
    }
}

std::vector<MatchCase> BoundaryCases() {
    const uint16_t formats[] = {SNAP_FORMAT_I420, SNAP_FORMAT_BGR24, SNAP_FORMAT_YUY2};
    // Whole-number enlargements (a neighbour on a stored pixel every few columns and rows),
    // equal sizes and whole-number reductions (every pixel on one stored pixel: the table),
    // one side of each, large enlargements (one weight dominating the others), odd sides.
    const uint16_t sizes[][4] = {
        {6, 4, 12, 8},  {6, 4, 18, 12}, {4, 4, 16, 16}, {6, 4, 6, 4},    {12, 8, 6, 4},
        {12, 9, 4, 3},  {16, 12, 4, 3}, {12, 8, 12, 4}, {12, 8, 6, 8},   {2, 2, 97, 61},
        {3, 2, 61, 41}, {7, 5, 14, 15}, {9, 7, 3, 7},   {10, 6, 25, 15},
    };
    std::vector<MatchCase> cases;
    for (uint16_t format : formats)
        for (const auto& s : sizes)
            if (format == SNAP_FORMAT_BGR24 || (s[0] % 2 == 0 && s[1] % 2 == 0))
                cases.push_back({format, s[0], s[1], s[2], s[3]});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, DecoderBoundaryTest, testing::ValuesIn(BoundaryCases()),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             const MatchCase& c = info.param;
                             return LayoutName(c.format) + "_" + std::to_string(c.ws) + "x" +
                                    std::to_string(c.hs) + "_to_" + std::to_string(c.w) + "x" +
                                    std::to_string(c.h);
                         });

// Pictures large enough for the shipped decoder to pick threads of its own.
TEST(DecoderThreadsTest, LargePicturesEqualReferenceOnEveryNumberOfBands) {
    const MatchCase cases[] = {
        {SNAP_FORMAT_I420, 320, 240, 640, 480},
        {SNAP_FORMAT_YUY2, 320, 240, 800, 600},
        {SNAP_FORMAT_BGR24, 512, 512, 512, 512},
    };
    for (const MatchCase& c : cases) {
        ASSERT_GE(static_cast<uint64_t>(c.w) * c.h, SNAP_THREADED_PIXELS);
        ExpectEveryDecoderMatches(c, ExactPayload(c, c.w));
    }
}

// Pictures whose rows have more distinct weights than the decoder keeps (32 MiB of them): each
// band computes its rows' weights as it goes instead.
TEST(DecoderWeightCacheTest, PicturesWithMoreRowWeightsThanKeptEqualReference) {
    const MatchCase cases[] = {
        // 1000 distinct row pairs of 1000 double columns: 48 MB of weights.
        {SNAP_FORMAT_BGR24, 700, 699, 1000, 1000},
        // 1400 distinct row pairs of 1600 single-precision columns: 36 MB.
        {SNAP_FORMAT_YUY2, 640, 699, 1600, 1400},
    };
    for (const MatchCase& c : cases)
        ExpectEveryDecoderMatches(c, ExactPayload(c, c.h));
}

// A fingerprint of a larger decode, fixed so that the 32-bit build under Wine and the native
// build must produce the very same bits. Taken from the step-by-step decoder natively.
uint64_t Fingerprint(const std::vector<uint32_t>& pixels) {
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) {
            hash ^= (p >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    return hash;
}

TEST(DecoderFingerprintTest, SameBitsOnEveryBuild) {
    struct Case {
        uint16_t format, ws, hs, w, h;
        uint64_t fingerprint;
    };
    const Case cases[] = {
        {SNAP_FORMAT_I420, 160, 120, 333, 250, 0x9040f3d9e21b5be6ull},
        {SNAP_FORMAT_YUY2, 160, 120, 97, 301, 0x2664e826a33acd40ull},
        {SNAP_FORMAT_BGR24, 160, 120, 320, 240, 0xdaeca62634b6541bull},
    };
    for (const Case& c : cases) {
        const SnapHeader header = MakeHeader(c.format, c.ws, c.hs, c.w, c.h, 0);
        const std::vector<uint8_t> payload =
            NoiseBytes(static_cast<size_t>(SnapPayloadBytesNeeded(header)), 2026);
        const uint64_t slow = Fingerprint(Decode(kReference, c.format, c.ws, c.hs, c.w, c.h, payload));
        for (const Decoder& decoder : FastDecoders())
            EXPECT_EQ(Fingerprint(Decode(decoder, c.format, c.ws, c.hs, c.w, c.h, payload)), slow)
                << decoder.name;
        EXPECT_EQ(slow, c.fingerprint) << SnapFormatName(c.format) << " 0x" << std::hex << slow;
    }
}

} // namespace
