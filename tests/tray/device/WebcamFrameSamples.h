// For the tests of a webcam frame's readers: a format made in one line, and what a frame holds
// at a picture pixel, read by the layout's own rules (rows bottom first when the format says so,
// chroma of the pixel's own block).
#pragma once

#include "tray/device/WebcamDeviceFormats.h"

#include <cstdint>

inline WebcamFormat Format(WebcamSubtype subtype, uint32_t w, uint32_t h, bool bottomUp = false,
                           uint32_t stride = 0) {
    WebcamFormat format;
    format.subtype = subtype;
    format.nWidth = w;
    format.nHeight = h;
    format.bBottomUp = bottomUp;
    format.nStride = stride;
    return format;
}

// Picture pixel (x, y), row 0 the top of the picture: blue, green, red for the RGB layouts;
// luma and both chroma values as stored for the others.
struct FrameSample {
    bool rgb;
    uint8_t red, green, blue;
    uint8_t y, cb, cr;
};

inline FrameSample SampleFrame(const WebcamFormat& format, const uint8_t* b, uint32_t x,
                               uint32_t y) {
    const uint32_t h = format.nHeight;
    const uint64_t stride = WebcamFrameStride(format);
    // The frame's row holding picture row y.
    const uint32_t row = format.bBottomUp ? h - 1 - y : y;
    switch (format.subtype) {
    case WebcamSubtype::Rgb24:
    case WebcamSubtype::Rgb32: {
        const uint8_t* p = b + row * stride + x * (format.subtype == WebcamSubtype::Rgb24 ? 3 : 4);
        return {true, p[2], p[1], p[0], 0, 0, 0};
    }
    case WebcamSubtype::Yuy2: {
        const uint8_t* pair = b + row * stride + 4 * (x / 2);
        return {false, 0, 0, 0, b[row * stride + 2 * x], pair[1], pair[3]};
    }
    default: {
        const uint8_t* chroma = b + stride * h;
        const uint32_t chromaRow = row / 2;
        uint8_t u, v;
        if (format.subtype == WebcamSubtype::Nv12) {
            u = chroma[chromaRow * stride + 2 * (x / 2)];
            v = chroma[chromaRow * stride + 2 * (x / 2) + 1];
        } else {
            const uint64_t cs = stride / 2;
            const uint8_t* first = chroma + chromaRow * cs + x / 2;
            const uint8_t* second = first + cs * (h / 2);
            u = format.subtype == WebcamSubtype::I420 ? *first : *second;
            v = format.subtype == WebcamSubtype::I420 ? *second : *first;
        }
        return {false, 0, 0, 0, b[row * stride + x], u, v};
    }
    }
}
