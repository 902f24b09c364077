// The shipped decoder's row kernels and fillers per vector unit, and what they take.
#pragma once

#include "SnapshotDecoderPlans.h"

#include <emmintrin.h>

#include <algorithm>

// The kernels of the wider units carry their instruction set on each function, not on their
// file: a file built for AVX2 would compile the inline functions it takes from headers (the
// standard library's among them) for AVX2 too, and the linker may keep that copy for all.
#if defined(__GNUC__)
#define COMPANION_SSSE3 __attribute__((target("ssse3")))
#define COMPANION_AVX2 __attribute__((target("avx2")))
// The AVX2 unit comes with fused multiply-adds: they round once where the bound on
// LANE_MARGIN below counts two roundings.
#define COMPANION_AVX2_FMA __attribute__((target("avx2,fma")))
// Out of line, so that no caller's instruction set (fused multiply-adds among them) changes
// how it rounds.
#define COMPANION_NOINLINE __attribute__((noinline))
#else
#define COMPANION_NOINLINE
#endif

namespace snapdecoder {

// The row fillers expand group after group of a stored row into its samples. `available`
// is the number of payload bytes from `source` on; a load that would reach past them is left
// to the byte-by-byte gather, which SSE2 uses throughout.
template <class Value>
using RowFiller = void (*)(const SampleColumns<Value>&, size_t groups, const uint8_t* source,
                           size_t available, Value* out);

// The fillers' loop: groups that one 16-byte load holds go through WIDEN(picked, out), with
// `picked` their samples' bytes in the order of the columns' picks; the others are gathered.
// The column arrays are read through locals: the vector stores could otherwise be taken to
// change their pointers. A macro, so that the loop takes the instruction set of the function
// it is in.
#define COMPANION_FILL_GROUPS(WIDEN, Value, columns, groups, source, available, out)               \
    do {                                                                                           \
        const size_t* const reach = (columns).reach.get();                                         \
        const __m128i* const picks = reinterpret_cast<const __m128i*>((columns).picks.get());      \
        for (size_t g = 0; g < (groups); ++g, (out) += Group<Value>::SAMPLES) {                    \
            if (reach[g] > (available)) {                                                          \
                GatherGroup(columns, g, source, out);                                              \
                continue;                                                                          \
            }                                                                                      \
            const __m128i bytes =                                                                  \
                _mm_loadu_si128(reinterpret_cast<const __m128i*>((source) + reach[g] - 16));       \
            WIDEN(_mm_shuffle_epi8(bytes, _mm_loadu_si128(picks + g)), out);                       \
        }                                                                                          \
    } while (false)

template <class Value>
void FillSse2(const SampleColumns<Value>& columns, size_t groups, const uint8_t* source,
              size_t available, Value* out);
#if defined(__GNUC__)
template <class Value>
COMPANION_SSSE3 void FillSsse3(const SampleColumns<Value>& columns, size_t groups,
                               const uint8_t* source, size_t available, Value* out);
template <class Value>
COMPANION_AVX2 void FillAvx2(const SampleColumns<Value>& columns, size_t groups,
                             const uint8_t* source, size_t available, Value* out);
#endif

// What a double-precision row kernel takes.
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

// Distance of a double to its nearest integer, for values below 2^51 in magnitude: adding
// and taking off 1.5 * 2^52 rounds to an integer, the subtraction after it is exact.
constexpr double ROUNDING_SHIFT = 6755399441055744.0;

// The four pixels of the group at column x, those within the row's `width`.
inline void StoreGroup(__m128i packed, uint32_t* out, size_t x, size_t width) {
    if (x + GROUP_SIZE <= width) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), packed);
    } else {
        alignas(16) uint32_t pixels[GROUP_SIZE];
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels), packed);
        std::copy(pixels, pixels + (width - x), out + x);
    }
}

// Decode `width` pixels of one output row, 0x00BBGGRR each.
using RowDecoder = void (*)(const RowInputs&, uint32_t*, size_t);
void DecodeRowSse2(const RowInputs& in, uint32_t* out, size_t width);
#if defined(__GNUC__)
COMPANION_AVX2 void DecodeRowAvx2(const RowInputs& in, uint32_t* out, size_t width);
#endif

// What a single-precision row kernel takes.
struct LaneRowInputs {
    const float* upper[3]; // expanded channels of stored row y0
    const float* lower[3]; // ... of stored row y1
    const float* weights;
    const double* upperWeights; // double weights per horizontal distance, row y0
    const double* lowerWeights; // ... row y1
    const uint32_t* d0;         // horizontal distance index per column, first neighbour
    const uint32_t* d1;         // ... second neighbour
};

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

// The undecided columns of the group at x (bit i: column x + i), computed again by the
// reference's own arithmetic.
COMPANION_NOINLINE void ExactLanes(const LaneRowInputs& in, uint32_t* out, size_t x, size_t width,
                                   unsigned undecided);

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

using LaneDecoder = void (*)(const LaneRowInputs&, uint32_t*, size_t);
void DecodeLanesSse2(const LaneRowInputs& in, uint32_t* out, size_t width);
#if defined(__GNUC__)
COMPANION_AVX2_FMA void DecodeLanesAvx2(const LaneRowInputs& in, uint32_t* out, size_t width);
#endif

} // namespace snapdecoder
