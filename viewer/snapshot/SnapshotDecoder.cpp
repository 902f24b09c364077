// The shipped decoder. It computes exactly what the reference does, operation for
// operation, but does each piece of work once: column and row terms are precomputed; the
// four weights and their sum are divided once per distinct pair of distances and shared by
// all channels and by every row with the same vertical distances; each stored row is turned
// into doubles once for all the output rows that use it; and four output columns go through
// the blend together (two SSE2 halves, or one AVX2 register where the processor has it).
#include "SnapshotDecoder.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Output columns are handled in groups of four; the last group is padded with copies of the
// last column, whose results are not stored.
constexpr size_t GROUP_SIZE = 4;

// One axis of the output: stored neighbours per output index and the index of their
// squared distance in the list of distinct values.
struct AxisPlan {
    std::vector<uint32_t> n0, n1;
    std::vector<uint32_t> d0, d1;
    std::vector<double> distances;
};

void BuildAxis(uint32_t count, size_t padded, double ratio, uint32_t stored, AxisPlan& plan) {
    plan.n0.resize(padded);
    plan.n1.resize(padded);
    plan.d0.resize(padded);
    plan.d1.resize(padded);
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
    for (size_t i = count; i < padded; ++i) {
        plan.n0[i] = plan.n0[count - 1];
        plan.n1[i] = plan.n1[count - 1];
        plan.d0[i] = plan.d0[count - 1];
        plan.d1[i] = plan.d1[count - 1];
    }
}

// The weights of one output row. Per group of four columns, 20 doubles: w00 (x0, y0),
// w10 (x1, y0), w01 (x0, y1), w11 (x1, y1) and their sum, added in the reference's order.
constexpr size_t WEIGHTS_PER_GROUP = 5 * GROUP_SIZE;

void ComputeRowWeights(const AxisPlan& columns, double dy0, double dy1, double* block,
                       std::vector<double>& upper, std::vector<double>& lower) {
    const size_t padded = columns.n0.size();
    const size_t distinct = columns.distances.size();
    upper.resize(distinct);
    lower.resize(distinct);
    for (size_t k = 0; k < distinct; ++k) {
        upper[k] = NeighbourWeight(columns.distances[k], dy0);
        lower[k] = dy1 == dy0 ? upper[k] : NeighbourWeight(columns.distances[k], dy1);
    }
    for (size_t x = 0; x < padded; ++x) {
        double* group = block + (x / GROUP_SIZE) * WEIGHTS_PER_GROUP + x % GROUP_SIZE;
        const double w00 = upper[columns.d0[x]];
        const double w10 = upper[columns.d1[x]];
        const double w01 = lower[columns.d0[x]];
        const double w11 = lower[columns.d1[x]];
        group[0] = w00;
        group[GROUP_SIZE] = w10;
        group[2 * GROUP_SIZE] = w01;
        group[3 * GROUP_SIZE] = w11;
        group[4 * GROUP_SIZE] = ((w00 + w10) + w01) + w11;
    }
}

struct ByteTable {
    double value[256];
    ByteTable() {
        for (int i = 0; i < 256; ++i)
            value[i] = i;
    }
};
const ByteTable BYTE_VALUES;

// One channel of one stored row as the output columns see it: per group of four columns,
// the samples of the first neighbours, then of the second, as doubles.
constexpr size_t SAMPLES_PER_GROUP = 2 * GROUP_SIZE;

class ChannelRow {
public:
    const uint8_t* Source() const { return m_source; }
    const double* Samples() const { return m_values.data(); }
    void Fill(const uint8_t* source, const uint32_t* col0, const uint32_t* col1, size_t padded) {
        m_source = source;
        m_values.resize(padded / GROUP_SIZE * SAMPLES_PER_GROUP);
        double* out = m_values.data();
        for (size_t x = 0; x < padded; x += GROUP_SIZE, out += SAMPLES_PER_GROUP)
            for (size_t lane = 0; lane < GROUP_SIZE; ++lane) {
                out[lane] = BYTE_VALUES.value[source[col0[x + lane]]];
                out[GROUP_SIZE + lane] = BYTE_VALUES.value[source[col1[x + lane]]];
            }
    }

private:
    const uint8_t* m_source = nullptr;
    std::vector<double> m_values;
};

