// The view's stretching copy: f x f blocks when magnifying, box means when reducing.
#include "viewer/shell/PHOVUViewScaler.h"

#include "viewer/document/PictureTransforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// DIB order 0x00RRGGBB from channels.
uint32_t Dib(uint32_t red, uint32_t green, uint32_t blue) {
    // No channel is masked, so each must stay within 0..255; a larger one would spill into the
    // channel above it. Dib(10, 0, 0) gives 0x000A0000.
    return red << 16 | green << 8 | blue;
}

// Red follows x, green follows y and blue their product, so a copy that mixes up rows and columns
// shows. At the sizes used here, at most 8 x 6, no channel wraps and no two pixels are alike.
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
    // The picture keeps red in the low byte, the DIB keeps it in bits 16 to 23. The first value
    // has three different channels, so green staying in place is checked too; the other two are
    // pure red and pure blue, which change places.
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
    // These stop the test on failure, because the buffer and the loops below take their size from
    // the rectangle. The part's right and bottom are exclusive: 4 x 3 pixels at factor 3 give 12 x
    // 9 view units.
    ASSERT_EQ(rect.left, 6);
    ASSERT_EQ(rect.Width(), 12);
    ASSERT_EQ(rect.Height(), 9);
    // The buffer holds the rectangle alone, so (u, v) counts from its corner and not from the
    // view's. That is why the expected pixel adds the part's start: u = 4, v = 5 is picture pixel
    // (2 + 4 / 3, 1 + 5 / 3) = (3, 2).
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
    // Factor 2 divides both sides of 8 x 6. Factor 3 divides only the height: the width holds two
    // whole boxes and two columns over.
    for (uint16_t f : {2, 3}) {
        const ZoomState zoom = {ZOOM_REDUCE, f};
        const ViewRect rect = ViewRectOfPart(zoom, {0, 0, width, height});
        std::vector<uint32_t> out(static_cast<size_t>(rect.Width()) * rect.Height());
        ScalePictureToView(picture, zoom, rect, out.data(), rect.Width());
        for (int v = 0; v < rect.Height(); ++v)
            for (int u = 0; u < rect.Width(); ++u) {
                // The expected mean is summed straight from the definition, each channel on its
                // own. The box is read without an edge check, so this holds only for view units
                // whose box lies wholly in the picture.
                uint32_t sums[3] = {};
                for (int y = v * f; y < (v + 1) * f; ++y)
                    for (int x = u * f; x < (u + 1) * f; ++x)
                        for (int channel = 0; channel < 3; ++channel)
                            sums[channel] +=
                                pixels[static_cast<size_t>(y) * width + x] >> (8 * channel) & 0xFF;
                const uint32_t count = f * f;
                // Adding half the count before the integer division rounds to nearest, halves
                // upwards: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3, where plain division
                // would give 2. The division binds tighter than the shift, so the finished mean is
                // what moves to its channel's place.
                uint32_t expected = 0;
                for (int channel = 0; channel < 3; ++channel)
                    expected |= (sums[channel] + count / 2) / count << (8 * channel);
                ASSERT_EQ(out[static_cast<size_t>(v) * rect.Width() + u], expected)
                    << "f " << f << " at " << u << ", " << v;
            }
    }
}

// Each 2 x 2 box holds two black and two white pixels: (510 + 2) / 4 = 128 = 0x80 in each channel.
// A copy that picked a single pixel would give pure black or pure white instead.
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

// The picture is one row high, so half of each 2 x 2 box lies below it. The first unit averages 10
// and 20 to 15, the second has only the 60. Dividing by the full four pixels would darken them to
// about 8 and 15.
TEST(PictureScalerTest, BoxesCutByThePictureEdgeAverageWhatIsInside) {
    const uint32_t pixels[] = {Dib(10, 0, 0), Dib(20, 0, 0), Dib(60, 0, 0)};
    const PixelSurface picture = {pixels, 3, 1, 3};
    const ViewRect rect = {0, 0, 2, 1};
    uint32_t out[2] = {};
    ScalePictureToView(picture, {ZOOM_REDUCE, 2}, rect, out, 2);
    EXPECT_EQ(out[0], Dib(15, 0, 0));
    EXPECT_EQ(out[1], Dib(60, 0, 0));
}

