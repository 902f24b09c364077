// The shipped decoder. It gives exactly the reference's bytes but does each piece of work
// once: column and row terms are precomputed; the weights are computed once per distinct pair
// of distances and shared by all channels and by every row with the same vertical distances;
// each stored row is widened once for all the output rows that use it (with byte shuffles
// where the processor has them); several output columns go through the blend together (SSE2
// halves, or one AVX2 register where the processor has it); and bands of output rows are
// decoded on threads of their own. BGR24 computes the reference's operations in double
// precision, with a reciprocal of the weight sum checked against its error bound; the YCbCr
// layouts compute blends and colour in single precision, checked against theirs, and compute
// again the reference's way the few pixels that check leaves undecided. Pictures whose every
// pixel sits on one stored pixel take their blend from a table of the 256 byte values
// instead.
#include "SnapshotDecoder.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace {

// Output columns are handled in groups of four; the last group is padded with copies of the
// last column, whose results are not stored.
constexpr size_t GROUP_SIZE = 4;

// Working memory is never value-initialised (every element is written before it is read),
// and running out of it is reported, not thrown.
template <class T> std::unique_ptr<T[]> NewArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]);
}

// One axis of the output: stored neighbours per output index and the index of their
// squared distance in the list of distinct values.
struct AxisPlan {
    std::unique_ptr<uint32_t[]> n0, n1;
    std::unique_ptr<uint32_t[]> d0, d1;
    std::unique_ptr<double[]> distances;
    size_t distinct = 0;
};

bool BuildAxis(uint32_t count, size_t padded, double ratio, uint32_t stored, AxisPlan& plan) {
    const size_t both = 2 * static_cast<size_t>(count);
    plan.n0 = NewArray<uint32_t>(padded);
    plan.n1 = NewArray<uint32_t>(padded);
    plan.d0 = NewArray<uint32_t>(padded);
    plan.d1 = NewArray<uint32_t>(padded);
    plan.distances = NewArray<double>(both);
    const std::unique_ptr<double[]> squared = NewArray<double>(both);
    if (!plan.n0 || !plan.n1 || !plan.d0 || !plan.d1 || !plan.distances || !squared)
        return false;
    double* squared0 = squared.get();
    double* squared1 = squared.get() + count;
    for (uint32_t i = 0; i < count; ++i) {
        const AxisSample sample = SampleAxis(i, ratio, stored);
        plan.n0[i] = sample.n0;
        plan.n1[i] = sample.n1;
        const double e0 = sample.s - sample.n0;
        const double e1 = sample.s - sample.n1;
        squared0[i] = e0 * e0;
        squared1[i] = e1 * e1;
    }
    double* distances = plan.distances.get();
    std::copy(squared.get(), squared.get() + both, distances);
    std::sort(distances, distances + both);
    plan.distinct = static_cast<size_t>(std::unique(distances, distances + both) - distances);
    auto indexOf = [&](double value) {
        return static_cast<uint32_t>(std::lower_bound(distances, distances + plan.distinct, value) -
                                     distances);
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
    return true;
}

// The weights of one output row. Per group of four columns, 24 doubles: w00 (x0, y0),
// w10 (x1, y0), w01 (x0, y1), w11 (x1, y1), their sum, added in the reference's order, and
// the reciprocal of the sum.
constexpr size_t WEIGHTS_PER_GROUP = 6 * GROUP_SIZE;

void ComputeRowWeights(const AxisPlan& columns, size_t padded, double dy0, double dy1,
                       double* block, double* upper, double* lower) {
    for (size_t k = 0; k < columns.distinct; ++k) {
        upper[k] = NeighbourWeight(columns.distances[k], dy0);
        lower[k] = dy1 == dy0 ? upper[k] : NeighbourWeight(columns.distances[k], dy1);
    }
    for (size_t x = 0; x < padded; ++x) {
        double* group = block + (x / GROUP_SIZE) * WEIGHTS_PER_GROUP + x % GROUP_SIZE;
        const double w00 = upper[columns.d0[x]];
        const double w10 = upper[columns.d1[x]];
        const double w01 = lower[columns.d0[x]];
        const double w11 = lower[columns.d1[x]];
        const double sum = ((w00 + w10) + w01) + w11;
        group[0] = w00;
        group[GROUP_SIZE] = w10;
        group[2 * GROUP_SIZE] = w01;
        group[3 * GROUP_SIZE] = w11;
        group[4 * GROUP_SIZE] = sum;
        group[5 * GROUP_SIZE] = 1.0 / sum;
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

// Where one channel's samples lie in its stored row, per output column, and for the byte
// shuffles: per group, the first byte a 16-byte load starts at and, for each of the eight
// samples, its byte within that load (with 0x80 in the bytes that widen it to 32 bits).
// A group whose samples spread over more than 16 bytes is gathered byte by byte.
struct ChannelColumns {
    std::unique_ptr<uint32_t[]> col0, col1;
    std::unique_ptr<uint32_t[]> base;
    std::unique_ptr<uint8_t[]> shuffle; // 32 bytes per group: first, then second neighbours
    std::unique_ptr<bool[]> shuffles;

    bool Build(size_t padded, bool forShuffles) {
        const size_t groups = padded / GROUP_SIZE;
        col0 = NewArray<uint32_t>(padded);
        col1 = NewArray<uint32_t>(padded);
        if (!col0 || !col1)
            return false;
        if (!forShuffles)
            return true;
        base = NewArray<uint32_t>(groups);
        shuffle = NewArray<uint8_t>(32 * groups);
        shuffles = NewArray<bool>(groups);
        return base && shuffle && shuffles;
    }

    // Once col0 and col1 are filled.
    void PlanShuffles(size_t padded) {
        for (size_t g = 0; g < padded / GROUP_SIZE; ++g) {
            const size_t x = g * GROUP_SIZE;
            uint32_t low = col0[x], high = col0[x];
            for (size_t lane = 0; lane < GROUP_SIZE; ++lane) {
                low = std::min({low, col0[x + lane], col1[x + lane]});
                high = std::max({high, col0[x + lane], col1[x + lane]});
            }
            base[g] = low;
            shuffles[g] = high - low < 16;
            uint8_t* bytes = shuffle.get() + 32 * g;
            for (size_t lane = 0; lane < GROUP_SIZE; ++lane)
                for (size_t b = 0; b < 4; ++b) {
                    const bool value = b == 0 && shuffles[g];
                    bytes[4 * lane + b] =
                        value ? static_cast<uint8_t>(col0[x + lane] - low) : uint8_t{0x80};
                    bytes[16 + 4 * lane + b] =
                        value ? static_cast<uint8_t>(col1[x + lane] - low) : uint8_t{0x80};
                }
        }
    }
};

inline void GatherGroup(const ChannelColumns& columns, size_t g, const uint8_t* source,
                        double* out) {
    const size_t x = g * GROUP_SIZE;
    for (size_t lane = 0; lane < GROUP_SIZE; ++lane) {
        out[lane] = BYTE_VALUES.value[source[columns.col0[x + lane]]];
        out[GROUP_SIZE + lane] = BYTE_VALUES.value[source[columns.col1[x + lane]]];
    }
}

// The row fillers: `available` is the number of payload bytes from `source` on; a load that
// would reach past them is left to the byte-by-byte gather, which SSE2 uses throughout.
void FillSse2(const ChannelColumns& columns, size_t groups, const uint8_t* source, size_t,
              double* out) {
    for (size_t g = 0; g < groups; ++g, out += SAMPLES_PER_GROUP)
        GatherGroup(columns, g, source, out);
}

#if defined(__GNUC__)
#define COMPANION_SSSE3 __attribute__((target("ssse3")))
#define COMPANION_AVX2 __attribute__((target("avx2")))

COMPANION_SSSE3 void FillSsse3(const ChannelColumns& columns, size_t groups, const uint8_t* source,
                               size_t available, double* out) {
    for (size_t g = 0; g < groups; ++g, out += SAMPLES_PER_GROUP) {
        const uint32_t base = columns.base[g];
        if (!columns.shuffles[g] || available < 16 || base > available - 16) {
            GatherGroup(columns, g, source, out);
            continue;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + base));
        const __m128i* control = reinterpret_cast<const __m128i*>(columns.shuffle.get() + 32 * g);
        const __m128i first = _mm_shuffle_epi8(bytes, _mm_loadu_si128(control));
        const __m128i second = _mm_shuffle_epi8(bytes, _mm_loadu_si128(control + 1));
        _mm_storeu_pd(out, _mm_cvtepi32_pd(first));
        _mm_storeu_pd(out + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(first, 0xEE)));
        _mm_storeu_pd(out + 4, _mm_cvtepi32_pd(second));
        _mm_storeu_pd(out + 6, _mm_cvtepi32_pd(_mm_shuffle_epi32(second, 0xEE)));
    }
}

COMPANION_AVX2 void FillAvx2(const ChannelColumns& columns, size_t groups, const uint8_t* source,
                             size_t available, double* out) {
    for (size_t g = 0; g < groups; ++g, out += SAMPLES_PER_GROUP) {
        const uint32_t base = columns.base[g];
        if (!columns.shuffles[g] || available < 16 || base > available - 16) {
            GatherGroup(columns, g, source, out);
            continue;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + base));
        const __m128i* control = reinterpret_cast<const __m128i*>(columns.shuffle.get() + 32 * g);
        _mm256_storeu_pd(out,
                         _mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, _mm_loadu_si128(control))));
        _mm256_storeu_pd(out + 4,
                         _mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, _mm_loadu_si128(control + 1))));
    }
}
#endif

