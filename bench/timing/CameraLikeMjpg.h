// A camera-like Motion-JPEG frame for the timings under Wine: made by the imaging component's
// encoder, its Huffman tables taken out as a camera sends it.
#pragma once

#include "bench/WebcamFrameJobs.h"
#include "framework/ComRef.h"

#include <wincodec.h>

#include <cstdint>
#include <vector>

// A camera-like picture (gradients and a little noise, 24-bit BGR, top row first) as the
// imaging component's JPEG, without its DHT segments.
inline std::vector<uint8_t> CameraLikeMjpgFrame(UINT w, UINT h) {
    std::vector<uint8_t> bgr = WebcamJobBytes(size_t{3} * w * h);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                uint8_t& b = bgr[3u * (y * w + x) + c];
                b = static_cast<uint8_t>((c == 0   ? x * 255 / w
                                          : c == 1 ? y * 255 / h
                                                   : 128) +
                                         b % 16);
            }
    CComRef<IWICImagingFactory> factory;
    CComRef<IWICBitmap> bitmap;
    CComRef<IStream> memory;
    CComRef<IWICBitmapEncoder> encoder;
    CComRef<IWICBitmapFrameEncode> frame;
    CComRef<IPropertyBag2> options;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.ReceiveVoid())) ||
        FAILED(factory->CreateBitmapFromMemory(w, h, GUID_WICPixelFormat24bppBGR, 3 * w,
                                               static_cast<UINT>(bgr.size()), bgr.data(),
                                               bitmap.Receive())) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Receive())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Receive())) ||
        FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Receive(), options.Receive())) ||
        FAILED(frame->Initialize(options.Get())) || FAILED(frame->SetSize(w, h)) ||
        FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(frame->WriteSource(bitmap.Get(), nullptr)) || FAILED(frame->Commit()) ||
        FAILED(encoder->Commit()))
        return {};
    HGLOBAL global = nullptr;
    STATSTG stat = {};
    if (FAILED(GetHGlobalFromStream(memory.Get(), &global)) ||
        FAILED(memory->Stat(&stat, STATFLAG_NONAME)))
        return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(global));
    const std::vector<uint8_t> jpeg(bytes, bytes + stat.cbSize.QuadPart);
    GlobalUnlock(global);
    // Every segment but DHT, up to the scan; then the scan as it is.
    std::vector<uint8_t> bare(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (jpeg[at + 1] != 0xC4)
            bare.insert(bare.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
        at += 2 + length;
    }
    bare.insert(bare.end(), jpeg.begin() + at, jpeg.end());
    return bare;
}
