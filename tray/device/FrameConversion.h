// A webcam frame in any layout but Motion-JPEG turned into the preview's 32-bit RGB picture.
#pragma once

#include "WebcamDeviceFormats.h"
#include "framework/VideoColour.h"

#include <cstdint>

// A picture as the preview draws it (a 32-bit top-down DIB): nHeight rows of nWidth pixels,
// row y starting nStride pixels after row y - 1 (nStride >= nWidth), each pixel a 32-bit
// 0x00RRGGBB (blue, green, red, 0 in memory). Row 0 is the top row. The same layout as the
// software effects' picture, so one buffer serves both.
struct FramePicture {
    uint32_t* pPixels = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    int nStride = 0;
};

// The YCbCr layouts are turned into RGB by BT.601 video range (framework/VideoColour.h, the
// viewer's constants) in fixed point: FRAME_COLOUR_BITS fraction bits, each channel rounded
// to nearest and held within 0..255. Chroma is taken nearest: every pixel uses the chroma
// sample of its own block (of two pixels side by side for YUY2, of 2 x 2 pixels for the
// planar layouts), without blending its neighbours. Thirteen bits keep the largest
// coefficient (2.018) within the 16 bits that SSE2's multiply-add takes.
constexpr int FRAME_COLOUR_BITS = 13;

// A coefficient in fixed point: the value times 2^FRAME_COLOUR_BITS, rounded to nearest.
constexpr int32_t FrameColourFixed(double value) {
    const double scaled = value * (1 << FRAME_COLOUR_BITS);
    return static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}
constexpr int32_t FRAME_LUMA_GAIN = FrameColourFixed(BT601_LUMA_GAIN);
constexpr int32_t FRAME_CR_TO_RED = FrameColourFixed(BT601_CR_TO_RED);
constexpr int32_t FRAME_CB_TO_GREEN = FrameColourFixed(BT601_CB_TO_GREEN);
constexpr int32_t FRAME_CR_TO_GREEN = FrameColourFixed(BT601_CR_TO_GREEN);
constexpr int32_t FRAME_CB_TO_BLUE = FrameColourFixed(BT601_CB_TO_BLUE);
constexpr int32_t FRAME_LUMA_OFFSET = static_cast<int32_t>(BT601_LUMA_OFFSET);
constexpr int32_t FRAME_CHROMA_OFFSET = static_cast<int32_t>(BT601_CHROMA_OFFSET);
constexpr int32_t FRAME_COLOUR_ROUNDING = 1 << (FRAME_COLOUR_BITS - 1);

// One pixel by the conversion's arithmetic: y, cb, cr as the frame holds them (0..255, the
// chroma offset not yet taken off). Both row paths give exactly this.
uint32_t FrameYCbCrToPixel(int y, int cb, int cr);

// The ways the YCbCr rows can be done; every one gives the same bytes.
enum class FrameConversionPath {
    Scalar, // plain C++
    Sse2,   // eight pixels at a time with SSE2 (x86 builds with SSE2 enabled)
};
bool FrameConversionPathAvailable(FrameConversionPath path);

// Fills the picture, which must be the format's size, from a frame of frameLength bytes in
// that format: YUY2, I420, YV12, NV12, RGB24 and RGB32, rows of the format's stride (padding
// skipped) top first or, with bBottomUp, bottom first; RGB32's fourth byte is not kept. The
// widest path this build has is used. False, writing nothing, when the format is MJPG or not
// usable (WebcamFormatUsable: odd sizes where the layout needs even ones, among others), the
// frame holds fewer bytes than its format's rows reach (WebcamFrameBytesNeeded), or the
// picture does not fit the format. Nothing outside the frame's bytes is read, nothing but the
// picture's pixels written (the padding of its rows stays as it is).
bool ConvertFrameToPicture(const WebcamFormat& format, const uint8_t* frame, uint64_t frameLength,
                           const FramePicture& picture);
// The same on a chosen path; false, writing nothing, when this build does not have it.
bool ConvertFrameToPictureWith(FrameConversionPath path, const WebcamFormat& format,
                               const uint8_t* frame, uint64_t frameLength,
                               const FramePicture& picture);
