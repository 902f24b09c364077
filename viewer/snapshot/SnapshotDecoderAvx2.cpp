// The AVX2 kernels (with fused multiply-adds): fillers, double and single-precision rows.
#include "SnapshotDecoderKernels.h"

#if defined(__GNUC__)
#include <immintrin.h>

namespace snapdecoder {

namespace {

// A group's picked bytes widened: to four doubles for each neighbour, ...
COMPANION_AVX2 inline void WidenAvx2(__m128i picked, double* out) {
    // The columns' picks put the first neighbours' bytes in lanes 0 to 3 and the second
    // neighbours' in 4 to 7. The conversion reads only the low four bytes, hence the shift by 4
    // for the second half.
    _mm256_storeu_pd(out, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(picked)));
    _mm256_storeu_pd(out + GROUP_SIZE,
                     _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(picked, 4))));
}

// ... or to eight floats for each.
COMPANION_AVX2 inline void WidenAvx2(__m128i picked, float* out) {
    _mm256_storeu_ps(out, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(picked)));
    _mm256_storeu_ps(out + LANES,
                     _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(picked, 8))));
}

} // namespace

// The definition stays in this source file, so other files can link only against the two
// instantiations that follow it.
template <class Value>
COMPANION_AVX2 void FillAvx2(const SampleColumns<Value>& columns, size_t groups,
                             const uint8_t* source, size_t available, Value* out) {
    // A group with reach 116 loads bytes 100 to 115 of the row. When only 110 bytes are available
    // that load would run past the payload, so the group is gathered instead.
    COMPANION_FILL_GROUPS(WidenAvx2, Value, columns, groups, source, available, out);
}

template void FillAvx2<double>(const SampleColumns<double>&, size_t, const uint8_t*, size_t,
                               double*);
template void FillAvx2<float>(const SampleColumns<float>&, size_t, const uint8_t*, size_t, float*);

namespace {

// Weights and samples pair up as (x0, y0), (x1, y0), (x0, y1), (x1, y1), and the products are
// added in that order. The order decides the rounding and so must stay as it is. The target names
// no fma, since fused steps would round differently from the reference.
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

// For 2.75 the nearest integer is 3 and the difference -0.25. Clearing the sign bit, the only bit
// set in -0.0, leaves 0.25.
COMPANION_AVX2 inline __m256d IntegerDistance4(__m256d v) {
    const __m256d nearest = _mm256_sub_pd(_mm256_add_pd(v, _mm256_set1_pd(ROUNDING_SHIFT)),
                                          _mm256_set1_pd(ROUNDING_SHIFT));
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(v, nearest));
}

// Returns false, with packed unset, when the reciprocal cannot decide some channel of the four
// columns. With Divide it makes no such test and returns true, so the caller can rely on the
// second attempt.
template <bool Divide>
COMPANION_AVX2 inline bool Lanes4(const RowInputs& in, const double* w, size_t s, __m128i& packed) {
    const __m256d n0 = Numerator4(in.upper[0] + s, in.lower[0] + s, w);
    const __m256d n1 = Numerator4(in.upper[1] + s, in.lower[1] + s, w);
    const __m256d n2 = Numerator4(in.upper[2] + s, in.lower[2] + s, w);
    __m256d v0, v1, v2;
    if (Divide) {
        // Slots 4 and 5 of the group's block, after the four weights, hold the sum and its
        // reciprocal, as the double StoreWeights lays them out.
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
    // This path does no colour conversion: the channels are stored as blue, green, red, and the
    // output wants red in the lowest byte.
    const __m256d blue = v0, green = v1, red = v2;
    if (!Divide) {
        const __m256d distance = _mm256_min_pd(
            _mm256_min_pd(IntegerDistance4(red), IntegerDistance4(green)), IntegerDistance4(blue));
        // One undecided column sends the whole group of four to the division, which costs less
        // than sorting out single lanes.
        if (_mm256_movemask_pd(_mm256_cmp_pd(distance, _mm256_set1_pd(MARGIN), _CMP_LE_OQ)) != 0)
            return false;
    }
    // Truncation comes from the cvtt conversions: 200.7 becomes 200. The packs then line up r0..3,
    // g0..3, b0..3 and four zeros.
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(_mm256_cvttpd_epi32(red), _mm256_cvttpd_epi32(green)),
                         _mm_packs_epi32(_mm256_cvttpd_epi32(blue), _mm_setzero_si128()));
    // Bytes 0, 4, 8 and 12 are r, g, b and 0 of the first column, which read as a little-endian
    // word give 0x00BBGGRR.
    packed = _mm_shuffle_epi8(bytes,
                              _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    return true;
}

} // namespace

