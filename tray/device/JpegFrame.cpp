// A Motion-JPEG frame through the Windows imaging component: from memory, converted to 24-bit
// BGR rows turned bottom first into the snapshot file, or to 32-bit BGR pixels for the preview.
#include "JpegFrame.h"

#include "JpegFrameTables.h"
#include "framework/ComRef.h"

#include <wincodec.h>

#include <new>

namespace {

// A frame on its way through the imaging component: everything the converter reads from held
// until the pixels are copied (the frame with the standard Huffman tables, when it had none,
// and the objects over it).
struct JpegDecoding {
    std::unique_ptr<uint8_t[]> withTables;
    CComRef<IWICImagingFactory> factory;
    CComRef<IWICStream> stream;
    CComRef<IWICBitmapDecoder> decoder;
    CComRef<IWICBitmapFrameDecode> picture;
    CComRef<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
};

// The frame decoded and converted to this pixel format, ready for CopyPixels, with its size.
HRESULT DecodeJpegFrame(const uint8_t* frame, uint64_t length, REFWICPixelFormatGUID format,
                        JpegDecoding& d) {
    if (!frame || length == 0)
        return E_INVALIDARG;
    uint64_t withTablesLength = 0;
    switch (AddStandardHuffmanTables(frame, length, d.withTables, withTablesLength)) {
    case JpegTablesResult::Added:
        frame = d.withTables.get();
        length = withTablesLength;
        break;
    case JpegTablesResult::OutOfMemory:
        return E_OUTOFMEMORY;
    default: // with its tables, or not a JPEG: the decoder has the last word
        break;
    }
    if (length > 0xFFFFFFFFull)
        return E_INVALIDARG;
    HRESULT hr;
    if (FAILED(hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IWICImagingFactory, d.factory.ReceiveVoid())) ||
        FAILED(hr = d.factory->CreateStream(d.stream.Receive())) ||
        FAILED(hr = d.stream->InitializeFromMemory(const_cast<BYTE*>(frame),
                                                   static_cast<DWORD>(length))) ||
        FAILED(hr = d.factory->CreateDecoderFromStream(
                   d.stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, d.decoder.Receive())) ||
        FAILED(hr = d.decoder->GetFrame(0, d.picture.Receive())) ||
        FAILED(hr = d.factory->CreateFormatConverter(d.converter.Receive())) ||
        FAILED(hr = d.converter->Initialize(d.picture.Get(), format, WICBitmapDitherTypeNone,
                                            nullptr, 0, WICBitmapPaletteTypeCustom)) ||
        FAILED(hr = d.converter->GetSize(&d.width, &d.height)))
        return hr;
    return S_OK;
}

} // namespace

HRESULT SnapFileFromJpegFrame(const uint8_t* frame, uint64_t length, SnapFileBytes& file) {
    file = SnapFileBytes();
    JpegDecoding d;
    HRESULT hr = DecodeJpegFrame(frame, length, GUID_WICPixelFormat24bppBGR, d);
    if (FAILED(hr))
        return hr;
    const UINT width = d.width, height = d.height;
    SnapFileBytes decoded;
    switch (AllocateSnapFile(SNAP_LAYOUT_BGR24, width, height, decoded)) {
    case SnapFrameResult::Ok:
        break;
    case SnapFrameResult::OutOfMemory:
        return E_OUTOFMEMORY;
    default:
        return E_INVALIDARG;
    }
    // The payload's length fits 32 bits (AllocateSnapFile checks it), and so do its rows.
    const UINT stride = 3 * width;
    if (FAILED(hr = d.converter->CopyPixels(
                   nullptr, stride, static_cast<UINT>(decoded.PayloadLength()), decoded.Payload())))
        return hr;
    // The decoder gives the top row first; the file wants the bottom one first.
    ReverseRows(decoded.Payload(), stride, height);
    file = std::move(decoded);
    return S_OK;
}

HRESULT PictureFromJpegFrame(const uint8_t* frame, uint64_t length, std::vector<uint32_t>& pixels,
                             uint32_t& width, uint32_t& height) {
    pixels.clear();
    width = height = 0;
    JpegDecoding d;
    HRESULT hr = DecodeJpegFrame(frame, length, GUID_WICPixelFormat32bppBGR, d);
    if (FAILED(hr))
        return hr;
    const UINT w = d.width, h = d.height;
    const uint64_t count = uint64_t{w} * h;
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF || 4 * count > 0xFFFFFFFFull ||
        count > SIZE_MAX / 4)
        return E_INVALIDARG;
    std::vector<uint32_t> decoded;
    try {
        decoded.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (FAILED(hr = d.converter->CopyPixels(nullptr, 4 * w, static_cast<UINT>(4 * count),
                                            reinterpret_cast<BYTE*>(decoded.data()))))
        return hr;
    // 32bppBGR leaves the fourth byte undefined; the picture's is 0.
    for (uint32_t& pixel : decoded)
        pixel &= 0x00FFFFFF;
    pixels = std::move(decoded);
    width = w;
    height = h;
    return S_OK;
}
