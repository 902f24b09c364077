// WIC behind the image library's few calls: decode by format, pixels, encode BMP or JPEG.
#include "ImageLibrary.h"

#include "framework/ComRef.h"
#include "framework/DynamicCalls.h"
#include "framework/Handles.h"
#include "framework/String.h"

#include <wincodec.h>

#include <cstring>
#include <new>

namespace {

// Null stands for an unsupported code. Decode reads a null container as "any format", so a caller
// with a code from outside has to test for null first.
const GUID* ContainerFor(uint32_t imagetype) {
    switch (imagetype) {
    case CXIMAGE_FORMAT_BMP:
        return &GUID_ContainerFormatBmp;
    case CXIMAGE_FORMAT_JPG:
        return &GUID_ContainerFormatJpeg;
    case CXIMAGE_FORMAT_TIF:
        return &GUID_ContainerFormatTiff;
    default:
        return nullptr;
    }
}

// COM, and WIC through it, is loaded when a picture file is first read or written: the viewer
// started for a snapshot needs none of it.
const Ole32Calls& Com() {
    return Ole32();
}

// COM for the length of one library call: the viewer may or may not have started it.
ComApartment LibraryApartment() {
    return ComApartment(Com().CoInitialize, Com().CoUninitialize);
}

// The result code is dropped: a failure shows only as an invalid reference, which each caller must
// test before use.
CComRef<IWICImagingFactory> CreateFactory() {
    CComRef<IWICImagingFactory> factory;
    if (Com().CoCreateInstance)
        Com().CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWICImagingFactory, factory.ReceiveVoid());
    return factory;
}

} // namespace

CxImage::CxImage(const char* filename, uint32_t imagetype) {
    // An unknown code must stop here; passed on as null it would let Decode accept every format
    // WIC can read.
    const GUID* container = ContainerFor(imagetype);
    // The decoder of the named format only: a file of another kind is not decoded.
    m_hrDecode = container ? Decode(filename, container) : E_INVALIDARG;
}

// With no container named, WIC chooses the decoder from the content of the stream, whatever the
// file's extension.
CxImage::CxImage(const char* filename) {
    m_hrDecode = Decode(filename, nullptr);
}

HRESULT CxImage::Decode(const char* filename, const GUID* container) {
    // Declared before the COM references on purpose: locals are destroyed in reverse order, so the
    // interfaces are released before the apartment ends.
    const ComApartment com = LibraryApartment();
    if (!filename)
        return E_INVALIDARG;
    const std::wstring path = WideFromAnsi(filename);
    CComRef<IWICImagingFactory> factory = CreateFactory();
    if (!factory.IsValid())
        return REGDB_E_CLASSNOTREG;
    CComRef<IWICStream> stream;
    CComRef<IWICBitmapDecoder> decoder;
    CComRef<IWICBitmapFrameDecode> frame;
    CComRef<IWICFormatConverter> converter;
    HRESULT hr;
    if (FAILED(hr = factory->CreateStream(stream.Receive())) ||
        FAILED(hr = stream->InitializeFromFilename(path.c_str(), GENERIC_READ)))
        return hr;
    if (container) {
        if (FAILED(hr = factory->CreateDecoder(*container, nullptr, decoder.Receive())) ||
            FAILED(hr = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)))
            return hr;
    } else if (FAILED(hr = factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                            WICDecodeMetadataCacheOnDemand,
                                                            decoder.Receive()))) {
        return hr;
    }
    // Only the first frame is read, so a TIFF of several pages gives its first page. Whatever the
    // source format, the converter delivers 32-bit BGRA, the four-byte layout that the pixel
    // methods and EncodeTo count on.
    if (FAILED(hr = decoder->GetFrame(0, frame.Receive())) ||
        FAILED(hr = factory->CreateFormatConverter(converter.Receive())) ||
        FAILED(hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                          WICBitmapDitherTypeNone, nullptr, 0,
                                          WICBitmapPaletteTypeCustom)))
        return hr;
    UINT width = 0, height = 0;
    if (FAILED(hr = converter->GetSize(&width, &height)))
        return hr;
    // Computed in 64 bits so that the size check below sees the true product: 40000 x 30000 gives
    // a stride of 160000 and 4800000000 bytes, which is refused.
    const uint64_t stride = 4ull * width;
    // The rows are handed over in one call, whose size is 32-bit, into one block of memory.
    if (stride * height > 0xFFFFFFFFull || !Allocate(width, height))
        return E_OUTOFMEMORY;
    if (FAILED(hr = converter->CopyPixels(nullptr, static_cast<UINT>(stride),
                                          static_cast<UINT>(stride * height), m_pPixels.get()))) {
        // Allocate has already set the size and zeroed the block, so both are undone together;
        // otherwise a failed decode would pass for a blank picture.
        m_pPixels.reset();
        m_nWidth = m_nHeight = 0;
        return hr;
    }
    return S_OK;
}