using RowFiller = void (*)(const ChannelColumns&, size_t, const uint8_t*, size_t, double*);

// The two stored rows an output row blends, per channel. Chroma rows shared by two luma
// rows, and stored rows shared by consecutive output rows, are expanded once.
template <class Value, class Columns> class RowCache {
public:
    using Filler = void (*)(const Columns&, size_t, const uint8_t*, size_t, Value*);

    bool Allocate(size_t values) {
        for (Row& row : m_rows) {
            row.values = NewArray<Value>(values);
            if (!row.values)
                return false;
        }
        return true;
    }

    // The expanded row of `source`, never evicting the row of `keep`.
    const Value* Get(const uint8_t* source, const uint8_t* keep, Filler fill,
                     const Columns& columns, size_t groups, const uint8_t* end) {
        for (Row& row : m_rows)
            if (row.source == source)
                return row.values.get();
        Row& victim = m_rows[0].source == keep ? m_rows[1] : m_rows[0];
        victim.source = source;
        fill(columns, groups, source, static_cast<size_t>(end - source), victim.values.get());
        return victim.values.get();
    }

private:
    struct Row {
        const uint8_t* source = nullptr;
        std::unique_ptr<Value[]> values;
    };
    Row m_rows[2];
};
using ChannelRowCache = RowCache<double, ChannelColumns>;

struct RowInputs {
    const double* upper[3]; // expanded channels of stored row y0
    const double* lower[3]; // ... of stored row y1
    const double* weights;
    // Per group, whether a column of it sits on one stored pixel in both axes (nullptr: none
    // does). All four samples of such a pixel are one byte, whose blend, the channel itself,
    // lies a rounding error away from that integer: the reciprocal could not decide it, so it
    // is divided at once.
    const bool* divide;
};

// The blend's quotient is taken as the numerator times the reciprocal of the weight sum; the
// truncation that follows is decided from it unless a channel lies within MARGIN of an
// integer (the 0 and 255 of the clamps among them), where the group is computed again with
// the reference's division. Why that gives the reference's bytes:
//
// num >= 0 and sum > 0 are the same doubles both ways (the same operations in the same
// order), and q = num / sum (exactly) is below 256: a weighted mean of bytes, num and sum off
// by a few rounding errors. With u = 2^-53 and h = 2^-43 = 1024 u, the reference's
// v = fl(q) is within u q of q; here i = fl(1 / sum) = (1 + e1) / sum and
// v' = fl(num i) = q (1 + e1)(1 + e2), |e1|, |e2| <= u, so |v' - q| <= (2u + u^2) q and
// |v' - v| <= (3u + u^2) q < 769 u < h.
// The channels are the blends themselves: when no integer lies within h of the fast value,
// none lies between the two values, which then truncate to the same byte. MARGIN = 2^-30 is
// 8192 times that bound.
constexpr double MARGIN = 1.0 / (1u << 30);

// Blend numerator of one channel for lanes [lane, lane + 2) of a group, in the reference's
// order of additions.
inline __m128d Numerator2(const double* up, const double* lo, const double* w, size_t lane) {
    __m128d num = _mm_mul_pd(_mm_loadu_pd(w + lane), _mm_loadu_pd(up + lane));
    num = _mm_add_pd(
        num, _mm_mul_pd(_mm_loadu_pd(w + GROUP_SIZE + lane), _mm_loadu_pd(up + GROUP_SIZE + lane)));
    num = _mm_add_pd(num,
                     _mm_mul_pd(_mm_loadu_pd(w + 2 * GROUP_SIZE + lane), _mm_loadu_pd(lo + lane)));
    num = _mm_add_pd(num, _mm_mul_pd(_mm_loadu_pd(w + 3 * GROUP_SIZE + lane),
                                     _mm_loadu_pd(lo + GROUP_SIZE + lane)));
    return num;
}

// Distance of each lane to its nearest integer, for values below 2^51 in magnitude: adding
// and taking off 1.5 * 2^52 rounds to an integer, the subtraction after it is exact.
constexpr double ROUNDING_SHIFT = 6755399441055744.0;

inline __m128d IntegerDistance2(__m128d v) {
    const __m128d nearest =
        _mm_sub_pd(_mm_add_pd(v, _mm_set1_pd(ROUNDING_SHIFT)), _mm_set1_pd(ROUNDING_SHIFT));
    return _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(v, nearest));
}

// Whether any lane of the three channels lies within MARGIN of an integer.
inline bool Undecided2(__m128d a, __m128d b, __m128d c) {
    const __m128d distance =
        _mm_min_pd(_mm_min_pd(IntegerDistance2(a), IntegerDistance2(b)), IntegerDistance2(c));
    return _mm_movemask_pd(_mm_cmple_pd(distance, _mm_set1_pd(MARGIN))) != 0;
}

// 0x00BBGGRR from truncated channels: the saturating packs clamp to 0..255, which for a
// truncated value is the truncation of the clamped one.
inline __m128i Pack(__m128i r, __m128i g, __m128i b) {
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(r, g), _mm_packs_epi32(b, _mm_setzero_si128()));
    // bytes: r0..r3, g0..g3, b0..b3, zeros; pairs (r, g) and (b, 0), then the pairs.
    const __m128i redGreen = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 4));
    const __m128i blueZero = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 12));
    return _mm_unpacklo_epi16(redGreen, blueZero);
}

// Two lanes of a group: their truncated channels, or false when the reciprocal cannot decide
// them.
template <bool Divide>
inline bool Lanes2(const RowInputs& in, const double* w, size_t s, size_t lane, __m128i& red,
                   __m128i& green, __m128i& blue) {
    const __m128d n0 = Numerator2(in.upper[0] + s, in.lower[0] + s, w, lane);
    const __m128d n1 = Numerator2(in.upper[1] + s, in.lower[1] + s, w, lane);
    const __m128d n2 = Numerator2(in.upper[2] + s, in.lower[2] + s, w, lane);
    __m128d v0, v1, v2;
    if (Divide) {
        const __m128d sum = _mm_loadu_pd(w + 4 * GROUP_SIZE + lane);
        v0 = _mm_div_pd(n0, sum);
        v1 = _mm_div_pd(n1, sum);
        v2 = _mm_div_pd(n2, sum);
    } else {
        const __m128d reciprocal = _mm_loadu_pd(w + 5 * GROUP_SIZE + lane);
        v0 = _mm_mul_pd(n0, reciprocal);
        v1 = _mm_mul_pd(n1, reciprocal);
        v2 = _mm_mul_pd(n2, reciprocal);
    }
    // Blue, green, red: the stored order.
    const __m128d b = v0, g = v1, r = v2;
    if (!Divide && Undecided2(r, g, b))
        return false;
    red = _mm_cvttpd_epi32(r);
    green = _mm_cvttpd_epi32(g);
    blue = _mm_cvttpd_epi32(b);
    return true;
}

