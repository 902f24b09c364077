// The view's stretching copy: f x f blocks when magnifying, box means when reducing.
#include "viewer/shell/PHOVUViewScaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// DIB order 0x00RRGGBB from channels.
uint32_t Dib(uint32_t red, uint32_t green, uint32_t blue) {
    return red << 16 | green << 8 | blue;
}

std::vector<uint32_t> Gradient(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                Dib(static_cast<uint32_t>(x * 7 % 256), static_cast<uint32_t>(y * 11 % 256),
                    static_cast<uint32_t>((x * y) % 256));
    return pixels;
}

TEST(PictureScalerTest, RowsSwapRedAndBlueForTheDib) {
    const uint32_t picture[] = {0x00332211u, 0x000000FFu, 0x00FF0000u};
    uint32_t dib[3] = {};
    PictureRowToDib(picture, dib, 3);
    EXPECT_EQ(dib[0], 0x00112233u);
    EXPECT_EQ(dib[1], 0x00FF0000u);
    EXPECT_EQ(dib[2], 0x000000FFu);
}

TEST(PictureScalerTest, MagnifyingReplicatesEachPixelIntoABlock) {
    const int width = 7, height = 5;
    const std::vector<uint32_t> pixels = Gradient(width, height);
    const PixelSurface picture = {pixels.data(), width, height, width};
    const ZoomState zoom = {ZOOM_MAGNIFY, 3};
    // Picture pixels (2, 1) .. (6, 4) onto view (6, 3) .. (18, 12).
    const ViewRect rect = ViewRectOfPart(zoom, {2, 1, 6, 4});
    ASSERT_EQ(rect.left, 6);
    ASSERT_EQ(rect.Width(), 12);
    ASSERT_EQ(rect.Height(), 9);
    std::vector<uint32_t> out(static_cast<size_t>(rect.Width()) * rect.Height());
    ScalePictureToView(picture, zoom, rect, out.data(), rect.Width());
    for (int v = 0; v < rect.Height(); ++v)
        for (int u = 0; u < rect.Width(); ++u)
            ASSERT_EQ(out[static_cast<size_t>(v) * rect.Width() + u],
                      pixels[static_cast<size_t>(1 + v / 3) * width + 2 + u / 3])
                << u << ", " << v;
}

TEST(PictureScalerTest, ReducingAveragesTheBoxOfEachViewUnit) {
    const int width = 8, height = 6;
    const std::vector<uint32_t> pixels = Gradient(width, height);
    const PixelSurface picture = {pixels.data(), width, height, width};
    for (uint16_t f : {2, 3}) {
        const ZoomState zoom = {ZOOM_REDUCE, f};
        const ViewRect rect = ViewRectOfPart(zoom, {0, 0, width, height});
        std::vector<uint32_t> out(static_cast<size_t>(rect.Width()) * rect.Height());
        ScalePictureToView(picture, zoom, rect, out.data(), rect.Width());
        for (int v = 0; v < rect.Height(); ++v)
            for (int u = 0; u < rect.Width(); ++u) {
                uint32_t sums[3] = {};
                for (int y = v * f; y < (v + 1) * f; ++y)
                    for (int x = u * f; x < (u + 1) * f; ++x)
                        for (int channel = 0; channel < 3; ++channel)
                            sums[channel] +=
                                pixels[static_cast<size_t>(y) * width + x] >> (8 * channel) & 0xFF;
                const uint32_t count = f * f;
                uint32_t expected = 0;
                for (int channel = 0; channel < 3; ++channel)
                    expected |= (sums[channel] + count / 2) / count << (8 * channel);
                ASSERT_EQ(out[static_cast<size_t>(v) * rect.Width() + u], expected)
                    << "f " << f << " at " << u << ", " << v;
            }
    }
}

TEST(PictureScalerTest, AHalfTakesTheMeanNotANeighbour) {
    // Black and white stripes one pixel wide average to mid grey at 50 %.
    const uint32_t pixels[] = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF,
                               0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF};
    const PixelSurface picture = {pixels, 4, 2, 4};
    const ViewRect rect = {0, 0, 2, 1};
    uint32_t out[2] = {};
    ScalePictureToView(picture, {ZOOM_REDUCE, 2}, rect, out, 2);
    EXPECT_EQ(out[0], 0x808080u);
    EXPECT_EQ(out[1], 0x808080u);
}

TEST(PictureScalerTest, BoxesCutByThePictureEdgeAverageWhatIsInside) {
    const uint32_t pixels[] = {Dib(10, 0, 0), Dib(20, 0, 0), Dib(60, 0, 0)};
    const PixelSurface picture = {pixels, 3, 1, 3};
    const ViewRect rect = {0, 0, 2, 1};
    uint32_t out[2] = {};
    ScalePictureToView(picture, {ZOOM_REDUCE, 2}, rect, out, 2);
    EXPECT_EQ(out[0], Dib(15, 0, 0));
    EXPECT_EQ(out[1], Dib(60, 0, 0));
}

TEST(PictureScalerTest, FromPicturePixelsAsFromTheirDibCopyAtEveryZoomStep) {
    const int width = 23, height = 17;
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint32_t> dib(picture.size());
    PictureRowToDib(picture.data(), dib.data(), picture.size());
    std::vector<ZoomState> zooms;
    for (uint16_t f = 1; f <= 10; ++f) {
        zooms.push_back({ZOOM_MAGNIFY, f});
        zooms.push_back({ZOOM_REDUCE, f});
    }
    // Whole and partial parts, one touching each edge.
    const PicturePart parts[] = {
        {0, 0, width, height}, {3, 2, 11, 9}, {20, 15, 23, 17}, {0, 16, 1, 17}};
    for (const ZoomState& zoom : zooms)
        for (const PicturePart& part : parts) {
            const ViewRect rect = ViewRectOfPart(zoom, part);
            if (rect.Width() <= 0 || rect.Height() <= 0)
                continue;
            const size_t count = static_cast<size_t>(rect.Width()) * rect.Height();
            std::vector<uint32_t> fromDib(count, 0xAAAAAAAA), fromPicture(count, 0x55555555);
            ScalePictureToView({dib.data(), width, height, width}, zoom, rect, fromDib.data(),
                               rect.Width());
            ScalePictureToDib({picture.data(), width, height, width}, zoom, rect,
                              fromPicture.data(), rect.Width());
            ASSERT_EQ(fromPicture, fromDib) << "zoom (" << zoom.mode << ", " << zoom.factor
                                            << ") part from (" << part.x1 << ", " << part.y1 << ")";
        }
}

} // namespace
