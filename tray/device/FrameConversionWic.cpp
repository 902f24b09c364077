// A webcam frame as the preview's picture: the format decides between the imaging component
// (Motion-JPEG) and the portable conversion, which both fill the same kind of picture.
#include "FrameConversionWic.h"

#include "tray/device/JpegFrame.h"
#include "tray/device/WebcamDeviceSnapshot.h"
#include "tray/device/WebcamSnapshot.h"

#include <new>

HRESULT PictureFromFrame(const WebcamFormat& format, const uint8_t* frame, uint64_t length,
                         std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
    pixels.clear();
    width = height = 0;
    if (format.subtype == WebcamSubtype::Mjpg)
        return PictureFromJpegFrame(frame, length, pixels, width, height);
    if (!WebcamFormatUsable(format) || !frame || length < WebcamFrameBytesNeeded(format))
        return E_INVALIDARG;
    const uint64_t count = uint64_t{format.nWidth} * format.nHeight;
    if (count > SIZE_MAX / sizeof(uint32_t))
        return E_OUTOFMEMORY;
    std::vector<uint32_t> converted;
    try {
        converted.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    FramePicture picture;
    picture.pPixels = converted.data();
    picture.nWidth = picture.nStride = static_cast<int>(format.nWidth);
    picture.nHeight = static_cast<int>(format.nHeight);
    if (!ConvertFrameToPicture(format, frame, length, picture))
        return E_INVALIDARG;
    pixels = std::move(converted);
    width = format.nWidth;
    height = format.nHeight;
    return S_OK;
}

HRESULT PictureFromGrabbedFrame(const GrabbedFrame& frame, std::vector<uint32_t>& pixels,
                                uint32_t& width, uint32_t& height) {
    return PictureFromFrame(DescribeCaptureFormat(frame.type), frame.bytes.data(),
                            frame.bytes.size(), pixels, width, height);
}