void DecodeRowSse2(const RowInputs& in, uint32_t* out, size_t width) {
    const size_t groups = (width + GROUP_SIZE - 1) / GROUP_SIZE;
    for (size_t g = 0; g < groups; ++g) {
        const double* w = in.weights + g * WEIGHTS_PER_GROUP;
        const size_t s = g * SAMPLES_PER_GROUP;
        const bool divide = in.divide && in.divide[g];
        __m128i channels[2][3];
        for (size_t half = 0; half < 2; ++half) {
            __m128i* c = channels[half];
            if (divide || !Lanes2<false>(in, w, s, 2 * half, c[0], c[1], c[2]))
                Lanes2<true>(in, w, s, 2 * half, c[0], c[1], c[2]);
        }
        const __m128i packed = Pack(_mm_unpacklo_epi64(channels[0][0], channels[1][0]),
                                    _mm_unpacklo_epi64(channels[0][1], channels[1][1]),
                                    _mm_unpacklo_epi64(channels[0][2], channels[1][2]));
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

#if defined(__GNUC__)
COMPANION_AVX2 inline __m256d Numerator4(const double* up, const double* lo, const double* w) {
    __m256d num = _mm256_mul_pd(_mm256_loadu_pd(w), _mm256_loadu_pd(up));
    num = _mm256_add_pd(
        num, _mm256_mul_pd(_mm256_loadu_pd(w + GROUP_SIZE), _mm256_loadu_pd(up + GROUP_SIZE)));
    num =
        _mm256_add_pd(num, _mm256_mul_pd(_mm256_loadu_pd(w + 2 * GROUP_SIZE), _mm256_loadu_pd(lo)));
    num = _mm256_add_pd(
        num, _mm256_mul_pd(_mm256_loadu_pd(w + 3 * GROUP_SIZE), _mm256_loadu_pd(lo + GROUP_SIZE)));
    return num;
}

COMPANION_AVX2 inline __m256d IntegerDistance4(__m256d v) {
    const __m256d nearest = _mm256_sub_pd(_mm256_add_pd(v, _mm256_set1_pd(ROUNDING_SHIFT)),
                                          _mm256_set1_pd(ROUNDING_SHIFT));
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(v, nearest));
}

template <bool Divide>
COMPANION_AVX2 inline bool Lanes4(const RowInputs& in, const double* w, size_t s, __m128i& packed) {
    const __m256d n0 = Numerator4(in.upper[0] + s, in.lower[0] + s, w);
    const __m256d n1 = Numerator4(in.upper[1] + s, in.lower[1] + s, w);
    const __m256d n2 = Numerator4(in.upper[2] + s, in.lower[2] + s, w);
    __m256d v0, v1, v2;
    if (Divide) {
        const __m256d sum = _mm256_loadu_pd(w + 4 * GROUP_SIZE);
        v0 = _mm256_div_pd(n0, sum);
        v1 = _mm256_div_pd(n1, sum);
        v2 = _mm256_div_pd(n2, sum);
    } else {
        const __m256d reciprocal = _mm256_loadu_pd(w + 5 * GROUP_SIZE);
        v0 = _mm256_mul_pd(n0, reciprocal);
        v1 = _mm256_mul_pd(n1, reciprocal);
        v2 = _mm256_mul_pd(n2, reciprocal);
    }
    const __m256d blue = v0, green = v1, red = v2;
    if (!Divide) {
        const __m256d distance = _mm256_min_pd(
            _mm256_min_pd(IntegerDistance4(red), IntegerDistance4(green)), IntegerDistance4(blue));
        if (_mm256_movemask_pd(_mm256_cmp_pd(distance, _mm256_set1_pd(MARGIN), _CMP_LE_OQ)) != 0)
            return false;
    }
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(_mm256_cvttpd_epi32(red), _mm256_cvttpd_epi32(green)),
                         _mm_packs_epi32(_mm256_cvttpd_epi32(blue), _mm_setzero_si128()));
    packed = _mm_shuffle_epi8(bytes,
                              _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    return true;
}

COMPANION_AVX2 void DecodeRowAvx2(const RowInputs& in, uint32_t* out, size_t width) {
    const size_t groups = (width + GROUP_SIZE - 1) / GROUP_SIZE;
    for (size_t g = 0; g < groups; ++g) {
        const double* w = in.weights + g * WEIGHTS_PER_GROUP;
        const size_t s = g * SAMPLES_PER_GROUP;
        __m128i packed;
        if ((in.divide && in.divide[g]) || !Lanes4<false>(in, w, s, packed))
            Lanes4<true>(in, w, s, packed);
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

RowDecoder RowDecoderFor(SnapSimd simd) {
#if defined(__GNUC__)
    if (simd == SnapSimd::Avx2)
        return DecodeRowAvx2;
#endif
    return DecodeRowSse2;
}

RowFiller RowFillerFor(SnapSimd simd) {
#if defined(__GNUC__)
    if (simd == SnapSimd::Avx2)
        return FillAvx2;
    if (simd == SnapSimd::Ssse3)
        return FillSsse3;
#endif
    return FillSse2;
}

// Threads that decode bands, kept from one decode to the next: starting a thread costs a
// good part of a decode on Windows and several decodes' worth under Wine. They are started
// when a decode first asks for them, then wait for work; the process's end stops them. Bands
// go to whichever thread is free, the caller's among them, so a thread that could not be
// started only slows the decode down.
class BandPool {
public:
    // nullptr when there was no memory for it.
    static BandPool* Shared() {
        static BandPool* const pool = new (std::nothrow) BandPool;
        return pool;
    }

    // Calls run(context, band) once for each band in [0, bands), band 0 on this thread.
    void Run(unsigned bands, void (*run)(const void*, unsigned), const void* context) {
        const std::lock_guard<std::mutex> oneDecode(m_decode);
        std::unique_lock<std::mutex> lock(m_lock);
        while (m_started + 1 < bands && m_started < MAX_WORKERS) {
            try {
                // It takes the work about to be posted as new.
                m_workers[m_started] = std::thread(&BandPool::Work, this, m_generation);
            } catch (...) {
                break;
            }
            ++m_started;
        }
        m_run = run;
        m_context = context;
        m_bands = bands;
        m_next = 1;
        m_unfinished = bands - 1;
        ++m_generation;
        lock.unlock();
        m_wake.notify_all();
        run(context, 0);
        lock.lock();
        TakeBands(lock);
        m_finished.wait(lock, [&] { return m_unfinished == 0; });
    }

private:
    static constexpr unsigned MAX_WORKERS = 63;

    // Runs bands not taken yet; called and returning with the lock held.
    void TakeBands(std::unique_lock<std::mutex>& lock) {
        while (m_next < m_bands) {
            const unsigned band = m_next++;
            void (*const run)(const void*, unsigned) = m_run;
            const void* const context = m_context;
            lock.unlock();
            run(context, band);
            lock.lock();
            if (--m_unfinished == 0)
                m_finished.notify_all();
        }
    }

    void Work(uint64_t seen) {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [&] { return m_generation != seen; });
            seen = m_generation;
            TakeBands(lock);
        }
    }

    std::mutex m_decode; // one decode's bands at a time
    std::mutex m_lock;   // everything below
    std::condition_variable m_wake, m_finished;
    std::thread m_workers[MAX_WORKERS];
    unsigned m_started = 0;
    uint64_t m_generation = 0;
    void (*m_run)(const void*, unsigned) = nullptr;
    const void* m_context = nullptr;
    unsigned m_bands = 0, m_next = 0, m_unfinished = 0;
};

// Runs work(band, firstRow, endRow) for `bands` contiguous bands of `count` rows, at once on
// the pool's threads and this one.
template <class Work> void RunBands(unsigned bands, size_t count, const Work& work) {
    auto run = [&](unsigned band) { work(band, count * band / bands, count * (band + 1) / bands); };
    BandPool* pool = bands > 1 ? BandPool::Shared() : nullptr;
    if (!pool) {
        for (unsigned band = 0; band < bands; ++band)
            run(band);
        return;
    }
    pool->Run(
        bands,
        [](const void* context, unsigned band) {
            (*static_cast<const decltype(run)*>(context))(band);
        },
        &run);
}

unsigned BandsFor(const SnapDecodeOptions& options, uint64_t pixels, uint32_t rows) {
    unsigned bands = options.threads;
    if (bands == 0) {
        // Each thread gets half the threshold's pixels at least, so that starting it pays.
        const uint64_t most = pixels / (SNAP_THREADED_PIXELS / 2);
        bands = std::max(1u, std::thread::hardware_concurrency());
        if (pixels < SNAP_THREADED_PIXELS)
            bands = 1;
        else if (bands > most)
            bands = static_cast<unsigned>(most);
    }
    return std::min<unsigned>(bands, rows);
}

// Where stored column `xn`'s samples sit within a channel's row: the luma sample (every channel
// of BGR24), and the chroma sample it shares with its neighbour in YUY2 and I420.
uint32_t LumaOffset(const SnapHeader& header, uint32_t xn) {
    const uint32_t step = header.wFormat == SNAP_FORMAT_I420   ? 1
                          : header.wFormat == SNAP_FORMAT_YUY2 ? 2
                                                               : 3;
    return step * xn;
}

uint32_t ChromaOffset(const SnapHeader& header, uint32_t xn) {
    return header.wFormat == SNAP_FORMAT_YUY2 ? 4 * (xn / 2) : xn / 2;
}

// Where each channel's row `yn` starts: I420 planes, or the interleaved bytes of YUY2 and BGR24.
const uint8_t* ChannelRow(const SnapHeader& header, const uint8_t* payload, int channel,
                          size_t yn) {
    const size_t ws = header.wStoredWidth;
    const size_t n = ws * header.wStoredHeight;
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
}

// Every output pixel on one stored pixel (equal sizes, whole-number reductions): all four
// neighbours are one sample, weighted alike everywhere, so the blend of a sample depends on
// its byte alone. Per byte a, the table holds the reference's blend of four samples a with
// the weights of pixel (0, 0), and the colour terms of that blend.
bool OnStoredPixels(const AxisPlan& axis, uint32_t count) {
    if (axis.distinct != 1)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (axis.n0[i] != axis.n1[i])
            return false;
    return true;
}

bool DecodeOnStoredPixels(const SnapDecodeOptions& options, const SnapHeader& header,
                          const uint8_t* payload, uint32_t* picture, const AxisPlan& columns,
                          const AxisPlan& rows) {
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const double rx = static_cast<double>(header.wStoredWidth) / static_cast<double>(header.wWidth);
    const double ry =
        static_cast<double>(header.wStoredHeight) / static_cast<double>(header.wHeight);
    const SnapNeighbours nb =
        SampleNeighbours(0, 0, rx, ry, header.wStoredWidth, header.wStoredHeight);
    double blend[256];
    for (int a = 0; a < 256; ++a) {
        double weighted = 0;
        double weights = 0;
        for (int k = 0; k < 4; ++k) {
            weighted += nb.w[k] * static_cast<double>(a);
            weights += nb.w[k];
        }
        blend[a] = weighted / weights;
    }
    const bool ycbcr = header.wFormat != SNAP_FORMAT_BGR24;
    uint32_t byteOf[256];
    double luma[256], crRed[256], cbGreen[256], crGreen[256], cbBlue[256];
    for (int a = 0; a < 256; ++a) {
        byteOf[a] = static_cast<uint32_t>(static_cast<int32_t>(blend[a])) & 0xFF;
        const double chroma = blend[a] - SNAP_CHROMA_OFFSET;
        luma[a] = SNAP_LUMA_GAIN * (blend[a] - SNAP_LUMA_OFFSET);
        crRed[a] = SNAP_CR_TO_RED * chroma;
        cbGreen[a] = SNAP_CB_TO_GREEN * chroma;
        crGreen[a] = SNAP_CR_TO_GREEN * chroma;
        cbBlue[a] = SNAP_CB_TO_BLUE * chroma;
    }
    const std::unique_ptr<uint32_t[]> lumaColumn = NewArray<uint32_t>(width);
    const std::unique_ptr<uint32_t[]> chromaColumn = NewArray<uint32_t>(width);
    if (!lumaColumn || !chromaColumn)
        return false;
    for (uint32_t x = 0; x < width; ++x) {
        lumaColumn[x] = LumaOffset(header, columns.n0[x]);
        chromaColumn[x] = ChromaOffset(header, columns.n0[x]);
    }
    auto clamp = [](double c) {
        return c > SNAP_CLAMP_HIGH ? SNAP_CLAMP_HIGH : c < SNAP_CLAMP_LOW ? SNAP_CLAMP_LOW : c;
    };
    RunBands(BandsFor(options, static_cast<uint64_t>(width) * height, height), height,
             [&](unsigned, size_t first, size_t end) {
                 for (size_t y = first; y < end; ++y) {
                     const uint8_t* c0 = ChannelRow(header, payload, 0, rows.n0[y]);
                     const uint8_t* c1 = ChannelRow(header, payload, 1, rows.n0[y]);
                     const uint8_t* c2 = ChannelRow(header, payload, 2, rows.n0[y]);
                     const size_t outRow = ycbcr ? y : height - 1 - y;
                     uint32_t* out = picture + outRow * width;
                     if (!ycbcr) {
                         for (uint32_t x = 0; x < width; ++x) {
                             const uint32_t at = lumaColumn[x];
                             out[x] = byteOf[c0[at]] << 16 | byteOf[c1[at]] << 8 | byteOf[c2[at]];
                         }
                         continue;
                     }
                     for (uint32_t x = 0; x < width; ++x) {
                         const double t = luma[c0[lumaColumn[x]]];
                         const uint8_t cb = c1[chromaColumn[x]];
                         const uint8_t cr = c2[chromaColumn[x]];
                         out[x] =
                             PackPixel(clamp(t + crRed[cr]), clamp(t - cbGreen[cb] - crGreen[cr]),
                                       clamp(t + cbBlue[cb]));
                     }
                 }
             });
    return true;
}

// Rows that share both vertical distances share their weights: usual ratios have a few dozen
// such pairs at most.
struct RowPairs {
    std::unique_ptr<std::pair<uint32_t, uint32_t>[]> pairs; // distance indices d0, d1
    std::unique_ptr<uint32_t[]> ofRow;
    size_t count = 0;

    bool Build(const AxisPlan& rows, uint32_t height) {
        pairs = NewArray<std::pair<uint32_t, uint32_t>>(height);
        ofRow = NewArray<uint32_t>(height);
        if (!pairs || !ofRow)
            return false;
        for (uint32_t y = 0; y < height; ++y)
            pairs[y] = {rows.d0[y], rows.d1[y]};
        std::sort(pairs.get(), pairs.get() + height);
        count = static_cast<size_t>(std::unique(pairs.get(), pairs.get() + height) - pairs.get());
        for (uint32_t y = 0; y < height; ++y)
            ofRow[y] = static_cast<uint32_t>(
                std::lower_bound(pairs.get(), pairs.get() + count,
                                 std::pair<uint32_t, uint32_t>(rows.d0[y], rows.d1[y])) -
                pairs.get());
        return true;
    }
};

// The YCbCr layouts take each group of output pixels through the blends and the colour in
// single precision, eight columns at once, and keep the result wherever its error bound
// decides every truncation; the few pixels it leaves undecided are computed again with the
// reference's arithmetic. Its single-precision inputs: per group of LANES columns, the eight
// first-neighbour samples of a channel's row, then the eight second-neighbour ones; and the
// four weights, each divided by the weight sum.
constexpr size_t LANES = 8;
constexpr size_t LANE_SAMPLES_PER_GROUP = 2 * LANES;
constexpr size_t LANE_WEIGHTS_PER_GROUP = 4 * LANES;

struct ByteFloats {
    float value[256];
    ByteFloats() {
        for (int i = 0; i < 256; ++i)
            value[i] = static_cast<float>(i);
    }
};
const ByteFloats BYTE_FLOATS;

// Where one channel's samples lie in its stored row, per output column, and per group the
// end of a 16-byte load that holds them all and the byte within it of each first, then each
// second neighbour's sample. A group whose samples spread over more than 16 bytes (its end
// SIZE_MAX), or whose load would pass the payload's end, is gathered byte by byte.
struct LaneColumns {
    std::unique_ptr<uint32_t[]> col0, col1;
    std::unique_ptr<size_t[]> reach;
    std::unique_ptr<uint8_t[]> shuffle; // 16 bytes per group

    bool Build(size_t padded) {
        const size_t groups = padded / LANES;
        col0 = NewArray<uint32_t>(padded);
        col1 = NewArray<uint32_t>(padded);
        reach = NewArray<size_t>(groups);
        shuffle = NewArray<uint8_t>(16 * groups);
        return col0 && col1 && reach && shuffle;
    }

    // Once col0 and col1 are filled.
    void PlanShuffles(size_t padded) {
        for (size_t g = 0; g < padded / LANES; ++g) {
            const size_t x = g * LANES;
            uint32_t low = col0[x], high = col0[x];
            for (size_t lane = 0; lane < LANES; ++lane) {
                low = std::min({low, col0[x + lane], col1[x + lane]});
                high = std::max({high, col0[x + lane], col1[x + lane]});
            }
            const bool loadable = high - low < 16;
            reach[g] = loadable ? static_cast<size_t>(low) + 16 : SIZE_MAX;
            uint8_t* bytes = shuffle.get() + 16 * g;
            for (size_t lane = 0; lane < LANES; ++lane) {
                bytes[lane] = loadable ? static_cast<uint8_t>(col0[x + lane] - low) : 0;
                bytes[LANES + lane] = loadable ? static_cast<uint8_t>(col1[x + lane] - low) : 0;
            }
        }
    }
};

inline void GatherLanes(const LaneColumns& columns, size_t g, const uint8_t* source, float* out) {
    const size_t x = g * LANES;
    for (size_t lane = 0; lane < LANES; ++lane) {
        out[lane] = BYTE_FLOATS.value[source[columns.col0[x + lane]]];
        out[LANES + lane] = BYTE_FLOATS.value[source[columns.col1[x + lane]]];
    }
}

void FillLanesSse2(const LaneColumns& columns, size_t groups, const uint8_t* source, size_t,
                   float* out) {
    for (size_t g = 0; g < groups; ++g, out += LANE_SAMPLES_PER_GROUP)
        GatherLanes(columns, g, source, out);
}

#if defined(__GNUC__)
// `available` bytes of the payload from `source` on. The column arrays are read through
// locals: the stores of floats could otherwise be taken to change their pointers.
COMPANION_SSSE3 void FillLanesSsse3(const LaneColumns& columns, size_t groups,
                                    const uint8_t* source, size_t available, float* out) {
    const __m128i zero = _mm_setzero_si128();
    const size_t* const reach = columns.reach.get();
    const __m128i* const shuffle = reinterpret_cast<const __m128i*>(columns.shuffle.get());
    for (size_t g = 0; g < groups; ++g, out += LANE_SAMPLES_PER_GROUP) {
        if (reach[g] > available) {
            GatherLanes(columns, g, source, out);
            continue;
        }
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + reach[g] - 16));
        const __m128i picked = _mm_shuffle_epi8(bytes, _mm_loadu_si128(shuffle + g));
        const __m128i first = _mm_unpacklo_epi8(picked, zero);
        const __m128i second = _mm_unpackhi_epi8(picked, zero);
        _mm_storeu_ps(out, _mm_cvtepi32_ps(_mm_unpacklo_epi16(first, zero)));
        _mm_storeu_ps(out + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(first, zero)));
        _mm_storeu_ps(out + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(second, zero)));
        _mm_storeu_ps(out + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(second, zero)));
    }
}