// Every rectangle a repaint of a client of any size at any scroll position asks for, and
// some that none asks for: reaching past the picture's whole boxes, or left of and above it.
std::vector<ViewRect> RectsOfRepaints(ZoomState zoom, int32_t width, int32_t height) {
    std::vector<ViewRect> rects;
    // The whole picture's size in view units at this zoom; the scroll positions below are taken
    // from it, from the near edge to the far one.
    const ViewSize range =
        PictureRectSize(zoom, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    for (int32_t sx : {0, 1, range.cx / 3, range.cx - 1, range.cx})
        for (int32_t sy : {0, 2, range.cy / 2, range.cy})
            for (ViewSize client : {ViewSize{1, 1}, ViewSize{3, 2}, ViewSize{7, 11},
                                    ViewSize{range.cx / 2 + 1, 1}, ViewSize{500, 400}}) {
                const PicturePart part =
                    VisiblePicturePart(zoom, {sx, sy}, client, static_cast<uint16_t>(width),
                                       static_cast<uint16_t>(height));
                // A client scrolled to the end of the range can see nothing of the picture; such a
                // part has no rectangle to draw.
                if (!part.Empty())
                    rects.push_back(ViewRectOfPart(zoom, part));
            }
    // The rectangles below are written by hand. For a picture 61 wide reduced by 10 the last one
    // is columns 5 to 7: the last whole box, the cut one and one wholly outside.
    const int32_t f = zoom.factor;
    rects.push_back({0, 0, width / f + 1, height / f + 1});
    rects.push_back({-1, -2, 3, 2});
    rects.push_back({width / f - 1, 0, width / f + 2, 1});
    return rects;
}

// The picture's pixels as the document holds them, of a pattern that differs in most pixels.
PixelBuffer Pattern(uint16_t width, uint16_t height) {
    PixelBuffer picture;
    // An ASSERT cannot stand in a function that returns a value, so a failed allocation is only
    // recorded here.
    EXPECT_TRUE(picture.Allocate(width, height));
    // The factor 131 exceeds the widths used here, so y * 131 + x is different for each pixel. The
    // odd multiplier keeps them different in the low 24 bits, and the mask leaves the top byte 0.
    // The unsigned product wraps, which does no harm.
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x)
            picture.Set(x, y, static_cast<uint32_t>((y * 131u + x) * 2654435761u) & 0xFFFFFF);
    return picture;
}

// The surface only points into the buffer, so the buffer must outlive it and keep its memory. Rows
// lie without a gap, hence the width again as the stride.
PixelSurface SurfaceOf(const PixelBuffer& picture) {
    return {picture.Data(), picture.Width(), picture.Height(), picture.Width()};
}

// ReducedPicture::Draw into a buffer against ScalePictureToDib, today's copy; the
// mismatches' count.
size_t DrawMismatches(ReducedPicture& reduced, const PixelSurface& picture, ZoomState zoom,
                      const ViewRect& rect) {
    // A stride wider than the rectangle, as the view's scratch bitmap has.
    const int32_t stride = rect.Width() + 3;
    const size_t count = static_cast<size_t>(stride) * rect.Height();
    // Both buffers start with the same filler and are compared whole, the three spare units of
    // each row included. A unit that one copy writes and the other leaves alone, or a write past a
    // row's end, therefore counts as a mismatch.
    std::vector<uint32_t> drawn(count, 0xAAAAAAAA), expected(count, 0xAAAAAAAA);
    reduced.Draw(picture, zoom, rect, drawn.data(), stride);
    ScalePictureToDib(picture, zoom, rect, expected.data(), stride);
    size_t mismatches = 0;
    for (size_t i = 0; i < count; ++i)
        mismatches += drawn[i] != expected[i];
    return mismatches;
}

// Width and height are those before the turn. The turn comes first, then the mirroring, then the
// flip.
struct PictureCase {
    const char* name;
    uint16_t width, height;
    PictureTurn turn;
    bool mirror, flip;
};

