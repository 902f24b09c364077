// The shipped decoder. It computes exactly what the reference does, operation for
// operation, but does each piece of work once: column and row terms are precomputed, the
// four weights and their sum are shared by all channels (and by every row whose vertical
// distances are the same), and two output pixels go through the SSE2 blend together.
#include "SnapshotDecoder.h"

#include <emmintrin.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

// One axis of the output: stored neighbours per output index and the index of their
// squared distance in a list of the distinct values, so that weights are divided once
// per distinct pair of distances rather than once per pixel.
struct AxisPlan {
    std::vector<uint32_t> n0, n1;
    std::vector<uint32_t> d0, d1;
    std::vector<double> distances;
};

void BuildAxis(uint32_t count, double ratio, uint32_t stored, AxisPlan& plan) {
    plan.n0.resize(count);
    plan.n1.resize(count);
    plan.d0.resize(count);
    plan.d1.resize(count);
    std::vector<double> squared0(count), squared1(count);
    for (uint32_t i = 0; i < count; ++i) {
        const AxisSample sample = SampleAxis(i, ratio, stored);
        plan.n0[i] = sample.n0;
        plan.n1[i] = sample.n1;
        const double e0 = sample.s - sample.n0;
        const double e1 = sample.s - sample.n1;
        squared0[i] = e0 * e0;
        squared1[i] = e1 * e1;
    }
    plan.distances = squared0;
    plan.distances.insert(plan.distances.end(), squared1.begin(), squared1.end());
    std::sort(plan.distances.begin(), plan.distances.end());
    plan.distances.erase(std::unique(plan.distances.begin(), plan.distances.end()),
                         plan.distances.end());
    auto indexOf = [&](double value) {
        return static_cast<uint32_t>(
            std::lower_bound(plan.distances.begin(), plan.distances.end(), value) -
            plan.distances.begin());
    };
    for (uint32_t i = 0; i < count; ++i) {
        plan.d0[i] = indexOf(squared0[i]);
        plan.d1[i] = indexOf(squared1[i]);
    }
}

// The weights of one output row, per column: w00 (x0, y0), w10 (x1, y0), w01 (x0, y1),
// w11 (x1, y1) and their sum, in the order the reference adds them. Five arrays of `width`
// doubles, back to back.
struct RowWeights {
    const double* w00;
    const double* w10;
    const double* w01;
    const double* w11;
    const double* sum;
};

RowWeights RowWeightsAt(const double* block, size_t width) {
    return {block, block + width, block + 2 * width, block + 3 * width, block + 4 * width};
}

// upper and lower are scratch of one double per distinct column distance.
void ComputeRowWeights(const AxisPlan& columns, double dy0, double dy1, double* block,
                       std::vector<double>& upper, std::vector<double>& lower) {
    const size_t width = columns.n0.size();
    const size_t distinct = columns.distances.size();
    upper.resize(distinct);
    lower.resize(distinct);
    for (size_t k = 0; k < distinct; ++k) {
        upper[k] = NeighbourWeight(columns.distances[k], dy0);
        lower[k] = dy1 == dy0 ? upper[k] : NeighbourWeight(columns.distances[k], dy1);
    }
    double* w00 = block;
    double* w10 = block + width;
    double* w01 = block + 2 * width;
    double* w11 = block + 3 * width;
    double* sum = block + 4 * width;
    for (size_t x = 0; x < width; ++x) {
        w00[x] = upper[columns.d0[x]];
        w10[x] = upper[columns.d1[x]];
        w01[x] = lower[columns.d0[x]];
        w11[x] = lower[columns.d1[x]];
        sum[x] = ((w00[x] + w10[x]) + w01[x]) + w11[x];
    }
}

// Where a layout keeps its three channels. For channel c, the sample of stored pixel
// (xn, yn) is at payload + rowBase(c, yn) + column offset of xn; luma-rate channels use the
// luma column offsets, half-rate chroma channels the chroma ones.
struct ChannelRows {
    const uint8_t* row0[3]; // the row of y0
    const uint8_t* row1[3]; // the row of y1
};

struct LayoutPlan {
    bool ycbcr;
    bool chromaColumns[3]; // channel c uses the chroma column offsets
    std::vector<uint32_t> luma0, luma1, chroma0, chroma1;
};

struct Channel {
    const uint8_t* row0;
    const uint8_t* row1;
    const uint32_t* col0;
    const uint32_t* col1;
};

struct ByteTable {
    double value[256];
    ByteTable() {
        for (int i = 0; i < 256; ++i)
            value[i] = i;
    }
};
const ByteTable kBytes;

inline __m128d Gather(const uint8_t* row, const uint32_t* col, size_t xa, size_t xb) {
    return _mm_set_pd(kBytes.value[row[col[xb]]], kBytes.value[row[col[xa]]]);
}