COMPANION_AVX2 void FillLanesAvx2(const LaneColumns& columns, size_t groups, const uint8_t* source,
                                  size_t available, float* out) {
    const size_t* const reach = columns.reach.get();
    const __m128i* const shuffle = reinterpret_cast<const __m128i*>(columns.shuffle.get());
    for (size_t g = 0; g < groups; ++g, out += LANE_SAMPLES_PER_GROUP) {
        if (reach[g] > available) {
            GatherLanes(columns, g, source, out);
            continue;
        }
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + reach[g] - 16));
        const __m128i picked = _mm_shuffle_epi8(bytes, _mm_loadu_si128(shuffle + g));
        _mm256_storeu_ps(out, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(picked)));
        _mm256_storeu_ps(out + LANES,
                         _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(picked, 8))));
    }
}
#endif

using LaneRowCache = RowCache<float, LaneColumns>;

// The weights of one pair of vertical distances: per group, each neighbour's weight divided
// by the weight sum, rounded to single precision; and, for the pixels computed again, the
// double weights of the upper and the lower stored row per distinct horizontal distance.
void ComputeLaneWeights(const AxisPlan& columns, size_t padded, double dy0, double dy1,
                        float* block, double* upper, double* lower) {
    for (size_t k = 0; k < columns.distinct; ++k) {
        upper[k] = NeighbourWeight(columns.distances[k], dy0);
        lower[k] = dy1 == dy0 ? upper[k] : NeighbourWeight(columns.distances[k], dy1);
    }
    for (size_t x = 0; x < padded; ++x) {
        float* group = block + (x / LANES) * LANE_WEIGHTS_PER_GROUP + x % LANES;
        const double w00 = upper[columns.d0[x]];
        const double w10 = upper[columns.d1[x]];
        const double w01 = lower[columns.d0[x]];
        const double w11 = lower[columns.d1[x]];
        const double sum = ((w00 + w10) + w01) + w11;
        group[0] = static_cast<float>(w00 / sum);
        group[LANES] = static_cast<float>(w10 / sum);
        group[2 * LANES] = static_cast<float>(w01 / sum);
        group[3 * LANES] = static_cast<float>(w11 / sum);
    }
}

