// A webcam frame as the preview's picture: the frame checked, its rows walked top first, the
// RGB layouts repacked and the YCbCr ones converted row by row on the chosen path.
#include "FrameConversion.h"

#include "FrameConversionRows.h"
#include "WebcamDeviceSnapshot.h"

namespace {

uint8_t HeldChannel(int32_t sum) {
    // sum < 0 exactly when the shifted value is: testing first keeps the shift off negatives.
    if (sum < 0)
        return 0;
    const int32_t value = sum >> FRAME_COLOUR_BITS;
    return static_cast<uint8_t>(value > 255 ? 255 : value);
}

void ScalarYuy2(const uint8_t* row, uint32_t* out, int from, int width) {
    for (int x = from; x < width; x += 2) {
        const uint8_t* p = row + 2 * x;
        out[x] = FrameYCbCrToPixel(p[0], p[1], p[3]);
        out[x + 1] = FrameYCbCrToPixel(p[2], p[1], p[3]);
    }
}

void ScalarPlanar(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint32_t* out,
                  int from, int width) {
    for (int x = from; x < width; x += 2) {
        const int u = cb[x / 2], v = cr[x / 2];
        out[x] = FrameYCbCrToPixel(luma[x], u, v);
        out[x + 1] = FrameYCbCrToPixel(luma[x + 1], u, v);
    }
}

void ScalarNv12(const uint8_t* luma, const uint8_t* pairs, uint32_t* out, int from, int width) {
    for (int x = from; x < width; x += 2) {
        const int u = pairs[x], v = pairs[x + 1];
        out[x] = FrameYCbCrToPixel(luma[x], u, v);
        out[x + 1] = FrameYCbCrToPixel(luma[x + 1], u, v);
    }
}

const FrameRowFunctions& RowsFor(FrameConversionPath path) {
    return path == FrameConversionPath::Sse2 ? FRAME_ROWS_SSE2 : FRAME_ROWS_SCALAR;
}

// The frame's row that becomes picture row y.
uint64_t SourceRow(const WebcamFormat& format, uint32_t y) {
    return format.bBottomUp ? format.nHeight - 1 - y : y;
}

void ConvertRgb(const WebcamFormat& format, const uint8_t* frame, const FramePicture& picture) {
    const uint64_t stride = WebcamFrameStride(format);
    const bool rgb24 = format.subtype == WebcamSubtype::Rgb24;
    const int width = picture.nWidth;
    for (uint32_t y = 0; y < format.nHeight; ++y) {
        const uint8_t* in = frame + SourceRow(format, y) * stride;
        uint32_t* out = picture.pPixels + uint64_t{y} * static_cast<uint64_t>(picture.nStride);
        if (rgb24) {
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16;
        } else {
            for (int x = 0; x < width; ++x, in += 4)
                out[x] = uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16;
        }
    }
}

void ConvertYCbCr(const FrameRowFunctions& rows, const WebcamFormat& format, const uint8_t* frame,
                  const FramePicture& picture) {
    const uint64_t stride = WebcamFrameStride(format);
    const uint64_t height = format.nHeight;
    const int width = picture.nWidth;
    // The planar layouts' chroma planes: NV12's pairs a luma stride apart, I420's and YV12's
    // planes half a stride (the first Cb for I420, Cr for YV12).
    const uint8_t* chroma = frame + stride * height;
    const uint64_t halfStride = stride / 2;
    const uint8_t* second = chroma + halfStride * (height / 2);
    const bool yv12 = format.subtype == WebcamSubtype::Yv12;
    const uint8_t* cbPlane = yv12 ? second : chroma;
    const uint8_t* crPlane = yv12 ? chroma : second;
    for (uint32_t y = 0; y < format.nHeight; ++y) {
        const uint64_t from = SourceRow(format, y);
        const uint8_t* luma = frame + from * stride;
        uint32_t* out = picture.pPixels + uint64_t{y} * static_cast<uint64_t>(picture.nStride);
        switch (format.subtype) {
        case WebcamSubtype::Yuy2:
            rows.pYuy2(luma, out, 0, width);
            break;
        case WebcamSubtype::Nv12:
            rows.pNv12(luma, chroma + (from / 2) * stride, out, 0, width);
            break;
        default:
            rows.pPlanar(luma, cbPlane + (from / 2) * halfStride, crPlane + (from / 2) * halfStride,
                         out, 0, width);
            break;
        }
    }
}

bool PictureFits(const WebcamFormat& format, const FramePicture& picture) {
    return picture.pPixels && picture.nWidth > 0 && picture.nHeight > 0 &&
           static_cast<uint32_t>(picture.nWidth) == format.nWidth &&
           static_cast<uint32_t>(picture.nHeight) == format.nHeight &&
           picture.nStride >= picture.nWidth;
}

} // namespace

const FrameRowFunctions FRAME_ROWS_SCALAR = {ScalarYuy2, ScalarPlanar, ScalarNv12};

uint32_t FrameYCbCrToPixel(int y, int cb, int cr) {
    const int32_t luma = FRAME_LUMA_GAIN * (y - FRAME_LUMA_OFFSET) + FRAME_COLOUR_ROUNDING;
    const int32_t u = cb - FRAME_CHROMA_OFFSET;
    const int32_t v = cr - FRAME_CHROMA_OFFSET;
    const uint32_t red = HeldChannel(luma + FRAME_CR_TO_RED * v);
    const uint32_t green = HeldChannel(luma - FRAME_CB_TO_GREEN * u - FRAME_CR_TO_GREEN * v);
    const uint32_t blue = HeldChannel(luma + FRAME_CB_TO_BLUE * u);
    return red << 16 | green << 8 | blue;
}

bool FrameConversionPathAvailable(FrameConversionPath path) {
    return RowsFor(path).pYuy2 != nullptr;
}

bool ConvertFrameToPictureWith(FrameConversionPath path, const WebcamFormat& format,
                               const uint8_t* frame, uint64_t frameLength,
                               const FramePicture& picture) {
    if (!FrameConversionPathAvailable(path) || format.subtype == WebcamSubtype::Mjpg ||
        !WebcamFormatUsable(format) || !PictureFits(format, picture))
        return false;
    if (!frame || frameLength < WebcamFrameBytesNeeded(format))
        return false;
    // Every offset below lies within frameLength bytes, so within the address space.
    switch (format.subtype) {
    case WebcamSubtype::Rgb24:
    case WebcamSubtype::Rgb32:
        ConvertRgb(format, frame, picture);
        break;
    default:
        ConvertYCbCr(RowsFor(path), format, frame, picture);
        break;
    }
    return true;
}

bool ConvertFrameToPicture(const WebcamFormat& format, const uint8_t* frame, uint64_t frameLength,
                           const FramePicture& picture) {
    const FrameConversionPath path = FrameConversionPathAvailable(FrameConversionPath::Sse2)
                                         ? FrameConversionPath::Sse2
                                         : FrameConversionPath::Scalar;
    return ConvertFrameToPictureWith(path, format, frame, frameLength, picture);
}
