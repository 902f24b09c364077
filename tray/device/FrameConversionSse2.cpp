// The YCbCr rows of the frame conversion eight pixels at a time with SSE2: the same fixed-point
// sums as FrameYCbCrToPixel, so the same bytes.
#include "FrameConversion.h"
#include "FrameConversionRows.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstring>

// _mm_madd_epi16 multiplies 16-bit lanes: every coefficient, and the rounding term it adds,
// must fit one.
static_assert(FRAME_LUMA_GAIN < 32768 && FRAME_CR_TO_RED < 32768 && FRAME_CB_TO_GREEN < 32768 &&
                  FRAME_CR_TO_GREEN < 32768 && FRAME_CB_TO_BLUE < 32768 &&
                  FRAME_COLOUR_ROUNDING < 32768,
              "fixed-point coefficients wider than 16 bits");

namespace {

// Two coefficients side by side in every 32-bit lane, as _mm_madd_epi16 pairs them.
__m128i Pair(int32_t low, int32_t high) {
    return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(high) << 16) |
                                               (static_cast<uint32_t>(low) & 0xFFFF)));
}

// Eight pixels from their luma (eight 16-bit lanes, 0..255) and the chroma of their four
// blocks (Cb0 Cr0 Cb1 Cr1 ... as 16-bit lanes, 0..255), stored at out as B, G, R, 0 each.
inline void StoreEight(__m128i luma, __m128i chroma, uint32_t* out) {
    const __m128i y = _mm_sub_epi16(luma, _mm_set1_epi16(FRAME_LUMA_OFFSET));
    const __m128i c = _mm_sub_epi16(chroma, _mm_set1_epi16(FRAME_CHROMA_OFFSET));
    // Each block's Cb, and its Cr, for both of its pixels.
    const __m128i cb = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(2, 2, 0, 0)),
                                           _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i cr = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 1, 1)),
                                           _MM_SHUFFLE(3, 3, 1, 1));
    const __m128i rounding = _mm_set1_epi32(FRAME_COLOUR_ROUNDING);
    const __m128i toRed = Pair(FRAME_LUMA_GAIN, FRAME_CR_TO_RED);
    const __m128i toBlue = Pair(FRAME_LUMA_GAIN, FRAME_CB_TO_BLUE);
    const __m128i lumaCbToGreen = Pair(FRAME_LUMA_GAIN, -FRAME_CB_TO_GREEN);
    const __m128i crToGreen = Pair(-FRAME_CR_TO_GREEN, FRAME_COLOUR_ROUNDING);
    const __m128i one = _mm_set1_epi16(1);

    const __m128i yCrLow = _mm_unpacklo_epi16(y, cr), yCrHigh = _mm_unpackhi_epi16(y, cr);
    const __m128i yCbLow = _mm_unpacklo_epi16(y, cb), yCbHigh = _mm_unpackhi_epi16(y, cb);
    const __m128i crOneLow = _mm_unpacklo_epi16(cr, one), crOneHigh = _mm_unpackhi_epi16(cr, one);

    const int bits = FRAME_COLOUR_BITS;
    const __m128i red = _mm_packs_epi32(
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yCrLow, toRed), rounding), bits),
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yCrHigh, toRed), rounding), bits));
    const __m128i blue = _mm_packs_epi32(
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yCbLow, toBlue), rounding), bits),
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yCbHigh, toBlue), rounding), bits));
    const __m128i green =
        _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yCbLow, lumaCbToGreen),
                                                     _mm_madd_epi16(crOneLow, crToGreen)),
                                       bits),
                        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yCbHigh, lumaCbToGreen),
                                                     _mm_madd_epi16(crOneHigh, crToGreen)),
                                       bits));
    // Held within 0..255 by the saturating packs, as HeldChannel holds them.
    const __m128i zero = _mm_setzero_si128();
    const __m128i blueGreen =
        _mm_unpacklo_epi8(_mm_packus_epi16(blue, zero), _mm_packus_epi16(green, zero));
    const __m128i redZero = _mm_unpacklo_epi8(_mm_packus_epi16(red, zero), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(blueGreen, redZero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(blueGreen, redZero));
}

__m128i LoadEightBytes(const uint8_t* bytes) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}

__m128i LoadFourBytes(const uint8_t* bytes) {
    int32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return _mm_cvtsi32_si128(word);
}

void Sse2Yuy2(const uint8_t* row, uint32_t* out, int from, int width) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    int x = from;
    for (; x + 8 <= width; x += 8) {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x));
        StoreEight(_mm_and_si128(packed, lowBytes), _mm_srli_epi16(packed, 8), out + x);
    }
    FRAME_ROWS_SCALAR.pYuy2(row, out, x, width);
}

void Sse2Planar(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint32_t* out, int from,
                int width) {
    const __m128i zero = _mm_setzero_si128();
    int x = from;
    for (; x + 8 <= width; x += 8) {
        const __m128i chroma =
            _mm_unpacklo_epi8(LoadFourBytes(cb + x / 2), LoadFourBytes(cr + x / 2));
        StoreEight(_mm_unpacklo_epi8(LoadEightBytes(luma + x), zero),
                   _mm_unpacklo_epi8(chroma, zero), out + x);
    }
    FRAME_ROWS_SCALAR.pPlanar(luma, cb, cr, out, x, width);
}

void Sse2Nv12(const uint8_t* luma, const uint8_t* pairs, uint32_t* out, int from, int width) {
    const __m128i zero = _mm_setzero_si128();
    int x = from;
    for (; x + 8 <= width; x += 8)
        StoreEight(_mm_unpacklo_epi8(LoadEightBytes(luma + x), zero),
                   _mm_unpacklo_epi8(LoadEightBytes(pairs + x), zero), out + x);
    FRAME_ROWS_SCALAR.pNv12(luma, pairs, out, x, width);
}

} // namespace

const FrameRowFunctions FRAME_ROWS_SSE2 = {Sse2Yuy2, Sse2Planar, Sse2Nv12};

#else

const FrameRowFunctions FRAME_ROWS_SSE2 = {nullptr, nullptr, nullptr};

#endif