struct LaneRowInputs {
    const float* upper[3]; // expanded channels of stored row y0
    const float* lower[3]; // ... of stored row y1
    const float* weights;
    const double* upperWeights; // double weights per horizontal distance, row y0
    const double* lowerWeights; // ... row y1
    const uint32_t* d0;         // horizontal distance index per column, first neighbour
    const uint32_t* d1;         // ... second neighbour
};

#if defined(__GNUC__)
// Out of line, so that no caller's instruction set (fused multiply-adds among them) changes
// how it rounds.
#define COMPANION_NOINLINE __attribute__((noinline))
#else
#define COMPANION_NOINLINE
#endif

// Output column x of the row by the reference's own arithmetic: the same weights, the same
// sums in the same order, the division and YCbCrToRgb itself.
COMPANION_NOINLINE uint32_t ExactLane(const LaneRowInputs& in, size_t x) {
    const size_t s = x / LANES * LANE_SAMPLES_PER_GROUP + x % LANES;
    const double w00 = in.upperWeights[in.d0[x]];
    const double w10 = in.upperWeights[in.d1[x]];
    const double w01 = in.lowerWeights[in.d0[x]];
    const double w11 = in.lowerWeights[in.d1[x]];
    const double sum = ((w00 + w10) + w01) + w11;
    double v[3];
    for (int c = 0; c < 3; ++c) {
        double weighted = w00 * static_cast<double>(in.upper[c][s]);
        weighted += w10 * static_cast<double>(in.upper[c][s + LANES]);
        weighted += w01 * static_cast<double>(in.lower[c][s]);
        weighted += w11 * static_cast<double>(in.lower[c][s + LANES]);
        v[c] = weighted / sum;
    }
    const RgbDouble rgb = YCbCrToRgb(v[0], v[1] - SNAP_CHROMA_OFFSET, v[2] - SNAP_CHROMA_OFFSET);
    return PackPixel(rgb.r, rgb.g, rgb.b);
}

