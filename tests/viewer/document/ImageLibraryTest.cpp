// The image library on real files through WIC: decoding by format or by content, rows from the
// bottom, alpha, failures as empty images, and BMP and JPEG written and read back.
#include "viewer/document/ImageLibrary.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "framework/String.h"

#include "support/TestFiles.h"
#include "tools/snaptool/BmpFile.h"

#include <gtest/gtest.h>
#include <wincodec.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Exercises the image library against real files, with COM held open by the fixture around each
// test body. Pictures come from three sources: a small BMP written by a helper, a TIFF written
// through WIC directly, and images filled pixel by pixel. They are then decoded, or saved and read
// back, and compared. The library counts rows from the bottom while PixelBuffer counts them from
// the top, so the comparisons between the two turn the row number round.
class ImageLibraryTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without COM.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(m_com.Result())); }

private:
    // As a member it is constructed before SetUp reads its result and destroyed after the test
    // body, so interface pointers local to a test are released first.
    ComApartment m_com;
};

// 4 x 3: top row red, middle row green, bottom row blue; the last column white.
PixelBuffer Stripes() {
    PixelBuffer picture;
    picture.Allocate(4, 3);
    // Indexed from the top: red is y = 0 here and y = 2 when the library reads the file.
    const uint32_t rows[] = {MakePixel(255, 0, 0), MakePixel(0, 255, 0), MakePixel(0, 0, 255)};
    for (uint16_t y = 0; y < 3; ++y)
        for (uint16_t x = 0; x < 4; ++x)
            picture.Set(x, y, x == 3 ? MakePixel(255, 255, 255) : rows[y]);
    return picture;
}

// Leaves rgbReserved out of the comparison, so tests that care about alpha check that byte
// separately.
bool SameColour(const RGBQUAD& q, uint8_t red, uint8_t green, uint8_t blue) {
    return q.rgbRed == red && q.rgbGreen == green && q.rgbBlue == blue;
}

// Writes a picture with WIC's own encoder in a pixel format of the test's choice.
bool EncodeWithWic(const std::string& path, const GUID& container, const GUID& pixelFormat,
                   UINT width, UINT height, UINT stride, std::vector<uint8_t>& pixels) {
    // These references are released on return, which closes the stream, so the caller can open the
    // path at once.
    CComRef<IWICImagingFactory> factory;
    CComRef<IWICStream> stream;
    CComRef<IWICBitmapEncoder> encoder;
    CComRef<IWICBitmapFrameEncode> frame;
    CComRef<IPropertyBag2> options;
    const std::wstring wide = WideFromAnsi(path.c_str());
    // SetPixelFormat may replace its argument with the nearest format the encoder supports. The
    // copy receives that answer, and comparing it with the request rejects a substitute under
    // which the pixel bytes would mean something else.
    WICPixelFormatGUID format = pixelFormat;
    // The chain stops at the first failure, so no step uses an object that an earlier step didn't
    // create. WIC also needs this order: the stream is opened before the encoder takes it, the
    // frame is set up before its pixels arrive, and the frame is committed before the encoder.
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory, factory.ReceiveVoid())) &&
           SUCCEEDED(factory->CreateStream(stream.Receive())) &&
           SUCCEEDED(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE)) &&
           SUCCEEDED(factory->CreateEncoder(container, nullptr, encoder.Receive())) &&
           SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
           SUCCEEDED(encoder->CreateNewFrame(frame.Receive(), options.Receive())) &&
           SUCCEEDED(frame->Initialize(options.Get())) &&
           SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
           IsEqualGUID(format, pixelFormat) &&
           SUCCEEDED(frame->WritePixels(height, stride, stride * height, pixels.data())) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

TEST_F(ImageLibraryTest, BmpRowsAreCountedFromTheBottom) {
    const std::string path = TempPath("stripes.bmp");
    ASSERT_TRUE(WriteBmp24(path.c_str(), Stripes()));
    CxImage image(path.c_str(), CXIMAGE_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 3u);
    // Buffer row 0 of three becomes library row 3 - 1 - 0 = 2.
    EXPECT_TRUE(SameColour(image.GetPixelColor(0, 2), 255, 0, 0)); // top row
    EXPECT_TRUE(SameColour(image.GetPixelColor(1, 1), 0, 255, 0));
    EXPECT_TRUE(SameColour(image.GetPixelColor(2, 0), 0, 0, 255)); // bottom row
    EXPECT_TRUE(SameColour(image.GetPixelColor(3, 0), 255, 255, 255));
    // Columns run from 0 to 3, so column 4 must read as black and not as the white of its
    // neighbour.
    EXPECT_TRUE(SameColour(image.GetPixelColor(4, 0), 0, 0, 0)); // outside
}

