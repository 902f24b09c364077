// The SSE2 kernels, which every processor runs: fillers, double and single-precision rows.
//
// Besides: the pixels that the single-precision rows of either unit leave undecided, computed
// again the reference's way.
#include "SnapshotDecoderKernels.h"

namespace snapdecoder {

template <class Value>
void FillSse2(const SampleColumns<Value>& columns, size_t groups, const uint8_t* source, size_t,
              Value* out) {
    for (size_t g = 0; g < groups; ++g, out += Group<Value>::SAMPLES)
        GatherGroup(columns, g, source, out);
}

template void FillSse2<double>(const SampleColumns<double>&, size_t, const uint8_t*, size_t,
                               double*);
template void FillSse2<float>(const SampleColumns<float>&, size_t, const uint8_t*, size_t, float*);

namespace {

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

// Distance of each lane to its nearest integer (by ROUNDING_SHIFT).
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

} // namespace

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
        StoreGroup(packed, out, g * GROUP_SIZE, width);
    }
}

namespace {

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

} // namespace

COMPANION_NOINLINE void ExactLanes(const LaneRowInputs& in, uint32_t* out, size_t x, size_t width,
                                   unsigned undecided) {
    for (size_t lane = 0; lane < LANES; ++lane)
        if ((undecided >> lane & 1) != 0 && x + lane < width)
            out[x + lane] = ExactLane(in, x + lane);
}

namespace {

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

} // namespace

void DecodeLanesSse2(const LaneRowInputs& in, uint32_t* out, size_t width) {
    COMPANION_DECODE_LANE_GROUPS(GroupSse2, in, out, width);
}

} // namespace snapdecoder