// A channel in single precision is kept when no integer lies within LANE_MARGIN of it. Why
// that gives the reference's bytes:
//
// Let q be the exact quotient of a blend, sum of w s over sum of w with the reference's
// double weights w, 0 <= q <= 255. The reference's channels are within 2^-36 of the exact
// colour expressions of the three q: its blends are a dozen double roundings (2^-53 each,
// relative) from q, below 2^-40, and its colour takes them through factors below 4 and adds
// a few roundings below 2^-43 each. Here each weight over the sum is one double division and
// one rounding to single precision, u = 2^-24 relative; its product with a sample and the
// three additions of positive terms add at most four more, so the blend is q (1 + e) with
// |e| <= (1 + u)^5 - 1 (and a few double roundings), within 255 * 5.0001 u < 7.6e-5 of q.
// Each operation of the colour then adds its factor times its inputs' error, half a unit in
// the last place of its result (2^-17 below 256, 2^-16 below 512, 2^-15 below 1024) and its
// constant's rounding to single precision times its input (below 1.2e-7 * 256):
//   Y - 16, Cb - 128, Cr - 128:       7.6e-5 + 2^-17                                 < 8.4e-5
//   t = 1.164 (Y - 16):               1.164 * 8.4e-5 + 2^-16 + 1e-5                  < 1.3e-4
//   red   = t + 1.596 Cr:             1.3e-4 + 1.596 * 8.4e-5 + 2^-17 + 2^-16 + 1e-5 < 3.0e-4
//   green = t - 0.391 Cb - 0.813 Cr:  1.3e-4 + 1.204 * 8.4e-5 + 2^-18 + 2^-19
//                                     + 2 * 2^-16 + 1e-5                             < 2.8e-4
//   blue  = t + 2.018 Cb:             1.3e-4 + 2.018 * 8.4e-5 + 2^-16 + 2^-15 + 3e-5 < 3.7e-4
// So each channel lies within 3.7e-4 + 2^-36 of the reference's before both are clamped and
// truncated, and LANE_MARGIN = 2^-10 is 2.6 times that: when no integer lies within it, none
// lies between the two values, which then clamp alike (0 and 255 are integers) and truncate
// to the same byte. Where one does, the pixel is computed again: about 0.6 % of the pixels of
// varied content, more where the colour expressions land on integers (black, for one).
constexpr float LANE_MARGIN = 1.0f / 1024;
// Adding and taking off 1.5 * 2^23 rounds a float below 2^22 in magnitude to an integer.
constexpr float FLOAT_ROUNDING_SHIFT = 12582912.0f;

constexpr float LUMA_GAIN_F = static_cast<float>(SNAP_LUMA_GAIN);
constexpr float CR_TO_RED_F = static_cast<float>(SNAP_CR_TO_RED);
constexpr float CB_TO_GREEN_F = static_cast<float>(SNAP_CB_TO_GREEN);
constexpr float CR_TO_GREEN_F = static_cast<float>(SNAP_CR_TO_GREEN);
constexpr float CB_TO_BLUE_F = static_cast<float>(SNAP_CB_TO_BLUE);
constexpr float LUMA_OFFSET_F = static_cast<float>(SNAP_LUMA_OFFSET);
constexpr float CHROMA_OFFSET_F = static_cast<float>(SNAP_CHROMA_OFFSET);

// The undecided columns of the group at x (bit i: column x + i), computed again.
COMPANION_NOINLINE void ExactLanes(const LaneRowInputs& in, uint32_t* out, size_t x, size_t width,
                                   unsigned undecided) {
    for (size_t lane = 0; lane < LANES; ++lane)
        if ((undecided >> lane & 1) != 0 && x + lane < width)
            out[x + lane] = ExactLane(in, x + lane);
}

// What the vector loops read, copied out of the inputs so that the compiler keeps them in
// registers across the stores of pixels.
struct LanePointers {
    const float* upper[3];
    const float* lower[3];
    const float* weights;

    explicit LanePointers(const LaneRowInputs& in)
        : upper{in.upper[0], in.upper[1], in.upper[2]}, lower{in.lower[0], in.lower[1],
                                                              in.lower[2]},
          weights(in.weights) {}
};

// The row's pixels group by group: GROUP(at, g, pixels) fills group g's eight pixels and
// returns its undecided columns. Whole groups are stored in place, the last one through a
// copy. A macro, so that the loop takes the instruction set of the function it is in.
#define COMPANION_DECODE_LANE_GROUPS(GROUP, in, out, width)                                        \
    do {                                                                                           \
        const LanePointers at(in);                                                                 \
        const size_t whole = (width) / LANES;                                                      \
        for (size_t g = 0; g < whole; ++g) {                                                       \
            const unsigned undecided = GROUP(at, g, (out) + g * LANES);                            \
            if (undecided != 0)                                                                    \
                ExactLanes(in, out, g* LANES, width, undecided);                                   \
        }                                                                                          \
        if (whole * LANES != (width)) {                                                            \
            alignas(32) uint32_t pixels[LANES];                                                    \
            const unsigned undecided = GROUP(at, whole, pixels);                                   \
            std::copy(pixels, pixels + ((width)-whole * LANES), (out) + whole * LANES);            \
            if (undecided != 0)                                                                    \
                ExactLanes(in, out, whole* LANES, width, undecided);                               \
        }                                                                                          \
    } while (false)

inline __m128 BlendLanes4(const float* up, const float* lo, const float* w) {
    __m128 v = _mm_mul_ps(_mm_loadu_ps(w), _mm_loadu_ps(up));
    v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(w + LANES), _mm_loadu_ps(up + LANES)));
    v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(w + 2 * LANES), _mm_loadu_ps(lo)));
    v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(w + 3 * LANES), _mm_loadu_ps(lo + LANES)));
    return v;
}

inline __m128 IntegerDistanceLanes4(__m128 v) {
    const __m128 nearest = _mm_sub_ps(_mm_add_ps(v, _mm_set1_ps(FLOAT_ROUNDING_SHIFT)),
                                      _mm_set1_ps(FLOAT_ROUNDING_SHIFT));
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(v, nearest));
}

// Four columns of a group, from sample s and weight w on: their truncated channels, and as a
// mask the columns left undecided.
inline unsigned ColourLanes4(const LanePointers& at, const float* w, size_t s, __m128i& red,
                             __m128i& green, __m128i& blue) {
    const __m128 y = BlendLanes4(at.upper[0] + s, at.lower[0] + s, w);
    const __m128 cb =
        _mm_sub_ps(BlendLanes4(at.upper[1] + s, at.lower[1] + s, w), _mm_set1_ps(CHROMA_OFFSET_F));
    const __m128 cr =
        _mm_sub_ps(BlendLanes4(at.upper[2] + s, at.lower[2] + s, w), _mm_set1_ps(CHROMA_OFFSET_F));
    const __m128 t =
        _mm_mul_ps(_mm_set1_ps(LUMA_GAIN_F), _mm_sub_ps(y, _mm_set1_ps(LUMA_OFFSET_F)));
    const __m128 r = _mm_add_ps(t, _mm_mul_ps(_mm_set1_ps(CR_TO_RED_F), cr));
    const __m128 g = _mm_sub_ps(_mm_sub_ps(t, _mm_mul_ps(_mm_set1_ps(CB_TO_GREEN_F), cb)),
                                _mm_mul_ps(_mm_set1_ps(CR_TO_GREEN_F), cr));
    const __m128 b = _mm_add_ps(t, _mm_mul_ps(_mm_set1_ps(CB_TO_BLUE_F), cb));
    const __m128 distance = _mm_min_ps(
        _mm_min_ps(IntegerDistanceLanes4(r), IntegerDistanceLanes4(g)), IntegerDistanceLanes4(b));
    red = _mm_cvttps_epi32(r);
    green = _mm_cvttps_epi32(g);
    blue = _mm_cvttps_epi32(b);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(distance, _mm_set1_ps(LANE_MARGIN))));
}

inline unsigned GroupSse2(const LanePointers& at, size_t g, uint32_t* pixels) {
    const float* w = at.weights + g * LANE_WEIGHTS_PER_GROUP;
    const size_t s = g * LANE_SAMPLES_PER_GROUP;
    __m128i r0, g0, b0, r1, g1, b1;
    const unsigned undecided =
        ColourLanes4(at, w, s, r0, g0, b0) | ColourLanes4(at, w + 4, s + 4, r1, g1, b1) << 4;
    // The saturating packs clamp to 0..255, which for a truncated value is the truncation
    // of the clamped one.
    const __m128i zero = _mm_setzero_si128();
    const __m128i redGreen =
        _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(g0, g1)); // r0..7, g0..7
    const __m128i blue = _mm_packus_epi16(_mm_packs_epi32(b0, b1), zero);   // b0..7, zeros
    const __m128i pairs = _mm_unpacklo_epi8(redGreen, _mm_srli_si128(redGreen, 8));
    const __m128i blueZero = _mm_unpacklo_epi8(blue, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_unpacklo_epi16(pairs, blueZero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 4), _mm_unpackhi_epi16(pairs, blueZero));
    return undecided;
}

