// The zoom steps and the conversions between picture, view and client points.
#include "viewer/shell/PHOVUViewGeometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Gives a step as text, so that a whole run of steps can be compared as one list: magnify by 3 is
// "x3", reduce by 3 is "/3".
std::string Name(ZoomState zoom) {
    return (zoom.mode == ZOOM_MAGNIFY ? "x" : "/") + std::to_string(zoom.factor);
}

TEST(ZoomStepTest, ZoomInFromActualReachesTenTimesAndStays) {
    ZoomState zoom = ZOOM_ACTUAL;
    std::vector<std::string> steps;
    // Nine steps lead from factor 1 to factor 10; the tenth must change nothing, so "x10" is
    // expected twice.
    for (int i = 0; i < 10; ++i) {
        zoom = ZoomedIn(zoom);
        steps.push_back(Name(zoom));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9",
                                               "x10", "x10"}));
}

// In the reduce mode a larger factor means a smaller picture, so zooming out counts the factor up,
// from /2 to /10, and the tenth step stays there.
TEST(ZoomStepTest, ZoomOutFromActualReachesOneTenthAndStays) {
    ZoomState zoom = ZOOM_ACTUAL;
    std::vector<std::string> steps;
    for (int i = 0; i < 10; ++i) {
        zoom = ZoomedOut(zoom);
        steps.push_back(Name(zoom));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9",
                                               "/10", "/10"}));
}

// Factor 1 exists in both modes, and which one is reached depends on the direction: zooming in
// from /2 gives reduce 1, zooming out from x2 gives magnify 1. Both count as actual size, and the
// next step leaves 100 % at once instead of passing through the other one.
TEST(ZoomStepTest, TheTwoActualSizesAreDistinct) {
    const ZoomState half = {ZOOM_REDUCE, 2};
    const ZoomState reducedActual = ZoomedIn(half);
    EXPECT_EQ(reducedActual, (ZoomState{ZOOM_REDUCE, 1}));
    EXPECT_TRUE(IsActualSize(reducedActual));
    EXPECT_EQ(ZoomedIn(reducedActual), (ZoomState{ZOOM_MAGNIFY, 2}));
    EXPECT_EQ(ZoomedOut(reducedActual), (ZoomState{ZOOM_REDUCE, 2}));
    const ZoomState magnifiedActual = ZoomedOut(ZoomState{ZOOM_MAGNIFY, 2});
    EXPECT_EQ(magnifiedActual, ZOOM_ACTUAL);
    EXPECT_TRUE(IsActualSize(magnifiedActual));
    EXPECT_FALSE(IsActualSize(half));
}

// The unset factor lies outside the normal steps. Zooming in from it lands on the limit of 10, but
// zooming out is not brought into range and gives 98.
TEST(ZoomStepTest, TheUnsetFactorOfConstruction) {
    const ZoomState unset = {ZOOM_MAGNIFY, ZOOM_FACTOR_UNSET};
    EXPECT_EQ(ZoomedIn(unset), (ZoomState{ZOOM_MAGNIFY, 10}));
    EXPECT_EQ(ZoomedOut(unset), (ZoomState{ZOOM_MAGNIFY, 98}));
    EXPECT_FALSE(IsActualSize(unset));
}