TEST_F(ImageLibraryTest, TiffWithAlphaKeepsItInTheReservedByte) {
    // 2 x 1 BGRA: an opaque red pixel and a half-transparent blue one.
    std::vector<uint8_t> pixels = {0, 0, 255, 255, 255, 0, 0, 128};
    const std::string path = TempPath("alpha.tif");
    // The stride is 8 because each row holds two pixels of four bytes.
    ASSERT_TRUE(EncodeWithWic(path, GUID_ContainerFormatTiff, GUID_WICPixelFormat32bppBGRA, 2, 1, 8,
                              pixels));
    CxImage image(path.c_str(), CXIMAGE_FORMAT_TIF);
    ASSERT_EQ(image.GetWidth(), 2u);
    const RGBQUAD opaque = image.GetPixelColor(0, 0, true);
    const RGBQUAD clear = image.GetPixelColor(1, 0, true);
    EXPECT_TRUE(SameColour(opaque, 255, 0, 0));
    EXPECT_EQ(opaque.rgbReserved, 255);
    EXPECT_EQ(clear.rgbBlue, 255);
    EXPECT_EQ(clear.rgbReserved, 128);
    // The same pixel has alpha 128 above; without the request for alpha the byte comes back as 0.
    EXPECT_EQ(image.GetPixelColor(1, 0, false).rgbReserved, 0);
}

TEST_F(ImageLibraryTest, WhatCannotBeDecodedIsEmpty) {
    const std::string bmp = TempPath("real.bmp");
    ASSERT_TRUE(WriteBmp24(bmp.c_str(), Stripes()));
    const std::string junk = TempPath("junk.jpg");
    ASSERT_TRUE(WriteBytes(junk, NoiseBytes(500, 4)));
    const struct {
        std::string path;
        uint32_t format;
    } cases[] = {
        {bmp, CXIMAGE_FORMAT_JPG}, // a BMP file is no JPEG file
        {bmp, CXIMAGE_FORMAT_TIF},
        {junk, CXIMAGE_FORMAT_JPG},
        {TempPath("missing.bmp"), CXIMAGE_FORMAT_BMP},
        {bmp, CXIMAGE_FORMAT_UNKNOWN},
    };
    // The cases that name the real BMP use a file that decodes as BMP, so only the format argument
    // makes them fail.
    for (const auto& c : cases) {
        // The constructor reports failure through the object's state: both sizes are zero and
        // IsValid is false.
        CxImage image(c.path.c_str(), c.format);
        EXPECT_EQ(image.GetWidth(), 0u) << c.path << " as " << c.format;
        EXPECT_EQ(image.GetHeight(), 0u);
        EXPECT_FALSE(image.IsValid());
    }
}