// The two stored rows an output row blends, per channel. Chroma rows shared by two luma
// rows, and stored rows shared by consecutive output rows, are expanded once.
class ChannelRowCache {
public:
    // The expanded row of `source`, never evicting the row of `keep`.
    const double* Get(const uint8_t* source, const uint8_t* keep, const uint32_t* col0,
                      const uint32_t* col1, size_t padded) {
        for (ChannelRow& row : m_rows)
            if (row.Source() == source)
                return row.Samples();
        ChannelRow& victim = m_rows[0].Source() == keep ? m_rows[1] : m_rows[0];
        victim.Fill(source, col0, col1, padded);
        return victim.Samples();
    }

private:
    ChannelRow m_rows[2];
};

struct RowInputs {
    const double* upper[3]; // expanded channels of stored row y0
    const double* lower[3]; // ... of stored row y1
    const double* weights;
};

// Blend of one channel for lanes [lane, lane + 2) of a group, SSE2.
inline __m128d Blend2(const double* up, const double* lo, const double* w, size_t lane,
                      __m128d sum) {
    __m128d num = _mm_mul_pd(_mm_loadu_pd(w + lane), _mm_loadu_pd(up + lane));
    num = _mm_add_pd(
        num, _mm_mul_pd(_mm_loadu_pd(w + GROUP_SIZE + lane), _mm_loadu_pd(up + GROUP_SIZE + lane)));
    num = _mm_add_pd(num,
                     _mm_mul_pd(_mm_loadu_pd(w + 2 * GROUP_SIZE + lane), _mm_loadu_pd(lo + lane)));
    num = _mm_add_pd(num, _mm_mul_pd(_mm_loadu_pd(w + 3 * GROUP_SIZE + lane),
                                     _mm_loadu_pd(lo + GROUP_SIZE + lane)));
    return _mm_div_pd(num, sum);
}

inline __m128d Clamp2(__m128d v) {
    return _mm_max_pd(_mm_min_pd(v, _mm_set1_pd(SNAP_CLAMP_HIGH)), _mm_set1_pd(SNAP_CLAMP_LOW));
}

inline __m128i Pack(__m128i r, __m128i g, __m128i b) {
    const __m128i mask = _mm_set1_epi32(0xFF);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(_mm_and_si128(b, mask), 16),
                                     _mm_slli_epi32(_mm_and_si128(g, mask), 8)),
                        _mm_and_si128(r, mask));
}

template <bool YCbCr>
void DecodeRowSse2(const RowInputs& in, uint32_t* out, size_t width) {
    const size_t groups = (width + GROUP_SIZE - 1) / GROUP_SIZE;
    for (size_t g = 0; g < groups; ++g) {
        const double* w = in.weights + g * WEIGHTS_PER_GROUP;
        const size_t s = g * SAMPLES_PER_GROUP;
        alignas(16) uint32_t pixels[GROUP_SIZE];
        for (size_t lane = 0; lane < GROUP_SIZE; lane += 2) {
            const __m128d sum = _mm_loadu_pd(w + 4 * GROUP_SIZE + lane);
            const __m128d v0 = Blend2(in.upper[0] + s, in.lower[0] + s, w, lane, sum);
            const __m128d v1 = Blend2(in.upper[1] + s, in.lower[1] + s, w, lane, sum);
            const __m128d v2 = Blend2(in.upper[2] + s, in.lower[2] + s, w, lane, sum);
            __m128d red, green, blue;
            if (YCbCr) {
                const __m128d cb = _mm_sub_pd(v1, _mm_set1_pd(SNAP_CHROMA_OFFSET));
                const __m128d cr = _mm_sub_pd(v2, _mm_set1_pd(SNAP_CHROMA_OFFSET));
                const __m128d t = _mm_mul_pd(_mm_set1_pd(SNAP_LUMA_GAIN),
                                             _mm_sub_pd(v0, _mm_set1_pd(SNAP_LUMA_OFFSET)));
                red = Clamp2(_mm_add_pd(t, _mm_mul_pd(_mm_set1_pd(SNAP_CR_TO_RED), cr)));
                green = Clamp2(_mm_sub_pd(_mm_sub_pd(t, _mm_mul_pd(_mm_set1_pd(SNAP_CB_TO_GREEN), cb)),
                                          _mm_mul_pd(_mm_set1_pd(SNAP_CR_TO_GREEN), cr)));
                blue = Clamp2(_mm_add_pd(t, _mm_mul_pd(_mm_set1_pd(SNAP_CB_TO_BLUE), cb)));
            } else {
                blue = v0;
                green = v1;
                red = v2;
            }
            const __m128i packed =
                Pack(_mm_cvttpd_epi32(red), _mm_cvttpd_epi32(green), _mm_cvttpd_epi32(blue));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + lane), packed);
        }
        const size_t x = g * GROUP_SIZE;
        const size_t count = std::min(GROUP_SIZE, width - x);
        std::copy(pixels, pixels + count, out + x);
    }
}