TEST(PictureScalerTest, TheKeptReductionDrawsAsTheAveragingCopyAtEveryStepBelow100Percent) {
    // 61 and 47 are primes, so each step above 1 leaves cut boxes at the right and bottom. The
    // picture 7 wide has no whole box across from factor 8 on, so there nothing may be kept and
    // drawing must still agree.
    const PictureCase cases[] = {
        {"even sides", 120, 80, PictureTurn::Cancel, false, false},
        {"odd sides, no multiple of a step", 61, 47, PictureTurn::Cancel, false, false},
        {"narrower than 10", 7, 93, PictureTurn::Cancel, false, false},
        {"turned", 61, 47, PictureTurn::Rotate90, false, false},
        {"turned clockwise, mirrored", 61, 47, PictureTurn::Rotate270, true, false},
        {"half turned, flipped", 120, 80, PictureTurn::Rotate180, false, true},
        {"mirrored and flipped", 61, 47, PictureTurn::Cancel, true, true},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelBuffer loaded = Pattern(c.width, c.height);
        PixelBuffer picture;
        // Cases with Cancel go through here as well, since this call is what fills the picture.
        ASSERT_TRUE(TurnPicture(loaded, c.turn, picture));
        if (c.mirror) {
            ASSERT_TRUE(MirrorPicture(picture));
        }
        if (c.flip) {
            ASSERT_TRUE(FlipPicture(picture));
        }
        // Taken only after the turn, mirroring and flip, so that its pointer and size are those of
        // the finished picture. A quarter turn makes 61 x 47 into 47 x 61.
        const PixelSurface surface = SurfaceOf(picture);
        // One kept reduction through all steps, from 100 % down to 10 % and back: each step's
        // first drawing makes it, the others copy from it.
        ReducedPicture reduced;
        std::vector<ZoomState> zooms;
        for (uint16_t f = 1; f <= ZOOM_FACTOR_LIMIT; ++f)
            zooms.push_back({ZOOM_REDUCE, f});
        // The largest factor comes twice in a row, once from each loop, so one pass also draws
        // with a reduction kept from the pass before. The unsigned f ends the loop by reaching 0.
        for (uint16_t f = ZOOM_FACTOR_LIMIT; f >= 1; --f)
            zooms.push_back({ZOOM_REDUCE, f});
        // Magnifying after a reduction checks that the kept one is given up and does not leak into
        // the drawing.
        zooms.push_back({ZOOM_MAGNIFY, 1});
        zooms.push_back({ZOOM_MAGNIFY, 3});
        for (const ZoomState& zoom : zooms) {
            // Called before the drawings of each step: it drops a reduction of another zoom, while
            // the first drawing that can use one makes the new one.
            reduced.KeepOnlyFor(zoom);
            for (const ViewRect& rect : RectsOfRepaints(zoom, surface.width, surface.height))
                ASSERT_EQ(DrawMismatches(reduced, surface, zoom, rect), 0u)
                    << "zoom (" << zoom.mode << ", " << zoom.factor << "), view units ("
                    << rect.left << ", " << rect.top << ") - (" << rect.right << ", " << rect.bottom
                    << ")";
            // Kept from 50 % down, where at least one whole box fits each way.
            const bool kept = zoom.mode == ZOOM_REDUCE && zoom.factor >= 2 &&
                              zoom.factor <= surface.width && zoom.factor <= surface.height;
            EXPECT_EQ(reduced.IsKept(), kept) << "zoom (" << zoom.mode << ", " << zoom.factor;
            if (kept) {
                EXPECT_EQ(reduced.KeptZoom(), zoom);
                // Only whole boxes are kept, four bytes for each unit, so both sides are divided
                // rounding down: 61 x 47 at factor 3 gives 20 x 15 units, 1200 bytes.
                EXPECT_EQ(reduced.Bytes(), static_cast<size_t>(surface.width / zoom.factor) *
                                               (surface.height / zoom.factor) * 4);
                EXPECT_LE(reduced.Bytes(), ReducedPicture::Budget(surface.width, surface.height));
            }
        }
    }
}