TEST_F(ImageLibraryTest, ByContentAnyNameDecodesAndWhatDoesNotSaysWhy) {
    // A BMP under a name that says nothing of it.
    const std::string bmp = TempPath("stripes.picture");
    ASSERT_TRUE(WriteBmp24(bmp.c_str(), Stripes()));
    const CxImage decoded(bmp.c_str());
    EXPECT_EQ(decoded.GetDecodeStatus(), S_OK);
    ASSERT_EQ(decoded.GetWidth(), 4u);
    ASSERT_EQ(decoded.GetHeight(), 3u);
    EXPECT_TRUE(SameColour(decoded.GetPixelColor(0, 2), 255, 0, 0)); // top row, from the bottom
    EXPECT_TRUE(SameColour(decoded.GetPixelColor(3, 0), 255, 255, 255));
    // The same bytes cut short: a BMP still, but not a whole one.
    std::vector<uint8_t> cut = ReadBytes(bmp);
    cut.resize(40);
    const std::string damaged = TempPath("cut.bmp");
    ASSERT_TRUE(WriteBytes(damaged, cut));
    const std::string noise = TempPath("noise.jpg");
    ASSERT_TRUE(WriteBytes(noise, NoiseBytes(500, 4)));
    // A header that claims 23200 x 23200 pixels, more than 2 GiB at 32 bits each: no object of
    // this address space may be that large.
    std::vector<uint8_t> huge = ReadBytes(bmp);
    ASSERT_GE(huge.size(), 26u);
    for (int field : {18, 22})
        for (int i = 0; i < 4; ++i)
            huge[field + i] = static_cast<uint8_t>(23200u >> (8 * i));
    const std::string claimed = TempPath("huge.bmp");
    ASSERT_TRUE(WriteBytes(claimed, huge));
    const struct {
        std::string path;
        bool anyFailure; // a decoder took the file and failed, with a status of its own
        HRESULT status;
    } cases[] = {
        {noise, false, WINCODEC_ERR_COMPONENTNOTFOUND},
        {TempPath("missing.bmp"), false, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {damaged, true, S_OK},
        {claimed, false, E_OUTOFMEMORY},
    };
    for (const auto& c : cases) {
        const CxImage image(c.path.c_str());
        EXPECT_FALSE(image.IsValid()) << c.path;
        EXPECT_EQ(image.GetWidth(), 0u) << c.path;
        if (c.anyFailure) {
            EXPECT_TRUE(FAILED(image.GetDecodeStatus())) << c.path;
            EXPECT_NE(image.GetDecodeStatus(), WINCODEC_ERR_COMPONENTNOTFOUND) << c.path;
        } else {
            EXPECT_EQ(image.GetDecodeStatus(), c.status) << c.path;
        }
    }
    ::DeleteFileA(bmp.c_str());
    ::DeleteFileA(damaged.c_str());
    ::DeleteFileA(noise.c_str());
    ::DeleteFileA(claimed.c_str());
}

TEST_F(ImageLibraryTest, SavedBmpIsTwentyFourBitWithTheSamePixels) {
    // Five 24-bit pixels take 15 bytes, so each BMP row needs one padding byte, and a mistake in
    // the stride would shift the later rows.
    CxImage image(5, 3, 24, CXIMAGE_FORMAT_UNKNOWN);
    ASSERT_TRUE(image.IsValid());
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 5; ++x)
            ASSERT_TRUE(image.SetPixelColor(x, y, RGB(10 * x, 50 * y, 200 - 10 * x)));
    // Column 5 is one past the last, and the refusal shows in the return value.
    EXPECT_FALSE(image.SetPixelColor(5, 0, 0));
    const std::string path = TempPath("saved.bmp");
    ASSERT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_BMP));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 54u);
    // The file header takes 14 bytes and the bit count sits 14 bytes into the header after it; 24
    // is the low byte of that field.
    EXPECT_EQ(bytes[28], 24); // bits per pixel

    PixelBuffer back;
    std::string error;
    ASSERT_TRUE(ReadBmp(path.c_str(), back, error)) << error;
    ASSERT_EQ(back.Width(), 5);
    for (uint16_t row = 0; row < 3; ++row)
        for (uint16_t x = 0; x < 5; ++x) {
            const long y = 2 - row; // library rows from the bottom
            // At row 0 and x = 3, y is 2 and the pixel must be (30, 100, 170).
            EXPECT_EQ(back.At(x, row), MakePixel(10 * x, 50 * y, 200 - 10 * x)) << x << "," << row;
        }
}

TEST_F(ImageLibraryTest, SavedJpegDecodesBackCloseToThePicture) {
    // Two flat halves meet at x = 16, a multiple of the 8-pixel JPEG block, so little detail is
    // lost away from that edge.
    CxImage image(32, 16, 24, CXIMAGE_FORMAT_UNKNOWN);
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 32; ++x)
            image.SetPixelColor(x, y, x < 16 ? RGB(200, 60, 40) : RGB(30, 90, 220));
    const std::string path = TempPath("saved.jpg");
    ASSERT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_JPG));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF); // JPEG start of image
    EXPECT_EQ(bytes[1], 0xD8);
    CxImage back(path.c_str(), CXIMAGE_FORMAT_JPG);
    // The size is settled before the loop, since coordinates outside a smaller picture would show
    // up as colour errors.
    ASSERT_EQ(back.GetWidth(), 32u);
    ASSERT_EQ(back.GetHeight(), 16u);
    // Keeps the largest channel difference, so a bad picture gives one failure with its worst
    // value and not one for every pixel.
    int worst = 0;
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 32; ++x) {
            if (x == 15 || x == 16)
                continue; // the edge between the halves rings
            const RGBQUAD q = back.GetPixelColor(x, y);
            const COLORREF want = x < 16 ? RGB(200, 60, 40) : RGB(30, 90, 220);
            worst = std::max({worst, std::abs(q.rgbRed - GetRValue(want)),
                              std::abs(q.rgbGreen - GetGValue(want)),
                              std::abs(q.rgbBlue - GetBValue(want))});
        }
    // JPEG is lossy, so the check is a tolerance per channel rather than equality.
    EXPECT_LE(worst, 12);
}

