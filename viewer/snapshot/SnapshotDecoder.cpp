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

// Where a layout keeps its three channels: for channel c the sample of stored pixel
// (xn, yn) lies at ChannelRow(c, yn) + the column offset of xn. Luma-rate channels use the
// luma column offsets, half-rate chroma channels the chroma ones.
struct LayoutPlan {
    bool ycbcr;
    bool chromaColumns[3];
    std::vector<uint32_t> luma0, luma1, chroma0, chroma1;
};

struct ByteTable {
    double value[256];
    ByteTable() {
        for (int i = 0; i < 256; ++i)
            value[i] = i;
    }
};
const ByteTable kBytes;

// One stored row as the output columns see it: for each channel, the sample of every output
// column's first and second neighbour, as doubles. Made once per stored row that an output
// row uses, and shared by the output rows that use the same stored row.
class ExpandedRow {
public:
    void Prepare(size_t width) { m_values.resize(6 * width); m_width = width; }
    uint32_t StoredRow() const { return m_row; }
    const double* Samples(int channel, int neighbour) const {
        return m_values.data() + (2 * channel + neighbour) * m_width;
    }
    void Fill(uint32_t row, const LayoutPlan& layout, const uint8_t* const channelRows[3]) {
        m_row = row;
        for (int c = 0; c < 3; ++c) {
            const uint32_t* col0 = layout.chromaColumns[c] ? layout.chroma0.data() : layout.luma0.data();
            const uint32_t* col1 = layout.chromaColumns[c] ? layout.chroma1.data() : layout.luma1.data();
            double* first = m_values.data() + (2 * c) * m_width;
            double* second = first + m_width;
            const uint8_t* samples = channelRows[c];
            for (size_t x = 0; x < m_width; ++x) {
                first[x] = kBytes.value[samples[col0[x]]];
                second[x] = kBytes.value[samples[col1[x]]];
            }
        }
    }

private:
    std::vector<double> m_values;
    size_t m_width = 0;
    uint32_t m_row = UINT32_MAX;
};

inline __m128d Clamp(__m128d v) {
    return _mm_max_pd(_mm_min_pd(v, _mm_set1_pd(SNAP_CLAMP_HIGH)), _mm_set1_pd(SNAP_CLAMP_LOW));
}

// Two adjacent columns, or one column in both lanes at an odd end.
template <bool Single> inline __m128d Load(const double* values, size_t x) {
    return Single ? _mm_load1_pd(values + x) : _mm_loadu_pd(values + x);
}

// Blends, converts and packs output columns x (and x + 1 unless Single).
template <bool YCbCr, bool Single>
inline void DecodeColumns(const ExpandedRow& upper, const ExpandedRow& lower,
                          const RowWeights& weights, uint32_t* out, size_t x) {
    const __m128d w00 = Load<Single>(weights.w00, x);
    const __m128d w10 = Load<Single>(weights.w10, x);
    const __m128d w01 = Load<Single>(weights.w01, x);
    const __m128d w11 = Load<Single>(weights.w11, x);
    const __m128d sum = Load<Single>(weights.sum, x);
    __m128d v[3];
    for (int c = 0; c < 3; ++c) {
        __m128d num = _mm_mul_pd(w00, Load<Single>(upper.Samples(c, 0), x));
        num = _mm_add_pd(num, _mm_mul_pd(w10, Load<Single>(upper.Samples(c, 1), x)));
        num = _mm_add_pd(num, _mm_mul_pd(w01, Load<Single>(lower.Samples(c, 0), x)));
        num = _mm_add_pd(num, _mm_mul_pd(w11, Load<Single>(lower.Samples(c, 1), x)));
        v[c] = _mm_div_pd(num, sum);
    }
    __m128d red, green, blue;
    if (YCbCr) {
        const __m128d cb = _mm_sub_pd(v[1], _mm_set1_pd(SNAP_CHROMA_OFFSET));
        const __m128d cr = _mm_sub_pd(v[2], _mm_set1_pd(SNAP_CHROMA_OFFSET));
        const __m128d t =
            _mm_mul_pd(_mm_set1_pd(SNAP_LUMA_GAIN), _mm_sub_pd(v[0], _mm_set1_pd(SNAP_LUMA_OFFSET)));
        red = Clamp(_mm_add_pd(t, _mm_mul_pd(_mm_set1_pd(SNAP_CR_TO_RED), cr)));
        green = Clamp(_mm_sub_pd(_mm_sub_pd(t, _mm_mul_pd(_mm_set1_pd(SNAP_CB_TO_GREEN), cb)),
                                 _mm_mul_pd(_mm_set1_pd(SNAP_CR_TO_GREEN), cr)));
        blue = Clamp(_mm_add_pd(t, _mm_mul_pd(_mm_set1_pd(SNAP_CB_TO_BLUE), cb)));
    } else {
        blue = v[0];
        green = v[1];
        red = v[2];
    }
    const __m128i mask = _mm_set1_epi32(0xFF);
    const __m128i r = _mm_and_si128(_mm_cvttpd_epi32(red), mask);
    const __m128i g = _mm_and_si128(_mm_cvttpd_epi32(green), mask);
    const __m128i b = _mm_and_si128(_mm_cvttpd_epi32(blue), mask);
    const __m128i packed = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(b, 16), _mm_slli_epi32(g, 8)), r);
    if (Single)
        out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
    else
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), packed);
}

template <bool YCbCr>
void DecodeRow(const ExpandedRow& upper, const ExpandedRow& lower, const RowWeights& weights,
               uint32_t* out, size_t width) {
    size_t x = 0;
    for (; x + 2 <= width; x += 2)
        DecodeColumns<YCbCr, false>(upper, lower, weights, out, x);
    if (x < width)
        DecodeColumns<YCbCr, true>(upper, lower, weights, out, x);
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
    ExpandedRow expanded[2];
    expanded[0].Prepare(width);
    expanded[1].Prepare(width);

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
        // The stored rows y0 and y1, expanded once and kept while later output rows use them.
        const uint32_t y0 = rows.n0[y], y1 = rows.n1[y];
        ExpandedRow* upper = expanded[0].StoredRow() == y0 ? &expanded[0]
                             : expanded[1].StoredRow() == y0 ? &expanded[1]
                                                              : nullptr;
        if (!upper) {
            upper = expanded[0].StoredRow() == y1 ? &expanded[1] : &expanded[0];
            const uint8_t* channelRows[3] = {channelRow(0, y0), channelRow(1, y0), channelRow(2, y0)};
            upper->Fill(y0, layout, channelRows);
        }
        ExpandedRow* lower = upper->StoredRow() == y1 ? upper
                             : expanded[0].StoredRow() == y1 ? &expanded[0]
                             : expanded[1].StoredRow() == y1 ? &expanded[1]
                                                              : nullptr;
        if (!lower) {
            lower = upper == &expanded[0] ? &expanded[1] : &expanded[0];
            const uint8_t* channelRows[3] = {channelRow(0, y1), channelRow(1, y1), channelRow(2, y1)};
            lower->Fill(y1, layout, channelRows);
        }
        // The bottom-up layout is written straight into its reversed row.
        const uint32_t outRow = header.wFormat == SNAP_FORMAT_BGR24 ? height - 1 - y : y;
        uint32_t* out = picture + static_cast<size_t>(outRow) * width;
        if (layout.ycbcr)
            DecodeRow<true>(*upper, *lower, weights, out, width);
        else
            DecodeRow<false>(*upper, *lower, weights, out, width);
    }
}
