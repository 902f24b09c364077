// A Motion-JPEG frame through the Windows imaging component: from memory, to 24-bit BGR rows,
// turned bottom first into the snapshot file.
#include "JpegFrame.h"

#include "JpegFrameTables.h"
#include "framework/ComRef.h"

#include <wincodec.h>

HRESULT SnapFileFromJpegFrame(const uint8_t* frame, uint64_t length, SnapFileBytes& file) {
    file = SnapFileBytes();
    if (!frame || length == 0)
        return E_INVALIDARG;
    std::unique_ptr<uint8_t[]> withTables;
    uint64_t withTablesLength = 0;
    switch (AddStandardHuffmanTables(frame, length, withTables, withTablesLength)) {
    case JpegTablesResult::Added:
        frame = withTables.get();
        length = withTablesLength;
        break;
    case JpegTablesResult::OutOfMemory:
        return E_OUTOFMEMORY;
    default: // with its tables, or not a JPEG: the decoder has the last word
        break;
    }
    if (length > 0xFFFFFFFFull)
        return E_INVALIDARG;

    CComRef<IWICImagingFactory> factory;
    CComRef<IWICStream> stream;
    CComRef<IWICBitmapDecoder> decoder;
    CComRef<IWICBitmapFrameDecode> picture;
    CComRef<IWICFormatConverter> converter;
    HRESULT hr;
    if (FAILED(hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IWICImagingFactory, factory.ReceiveVoid())) ||
        FAILED(hr = factory->CreateStream(stream.Receive())) ||
        FAILED(hr = stream->InitializeFromMemory(const_cast<BYTE*>(frame),
                                                 static_cast<DWORD>(length))) ||
        FAILED(hr = factory->CreateDecoderFromStream(
                   stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Receive())) ||
        FAILED(hr = decoder->GetFrame(0, picture.Receive())) ||
        FAILED(hr = factory->CreateFormatConverter(converter.Receive())) ||
        FAILED(hr = converter->Initialize(picture.Get(), GUID_WICPixelFormat24bppBGR,
                                          WICBitmapDitherTypeNone, nullptr, 0,
                                          WICBitmapPaletteTypeCustom)))
        return hr;
    UINT width = 0, height = 0;
    if (FAILED(hr = converter->GetSize(&width, &height)))
        return hr;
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
    if (FAILED(hr = converter->CopyPixels(
                   nullptr, stride, static_cast<UINT>(decoded.PayloadLength()), decoded.Payload())))
        return hr;
    // The decoder gives the top row first; the file wants the bottom one first.
    ReverseRows(decoded.Payload(), stride, height);
    file = std::move(decoded);
    return S_OK;
}
