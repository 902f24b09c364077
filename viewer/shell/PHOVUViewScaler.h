// The view's own stretching copy: replication when magnifying, a box filter when reducing, and
// below 100 % the reduced picture kept from one repaint to the next.
#pragma once

#include "PHOVUViewGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>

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

// The picture reduced at one zoom step below 100 %, in the DIB order, made on the first
// drawing at that step and kept for the next ones, which copy their part of it instead of
// averaging the picture again. What Draw gives is ScalePictureToDib's at every zoom and for
// every rectangle: where nothing is kept (magnified, the reduced 100 %, over the budget, no
// memory, a rectangle reaching past the whole boxes) it is ScalePictureToDib itself.
class ReducedPicture {
public:
    // The most the reduced picture may take: a quarter of the picture's own bytes, which 50 %
    // needs at most and every smaller step less, and never more than LARGEST_BYTES.
    static constexpr size_t LARGEST_BYTES = size_t{64} << 20;
    static size_t Budget(int32_t pictureWidth, int32_t pictureHeight);
    // A lower limit of its own, in bytes (0: nothing is kept); the budget still applies.
    void SetLimit(size_t bytes);

    // As ScalePictureToDib(picture, zoom, rect, out, outStride).
    void Draw(const PixelSurface& picture, ZoomState zoom, const ViewRect& rect, uint32_t* out,
              int32_t outStride);
    // Lets the reduced picture go: the picture changed, or the view no longer needs it.
    void Drop();
    // Dropped unless it is the one of this zoom.
    void KeepOnlyFor(ZoomState zoom);

    // The zoom whose reduction is kept, and its size; 0 bytes when none is.
    bool IsKept() const { return m_pixels != nullptr; }
    ZoomState KeptZoom() const { return m_zoom; }
    size_t Bytes() const;

private:
    // The reduction of this picture at this zoom, made or refused once.
    bool Prepare(const PixelSurface& picture, ZoomState zoom);

    std::unique_ptr<uint32_t[]> m_pixels; // m_width x m_height view units, rows of m_width
    int32_t m_width = 0;
    int32_t m_height = 0;
    // What the reduction was made from, or refused for.
    bool m_tried = false;
    PixelSurface m_source;
    ZoomState m_zoom;
    size_t m_limit = SIZE_MAX;
};