// The group count is rounded up: a width of 10 takes three groups, and StoreGroup writes only two
// pixels of the last. Weights and samples must therefore be filled up to whole groups.
COMPANION_AVX2 void DecodeRowAvx2(const RowInputs& in, uint32_t* out, size_t width) {
    const size_t groups = (width + GROUP_SIZE - 1) / GROUP_SIZE;
    for (size_t g = 0; g < groups; ++g) {
        const double* w = in.weights + g * WEIGHTS_PER_GROUP;
        const size_t s = g * SAMPLES_PER_GROUP;
        __m128i packed;
        // Short-circuiting matters here: a group flagged for division skips the fast attempt, and
        // the second call fills packed whenever the first did not.
        if ((in.divide && in.divide[g]) || !Lanes4<false>(in, w, s, packed))
            Lanes4<true>(in, w, s, packed);
        StoreGroup(packed, out, g * GROUP_SIZE, width);
    }
}

namespace {

// The weights are already divided by their sum, so the result is the blend itself and needs no
// division here.
COMPANION_AVX2_FMA inline __m256 BlendLanes8(const float* up, const float* lo, const float* w) {
    __m256 v = _mm256_mul_ps(_mm256_loadu_ps(w), _mm256_loadu_ps(up));
    v = _mm256_fmadd_ps(_mm256_loadu_ps(w + LANES), _mm256_loadu_ps(up + LANES), v);
    v = _mm256_fmadd_ps(_mm256_loadu_ps(w + 2 * LANES), _mm256_loadu_ps(lo), v);
    v = _mm256_fmadd_ps(_mm256_loadu_ps(w + 3 * LANES), _mm256_loadu_ps(lo + LANES), v);
    return v;
}

// A value of 254.9998 rounds to 255 and gives about 0.0002, which is under LANE_MARGIN, so its
// column is reported as undecided.
COMPANION_AVX2_FMA inline __m256 IntegerDistanceLanes8(__m256 v) {
    const __m256 nearest = _mm256_round_ps(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(v, nearest));
}

// Writes all eight pixels, undecided ones included, and returns a mask with bit i set for column g
// * 8 + i. The caller must have room for eight pixels and has the flagged ones computed again
// afterwards.
COMPANION_AVX2_FMA inline unsigned GroupAvx2(const LanePointers& at, size_t g, uint32_t* pixels) {
    const float* w = at.weights + g * LANE_WEIGHTS_PER_GROUP;
    const size_t s = g * LANE_SAMPLES_PER_GROUP;
    const __m256 y = BlendLanes8(at.upper[0] + s, at.lower[0] + s, w);
    const __m256 cb = _mm256_sub_ps(BlendLanes8(at.upper[1] + s, at.lower[1] + s, w),
                                    _mm256_set1_ps(CHROMA_OFFSET_F));
    const __m256 cr = _mm256_sub_ps(BlendLanes8(at.upper[2] + s, at.lower[2] + s, w),
                                    _mm256_set1_ps(CHROMA_OFFSET_F));
    // The luma term is shared by the three channels. For black (Y 16, both chroma 128) it is about
    // 0 and so are the channels, which makes such pixels undecided.
    const __m256 t =
        _mm256_mul_ps(_mm256_set1_ps(LUMA_GAIN_F), _mm256_sub_ps(y, _mm256_set1_ps(LUMA_OFFSET_F)));
    const __m256 r = _mm256_fmadd_ps(_mm256_set1_ps(CR_TO_RED_F), cr, t);
    const __m256 gr = _mm256_fnmadd_ps(_mm256_set1_ps(CR_TO_GREEN_F), cr,
                                       _mm256_fnmadd_ps(_mm256_set1_ps(CB_TO_GREEN_F), cb, t));
    const __m256 b = _mm256_fmadd_ps(_mm256_set1_ps(CB_TO_BLUE_F), cb, t);
    // The distance is taken before clamping. A value of 300.5 is decided, since both ways clamp it
    // to 255, while one just below 0 is not.
    const __m256 distance =
        _mm256_min_ps(_mm256_min_ps(IntegerDistanceLanes8(r), IntegerDistanceLanes8(gr)),
                      IntegerDistanceLanes8(b));
    // Saturating packs, as in the SSE2 version, within each 128-bit half; then per half
    // r0..3, g0..3, b0..3, zeros to r g b 0 per pixel.
    const __m256i redGreen = _mm256_packs_epi32(_mm256_cvttps_epi32(r), _mm256_cvttps_epi32(gr));
    // Saturation does the clamping: 300 ends as 255 and -20 as 0.
    const __m256i blueZero = _mm256_packs_epi32(_mm256_cvttps_epi32(b), _mm256_setzero_si256());
    // Packs and shuffle both stay within their 128-bit halves, so columns 0 to 3 remain in the low
    // half and 4 to 7 in the high one, and no permutation across halves is needed.
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                         13, 2, 6, 10, 14, 3, 7, 11, 15);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels),
                        _mm256_shuffle_epi8(_mm256_packus_epi16(redGreen, blueZero), interleave));
    return static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_cmp_ps(distance, _mm256_set1_ps(LANE_MARGIN), _CMP_LE_OQ)));
}

} // namespace

// A width of 20 stores two groups in place and copies four pixels of a third, which still reads
// eight columns of weights and samples.
COMPANION_AVX2_FMA void DecodeLanesAvx2(const LaneRowInputs& in, uint32_t* out, size_t width) {
    COMPANION_DECODE_LANE_GROUPS(GroupAvx2, in, out, width);
}

} // namespace snapdecoder
#endif