// Every step from 10 % up to 1000 %: its text, and which end of the steps it is at.
TEST(ZoomStepTest, EachStepsPercentAndOnlyTheEndsAreLimits) {
    // From /10, nine steps reach reduce 1 (entry 9, 100%) and nine more reach x10 (entry 18). The
    // nineteenth step stays at x10 and repeats 1000%. Percentages are rounded to the nearest whole
    // number: 1/8 is 12.5 and reads 13%, 1/6 reads 17%.
    ZoomState zoom = {ZOOM_REDUCE, 10};
    std::vector<std::string> texts = {ZoomPercentText(zoom)};
    // "s" marks the smallest zoom, "l" the largest and an empty string neither, so a step wrongly
    // reported as both would show as "sl".
    std::vector<std::string> limits = {std::string(AtSmallestZoom(zoom) ? "s" : "") +
                                       (AtLargestZoom(zoom) ? "l" : "")};
    for (int i = 0; i < 19; ++i) {
        zoom = ZoomedIn(zoom);
        texts.push_back(ZoomPercentText(zoom));
        limits.push_back(std::string(AtSmallestZoom(zoom) ? "s" : "") +
                         (AtLargestZoom(zoom) ? "l" : ""));
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"10%",  "11%",  "13%",  "14%",  "17%",   "20%",  "25%",
                                        "33%",  "50%",  "100%", "200%", "300%",  "400%", "500%",
                                        "600%", "700%", "800%", "900%", "1000%", "1000%"}));
    std::vector<std::string> expectedLimits(20, "");
    expectedLimits.front() = "s";
    // Entry 19 is the step that changed nothing, so it is at the limit just as entry 18 is.
    expectedLimits[18] = expectedLimits[19] = "l";
    EXPECT_EQ(limits, expectedLimits);
    // Zoom In from the factor of construction still changes the zoom.
    EXPECT_FALSE(AtLargestZoom({ZOOM_MAGNIFY, ZOOM_FACTOR_UNSET}));
    // Factor 1 is the lowest number but not the smallest zoom, which is reduce 10.
    EXPECT_FALSE(AtSmallestZoom(ZOOM_ACTUAL));
    // The label says where the ends are.
    EXPECT_EQ(ZoomLabelText({ZOOM_MAGNIFY, 10}), "1000% (largest)");
    EXPECT_EQ(ZoomLabelText({ZOOM_REDUCE, 10}), "10% (smallest)");
    EXPECT_EQ(ZoomLabelText({ZOOM_REDUCE, 3}), "33%");
}

// `backward` can differ from `picture`, because reducing drops the remainder: at /3, (5, 7)
// becomes (1, 2), which goes back to (3, 6).
struct ConversionCase {
    ZoomState zoom;
    ViewPoint picture;
    ViewPoint view;     // PictureToView(picture)
    ViewPoint backward; // ViewToPicture(view)
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << "mode " << c.zoom.mode << " factor " << c.zoom.factor << ", picture (" << c.picture.x
        << ", " << c.picture.y << ")";
}

class ConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, TruncatesTowardZero) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(PictureToView(c.zoom, c.picture), c.view);
    // Starts from the expected view point, not the computed one, so an error in one direction does
    // not also fail the other.
    EXPECT_EQ(ViewToPicture(c.zoom, c.view), c.backward);
}

// The negative case tells truncation from rounding down: -3 / 2 must give -1 and -5 / 2 must give
// -2, where rounding down would give -2 and -3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionTest,
    testing::Values(ConversionCase{{ZOOM_MAGNIFY, 3}, {5, 7}, {15, 21}, {5, 7}},
                    ConversionCase{{ZOOM_REDUCE, 3}, {5, 7}, {1, 2}, {3, 6}},
                    ConversionCase{{ZOOM_MAGNIFY, 1}, {639, 479}, {639, 479}, {639, 479}},
                    ConversionCase{{ZOOM_REDUCE, 1}, {639, 479}, {639, 479}, {639, 479}},
                    ConversionCase{{ZOOM_REDUCE, 2}, {-3, -5}, {-1, -2}, {-2, -4}},
                    ConversionCase{{ZOOM_MAGNIFY, 10}, {64, 48}, {640, 480}, {64, 48}}));

// The sizes match the last pixel's position put through the zoom: 639 * 2 is 1278, and 639 / 2 is
// 319.
TEST(PictureRectTest, IsOnePixelShortOfTheZoomedSize) {
    EXPECT_EQ(PictureRectSize(ZOOM_ACTUAL, 640, 480), (ViewSize{639, 479}));
    EXPECT_EQ(PictureRectSize({ZOOM_MAGNIFY, 2}, 640, 480), (ViewSize{1278, 958}));
    EXPECT_EQ(PictureRectSize({ZOOM_REDUCE, 2}, 640, 480), (ViewSize{319, 239}));
    // An empty picture has an empty range.
    EXPECT_EQ(PictureRectSize(ZOOM_ACTUAL, 0, 0), (ViewSize{-1, -1}));
    // Here -1 / 3 truncates to 0, so an empty picture does not give -1 at this zoom.
    EXPECT_EQ(PictureRectSize({ZOOM_REDUCE, 3}, 0, 0), (ViewSize{0, 0}));
}

