// Building and freeing the pins' media type.
#include "VideoMediaType.h"

#include "framework/Handles.h"

#include <cstring>
#include <utility>

// Builds, releases and recognises the DirectShow media type for RGB24 video. FillVideoMediaType
// overwrites the type without freeing anything, so it must own nothing beforehand, and each filled
// type has to go through FreeMediaTypeContents later. A failed allocation leaves the type zeroed.
bool FillVideoMediaType(AM_MEDIA_TYPE& type, LONG width, LONG height) {
    std::memset(&type, 0, sizeof type);
    auto* format = static_cast<VIDEOINFOHEADER*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    if (!format)
        return false;
    std::memset(format, 0, sizeof *format);
    format->AvgTimePerFrame = 333333; // 30 pictures a second, in 100 ns units
    format->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format->bmiHeader.biWidth = width;
    format->bmiHeader.biHeight = height;
    format->bmiHeader.biPlanes = 1;
    format->bmiHeader.biBitCount = 24;
    format->bmiHeader.biCompression = BI_RGB;
    // Rows are padded to four bytes: a width of 641 needs 1923 bytes and takes 1924.
    format->bmiHeader.biSizeImage = static_cast<DWORD>(((width * 3 + 3) & ~3) * height);
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = format->bmiHeader.biSizeImage;
    type.formattype = FORMAT_VideoInfo;
    type.cbFormat = sizeof(VIDEOINFOHEADER);
    type.pbFormat = reinterpret_cast<BYTE*>(format);
    return true;
}

void FreeMediaTypeContents(AM_MEDIA_TYPE& type) {
    UniqueTaskMemory<BYTE>(std::exchange(type.pbFormat, nullptr)).Reset();
    type.cbFormat = 0;
    if (type.pUnk) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

// Only the three GUIDs are compared, so a type with another picture size matches too.
bool IsOurVideoMediaType(const AM_MEDIA_TYPE& type) {
    return IsEqualGUID(type.majortype, MEDIATYPE_Video) &&
           IsEqualGUID(type.subtype, MEDIASUBTYPE_RGB24) &&
           IsEqualGUID(type.formattype, FORMAT_VideoInfo);
}
