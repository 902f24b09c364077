// The shipped decoder's plans, shared by its pieces: axes, weights, column tables, row pairs.
#pragma once

#include "SnapshotDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace snapdecoder {

// Working memory is never value-initialised (every element is written before it is read),
// and running out of it is reported, not thrown.
template <class T> std::unique_ptr<T[]> NewArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]);
}

// Output columns go through the kernels in groups: of four in the double-precision rows of
// BGR24, of eight in the single-precision rows of the YCbCr layouts. The last group is
// padded with copies of the last column, whose results are not stored.
constexpr size_t GROUP_SIZE = 4;
constexpr size_t LANES = 8;

// Per group, in a row of one element type: the columns, the expanded samples of one channel
// of one stored row (the first neighbours' samples, then the second ones'), and the weights.
// A double group's weights are w00 (x0, y0), w10 (x1, y0), w01 (x0, y1), w11 (x1, y1), their
// sum, added in the reference's order, and the reciprocal of the sum; a single-precision
// group's are the four weights, each divided by the weight sum.
template <class Value> struct Group;
template <> struct Group<double> {
    static constexpr size_t COLUMNS = GROUP_SIZE;
    static constexpr size_t WEIGHTS = 6 * COLUMNS;
    static constexpr size_t SAMPLES = 2 * COLUMNS;
};
template <> struct Group<float> {
    static constexpr size_t COLUMNS = LANES;
    static constexpr size_t WEIGHTS = 4 * COLUMNS;
    static constexpr size_t SAMPLES = 2 * COLUMNS;
};
constexpr size_t WEIGHTS_PER_GROUP = Group<double>::WEIGHTS;
constexpr size_t SAMPLES_PER_GROUP = Group<double>::SAMPLES;
constexpr size_t LANE_WEIGHTS_PER_GROUP = Group<float>::WEIGHTS;
constexpr size_t LANE_SAMPLES_PER_GROUP = Group<float>::SAMPLES;

// One axis of the output: stored neighbours per output index and the index of their
// squared distance in the list of distinct values.
struct AxisPlan {
    std::unique_ptr<uint32_t[]> n0, n1;
    std::unique_ptr<uint32_t[]> d0, d1;
    std::unique_ptr<double[]> distances;
    size_t distinct = 0;
};

// The plan of `count` output indices, padded to `padded` with copies of the last one.
bool BuildAxis(uint32_t count, size_t padded, double ratio, uint32_t stored, AxisPlan& plan);

// Whether every index of the axis sits on one stored index.
bool OnStoredPixels(const AxisPlan& axis, uint32_t count);

// The weights of one pair of vertical distances dy0, dy1 for the `padded` columns, in groups
// of the element type's layout; upper and lower receive the double weights of the upper and
// the lower stored row per distinct horizontal distance.
template <class Value>
void ComputeWeights(const AxisPlan& columns, size_t padded, double dy0, double dy1, Value* block,
                    double* upper, double* lower);

// Every byte value as the element type.
template <class Value> struct ByteValues {
    Value value[256]{};
    constexpr ByteValues() {
        for (int i = 0; i < 256; ++i)
            value[i] = static_cast<Value>(i);
    }
};
template <class Value> inline constexpr ByteValues<Value> BYTE_VALUES{};

// Where one channel's samples lie in its stored row, per output column, and for the byte
// shuffles: per group, the end of a 16-byte load that holds all its samples and, in 16 bytes,
// the byte within that load of each first, then each second neighbour's sample. A group whose
// samples spread over more than 16 bytes (its end SIZE_MAX), or whose load would pass the
// payload's end, is gathered byte by byte.
template <class Value> struct SampleColumns {
    std::unique_ptr<uint32_t[]> col0, col1;
    std::unique_ptr<size_t[]> reach;
    std::unique_ptr<uint8_t[]> picks; // 16 bytes per group

    // With the shuffle tables or without.
    bool Build(size_t padded, bool forShuffles);
    // Once col0 and col1 are filled.
    void PlanShuffles(size_t padded);
};

// Group g's samples of a stored row taken byte by byte.
template <class Value>
inline void GatherGroup(const SampleColumns<Value>& columns, size_t g, const uint8_t* source,
                        Value* out) {
    constexpr size_t width = Group<Value>::COLUMNS;
    const size_t x = g * width;
    for (size_t lane = 0; lane < width; ++lane) {
        out[lane] = BYTE_VALUES<Value>.value[source[columns.col0[x + lane]]];
        out[width + lane] = BYTE_VALUES<Value>.value[source[columns.col1[x + lane]]];
    }
}

// Rows that share both vertical distances share their weights: usual ratios have a few dozen
// such pairs at most.
struct RowPairs {
    std::unique_ptr<std::pair<uint32_t, uint32_t>[]> pairs; // distance indices d0, d1
    std::unique_ptr<uint32_t[]> ofRow;
    size_t count = 0;

    bool Build(const AxisPlan& rows, uint32_t height);
};

// Where stored column `xn`'s samples sit within a channel's row: the luma sample (every channel
// of BGR24), and the chroma sample it shares with its neighbour in YUY2 and I420.
uint32_t LumaOffset(const SnapHeader& header, uint32_t xn);
uint32_t ChromaOffset(const SnapHeader& header, uint32_t xn);

// Where each channel's row `yn` starts: I420 planes, or the interleaved bytes of YUY2 and BGR24.
const uint8_t* ChannelRow(const SnapHeader& header, const uint8_t* payload, int channel, size_t yn);

// The path for pictures whose every pixel sits on one stored pixel (both axes
// OnStoredPixels); false when its working memory was unobtainable.
bool DecodeOnStoredPixels(const SnapDecodeOptions& options, const SnapHeader& header,
                          const uint8_t* payload, uint32_t* picture, const AxisPlan& columns,
                          const AxisPlan& rows);

} // namespace snapdecoder
