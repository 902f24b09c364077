// Media types and capabilities of the plain video device's formats.
#include "StreamMediaType.h"

#include <cstring>

namespace {

// The subtype of a four-character code, as the media subtypes of YUV formats are made.
GUID SubtypeOf(uint32_t fourCc) {
    return {fourCc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

GUID StreamSubtype(const StreamFormat& format) {
    return format.kind == StreamKind::Rgb24 ? MEDIASUBTYPE_RGB24
                                            : SubtypeOf(StreamCompression(format));
}

const VIDEOINFOHEADER* VideoInfo(const AM_MEDIA_TYPE& type) {
    if (!IsEqualGUID(type.formattype, FORMAT_VideoInfo) || !type.pbFormat ||
        type.cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

} // namespace

bool FillStreamMediaType(AM_MEDIA_TYPE& type, const StreamFormat& format) {
    std::memset(&type, 0, sizeof type);
    auto* info = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    if (!info)
        return false;
    std::memset(info, 0, sizeof *info);
    const uint32_t frameBytes = StreamFrameBytes(format);
    info->AvgTimePerFrame = STREAM_FRAME_TIME;
    info->dwBitRate = static_cast<DWORD>(frameBytes * 8ull * 30);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = format.width;
    info->bmiHeader.biHeight = format.height; // RGB rows bottom-up, as in a DIB
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = StreamBitCount(format);
    info->bmiHeader.biCompression = StreamCompression(format);
    info->bmiHeader.biSizeImage = frameBytes;
    type.majortype = MEDIATYPE_Video;
    type.subtype = StreamSubtype(format);
    type.bFixedSizeSamples = format.kind != StreamKind::Mjpg;
    type.bTemporalCompression = FALSE;
    type.lSampleSize = format.kind != StreamKind::Mjpg ? frameBytes : 0;
    type.formattype = FORMAT_VideoInfo;
    type.cbFormat = sizeof(VIDEOINFOHEADER);
    type.pbFormat = reinterpret_cast<BYTE*>(info);
    return true;
}

bool CopyStreamMediaType(AM_MEDIA_TYPE& copy, const AM_MEDIA_TYPE& type) {
    copy = type;
    copy.pUnk = nullptr;
    copy.pbFormat = nullptr;
    copy.cbFormat = 0;
    if (type.cbFormat && type.pbFormat) {
        copy.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(type.cbFormat));
        if (!copy.pbFormat)
            return false;
        std::memcpy(copy.pbFormat, type.pbFormat, type.cbFormat);
        copy.cbFormat = type.cbFormat;
    }
    return true;
}

bool FindStreamFormat(const AM_MEDIA_TYPE& type, const std::vector<StreamFormat>& offered,
                      StreamFormat& found) {
    const VIDEOINFOHEADER* info = VideoInfo(type);
    if (!info || !IsEqualGUID(type.majortype, MEDIATYPE_Video))
        return false;
    for (const StreamFormat& format : offered) {
        if (IsEqualGUID(type.subtype, StreamSubtype(format)) &&
            info->bmiHeader.biWidth == format.width && info->bmiHeader.biHeight == format.height) {
            found = format;
            return true;
        }
    }
    return false;
}

bool MediaTypeAllows(const AM_MEDIA_TYPE& type, const StreamFormat& format) {
    if (!IsEqualGUID(type.majortype, GUID_NULL) && !IsEqualGUID(type.majortype, MEDIATYPE_Video))
        return false;
    if (!IsEqualGUID(type.subtype, GUID_NULL) && !IsEqualGUID(type.subtype, StreamSubtype(format)))
        return false;
    if (IsEqualGUID(type.formattype, GUID_NULL) || !type.pbFormat)
        return true;
    const VIDEOINFOHEADER* info = VideoInfo(type);
    return info && info->bmiHeader.biWidth == format.width &&
           info->bmiHeader.biHeight == format.height;
}

void FillStreamCaps(VIDEO_STREAM_CONFIG_CAPS& caps, const StreamFormat& format) {
    std::memset(&caps, 0, sizeof caps);
    const SIZE size = {format.width, format.height};
    caps.guid = FORMAT_VideoInfo;
    caps.VideoStandard = 0;
    caps.InputSize = size;
    caps.MinCroppingSize = size;
    caps.MaxCroppingSize = size;
    caps.CropGranularityX = 1;
    caps.CropGranularityY = 1;
    caps.CropAlignX = 1;
    caps.CropAlignY = 1;
    caps.MinOutputSize = size;
    caps.MaxOutputSize = size;
    caps.OutputGranularityX = 0;
    caps.OutputGranularityY = 0;
    caps.MinFrameInterval = STREAM_FRAME_TIME;
    caps.MaxFrameInterval = STREAM_FRAME_TIME;
    const LONG bits = static_cast<LONG>(StreamFrameBytes(format) * 8ull * 30);
    caps.MinBitsPerSecond = bits;
    caps.MaxBitsPerSecond = bits;
}
