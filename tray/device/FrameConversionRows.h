// The rows of the YCbCr frame layouts, one set of functions for each path of the conversion.
#pragma once

#include <cstdint>

// Each turns pixels [from, width) of one row into out[from..width); from and width are even.
// The chroma of pixel x is sample x / 2 of its row.
struct FrameRowFunctions {
    // Packed Y0 Cb Y1 Cr.
    void (*pYuy2)(const uint8_t* row, uint32_t* out, int from, int width);
    // Luma, Cb and Cr each a row of its own.
    void (*pPlanar)(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint32_t* out,
                    int from, int width);
    // Luma, and a row of Cb Cr pairs.
    void (*pNv12)(const uint8_t* luma, const uint8_t* pairs, uint32_t* out, int from, int width);
};

extern const FrameRowFunctions FRAME_ROWS_SCALAR;
// Null members where the build has no SSE2; otherwise each does the row's pixels in groups of
// eight and the rest through FRAME_ROWS_SCALAR.
extern const FrameRowFunctions FRAME_ROWS_SSE2;