void DecodeLanesSse2(const LaneRowInputs& in, uint32_t* out, size_t width) {
    COMPANION_DECODE_LANE_GROUPS(GroupSse2, in, out, width);
}

#if defined(__GNUC__)
// The AVX2 unit comes with fused multiply-adds: they round once where the bound above counts
// two roundings.
#define COMPANION_AVX2_FMA __attribute__((target("avx2,fma")))

COMPANION_AVX2_FMA inline __m256 BlendLanes8(const float* up, const float* lo, const float* w) {
    __m256 v = _mm256_mul_ps(_mm256_loadu_ps(w), _mm256_loadu_ps(up));
    v = _mm256_fmadd_ps(_mm256_loadu_ps(w + LANES), _mm256_loadu_ps(up + LANES), v);
    v = _mm256_fmadd_ps(_mm256_loadu_ps(w + 2 * LANES), _mm256_loadu_ps(lo), v);
    v = _mm256_fmadd_ps(_mm256_loadu_ps(w + 3 * LANES), _mm256_loadu_ps(lo + LANES), v);
    return v;
}

COMPANION_AVX2_FMA inline __m256 IntegerDistanceLanes8(__m256 v) {
    const __m256 nearest = _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(v, nearest));
}

COMPANION_AVX2_FMA inline unsigned GroupAvx2(const LanePointers& at, size_t g, uint32_t* pixels) {
    const float* w = at.weights + g * LANE_WEIGHTS_PER_GROUP;
    const size_t s = g * LANE_SAMPLES_PER_GROUP;
    const __m256 y = BlendLanes8(at.upper[0] + s, at.lower[0] + s, w);
    const __m256 cb = _mm256_sub_ps(BlendLanes8(at.upper[1] + s, at.lower[1] + s, w),
                                    _mm256_set1_ps(CHROMA_OFFSET_F));
    const __m256 cr = _mm256_sub_ps(BlendLanes8(at.upper[2] + s, at.lower[2] + s, w),
                                    _mm256_set1_ps(CHROMA_OFFSET_F));
    const __m256 t =
        _mm256_mul_ps(_mm256_set1_ps(LUMA_GAIN_F), _mm256_sub_ps(y, _mm256_set1_ps(LUMA_OFFSET_F)));
    const __m256 r = _mm256_fmadd_ps(_mm256_set1_ps(CR_TO_RED_F), cr, t);
    const __m256 gr = _mm256_fnmadd_ps(_mm256_set1_ps(CR_TO_GREEN_F), cr,
                                       _mm256_fnmadd_ps(_mm256_set1_ps(CB_TO_GREEN_F), cb, t));
    const __m256 b = _mm256_fmadd_ps(_mm256_set1_ps(CB_TO_BLUE_F), cb, t);
    const __m256 distance =
        _mm256_min_ps(_mm256_min_ps(IntegerDistanceLanes8(r), IntegerDistanceLanes8(gr)),
                      IntegerDistanceLanes8(b));
    // Saturating packs, as in the SSE2 version, within each 128-bit half; then per half
    // r0..3, g0..3, b0..3, zeros to r g b 0 per pixel.
    const __m256i redGreen = _mm256_packs_epi32(_mm256_cvttps_epi32(r), _mm256_cvttps_epi32(gr));
    const __m256i blueZero = _mm256_packs_epi32(_mm256_cvttps_epi32(b), _mm256_setzero_si256());
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                         13, 2, 6, 10, 14, 3, 7, 11, 15);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels),
                        _mm256_shuffle_epi8(_mm256_packus_epi16(redGreen, blueZero), interleave));
    return static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_cmp_ps(distance, _mm256_set1_ps(LANE_MARGIN), _CMP_LE_OQ)));
}

COMPANION_AVX2_FMA void DecodeLanesAvx2(const LaneRowInputs& in, uint32_t* out, size_t width) {
    COMPANION_DECODE_LANE_GROUPS(GroupAvx2, in, out, width);
}
#endif

using LaneDecoder = void (*)(const LaneRowInputs&, uint32_t*, size_t);
using LaneFiller = LaneRowCache::Filler;

bool DecodeLanes(const SnapDecodeOptions& options, const SnapHeader& header, const uint8_t* payload,
                 uint32_t* picture, const AxisPlan& columns, const AxisPlan& rows,
                 const RowPairs& pairs) {
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const size_t padded = (width + LANES - 1) / LANES * LANES;
    const size_t groups = padded / LANES;
    const uint8_t* end = payload + header.dwDataSize;

    LaneColumns luma, chroma;
    if (!luma.Build(padded) || !chroma.Build(padded))
        return false;
    for (size_t x = 0; x < padded; ++x) {
        luma.col0[x] = LumaOffset(header, columns.n0[x]);
        luma.col1[x] = LumaOffset(header, columns.n1[x]);
        chroma.col0[x] = ChromaOffset(header, columns.n0[x]);
        chroma.col1[x] = ChromaOffset(header, columns.n1[x]);
    }
    luma.PlanShuffles(padded);
    chroma.PlanShuffles(padded);
    const LaneColumns* channelColumns[3] = {&luma, &chroma, &chroma};

    // Every pair's weights are computed first when they fit in a modest cache; otherwise each
    // band reuses only the weights of its row before.
    const size_t blockSize = groups * LANE_WEIGHTS_PER_GROUP;
    const size_t distinct = columns.distinct;
    const bool keepAll = pairs.count <= (32u << 20) / sizeof(float) / blockSize;
    const size_t kept = keepAll ? pairs.count : 0;
    const std::unique_ptr<float[]> sharedBlocks = NewArray<float>(kept * blockSize);
    const std::unique_ptr<double[]> sharedUpper = NewArray<double>(kept * distinct);
    const std::unique_ptr<double[]> sharedLower = NewArray<double>(kept * distinct);
    const unsigned bands = BandsFor(options, static_cast<uint64_t>(width) * height, height);
    struct Band {
        LaneRowCache rows[3];
        std::unique_ptr<float[]> block;
        std::unique_ptr<double[]> upper, lower;
    };
    const std::unique_ptr<Band[]> band = NewArray<Band>(bands);
    if (!sharedBlocks || !sharedUpper || !sharedLower || !band)
        return false;
    for (unsigned b = 0; b < bands; ++b) {
        for (LaneRowCache& cache : band[b].rows)
            if (!cache.Allocate(groups * LANE_SAMPLES_PER_GROUP))
                return false;
        if (!keepAll) {
            band[b].block = NewArray<float>(blockSize);
            band[b].upper = NewArray<double>(distinct);
            band[b].lower = NewArray<double>(distinct);
            if (!band[b].block || !band[b].upper || !band[b].lower)
                return false;
        }
    }
    auto computePair = [&](size_t p, float* block, double* upper, double* lower) {
        ComputeLaneWeights(columns, padded, rows.distances[pairs.pairs[p].first],
                           rows.distances[pairs.pairs[p].second], block, upper, lower);
    };
    if (keepAll)
        RunBands(std::min<size_t>(bands, pairs.count), pairs.count,
                 [&](unsigned, size_t first, size_t last) {
                     for (size_t p = first; p < last; ++p)
                         computePair(p, sharedBlocks.get() + p * blockSize,
                                     sharedUpper.get() + p * distinct,
                                     sharedLower.get() + p * distinct);
                 });

    LaneDecoder decodeRow = DecodeLanesSse2;
    LaneFiller fill = FillLanesSse2;
#if defined(__GNUC__)
    if (options.simd == SnapSimd::Avx2) {
        decodeRow = DecodeLanesAvx2;
        fill = FillLanesAvx2;
    } else if (options.simd == SnapSimd::Ssse3) {
        fill = FillLanesSsse3;
    }
#endif
    RunBands(bands, height, [&](unsigned b, size_t first, size_t last) {
        Band& mine = band[b];
        size_t lastPair = SIZE_MAX;
        for (size_t y = first; y < last; ++y) {
            const size_t pair = pairs.ofRow[y];
            LaneRowInputs in;
            if (keepAll) {
                in.weights = sharedBlocks.get() + pair * blockSize;
                in.upperWeights = sharedUpper.get() + pair * distinct;
                in.lowerWeights = sharedLower.get() + pair * distinct;
            } else {
                if (pair != lastPair)
                    computePair(pair, mine.block.get(), mine.upper.get(), mine.lower.get());
                lastPair = pair;
                in.weights = mine.block.get();
                in.upperWeights = mine.upper.get();
                in.lowerWeights = mine.lower.get();
            }
            in.d0 = columns.d0.get();
            in.d1 = columns.d1.get();
            for (int c = 0; c < 3; ++c) {
                const uint8_t* row0 = ChannelRow(header, payload, c, rows.n0[y]);
                const uint8_t* row1 = ChannelRow(header, payload, c, rows.n1[y]);
                in.upper[c] = mine.rows[c].Get(row0, row1, fill, *channelColumns[c], groups, end);
                in.lower[c] = mine.rows[c].Get(row1, row0, fill, *channelColumns[c], groups, end);
            }
            decodeRow(in, picture + y * width, width);
        }
    });
    return true;
}

