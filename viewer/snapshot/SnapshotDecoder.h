// Decoding a snapshot's stored frame into the picture: four-neighbour inverse-distance
// resampling and BT.601 video-range colour, in IEEE double precision.
#pragma once

#include "SnapshotFile.h"
#include "framework/VideoColour.h"

#include <cstdint>

constexpr double SNAP_ROUNDING_OFFSET = 0.5;
constexpr double SNAP_WEIGHT_GUARD = 1e-6;
constexpr double SNAP_LUMA_OFFSET = BT601_LUMA_OFFSET;
constexpr double SNAP_CHROMA_OFFSET = BT601_CHROMA_OFFSET;
constexpr double SNAP_LUMA_GAIN = BT601_LUMA_GAIN;
constexpr double SNAP_CR_TO_RED = BT601_CR_TO_RED;
constexpr double SNAP_CB_TO_GREEN = BT601_CB_TO_GREEN;
constexpr double SNAP_CR_TO_GREEN = BT601_CR_TO_GREEN;
constexpr double SNAP_CB_TO_BLUE = BT601_CB_TO_BLUE;
constexpr double SNAP_CLAMP_LOW = BT601_CHANNEL_LOW;
constexpr double SNAP_CLAMP_HIGH = BT601_CHANNEL_HIGH;

// One axis of the sampling: output index i looks at stored position s = i * ratio and at
// its neighbours n0 = trunc(s) and n1 = trunc(s + 0.5). A neighbour past the stored frame
// (n1 = stored when the picture is at least twice the frame) is the last stored index;
// its weight is then taken from that clamped index too.
struct AxisSample {
    double s;
    uint32_t n0;
    uint32_t n1;
};
AxisSample SampleAxis(uint32_t i, double ratio, uint32_t stored);

// Weight of a neighbour at squared distances dx2 and dy2 from the sampled position.
inline double NeighbourWeight(double dx2, double dy2) { return 1.0 / (dx2 + dy2 + SNAP_WEIGHT_GUARD); }

struct SnapNeighbours {
    // (x0, y0), (x1, y0), (x0, y1), (x1, y1), in this order.
    uint32_t x[4];
    uint32_t y[4];
    double w[4];
};
SnapNeighbours SampleNeighbours(uint32_t x, uint32_t y, double rx, double ry, uint32_t storedWidth,
                                uint32_t storedHeight);

struct RgbDouble {
    double r, g, b;
};
// cb and cr have the chroma offset already taken off. Each channel is clamped to 0..255.
RgbDouble YCbCrToRgb(double y, double cb, double cr);

// 0x00BBGGRR from channel values in 0..255 (truncated toward zero, low 8 bits kept).
inline uint32_t PackPixel(double r, double g, double b) {
    const uint32_t red = static_cast<uint32_t>(static_cast<int32_t>(r)) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(static_cast<int32_t>(g)) & 0xFF;
    const uint32_t blue = static_cast<uint32_t>(static_cast<int32_t>(b)) & 0xFF;
    return blue << 16 | green << 8 | red;
}

// True when the decoder writes pixels for this header: a known layout, a non-empty picture
// and a payload (of header.dwDataSize bytes) that holds every byte the layout reaches.
bool SnapshotDecodable(const SnapHeader& header);

// Fills picture (wWidth x wHeight pixels, zeroed by the caller) from the payload, which
// holds header.dwDataSize bytes. Pixels it cannot produce stay black.
void DecodeSnapshot(const SnapHeader& header, const uint8_t* payload, uint32_t* picture);

// The vector units the shipped decoder can use; every one gives the same bits. Avx2 stands for
// AVX2 with the fused multiply-adds that every AVX2 processor has.
enum class SnapSimd { Sse2, Ssse3, Avx2 };
bool SnapSimdAvailable(SnapSimd simd);
// The widest unit this processor has.
SnapSimd SnapBestSimd();

// Pictures of fewer pixels are decoded on the caller's thread alone: starting threads would
// cost more than they save.
constexpr uint64_t SNAP_THREADED_PIXELS = 1u << 18;

struct SnapDecodeOptions {
    SnapSimd simd = SnapSimd::Sse2;
    // Bands of output rows decoded at once, on the caller's thread and on threads that the
    // decoder starts when first asked for them and keeps for later decodes; 0 picks one per
    // processor for pictures of SNAP_THREADED_PIXELS or more and one otherwise. The bits never
    // depend on it.
    unsigned threads = 0;
};

// DecodeSnapshot on a chosen vector unit and number of threads (DecodeSnapshot picks the
// widest unit and its own number of threads). The same contract: should the working memory
// be unobtainable, the picture is produced by the step-by-step decoder, which needs none.
void DecodeSnapshotWith(const SnapDecodeOptions& options, const SnapHeader& header,
                        const uint8_t* payload, uint32_t* picture);

// The same, written step by step as the algorithm reads; slow, kept as the yardstick that
// DecodeSnapshot must match bit for bit.
void DecodeSnapshotReference(const SnapHeader& header, const uint8_t* payload, uint32_t* picture);
