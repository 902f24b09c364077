// The image library of the viewer: picture files read (by their content, or as one named
// format), BMP and JPEG files written, through the Windows Imaging Component. It offers
// exactly what the document uses.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

struct IPropertyBag2;
struct IStream;

enum : uint32_t {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_TIF = 6,
};

// JPEG files are written at this quality (the encoder's ImageQuality, 0 to 1).
constexpr float CXIMAGE_JPEG_QUALITY = 0.9f;

class CxImage {
public:
    // Decodes the file as the given format. A file that cannot be decoded as that format
    // gives an image of width and height 0.
    CxImage(const char* filename, uint32_t imagetype);
    // Decodes the file by what its bytes are, whatever its name: any format the system has a
    // decoder for (BMP, JPEG, TIFF, PNG, GIF, ...), its first frame. What cannot be decoded
    // gives an image of width and height 0, and GetDecodeStatus says why.
    explicit CxImage(const char* filename);
    // An empty (black) image; only 24 bits per pixel is offered.
    CxImage(uint32_t width, uint32_t height, uint32_t bpp, uint32_t imagetype);
    ~CxImage();
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }
    bool IsValid() const { return m_pPixels != nullptr; }
    // Why a file gave no image: the status of the call that failed (a system error as
    // HRESULT_FROM_WIN32 when the file could not be read; WINCODEC_ERR_COMPONENTNOTFOUND when
    // no decoder knows its bytes; E_OUTOFMEMORY when its pixels cannot be held). S_OK for a
    // decoded image.
    HRESULT GetDecodeStatus() const { return m_hrDecode; }

    // Rows are counted from the bottom of the picture. Outside the picture: all zero.
    RGBQUAD GetPixelColor(long x, long y, bool bGetAlpha = true) const;
    // c is a colour reference 0x00BBGGRR. False outside the picture.
    bool SetPixelColor(long x, long y, COLORREF c);

    // Writes a 24-bit BMP (format 1) or a JPEG file (format 3).
    bool Save(const char* filename, uint32_t imagetype);
    // The same file's bytes, made in memory, so that the caller decides how they reach the
    // disk. S_OK or the failing call's status.
    HRESULT Encode(uint32_t imagetype, std::unique_ptr<uint8_t[]>& bytes, size_t& size);

    // Sets the JPEG quality on an encoder's frame options; exposed for tests.
    static HRESULT SetJpegQuality(IPropertyBag2* options, float quality);

private:
    // container null: the decoder that knows the bytes.
    HRESULT Decode(const char* filename, const GUID* container);
    bool Allocate(uint32_t width, uint32_t height);
    HRESULT EncodeTo(IStream* target, uint32_t imagetype);

    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    HRESULT m_hrDecode = S_OK;
    // 32-bit BGRA, rows top-down, as WIC hands them over.
    std::unique_ptr<uint8_t[]> m_pPixels;
};