// Blends one channel for output columns xa (low lane) and xb (high lane).
inline __m128d BlendPair(const Channel& ch, size_t xa, size_t xb, __m128d w00, __m128d w10,
                         __m128d w01, __m128d w11, __m128d sum) {
    __m128d num = _mm_mul_pd(w00, Gather(ch.row0, ch.col0, xa, xb));
    num = _mm_add_pd(num, _mm_mul_pd(w10, Gather(ch.row0, ch.col1, xa, xb)));
    num = _mm_add_pd(num, _mm_mul_pd(w01, Gather(ch.row1, ch.col0, xa, xb)));
    num = _mm_add_pd(num, _mm_mul_pd(w11, Gather(ch.row1, ch.col1, xa, xb)));
    return _mm_div_pd(num, sum);
}

inline __m128d Clamp(__m128d v) {
    return _mm_max_pd(_mm_min_pd(v, _mm_set1_pd(SNAP_CLAMP_HIGH)), _mm_set1_pd(SNAP_CLAMP_LOW));
}

inline __m128d LoadPair(const double* values, size_t xa, size_t xb) {
    return _mm_set_pd(values[xb], values[xa]);
}

void DecodeRow(const LayoutPlan& layout, const ChannelRows& rows, const RowWeights& weights,
               uint32_t* out, size_t width) {
    Channel channels[3];
    for (int c = 0; c < 3; ++c) {
        channels[c].row0 = rows.row0[c];
        channels[c].row1 = rows.row1[c];
        channels[c].col0 = layout.chromaColumns[c] ? layout.chroma0.data() : layout.luma0.data();
        channels[c].col1 = layout.chromaColumns[c] ? layout.chroma1.data() : layout.luma1.data();
    }
    const __m128d lumaOffset = _mm_set1_pd(SNAP_LUMA_OFFSET);
    const __m128d chromaOffset = _mm_set1_pd(SNAP_CHROMA_OFFSET);
    const __m128d lumaGain = _mm_set1_pd(SNAP_LUMA_GAIN);
    const __m128d crToRed = _mm_set1_pd(SNAP_CR_TO_RED);
    const __m128d cbToGreen = _mm_set1_pd(SNAP_CB_TO_GREEN);
    const __m128d crToGreen = _mm_set1_pd(SNAP_CR_TO_GREEN);
    const __m128d cbToBlue = _mm_set1_pd(SNAP_CB_TO_BLUE);
    const __m128i byteMask = _mm_set1_epi32(0xFF);

    for (size_t x = 0; x < width; x += 2) {
        const size_t xa = x;
        const size_t xb = x + 1 < width ? x + 1 : x; // an odd last column runs in both lanes
        const __m128d w00 = LoadPair(weights.w00, xa, xb);
        const __m128d w10 = LoadPair(weights.w10, xa, xb);
        const __m128d w01 = LoadPair(weights.w01, xa, xb);
        const __m128d w11 = LoadPair(weights.w11, xa, xb);
        const __m128d sum = LoadPair(weights.sum, xa, xb);
        const __m128d v0 = BlendPair(channels[0], xa, xb, w00, w10, w01, w11, sum);
        const __m128d v1 = BlendPair(channels[1], xa, xb, w00, w10, w01, w11, sum);
        const __m128d v2 = BlendPair(channels[2], xa, xb, w00, w10, w01, w11, sum);
        __m128d red, green, blue;
        if (layout.ycbcr) {
            const __m128d cb = _mm_sub_pd(v1, chromaOffset);
            const __m128d cr = _mm_sub_pd(v2, chromaOffset);
            const __m128d t = _mm_mul_pd(lumaGain, _mm_sub_pd(v0, lumaOffset));
            red = Clamp(_mm_add_pd(t, _mm_mul_pd(crToRed, cr)));
            green = Clamp(_mm_sub_pd(_mm_sub_pd(t, _mm_mul_pd(cbToGreen, cb)),
                                     _mm_mul_pd(crToGreen, cr)));
            blue = Clamp(_mm_add_pd(t, _mm_mul_pd(cbToBlue, cb)));
        } else {
            blue = v0;
            green = v1;
            red = v2;
        }
        const __m128i r = _mm_and_si128(_mm_cvttpd_epi32(red), byteMask);
        const __m128i g = _mm_and_si128(_mm_cvttpd_epi32(green), byteMask);
        const __m128i b = _mm_and_si128(_mm_cvttpd_epi32(blue), byteMask);
        const __m128i packed =
            _mm_or_si128(_mm_or_si128(_mm_slli_epi32(b, 16), _mm_slli_epi32(g, 8)), r);
        out[xa] = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
        if (xb != xa)
            out[xb] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
    }
}

} // namespace