TEST_F(ImageLibraryTest, JpegQualityIsSetOnTheEncoderOptions) {
    CComRef<IWICImagingFactory> factory;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWICImagingFactory, factory.ReceiveVoid())));
    CComRef<IStream> memory;
    // The encoder needs a stream to initialize, and a memory stream avoids a file. TRUE makes the
    // stream free its memory on its last release.
    ASSERT_TRUE(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Receive())));
    CComRef<IWICBitmapEncoder> encoder;
    CComRef<IWICBitmapFrameEncode> frame;
    CComRef<IPropertyBag2> options;
    ASSERT_TRUE(
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Receive())));
    ASSERT_TRUE(SUCCEEDED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)));
    ASSERT_TRUE(SUCCEEDED(encoder->CreateNewFrame(frame.Receive(), options.Receive())));
    // The options are set while the frame is still uninitialized, because Initialize is the call
    // that takes them. The test stops before that call and reads the bag back directly.
    ASSERT_TRUE(SUCCEEDED(CxImage::SetJpegQuality(options.Get(), CXIMAGE_JPEG_QUALITY)));

    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    ScopedVariant value;
    HRESULT itemResult = E_FAIL;
    ASSERT_TRUE(SUCCEEDED(options->Read(1, &option, nullptr, value.Get(), &itemResult)));
    // The type is checked as well as the number, since fltVal has a meaning only when the variant
    // holds VT_R4.
    EXPECT_EQ(value.Get()->vt, VT_R4);
    EXPECT_FLOAT_EQ(value.Get()->fltVal, 0.9f);
    EXPECT_EQ(CxImage::SetJpegQuality(nullptr, 0.9f), E_POINTER);
}

TEST_F(ImageLibraryTest, EncodedBytesAreWhatSaveWrites) {
    CxImage image(7, 4, 24, CXIMAGE_FORMAT_UNKNOWN);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 7; ++x)
            image.SetPixelColor(x, y, RGB(30 * x, 60 * y, 90));
    for (uint32_t format : {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_JPG}) {
        const std::string path = TempPath(format == CXIMAGE_FORMAT_BMP ? "both.bmp" : "both.jpg");
        ASSERT_TRUE(image.Save(path.c_str(), format));
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        ASSERT_EQ(image.Encode(format, bytes, size), S_OK) << format;
        ASSERT_NE(bytes, nullptr);
        // Comparing whole vectors covers the reported size as well as the content.
        EXPECT_EQ(std::vector<uint8_t>(bytes.get(), bytes.get() + size), ReadBytes(path)) << format;
    }
    std::unique_ptr<uint8_t[]> bytes;
    // Starts at a value other than zero, so the check below shows that a failing Encode resets the
    // size.
    size_t size = 1;
    EXPECT_TRUE(FAILED(image.Encode(CXIMAGE_FORMAT_TIF, bytes, size)));
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    CxImage empty(0, 0, 24, CXIMAGE_FORMAT_UNKNOWN);
    EXPECT_TRUE(FAILED(empty.Encode(CXIMAGE_FORMAT_BMP, bytes, size)));
}

TEST_F(ImageLibraryTest, SaveRefusesWhatItCannotWrite) {
    CxImage image(2, 2, 24, CXIMAGE_FORMAT_UNKNOWN);
    // TIFF is a format the library reads but doesn't write.
    EXPECT_FALSE(image.Save(TempPath("x.tif").c_str(), CXIMAGE_FORMAT_TIF));
    EXPECT_FALSE(image.Save("Z:\\no\\such\\folder\\x.bmp", CXIMAGE_FORMAT_BMP));
    CxImage empty(0, 0, 24, CXIMAGE_FORMAT_UNKNOWN);
    EXPECT_FALSE(empty.Save(TempPath("empty.bmp").c_str(), CXIMAGE_FORMAT_BMP));
    CxImage eightBit(2, 2, 8, CXIMAGE_FORMAT_UNKNOWN);
    // An unsupported depth leaves an invalid object, which the caller has to test for.
    EXPECT_FALSE(eightBit.IsValid());
}

} // namespace