TEST(PictureScalerTest, TheReductionIsMadeOnceAndKeptUntilTheZoomOrThePictureChanges) {
    PixelBuffer picture = Pattern(90, 60);
    const PixelSurface surface = SurfaceOf(picture);
    const ZoomState tenth = {ZOOM_REDUCE, 10}, third = {ZOOM_REDUCE, 3};
    // At a tenth, the 90 x 60 picture is 9 x 6 units and holds this rectangle wholly. The 60 x 90
    // picture further down is only 6 units wide, so there the last two columns lie past its edge.
    const ViewRect rect = {1, 2, 8, 6};
    // Averages the picture anew at each call, so it gives the reference for the pixels as they
    // stand at that moment.
    auto draw = [&](ZoomState zoom) {
        std::vector<uint32_t> out(static_cast<size_t>(rect.Width()) * rect.Height());
        ScalePictureToDib(surface, zoom, rect, out.data(), rect.Width());
        return out;
    };
    ReducedPicture reduced;
    // Draws through the one ReducedPicture captured by reference, so what an earlier call kept
    // decides what a later one shows.
    auto drawKept = [&](ZoomState zoom) {
        std::vector<uint32_t> out(static_cast<size_t>(rect.Width()) * rect.Height());
        reduced.Draw(surface, zoom, rect, out.data(), rect.Width());
        return out;
    };
    const std::vector<uint32_t> before = draw(tenth);
    EXPECT_EQ(drawKept(tenth), before);
    // Behind its back the pixels change where they stand: the kept reduction still shows
    // them as they were, so the next drawings did not average the picture again.
    std::memset(picture.Data(), 0x40, picture.PixelCount() * sizeof(uint32_t));
    // The surface must still point at the memory just overwritten. Had the buffer moved, the old
    // pixels would still be drawn and the next checks would pass without proving that anything was
    // kept.
    ASSERT_EQ(picture.Data(), surface.pixels);
    EXPECT_EQ(drawKept(tenth), before);
    // Naming the zoom already kept must not drop the reduction, or the drawing below would show
    // the new pixels.
    reduced.KeepOnlyFor(tenth);
    EXPECT_EQ(drawKept(tenth), before);
    // Another zoom makes another reduction, from the pixels as they are now.
    EXPECT_EQ(drawKept(third), draw(third));
    // Drawing at another zoom replaced the reduction without KeepOnlyFor being called first: only
    // one is held at a time.
    EXPECT_EQ(reduced.KeptZoom(), third);
    // Back at the first zoom: dropped by the zoom change, made anew.
    reduced.KeepOnlyFor(tenth);
    // The call only drops; nothing is averaged until the next drawing.
    EXPECT_FALSE(reduced.IsKept());
    EXPECT_EQ(drawKept(tenth), draw(tenth));
    // Guards the line above: the pixels now really give another result, so agreeing with the fresh
    // copy means that the reduction was made again.
    EXPECT_NE(drawKept(tenth), before);
    // The picture changed at the same zoom: dropped by the view, made anew.
    std::memset(picture.Data(), 0x80, picture.PixelCount() * sizeof(uint32_t));
    // Zoom, size and address are all unchanged, and the checks above show that Draw does not
    // notice new pixels by itself. Whoever changes pixels in place has to call this.
    reduced.Drop();
    EXPECT_FALSE(reduced.IsKept());
    EXPECT_EQ(drawKept(tenth), draw(tenth));
    // Another picture of another size at the same zoom, without a word: made anew too.
    const PixelBuffer other = Pattern(60, 90);
    const PixelSurface otherSurface = SurfaceOf(other);
    std::vector<uint32_t> fromOther(static_cast<size_t>(rect.Width()) * rect.Height()),
        expected(fromOther.size());
    reduced.Draw(otherSurface, tenth, rect, fromOther.data(), rect.Width());
    ScalePictureToDib(otherSurface, tenth, rect, expected.data(), rect.Width());
    EXPECT_EQ(fromOther, expected);
    // 60 x 90 at a tenth is 6 x 9 units of four bytes, 216 bytes.
    EXPECT_EQ(reduced.Bytes(), size_t{6 * 9 * 4});
}