bool DecodeFast(const SnapDecodeOptions& options, const SnapHeader& header, const uint8_t* payload,
                uint32_t* picture) {
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const size_t padded = (width + GROUP_SIZE - 1) / GROUP_SIZE * GROUP_SIZE;
    const size_t groups = padded / GROUP_SIZE;
    const double rx = static_cast<double>(header.wStoredWidth) / static_cast<double>(header.wWidth);
    const double ry =
        static_cast<double>(header.wStoredHeight) / static_cast<double>(header.wHeight);
    const uint8_t* end = payload + header.dwDataSize;

    // Columns padded for either path.
    AxisPlan columns, rows;
    if (!BuildAxis(width, (width + LANES - 1) / LANES * LANES, rx, header.wStoredWidth, columns) ||
        !BuildAxis(height, height, ry, header.wStoredHeight, rows))
        return false;
    if (OnStoredPixels(columns, width) && OnStoredPixels(rows, height))
        return DecodeOnStoredPixels(options, header, payload, picture, columns, rows);
    RowPairs pairs;
    if (!pairs.Build(rows, height))
        return false;
    if (header.wFormat != SNAP_FORMAT_BGR24)
        return DecodeLanes(options, header, payload, picture, columns, rows, pairs);

    // Column offsets of the samples within their row, the same for the three BGR channels.
    const bool shuffles = options.simd != SnapSimd::Sse2;
    ChannelColumns pixelColumns;
    if (!pixelColumns.Build(padded, shuffles))
        return false;
    for (size_t x = 0; x < padded; ++x) {
        pixelColumns.col0[x] = LumaOffset(header, columns.n0[x]);
        pixelColumns.col1[x] = LumaOffset(header, columns.n1[x]);
    }
    if (shuffles)
        pixelColumns.PlanShuffles(padded);

    // Groups with a column on one stored column; their pixels in rows on one stored row are
    // on one stored pixel.
    const std::unique_ptr<bool[]> divide = NewArray<bool>(groups);
    if (!divide)
        return false;
    for (size_t g = 0; g < groups; ++g) {
        divide[g] = false;
        for (size_t lane = 0; lane < GROUP_SIZE; ++lane)
            divide[g] =
                divide[g] || columns.n0[g * GROUP_SIZE + lane] == columns.n1[g * GROUP_SIZE + lane];
    }

    // All pairs' weights are computed first when they fit in a modest cache; otherwise each
    // band reuses only the weights of its row before.
    const size_t pairCount = pairs.count;
    const size_t blockSize = groups * WEIGHTS_PER_GROUP;
    const size_t cacheLimit = (32u << 20) / sizeof(double);
    const bool keepAll = pairCount <= cacheLimit / blockSize;
    const unsigned bands = BandsFor(options, static_cast<uint64_t>(width) * height, height);

    // What each band owns: its expanded rows, its weight scratch and, without the shared
    // cache, its weight block.
    struct Band {
        ChannelRowCache rows[3];
        std::unique_ptr<double[]> upper, lower, block;
    };
    const std::unique_ptr<Band[]> band = NewArray<Band>(bands);
    const std::unique_ptr<double[]> sharedBlocks =
        NewArray<double>(keepAll ? pairCount * blockSize : 0);
    if (!band || !sharedBlocks)
        return false;
    for (unsigned b = 0; b < bands; ++b) {
        for (ChannelRowCache& cache : band[b].rows)
            if (!cache.Allocate(groups * SAMPLES_PER_GROUP))
                return false;
        band[b].upper = NewArray<double>(columns.distinct);
        band[b].lower = NewArray<double>(columns.distinct);
        if (!band[b].upper || !band[b].lower)
            return false;
        if (!keepAll) {
            band[b].block = NewArray<double>(blockSize);
            if (!band[b].block)
                return false;
        }
    }

    if (keepAll)
        RunBands(std::min<size_t>(bands, pairCount), pairCount,
                 [&](unsigned b, size_t first, size_t last) {
                     for (size_t p = first; p < last; ++p)
                         ComputeRowWeights(columns, padded, rows.distances[pairs.pairs[p].first],
                                           rows.distances[pairs.pairs[p].second],
                                           sharedBlocks.get() + p * blockSize, band[b].upper.get(),
                                           band[b].lower.get());
                 });

    const RowDecoder decodeRow = RowDecoderFor(options.simd);
    const RowFiller fill = RowFillerFor(options.simd);
    RunBands(bands, height, [&](unsigned b, size_t first, size_t last) {
        Band& mine = band[b];
        size_t lastPair = SIZE_MAX;
        for (size_t y = first; y < last; ++y) {
            const size_t pair = pairs.ofRow[y];
            const double* block;
            if (keepAll) {
                block = sharedBlocks.get() + pair * blockSize;
            } else {
                if (pair != lastPair)
                    ComputeRowWeights(columns, padded, rows.distances[pairs.pairs[pair].first],
                                      rows.distances[pairs.pairs[pair].second], mine.block.get(),
                                      mine.upper.get(), mine.lower.get());
                lastPair = pair;
                block = mine.block.get();
            }
            RowInputs in;
            in.weights = block;
            in.divide = rows.n0[y] == rows.n1[y] ? divide.get() : nullptr;
            for (int c = 0; c < 3; ++c) {
                const uint8_t* row0 = ChannelRow(header, payload, c, rows.n0[y]);
                const uint8_t* row1 = ChannelRow(header, payload, c, rows.n1[y]);
                in.upper[c] = mine.rows[c].Get(row0, row1, fill, pixelColumns, groups, end);
                in.lower[c] = mine.rows[c].Get(row1, row0, fill, pixelColumns, groups, end);
            }
            // The bottom-up layout is written straight into its reversed row.
            decodeRow(in, picture + (height - 1 - y) * width, width);
        }
    });
    return true;
}

} // namespace

bool SnapSimdAvailable(SnapSimd simd) {
    if (simd == SnapSimd::Sse2)
        return true;
#if defined(__GNUC__)
    __builtin_cpu_init();
    if (simd == SnapSimd::Avx2)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return __builtin_cpu_supports("ssse3");
#else
    return false;
#endif
}

SnapSimd SnapBestSimd() {
    static const SnapSimd best = SnapSimdAvailable(SnapSimd::Avx2)    ? SnapSimd::Avx2
                                 : SnapSimdAvailable(SnapSimd::Ssse3) ? SnapSimd::Ssse3
                                                                      : SnapSimd::Sse2;
    return best;
}

void DecodeSnapshot(const SnapHeader& header, const uint8_t* payload, uint32_t* picture) {
    SnapDecodeOptions options;
    options.simd = SnapBestSimd();
    DecodeSnapshotWith(options, header, payload, picture);
}

void DecodeSnapshotWith(const SnapDecodeOptions& options, const SnapHeader& header,
                        const uint8_t* payload, uint32_t* picture) {
    if (!SnapshotDecodable(header) || !SnapSimdAvailable(options.simd))
        return;
    if (!DecodeFast(options, header, payload, picture))
        DecodeSnapshotReference(header, payload, picture);
}