#if defined(__GNUC__)
#define COMPANION_AVX2 __attribute__((target("avx2")))

COMPANION_AVX2 inline __m256d Blend4(const double* up, const double* lo, const double* w,
                                     __m256d sum) {
    __m256d num = _mm256_mul_pd(_mm256_loadu_pd(w), _mm256_loadu_pd(up));
    num = _mm256_add_pd(
        num, _mm256_mul_pd(_mm256_loadu_pd(w + GROUP_SIZE), _mm256_loadu_pd(up + GROUP_SIZE)));
    num =
        _mm256_add_pd(num, _mm256_mul_pd(_mm256_loadu_pd(w + 2 * GROUP_SIZE), _mm256_loadu_pd(lo)));
    num = _mm256_add_pd(
        num, _mm256_mul_pd(_mm256_loadu_pd(w + 3 * GROUP_SIZE), _mm256_loadu_pd(lo + GROUP_SIZE)));
    return _mm256_div_pd(num, sum);
}

COMPANION_AVX2 inline __m256d Clamp4(__m256d v) {
    return _mm256_max_pd(_mm256_min_pd(v, _mm256_set1_pd(SNAP_CLAMP_HIGH)),
                         _mm256_set1_pd(SNAP_CLAMP_LOW));
}

template <bool YCbCr>
COMPANION_AVX2 void DecodeRowAvx2(const RowInputs& in, uint32_t* out, size_t width) {
    const size_t groups = (width + GROUP_SIZE - 1) / GROUP_SIZE;
    for (size_t g = 0; g < groups; ++g) {
        const double* w = in.weights + g * WEIGHTS_PER_GROUP;
        const size_t s = g * SAMPLES_PER_GROUP;
        const __m256d sum = _mm256_loadu_pd(w + 4 * GROUP_SIZE);
        const __m256d v0 = Blend4(in.upper[0] + s, in.lower[0] + s, w, sum);
        const __m256d v1 = Blend4(in.upper[1] + s, in.lower[1] + s, w, sum);
        const __m256d v2 = Blend4(in.upper[2] + s, in.lower[2] + s, w, sum);
        __m256d red, green, blue;
        if (YCbCr) {
            const __m256d cb = _mm256_sub_pd(v1, _mm256_set1_pd(SNAP_CHROMA_OFFSET));
            const __m256d cr = _mm256_sub_pd(v2, _mm256_set1_pd(SNAP_CHROMA_OFFSET));
            const __m256d t = _mm256_mul_pd(_mm256_set1_pd(SNAP_LUMA_GAIN),
                                            _mm256_sub_pd(v0, _mm256_set1_pd(SNAP_LUMA_OFFSET)));
            red = Clamp4(_mm256_add_pd(t, _mm256_mul_pd(_mm256_set1_pd(SNAP_CR_TO_RED), cr)));
            green = Clamp4(
                _mm256_sub_pd(_mm256_sub_pd(t, _mm256_mul_pd(_mm256_set1_pd(SNAP_CB_TO_GREEN), cb)),
                              _mm256_mul_pd(_mm256_set1_pd(SNAP_CR_TO_GREEN), cr)));
            blue = Clamp4(_mm256_add_pd(t, _mm256_mul_pd(_mm256_set1_pd(SNAP_CB_TO_BLUE), cb)));
        } else {
            blue = v0;
            green = v1;
            red = v2;
        }
        const __m128i packed =
            Pack(_mm256_cvttpd_epi32(red), _mm256_cvttpd_epi32(green), _mm256_cvttpd_epi32(blue));
        const size_t x = g * GROUP_SIZE;
        if (x + GROUP_SIZE <= width) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), packed);
        } else {
            alignas(16) uint32_t pixels[GROUP_SIZE];
            _mm_store_si128(reinterpret_cast<__m128i*>(pixels), packed);
            std::copy(pixels, pixels + (width - x), out + x);
        }
    }
}
#endif

using RowDecoder = void (*)(const RowInputs&, uint32_t*, size_t);