// Only a depth of 24 creates a picture, though each pixel still takes four bytes in memory. With
// another depth, or when memory runs out, no pixels are allocated here and the constructor reports
// nothing.
CxImage::CxImage(uint32_t width, uint32_t height, uint32_t bpp, uint32_t /*imagetype*/) {
    if (bpp == 24)
        Allocate(width, height);
}

CxImage::~CxImage() = default;

bool CxImage::Allocate(uint32_t width, uint32_t height) {
    const uint64_t bytes = 4ull * width * height;
    // No object may be larger than PTRDIFF_MAX bytes.
    if (bytes > static_cast<uint64_t>(PTRDIFF_MAX))
        return false;
    // An empty picture still gets one byte, so a non-null pointer means that allocation succeeded;
    // Save and Encode therefore test width and height as well.
    uint8_t* pixels = new (std::nothrow) uint8_t[bytes == 0 ? 1 : static_cast<size_t>(bytes)];
    if (!pixels)
        return false;
    std::memset(pixels, 0, static_cast<size_t>(bytes));
    // The members change only once the new block exists, so a failed allocation leaves the object
    // as it was.
    m_pPixels.reset(pixels);
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool bGetAlpha) const {
    RGBQUAD colour = {0, 0, 0, 0};
    if (!m_pPixels || x < 0 || y < 0 || static_cast<uint32_t>(x) >= m_nWidth ||
        static_cast<uint32_t>(y) >= m_nHeight)
        return colour;
    // Rows are stored from the top down, but y counts from the bottom. In a 640x480 picture, y = 0
    // is stored row 479, so pixel (1, 0) starts at byte (479 * 640 + 1) * 4 = 1226244.
    // SetPixelColor must use the same formula.
    const uint8_t* p =
        m_pPixels.get() + (static_cast<size_t>(m_nHeight - 1 - y) * m_nWidth + x) * 4;
    colour.rgbBlue = p[0];
    colour.rgbGreen = p[1];
    colour.rgbRed = p[2];
    colour.rgbReserved = bGetAlpha ? p[3] : 0;
    return colour;
}

bool CxImage::SetPixelColor(long x, long y, COLORREF c) {
    if (!m_pPixels || x < 0 || y < 0 || static_cast<uint32_t>(x) >= m_nWidth ||
        static_cast<uint32_t>(y) >= m_nHeight)
        return false;
    uint8_t* p = m_pPixels.get() + (static_cast<size_t>(m_nHeight - 1 - y) * m_nWidth + x) * 4;
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
    // A COLORREF has no alpha, so the pixel is made opaque; pixels never set since Allocate keep
    // alpha 0.
    p[3] = 0xFF;
    return true;
}

// The option counts only if it is written before the frame is initialized with the same property
// bag. WIC expects ImageQuality as a VT_R4 between 0 and 1.
HRESULT CxImage::SetJpegQuality(IPropertyBag2* options, float quality) {
    if (!options)
        return E_POINTER;
    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value = {};
    value.vt = VT_R4;
    value.fltVal = quality;
    return options->Write(1, &option, &value);
}

// Format and picture are checked before the stream is opened for writing, so a refused call does
// not touch the file. TIFF can be read but not written.
bool CxImage::Save(const char* filename, uint32_t imagetype) {
    if (imagetype != CXIMAGE_FORMAT_BMP && imagetype != CXIMAGE_FORMAT_JPG)
        return false;
    if (!m_pPixels || m_nWidth == 0 || m_nHeight == 0)
        return false;
    const ComApartment com = LibraryApartment();
    if (!filename)
        return false;
    const std::wstring path = WideFromAnsi(filename);
    CComRef<IWICImagingFactory> factory = CreateFactory();
    if (!factory.IsValid())
        return false;
    CComRef<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.Receive())) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
        return false;
    return SUCCEEDED(EncodeTo(stream.Get(), imagetype));
}

