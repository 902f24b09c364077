// The view's own stretching copy: replication when magnifying, a box filter when reducing.
#pragma once

#include "PHOVUViewGeometry.h"

#include <cstddef>
#include <cstdint>

// 0x00BBGGRR picture pixels into the 32-bit DIB pixel order (blue in the low byte).
void PictureRowToDib(const uint32_t* picture, uint32_t* dib, size_t count);

// A 32-bit top-down pixel surface: rows of `stride` pixels.
struct PixelSurface {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// The view rectangle a part of the picture covers: PictureToView of its two corners.
struct ViewRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};
ViewRect ViewRectOfPart(ZoomState zoom, const PicturePart& part);

// Fills `out` (rect.Width() x rect.Height() pixels, rows of outStride) with the view units of
// `rect`: under magnification each picture pixel becomes an f x f block; under reduction each
// view unit is the rounded mean of the f x f picture pixels it stands for (the part of that
// box inside the picture). Works in the DIB pixel order; the channels are averaged alike.
void ScalePictureToView(const PixelSurface& picture, ZoomState zoom, const ViewRect& rect,
                        uint32_t* out, int32_t outStride);
// The same from a surface of picture pixels (0x00BBGGRR, the document's order) into the DIB
// order, as PictureRowToDib and then ScalePictureToView would give.
void ScalePictureToDib(const PixelSurface& picture, ZoomState zoom, const ViewRect& rect,
                       uint32_t* out, int32_t outStride);