RowDecoder RowDecoderFor(SnapSimd simd, bool ycbcr) {
#if defined(__GNUC__)
    if (simd == SnapSimd::Avx2)
        return ycbcr ? DecodeRowAvx2<true> : DecodeRowAvx2<false>;
#endif
    return ycbcr ? DecodeRowSse2<true> : DecodeRowSse2<false>;
}

} // namespace

bool SnapSimdAvailable(SnapSimd simd) {
    if (simd == SnapSimd::Sse2)
        return true;
#if defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void DecodeSnapshot(const SnapHeader& header, const uint8_t* payload, uint32_t* picture) {
    static const SnapSimd best =
        SnapSimdAvailable(SnapSimd::Avx2) ? SnapSimd::Avx2 : SnapSimd::Sse2;
    DecodeSnapshotWith(best, header, payload, picture);
}

void DecodeSnapshotWith(SnapSimd simd, const SnapHeader& header, const uint8_t* payload,
                        uint32_t* picture) {
    if (!SnapshotDecodable(header) || !SnapSimdAvailable(simd))
        return;
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const size_t padded = (width + GROUP_SIZE - 1) / GROUP_SIZE * GROUP_SIZE;
    const size_t ws = header.wStoredWidth;
    const size_t hs = header.wStoredHeight;
    const size_t n = ws * hs;
    const double rx = static_cast<double>(header.wStoredWidth) / static_cast<double>(header.wWidth);
    const double ry = static_cast<double>(header.wStoredHeight) / static_cast<double>(header.wHeight);

    AxisPlan columns, rows;
    BuildAxis(width, padded, rx, header.wStoredWidth, columns);
    BuildAxis(height, height, ry, header.wStoredHeight, rows);

    // Column offsets of each channel's samples within its row.
    std::vector<uint32_t> luma0(padded), luma1(padded), chroma0(padded), chroma1(padded);
    const bool ycbcr = header.wFormat != SNAP_FORMAT_BGR24;
    const uint32_t lumaStep = header.wFormat == SNAP_FORMAT_I420   ? 1
                              : header.wFormat == SNAP_FORMAT_YUY2 ? 2
                                                                   : 3;
    for (size_t x = 0; x < padded; ++x) {
        luma0[x] = lumaStep * columns.n0[x];
        luma1[x] = lumaStep * columns.n1[x];
        if (header.wFormat == SNAP_FORMAT_I420) {
            chroma0[x] = columns.n0[x] / 2;
            chroma1[x] = columns.n1[x] / 2;
        } else if (header.wFormat == SNAP_FORMAT_YUY2) {
            chroma0[x] = 4 * (columns.n0[x] / 2);
            chroma1[x] = 4 * (columns.n1[x] / 2);
        }
    }
    const uint32_t* col0[3] = {luma0.data(), ycbcr ? chroma0.data() : luma0.data(),
                               ycbcr ? chroma0.data() : luma0.data()};
    const uint32_t* col1[3] = {luma1.data(), ycbcr ? chroma1.data() : luma1.data(),
                               ycbcr ? chroma1.data() : luma1.data()};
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
    const size_t blockSize = padded / GROUP_SIZE * WEIGHTS_PER_GROUP;
    const size_t cacheLimit = (32u << 20) / sizeof(double);
    const bool keepAll = pairs.size() <= cacheLimit / blockSize;
    std::vector<double> blocks(keepAll ? pairs.size() * blockSize : blockSize);
    std::vector<char> computed(keepAll ? pairs.size() : 0, 0);
    std::vector<double> upper, lower;
    size_t lastPair = SIZE_MAX;

    ChannelRowCache channelRows[3];
    const RowDecoder decodeRow = RowDecoderFor(simd, ycbcr);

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
        RowInputs in;
        in.weights = block;
        for (int c = 0; c < 3; ++c) {
            const uint8_t* row0 = channelRow(c, rows.n0[y]);
            const uint8_t* row1 = channelRow(c, rows.n1[y]);
            in.upper[c] = channelRows[c].Get(row0, row1, col0[c], col1[c], padded);
            in.lower[c] = channelRows[c].Get(row1, row0, col0[c], col1[c], padded);
        }
        // The bottom-up layout is written straight into its reversed row.
        const uint32_t outRow = header.wFormat == SNAP_FORMAT_BGR24 ? height - 1 - y : y;
        decodeRow(in, picture + static_cast<size_t>(outRow) * width, width);
    }
}