// The outputs are cleared first and filled only at the very end, so on every failure the caller
// holds no bytes and a size of 0.
HRESULT CxImage::Encode(uint32_t imagetype, std::unique_ptr<uint8_t[]>& bytes, size_t& size) {
    bytes.reset();
    size = 0;
    if (imagetype != CXIMAGE_FORMAT_BMP && imagetype != CXIMAGE_FORMAT_JPG)
        return E_INVALIDARG;
    if (!m_pPixels || m_nWidth == 0 || m_nHeight == 0)
        return E_INVALIDARG;
    const ComApartment com = LibraryApartment();
    if (!Com().CreateStreamOnHGlobal)
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    CComRef<IStream> memory;
    // With a null handle the stream allocates its own memory, and TRUE frees that memory with the
    // stream. The result must therefore be copied out before this function returns.
    HRESULT hr = Com().CreateStreamOnHGlobal(nullptr, TRUE, memory.Receive());
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = EncodeTo(memory.Get(), imagetype)))
        return hr;
    STATSTG status = {};
    if (FAILED(hr = memory->Stat(&status, STATFLAG_NONAME)))
        return hr;
    // The stream reports a 64-bit size, which may not fit size_t in a 32-bit build.
    if (status.cbSize.QuadPart > SIZE_MAX)
        return E_OUTOFMEMORY;
    const size_t length = static_cast<size_t>(status.cbSize.QuadPart);
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[length == 0 ? 1 : length]);
    if (!copy)
        return E_OUTOFMEMORY;
    // Encoding moves the stream's position, so it is set back to the start before reading.
    const LARGE_INTEGER start = {};
    ULONG read = 0;
    if (FAILED(hr = memory->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(hr = memory->Read(copy.get(), static_cast<ULONG>(length), &read)))
        return hr;
    // A short read counts as a failure, so a truncated picture is never handed out.
    if (read != length)
        return E_FAIL;
    bytes = std::move(copy);
    size = length;
    return S_OK;
}

// Shared by Save and Encode, which differ only in the target stream. It opens no apartment of its
// own, so the caller must hold one for the whole call, and must have checked that pixels exist and
// that the format is BMP or JPEG.
HRESULT CxImage::EncodeTo(IStream* target, uint32_t imagetype) {
    CComRef<IWICImagingFactory> factory = CreateFactory();
    if (!factory.IsValid())
        return REGDB_E_CLASSNOTREG;

    // The picture as 24-bit BGR rows, the form both files are meant to hold.
    const uint64_t stride = (3ull * m_nWidth + 3) & ~3ull;
    // The stride is rounded up to a multiple of four: a width of 5 needs 15 bytes and gets 16. The
    // total must fit 32 bits because WIC takes the buffer size as a UINT.
    if (stride * m_nHeight > 0xFFFFFFFFull)
        return E_OUTOFMEMORY;
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[stride * m_nHeight]);
    if (!rows)
        return E_OUTOFMEMORY;
    // Drops the alpha byte of each pixel. Both buffers run from the top down, so the rows are not
    // flipped here.
    for (uint32_t y = 0; y < m_nHeight; ++y) {
        const uint8_t* from = m_pPixels.get() + static_cast<size_t>(y) * m_nWidth * 4;
        uint8_t* to = rows.get() + y * stride;
        for (uint32_t x = 0; x < m_nWidth; ++x) {
            to[3 * x] = from[4 * x];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x + 2];
        }
    }
    HRESULT hr;
    CComRef<IWICBitmap> bitmap;
    if (FAILED(hr = factory->CreateBitmapFromMemory(
                   m_nWidth, m_nHeight, GUID_WICPixelFormat24bppBGR, static_cast<UINT>(stride),
                   static_cast<UINT>(stride * m_nHeight), rows.get(), bitmap.Receive())))
        return hr;

    CComRef<IWICBitmapEncoder> encoder;
    CComRef<IWICBitmapFrameEncode> frame;
    CComRef<IPropertyBag2> options;
    // The container pointer is dereferenced untested, which relies on the callers having refused
    // other formats.
    if (FAILED(hr = factory->CreateEncoder(*ContainerFor(imagetype), nullptr, encoder.Receive())) ||
        FAILED(hr = encoder->Initialize(target, WICBitmapEncoderNoCache)) ||
        FAILED(hr = encoder->CreateNewFrame(frame.Receive(), options.Receive())))
        return hr;
    // Must come before the frame's Initialize, which takes the options. The result is ignored: if
    // the quality cannot be set, encoding goes on without it.
    if (imagetype == CXIMAGE_FORMAT_JPG)
        SetJpegQuality(options.Get(), CXIMAGE_JPEG_QUALITY);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(hr = frame->Initialize(options.Get())) ||
        FAILED(hr = frame->SetSize(m_nWidth, m_nHeight)) ||
        FAILED(hr = frame->SetPixelFormat(&format)))
        return hr;
    // The encoder may settle on another pixel format than the one asked for: hand it that.
    CComRef<IWICBitmapSource> source = bitmap;
    if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        CComRef<IWICFormatConverter> converter;
        if (FAILED(hr = factory->CreateFormatConverter(converter.Receive())) ||
            FAILED(hr = converter->Initialize(bitmap.Get(), format, WICBitmapDitherTypeNone,
                                              nullptr, 0, WICBitmapPaletteTypeCustom)))
            return hr;
        // The converter variable ends with this block; source keeps the object alive for
        // WriteSource.
        source = converter;
    }
    // The frame has to be committed before the encoder, whose own Commit completes the file and
    // gives the final result.
    if (FAILED(hr = frame->WriteSource(source.Get(), nullptr)) || FAILED(hr = frame->Commit()))
        return hr;
    return encoder->Commit();
}
