// Frames from the simulated webcam, in each format it streams, through the tray's capture graph
// and sink, become the preview's picture of the pattern the camera drew (its frame counter read
// back from the picture); frames that cannot be a picture give none.
#include "tray/SimulatedCameraFixture.h"

// After the framework's windows: the DirectShow headers bring macros that clash with them.
#include "support/CaptureGraph.h"

#include "tools/simcam/FrameMaker.h"
#include "tray/device/FrameConversionWic.h"
#include "tray/device/FrameGrab.h"
#include "tray/device/JpegFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FrameConversionWicTest : public SimulatedCameraTest {
protected:
    void SetUp() override {
        SimulatedCameraTest::SetUp();
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    }
};

// The picture's pixel as the pattern's pixels are kept (0x00BBGGRR).
uint32_t AsPatternPixel(uint32_t pixel) {
    return MakePixel(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

TEST_F(FrameConversionWicTest, EachStreamedFormatBecomesThePictureTheCameraDrew) {
    ASSERT_EQ(SimCam({"set", "formats", "yuy2:320x240,rgb24:322x240,i420:352x288,mjpg:640x480"}),
              0);
    CComRef<IBaseFilter> camera = BindListedDevice(L"Video Device (simulated)");
    ASSERT_TRUE(camera.IsValid());
    std::vector<CMediaTypeCopy> formats;
    ASSERT_TRUE(ListCaptureFormats(camera.Get(), formats));
    ASSERT_EQ(formats.size(), 4u);
    GrabLimits limits;
    limits.settleFrames = 2;
    limits.settleMs = 10000;
    for (const CMediaTypeCopy& type : formats) {
        const BITMAPINFOHEADER* header = type.VideoHeader();
        ASSERT_NE(header, nullptr);
        SCOPED_TRACE(std::to_string(header->biWidth) + " wide, compression " +
                     std::to_string(header->biCompression));
        GrabbedFrame frame;
        ASSERT_EQ(GrabFrame(camera.Get(), &type.Get(), limits, nullptr, frame), GrabResult::Ok);
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_EQ(S_OK, PictureFromGrabbedFrame(frame, pixels, width, height));
        const uint32_t expectedHeight =
            static_cast<uint32_t>(header->biHeight < 0 ? -header->biHeight : header->biHeight);
        ASSERT_EQ(static_cast<uint32_t>(header->biWidth), width);
        ASSERT_EQ(expectedHeight, height);
        ASSERT_EQ(size_t{width} * height, pixels.size());

        // The counter, read from the picture's top row of blocks, names the frame drawn.
        uint32_t counter = 0;
        ASSERT_TRUE(ReadFrameCounter(
            static_cast<uint16_t>(width),
            [&](int x, int y) { return PixelLuma(AsPatternPixel(pixels[size_t(y) * width + x])); },
            counter));
        // The counter keeps the frame number's low 16 bits only; the bars' place, which moves
        // with the whole number, is found on the bottom row.
        PixelBuffer pattern;
        ASSERT_TRUE(RenderStreamPicture(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                        counter, PictureControls(), pattern));
        const PixelBuffer& drawn = pattern;
        const uint32_t* bars = drawn.Data() + size_t{height - 1} * width;
        const uint32_t* bottom = pixels.data() + size_t{height - 1} * width;
        auto difference = [](uint32_t a, uint32_t b) {
            int sum = 0;
            for (int shift : {0, 8, 16})
                sum += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
            return sum;
        };
        uint32_t move = 0;
        long best = -1;
        for (uint32_t m = 0; m < width; ++m) {
            long total = 0;
            for (uint32_t x = 0; x < width; ++x)
                total += difference(bars[(x + m) % width], AsPatternPixel(bottom[x]));
            if (best < 0 || total < best)
                best = total, move = m;
        }
        const uint32_t block =
            static_cast<uint32_t>(FrameCounterBlock(static_cast<uint16_t>(width)));
        const bool rgb = header->biCompression == BI_RGB;
        long total = 0;
        int worst = 0;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t pixel = pixels[size_t{y} * width + x];
                ASSERT_EQ(0u, pixel >> 24);
                const uint32_t got = AsPatternPixel(pixel);
                const uint32_t want =
                    y < block ? drawn.Data()[size_t{y} * width + x] : bars[(x + move) % width];
                if (rgb) { // RGB24 loses nothing
                    ASSERT_EQ(want, got) << x << "," << y;
                    continue;
                }
                // JPEG rings beside a bar's edge that falls inside one of its blocks (16 pixels
                // wide for the halved chroma): measured away from the edges only.
                auto barAt = [&](uint32_t at) { return bars[(at + move) % width]; };
                if (y >= block && barAt(x + width - 16) != barAt(x + 16))
                    continue;
                const int d = difference(want, got);
                total += d;
                worst = d > worst ? d : worst;
            }
        }
        // YCbCr's rounding and JPEG's loss: under one a channel on average, a few at most.
        EXPECT_LE(total, long(3 * pixels.size()));
        EXPECT_LE(worst, 24);
    }
}

TEST(FrameConversionWic, FramesThatAreNoPictureGiveNone) {
    ComApartment com;
    ASSERT_TRUE(com.IsValid());
    WebcamFormat yuy2;
    yuy2.subtype = WebcamSubtype::Yuy2;
    yuy2.nWidth = 16;
    yuy2.nHeight = 4;
    WebcamFormat mjpg = yuy2;
    mjpg.subtype = WebcamSubtype::Mjpg;
    WebcamFormat other = yuy2;
    other.subtype = WebcamSubtype::Other;
    WebcamFormat odd = yuy2;
    odd.nWidth = 15;
    const std::vector<uint8_t> full(2 * 16 * 4, 0x80), shortFrame(2 * 16 * 4 - 1, 0x80);
    const std::vector<uint8_t> notJpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    struct Case {
        const char* name;
        const WebcamFormat& format;
        const std::vector<uint8_t>& bytes;
    };
    const Case cases[] = {
        {"short YUY2", yuy2, shortFrame},
        {"MJPG without a picture", mjpg, notJpeg},
        {"MJPG of YUY2's bytes", mjpg, full},
        {"other", other, full},
        {"odd YUY2", odd, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels(3, 1);
        uint32_t width = 9, height = 9;
        EXPECT_TRUE(FAILED(
            PictureFromFrame(c.format, c.bytes.data(), c.bytes.size(), pixels, width, height)));
        EXPECT_TRUE(pixels.empty());
        EXPECT_EQ(0u, width);
        EXPECT_EQ(0u, height);
    }
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_EQ(S_OK, PictureFromFrame(yuy2, full.data(), full.size(), pixels, width, height));
    EXPECT_EQ(16u * 4u, pixels.size());
    EXPECT_EQ(0x828282u, pixels[0]); // Y 128: 1.164 x 112 = 130.4
}

} // namespace
