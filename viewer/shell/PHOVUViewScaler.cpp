// Scaling the picture onto view units without the platform's stretching modes, which
// interpolate between neighbours instead of replicating or averaging.
#include "PHOVUViewScaler.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Fills a rectangle of view units with picture pixels, repeating each pixel when magnifying and
// averaging boxes of pixels when reducing. A template flag selects whether the output keeps the
// picture's channel order or takes the DIB's. ReducedPicture holds the whole picture reduced for
// one zoom, so that repaints at that zoom copy rows instead of averaging again. Its Draw falls
// back to direct scaling when no reduction can be kept or the rectangle reaches outside it.
ViewRect ViewRectOfPart(ZoomState zoom, const PicturePart& part) {
    const ViewPoint topLeft = PictureToView(zoom, {part.x1, part.y1});
    // The exclusive end truncates too, which drops an incomplete box: 401 columns at 1/4 end at
    // view unit 100.
    const ViewPoint bottomRight = PictureToView(zoom, {part.xe, part.ye});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

namespace {

// Red and blue change places between the picture's order and the DIB's; green stays.
inline uint32_t SwapRedBlue(uint32_t pixel) {
    // The top byte comes out as 0: 0x00112233 becomes 0x00332211.
    return (pixel & 0x0000FF00u) | (pixel & 0xFFu) << 16 | (pixel >> 16 & 0xFFu);
}

} // namespace

void PictureRowToDib(const uint32_t* picture, uint32_t* dib, size_t count) {
    for (size_t i = 0; i < count; ++i)
        dib[i] = SwapRedBlue(picture[i]);
}

namespace {

// kToDib: the source is in the picture's order and the output in the DIB's. The channels are
// scaled alike, so swapping them before or after scaling gives the same result.
template <bool kToDib>
void Magnify(const PixelSurface& picture, int32_t f, const ViewRect& rect, uint32_t* out,
             int32_t outStride) {
    const int32_t width = rect.Width();
    for (int32_t v = 0; v < rect.Height(); ++v) {
        uint32_t* outRow = out + static_cast<ptrdiff_t>(v) * outStride;
        const int32_t viewY = rect.top + v;
        // Rows of one block repeat the row above.
        if (v > 0 && viewY % f != 0) {
            // The first output row has no row above it and is computed even in mid-block: with f =
            // 3 and top = 4, view row 4 is computed, 5 copied and 6 computed again from picture
            // row 2.
            std::memcpy(outRow, outRow - outStride, static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        // View rows outside the picture repeat its nearest edge row.
        const int32_t sourceY = std::clamp(viewY / f, 0, picture.height - 1);
        const uint32_t* sourceRow =
            picture.pixels + static_cast<ptrdiff_t>(sourceY) * picture.stride;
        // At 100 % a row lying inside the picture is one unbroken run; any other goes through the
        // loop below, which clamps each column.
        if (f == 1 && rect.left >= 0 && rect.left + width <= picture.width) {
            if (kToDib)
                PictureRowToDib(sourceRow + rect.left, outRow, static_cast<size_t>(width));
            else
                std::memcpy(outRow, sourceRow + rect.left,
                            static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        for (int32_t u = 0; u < width; ++u) {
            const int32_t sourceX = std::clamp((rect.left + u) / f, 0, picture.width - 1);
            outRow[u] = kToDib ? SwapRedBlue(sourceRow[sourceX]) : sourceRow[sourceX];
        }
    }
}

// Adds up the source one row at a time for all output columns, then divides. Boxes are clipped to
// the picture, and only the pixels really added are counted, so a cut box at the edge is not
// darkened.
template <bool kToDib>
void Reduce(const PixelSurface& picture, int32_t f, const ViewRect& rect, uint32_t* out,
            int32_t outStride) {
    const int32_t width = rect.Width();
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
    std::vector<uint32_t> counts(static_cast<size_t>(width));
    for (int32_t v = 0; v < rect.Height(); ++v) {
        std::fill(sums.begin(), sums.end(), 0u);
        std::fill(counts.begin(), counts.end(), 0u);
        // With f = 4, view row 2 covers picture rows 8 to 11, or just 8 and 9 when the picture is
        // 10 rows high.
        const int32_t rowBegin = std::max((rect.top + v) * f, 0);
        const int32_t rowEnd = std::min((rect.top + v + 1) * f, picture.height);
        for (int32_t y = rowBegin; y < rowEnd; ++y) {
            const uint32_t* sourceRow = picture.pixels + static_cast<ptrdiff_t>(y) * picture.stride;
            for (int32_t u = 0; u < width; ++u) {
                const int32_t columnBegin = std::max((rect.left + u) * f, 0);
                const int32_t columnEnd = std::min((rect.left + u + 1) * f, picture.width);
                uint32_t* sum = &sums[static_cast<size_t>(u) * 3];
                for (int32_t x = columnBegin; x < columnEnd; ++x) {
                    const uint32_t pixel = sourceRow[x];
                    sum[0] += pixel & 0xFF;
                    sum[1] += pixel >> 8 & 0xFF;
                    sum[2] += pixel >> 16 & 0xFF;
                }
                // A box wholly beyond the picture has its end before its beginning; the negative
                // difference would wrap in the unsigned count.
                if (columnEnd > columnBegin)
                    counts[u] += static_cast<uint32_t>(columnEnd - columnBegin);
            }
        }
        uint32_t* outRow = out + static_cast<ptrdiff_t>(v) * outStride;
        for (int32_t u = 0; u < width; ++u) {
            const uint32_t count = counts[u];
            // A view unit without a picture pixel becomes 0, which also keeps the division below
            // from a zero count.
            if (count == 0) {
                outRow[u] = 0;
                continue;
            }
            const uint32_t* sum = &sums[static_cast<size_t>(u) * 3];
            // Half the count rounds to nearest: a sum of 10 over 4 pixels gives 3.
            const uint32_t c0 = (sum[0] + count / 2) / count;
            const uint32_t c1 = (sum[1] + count / 2) / count;
            const uint32_t c2 = (sum[2] + count / 2) / count;
            outRow[u] = kToDib ? c2 | c1 << 8 | c0 << 16 : c0 | c1 << 8 | c2 << 16;
        }
    }
}

template <bool kToDib>
void Scale(const PixelSurface& picture, ZoomState zoom, const ViewRect& rect, uint32_t* out,
           int32_t outStride) {
    // Both scalers rely on this test: an empty picture would give the clamps an upper bound of -1,
    // and a negative width would turn into a huge size.
    if (rect.Width() <= 0 || rect.Height() <= 0 || picture.width <= 0 || picture.height <= 0)
        return;
    const int32_t f = zoom.factor == 0 ? 1 : zoom.factor;
    if (zoom.mode == ZOOM_MAGNIFY)
        Magnify<kToDib>(picture, f, rect, out, outStride);
    else
        Reduce<kToDib>(picture, f, rect, out, outStride);
}

} // namespace

// `outStride` counts pixels, not bytes, and may exceed the rectangle's width; the rest of each
// output row is left as it was.
void ScalePictureToView(const PixelSurface& picture, ZoomState zoom, const ViewRect& rect,
                        uint32_t* out, int32_t outStride) {
    Scale<false>(picture, zoom, rect, out, outStride);
}

void ScalePictureToDib(const PixelSurface& picture, ZoomState zoom, const ViewRect& rect,
                       uint32_t* out, int32_t outStride) {
    Scale<true>(picture, zoom, rect, out, outStride);
}

// A quarter of the picture's own bytes, up to the fixed cap. A 1000 x 800 picture gets 800,000
// bytes, exactly what its 500 x 400 reduction needs.
size_t ReducedPicture::Budget(int32_t pictureWidth, int32_t pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return 0;
    const uint64_t quarter = static_cast<uint64_t>(pictureWidth) *
                             static_cast<uint64_t>(pictureHeight) * sizeof(uint32_t) / 4;
    return static_cast<size_t>(std::min<uint64_t>(quarter, LARGEST_BYTES));
}

// Dropping also forgets a refused attempt, so the next drawing is measured against the new limit.
void ReducedPicture::SetLimit(size_t bytes) {
    m_limit = bytes;
    Drop();
}

size_t ReducedPicture::Bytes() const {
    return m_pixels
               ? static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * sizeof(uint32_t)
               : 0;
}

void ReducedPicture::Drop() {
    m_pixels.reset();
    m_width = 0;
    m_height = 0;
    m_tried = false;
    m_source = {};
    m_zoom = {};
}

// Needed when the zoom moves to magnifying: Draw then never reaches Prepare, and the old reduction
// would keep its memory.
void ReducedPicture::KeepOnlyFor(ZoomState zoom) {
    if (m_tried && m_zoom != zoom)
        Drop();
}

bool ReducedPicture::Prepare(const PixelSurface& picture, ZoomState zoom) {
    // The picture is recognised by address and layout, not by content, so pixels changed in place
    // need a Drop first. A failed attempt is remembered as well, and repaints do not try it again.
    if (m_tried && m_zoom == zoom && m_source.pixels == picture.pixels &&
        m_source.width == picture.width && m_source.height == picture.height &&
        m_source.stride == picture.stride)
        return m_pixels != nullptr;
    // The old pixels are freed before new ones are allocated, and the key is set afterwards
    // because Drop clears it.
    Drop();
    m_tried = true;
    m_source = picture;
    m_zoom = zoom;
    const int32_t f = zoom.factor == 0 ? 1 : zoom.factor;
    // Every view unit a drawing asks for is a whole f x f box: the visible part ends at the
    // picture's last whole box (VisiblePicturePart, ViewRectOfPart).
    const int32_t width = picture.width / f;
    const int32_t height = picture.height / f;
    if (width <= 0 || height <= 0)
        return false;
    const uint64_t bytes =
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(uint32_t);
    // Reduction by 1 is refused here, as it needs four times the budget; Draw then scales straight
    // from the picture.
    if (bytes > std::min(Budget(picture.width, picture.height), m_limit))
        return false;
    m_pixels.reset(new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]);
    if (!m_pixels)
        return false;
    // The size is set only once the pixels exist, so after a failure it stays 0 x 0.
    m_width = width;
    m_height = height;
    // Stored in the DIB's order already, so that Draw can copy rows unchanged.
    Reduce<true>(picture, f, {0, 0, width, height}, m_pixels.get(), width);
    return true;
}

void ReducedPicture::Draw(const PixelSurface& picture, ZoomState zoom, const ViewRect& rect,
                          uint32_t* out, int32_t outStride) {
    if (rect.Width() <= 0 || rect.Height() <= 0 || picture.width <= 0 || picture.height <= 0)
        return;
    // The order matters: magnifying never builds a reduction, and the bounds are compared only
    // after Prepare has set the size for this picture and zoom.
    if (zoom.mode != ZOOM_REDUCE || !Prepare(picture, zoom) || rect.left < 0 || rect.top < 0 ||
        rect.right > m_width || rect.bottom > m_height) {
        ScalePictureToDib(picture, zoom, rect, out, outStride);
        return;
    }
    // View coordinates index the reduction directly: left 30 and top 20 in a width of 500 start at
    // pixel 10,030.
    for (int32_t v = 0; v < rect.Height(); ++v)
        std::memcpy(out + static_cast<ptrdiff_t>(v) * outStride,
                    m_pixels.get() + static_cast<ptrdiff_t>(rect.top + v) * m_width + rect.left,
                    static_cast<size_t>(rect.Width()) * sizeof(uint32_t));
}
