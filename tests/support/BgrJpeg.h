// A JPEG made by the imaging component's own encoder from 24-bit BGR rows (top row first), for
// the tests and timings of Motion-JPEG frames. COM must be started on the calling thread.
#pragma once

#include "framework/ComRef.h"

#include <wincodec.h>

#include <cstdint>
#include <vector>

// The file's bytes; empty when the encoder fails.
inline std::vector<uint8_t> EncodeBgrJpeg(const std::vector<uint8_t>& bgr, UINT width,
                                          UINT height) {
    CComRef<IWICImagingFactory> factory;
    CComRef<IWICBitmap> bitmap;
    CComRef<IStream> memory;
    CComRef<IWICBitmapEncoder> encoder;
    CComRef<IWICBitmapFrameEncode> frame;
    CComRef<IPropertyBag2> options;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The chain stops at the first failure, so each call can count on the objects made before it.
    // The stride of 3 * width means rows without padding: a width of 5 gives 15 bytes a row, not
    // 16. SetPixelFormat may write back another format than the one asked for, hence the
    // comparison after it. The frame has to be committed before the encoder.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.ReceiveVoid())) ||
        FAILED(factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat24bppBGR,
                                               3 * width, static_cast<UINT>(bgr.size()),
                                               const_cast<BYTE*>(bgr.data()), bitmap.Receive())) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Receive())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Receive())) ||
        FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Receive(), options.Receive())) ||
        FAILED(frame->Initialize(options.Get())) || FAILED(frame->SetSize(width, height)) ||
        FAILED(frame->SetPixelFormat(&format)) ||
        !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) ||
        FAILED(frame->WriteSource(bitmap.Get(), nullptr)) || FAILED(frame->Commit()) ||
        FAILED(encoder->Commit()))
        return {};
    HGLOBAL global = nullptr;
    STATSTG stat = {};
    // The block behind the stream can be larger than what was written, so the file's length is
    // taken from the stream and not from GlobalSize.
    if (FAILED(GetHGlobalFromStream(memory.Get(), &global)) ||
        FAILED(memory->Stat(&stat, STATFLAG_NONAME)))
        return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(global));
    if (!bytes)
        return {};
    // Copied while the block is locked. The stream was created to free the block with itself, so
    // nothing here frees it and no pointer into it may outlive this function.
    std::vector<uint8_t> file(bytes, bytes + stat.cbSize.QuadPart);
    GlobalUnlock(global);
    return file;
}