// `picture` is a size as PictureRectSize gives it, one less than the pixel count at 100 %: 639 for
// a width of 640.
struct ClampCase {
    ViewPoint wanted;
    ViewSize picture;
    ViewSize client;
    ViewPoint result;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << "(" << c.wanted.x << ", " << c.wanted.y << ") picture " << c.picture.cx << "x"
        << c.picture.cy << " client " << c.client.cx << "x" << c.client.cy;
}

class ClampTest : public testing::TestWithParam<ClampCase> {};

// Where the picture is larger than the client, the furthest position is the difference, 1278 - 600
// = 678, and anything below it passes unchanged. Where the picture is smaller, the position
// becomes 0, even from a negative value.
TEST_P(ClampTest, EachAxisAlone) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(ClampScrollPosition(c.wanted, c.picture, c.client), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampTest,
                         testing::Values(
                             // 640 x 480 at 100 % in 640 x 500: (0, 300) becomes (0, 0).
                             ClampCase{{0, 300}, {639, 479}, {640, 500}, {0, 0}},
                             // Past the end: the range's end.
                             ClampCase{{900, 900}, {1278, 958}, {600, 400}, {678, 558}},
                             ClampCase{{200, 150}, {639, 479}, {600, 400}, {39, 79}},
                             ClampCase{{10, 20}, {1278, 958}, {600, 400}, {10, 20}},
                             // Negative values stay: the scroll operation takes them as 0.
                             ClampCase{{-4, -9}, {1278, 958}, {600, 400}, {-4, -9}},
                             ClampCase{{-4, -9}, {100, 100}, {600, 400}, {0, 0}}));

// x1 and y1 are the first pixels shown, xe and ye one past the last. At 300 %, 31 / 3 gives 10, so
// a pixel only partly scrolled out still belongs to the part.
TEST(VisiblePartTest, CoversTheClientAndOneMoreNeverBeyondThePicture) {
    // 300 %: scroll (31, 62) in a 100 x 50 client shows pixels from (10, 20).
    PicturePart part = VisiblePicturePart({ZOOM_MAGNIFY, 3}, {31, 62}, {100, 50}, 640, 480);
    EXPECT_EQ(part.x1, 10);
    EXPECT_EQ(part.y1, 20);
    EXPECT_EQ(part.xe, 44); // (31 + 100) / 3 + 1
    EXPECT_EQ(part.ye, 38); // (62 + 50) / 3 + 1
    // A client larger than the picture: the whole picture.
    part = VisiblePicturePart(ZOOM_ACTUAL, {0, 0}, {800, 600}, 640, 480);
    // The sum would give 801 and 601; the ends stop at the picture's own size.
    EXPECT_EQ(part.xe, 640);
    EXPECT_EQ(part.ye, 480);
    // Reducing multiplies instead: x1 is 10 * 2, xe is (10 + 100) * 2 + 1 and ye is (0 + 100) * 2
    // + 1.
    part = VisiblePicturePart({ZOOM_REDUCE, 2}, {10, 0}, {100, 100}, 640, 480);
    EXPECT_EQ(part.x1, 20);
    EXPECT_EQ(part.xe, 221);
    EXPECT_EQ(part.ye, 201);
    EXPECT_FALSE(part.Empty());
    // With no pixels in the picture the part must be empty, although the client has room.
    EXPECT_TRUE(VisiblePicturePart(ZOOM_ACTUAL, {0, 0}, {10, 10}, 0, 0).Empty());
}

} // namespace
