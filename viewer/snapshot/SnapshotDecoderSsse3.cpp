// The SSSE3 kernels: row fillers that take a group's samples with one byte shuffle.
#include "SnapshotDecoderKernels.h"

#if defined(__GNUC__)
#include <tmmintrin.h>

namespace snapdecoder {

namespace {

// A group's picked bytes widened: to four doubles for each neighbour, ...
COMPANION_SSSE3 inline void WidenSsse3(__m128i picked, double* out) {
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero bytes zero-extends each sample, so a byte of 200 becomes 0x00C8, then
    // 0x000000C8, and the signed conversion below yields 200.0, not a negative number. Only the
    // low eight picked bytes are used here: four first neighbours, then four second ones.
    const __m128i words = _mm_unpacklo_epi8(picked, zero);
    const __m128i first = _mm_unpacklo_epi16(words, zero);
    const __m128i second = _mm_unpackhi_epi16(words, zero);
    _mm_storeu_pd(out, _mm_cvtepi32_pd(first));
    // The conversion to double reads just the two low integers, so 0xEE first copies lanes 2 and 3
    // down into their place.
    _mm_storeu_pd(out + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(first, 0xEE)));
    _mm_storeu_pd(out + 4, _mm_cvtepi32_pd(second));
    _mm_storeu_pd(out + 6, _mm_cvtepi32_pd(_mm_shuffle_epi32(second, 0xEE)));
}

// ... or to eight floats for each.
COMPANION_SSSE3 inline void WidenSsse3(__m128i picked, float* out) {
    const __m128i zero = _mm_setzero_si128();
    // All sixteen picked bytes count here: the low eight are the first neighbours and fill
    // out[0..7], the high eight are the second ones and fill out[8..15].
    const __m128i first = _mm_unpacklo_epi8(picked, zero);
    const __m128i second = _mm_unpackhi_epi8(picked, zero);
    _mm_storeu_ps(out, _mm_cvtepi32_ps(_mm_unpacklo_epi16(first, zero)));
    _mm_storeu_ps(out + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(first, zero)));
    _mm_storeu_ps(out + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(second, zero)));
    _mm_storeu_ps(out + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(second, zero)));
}

} // namespace

template <class Value>
COMPANION_SSSE3 void FillSsse3(const SampleColumns<Value>& columns, size_t groups,
                               const uint8_t* source, size_t available, Value* out) {
    // The element type selects the WidenSsse3 overload, so a group's stores cover exactly
    // Group<Value>::SAMPLES elements.
    COMPANION_FILL_GROUPS(WidenSsse3, Value, columns, groups, source, available, out);
}

// The template body is visible only in this source file, so other files can link only to the
// element types instantiated here.
template void FillSsse3<double>(const SampleColumns<double>&, size_t, const uint8_t*, size_t,
                                double*);
template void FillSsse3<float>(const SampleColumns<float>&, size_t, const uint8_t*, size_t, float*);

} // namespace snapdecoder
#endif