TEST(PictureScalerTest, TheReductionIsKeptOnlyWithinItsBudget) {
    const PixelBuffer picture = Pattern(40, 30);
    const PixelSurface surface = SurfaceOf(picture);
    // 50 % of 40 x 30: 20 x 15 units, 1200 bytes, exactly a quarter of the picture's.
    EXPECT_EQ(ReducedPicture::Budget(40, 30), 1200u);
    // A picture with an empty side gets no budget.
    EXPECT_EQ(ReducedPicture::Budget(0, 30), 0u);
    // A quarter of 8192 x 8192 pixels of four bytes is 67108864 bytes and just reaches the upper
    // bound. The picture of twice the side would need four times that and is held to the bound;
    // the one of half the side stays at a quarter of it.
    EXPECT_EQ(ReducedPicture::Budget(8192, 8192), ReducedPicture::LARGEST_BYTES);
    EXPECT_EQ(ReducedPicture::Budget(16384, 16384), ReducedPicture::LARGEST_BYTES);
    EXPECT_EQ(ReducedPicture::Budget(4096, 4096), ReducedPicture::LARGEST_BYTES / 4);
    struct LimitCase {
        const char* name;
        size_t limit;
        ZoomState zoom;
        bool kept;
    };
    // The limits sit on both sides of the 1200 bytes that 50 % needs, so the comparison must let
    // an equal size through. At 10 % only 4 x 3 units, 48 bytes, are needed.
    const LimitCase cases[] = {
        {"50 % within the budget", SIZE_MAX, {ZOOM_REDUCE, 2}, true},
        {"the reduced 100 %, the whole picture", SIZE_MAX, {ZOOM_REDUCE, 1}, false},
        {"magnified: nothing to reduce", SIZE_MAX, {ZOOM_MAGNIFY, 1}, false},
        {"a limit of 0", 0, {ZOOM_REDUCE, 10}, false},
        {"a limit a byte short", 1199, {ZOOM_REDUCE, 2}, false},
        {"a limit just enough", 1200, {ZOOM_REDUCE, 2}, true},
        {"10 % under a limit for 50 %", 1200, {ZOOM_REDUCE, 10}, true},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReducedPicture reduced;
        // Set before the first drawing, which is where the choice between keeping and averaging
        // each time is made.
        reduced.SetLimit(c.limit);
        // Where nothing is kept, the drawing is today's, the same pixels.
        for (const ViewRect& rect : RectsOfRepaints(c.zoom, surface.width, surface.height))
            ASSERT_EQ(DrawMismatches(reduced, surface, c.zoom, rect), 0u);
        EXPECT_EQ(reduced.IsKept(), c.kept);
        // The size must be 0 exactly when nothing is kept.
        EXPECT_EQ(reduced.Bytes() > 0, c.kept);
    }
}

TEST(PictureScalerTest, FromPicturePixelsAsFromTheirDibCopyAtEveryZoomStep) {
    // Two primes above 10: no step but 1 divides either side, so cut boxes occur at every
    // reduction.
    const int width = 23, height = 17;
    std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint32_t> dib(picture.size());
    // One call converts the whole picture, as its rows follow each other without a gap.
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
            // A small part may come out without a single view unit when reduced. The count below
            // must not be computed from such sides, as a negative one would turn into a huge size.
            if (rect.Width() <= 0 || rect.Height() <= 0)
                continue;
            const size_t count = static_cast<size_t>(rect.Width()) * rect.Height();
            // Unlike fillers on purpose: a unit that both copies failed to write would differ and
            // be reported.
            std::vector<uint32_t> fromDib(count, 0xAAAAAAAA), fromPicture(count, 0x55555555);
            ScalePictureToView({dib.data(), width, height, width}, zoom, rect, fromDib.data(),
                               rect.Width());
            ScalePictureToDib({picture.data(), width, height, width}, zoom, rect,
                              fromPicture.data(), rect.Width());
            // Swapping red and blue before or after the scaling has to give the same, because each
            // channel is averaged on its own.
            ASSERT_EQ(fromPicture, fromDib) << "zoom (" << zoom.mode << ", " << zoom.factor
                                            << ") part from (" << part.x1 << ", " << part.y1 << ")";
        }
}

} // namespace