void DecodeSnapshot(const SnapHeader& header, const uint8_t* payload, uint32_t* picture) {
    if (!SnapshotDecodable(header))
        return;
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const size_t ws = header.wStoredWidth;
    const size_t hs = header.wStoredHeight;
    const size_t n = ws * hs;
    const double rx = static_cast<double>(header.wStoredWidth) / static_cast<double>(header.wWidth);
    const double ry = static_cast<double>(header.wStoredHeight) / static_cast<double>(header.wHeight);

    AxisPlan columns, rows;
    BuildAxis(width, rx, header.wStoredWidth, columns);
    BuildAxis(height, ry, header.wStoredHeight, rows);

    LayoutPlan layout;
    layout.luma0.resize(width);
    layout.luma1.resize(width);
    layout.chroma0.resize(width);
    layout.chroma1.resize(width);
    uint32_t lumaStep = 1;
    switch (header.wFormat) {
    case SNAP_FORMAT_I420:
        layout.ycbcr = true;
        layout.chromaColumns[0] = false;
        layout.chromaColumns[1] = layout.chromaColumns[2] = true;
        for (uint32_t x = 0; x < width; ++x) {
            layout.chroma0[x] = columns.n0[x] / 2;
            layout.chroma1[x] = columns.n1[x] / 2;
        }
        break;
    case SNAP_FORMAT_YUY2:
        layout.ycbcr = true;
        layout.chromaColumns[0] = false;
        layout.chromaColumns[1] = layout.chromaColumns[2] = true;
        lumaStep = 2;
        for (uint32_t x = 0; x < width; ++x) {
            layout.chroma0[x] = 4 * (columns.n0[x] / 2);
            layout.chroma1[x] = 4 * (columns.n1[x] / 2);
        }
        break;
    default: // SNAP_FORMAT_BGR24
        layout.ycbcr = false;
        layout.chromaColumns[0] = layout.chromaColumns[1] = layout.chromaColumns[2] = false;
        lumaStep = 3;
        break;
    }
    for (uint32_t x = 0; x < width; ++x) {
        layout.luma0[x] = lumaStep * columns.n0[x];
        layout.luma1[x] = lumaStep * columns.n1[x];
    }

    auto channelRow = [&](int channel, size_t yn) -> const uint8_t* {
        switch (header.wFormat) {
        case SNAP_FORMAT_I420:
            if (channel == 0)
                return payload + yn * ws;
            return payload + n + (channel == 2 ? n / 4 : 0) + (yn / 2) * (ws / 2);
        case SNAP_FORMAT_YUY2:
            return payload + 2 * yn * ws + (channel == 0 ? 0 : channel == 1 ? 1 : 3);
        default:
            return payload + 3 * yn * ws + channel;
        }
    };

    // Rows that share both vertical distances share their weights: usual ratios have a few
    // dozen such pairs at most. All of them are kept when they fit in a modest cache;
    // otherwise a row reuses only the weights of the row before it.
    std::vector<std::pair<uint32_t, uint32_t>> pairs(height);
    for (uint32_t y = 0; y < height; ++y)
        pairs[y] = {rows.d0[y], rows.d1[y]};
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    const size_t blockSize = 5 * static_cast<size_t>(width);
    const size_t cacheLimit = (32u << 20) / sizeof(double);
    const bool keepAll = pairs.size() <= cacheLimit / blockSize;
    std::vector<double> blocks(keepAll ? pairs.size() * blockSize : blockSize);
    std::vector<char> computed(keepAll ? pairs.size() : 0, 0);
    std::vector<double> upper, lower;
    size_t lastPair = SIZE_MAX;

    for (uint32_t y = 0; y < height; ++y) {
        const std::pair<uint32_t, uint32_t> key(rows.d0[y], rows.d1[y]);
        const size_t pair = static_cast<size_t>(
            std::lower_bound(pairs.begin(), pairs.end(), key) - pairs.begin());
        double* block = blocks.data() + (keepAll ? pair * blockSize : 0);
        const bool ready = keepAll ? computed[pair] != 0 : pair == lastPair;
        if (!ready) {
            ComputeRowWeights(columns, rows.distances[key.first], rows.distances[key.second], block,
                              upper, lower);
            if (keepAll)
                computed[pair] = 1;
            lastPair = pair;
        }
        const RowWeights weights = RowWeightsAt(block, width);
        ChannelRows channelRows;
        for (int c = 0; c < 3; ++c) {
            channelRows.row0[c] = channelRow(c, rows.n0[y]);
            channelRows.row1[c] = channelRow(c, rows.n1[y]);
        }
        // The bottom-up layout is written straight into its reversed row.
        const uint32_t outRow = header.wFormat == SNAP_FORMAT_BGR24 ? height - 1 - y : y;
        DecodeRow(layout, channelRows, weights, picture + static_cast<size_t>(outRow) * width,
                  width);
    }
}
