// Turns, mirror and flip on pictures.
#include "viewer/document/PictureTransforms.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a value,
// so a failed Allocate is reported and the helper still goes on.
PixelBuffer MakePicture(uint16_t width, uint16_t height, const std::vector<uint32_t>& pixels) {
    PixelBuffer picture;
    EXPECT_TRUE(picture.Allocate(width, height));
    // Pixels go in row by row from the top. The second bound stops a list longer than the picture
    // from writing past the buffer; a shorter list leaves the remaining pixels at zero.
    for (size_t i = 0; i < pixels.size() && i < picture.PixelCount(); ++i)
        picture.Data()[i] = pixels[i];
    return picture;
}

// Taking a const reference picks the const Data(). The non-const one counts as a write and would
// give a shared buffer its own copy, so a mere look at the pixels would undo the sharing under
// test.
std::vector<uint32_t> PixelsOf(const PixelBuffer& picture) {
    if (!picture.HasPixels())
        return {};
    return std::vector<uint32_t>(picture.Data(), picture.Data() + picture.PixelCount());
}

// Width, height and pixels describe the expected result, not the input. Quarter turns swap the
// sides, so 3 x 2 becomes 2 x 3.
struct TurnCase {
    PictureTurn turn;
    uint16_t width, height;
    std::vector<uint32_t> pixels;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TurnCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << "turn " << static_cast<int>(c.turn);
}

class TurnTest : public testing::TestWithParam<TurnCase> {};

// The reference is 3 wide and 2 high:  1 2 3
//                                      4 5 6
TEST_P(TurnTest, WritesThePictureFromTheReference) {
    const TurnCase& c = GetParam();
    const PixelBuffer reference = MakePicture(3, 2, {1, 2, 3, 4, 5, 6});
    // The target starts with another size and a foreign pixel, so the turn has to resize it and
    // leave nothing of the 99.
    PixelBuffer picture = MakePicture(1, 1, {99});
    ASSERT_TRUE(TurnPicture(reference, c.turn, picture));
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    EXPECT_EQ(PixelsOf(picture), c.pixels);
    // Absolute: the same turn again gives the same picture.
    ASSERT_TRUE(TurnPicture(reference, c.turn, picture));
    EXPECT_EQ(PixelsOf(picture), c.pixels);
}

// Pixel (x, y) of the Rotate90 result comes from (2 - y, x) of the reference: (1, 0) reads (2, 1),
// which is 6. For Rotate270 it comes from (y, 1 - x): (0, 0) reads (0, 1), which is 4.
INSTANTIATE_TEST_SUITE_P(
    Tables, TurnTest,
    testing::Values(
        // Anticlockwise: the top row is the right-hand column read from top to bottom.
        TurnCase{PictureTurn::Rotate90, 2, 3, {3, 6, 2, 5, 1, 4}},
        TurnCase{PictureTurn::Rotate180, 3, 2, {6, 5, 4, 3, 2, 1}},
        TurnCase{PictureTurn::Rotate270, 2, 3, {4, 1, 5, 2, 6, 3}},
        TurnCase{PictureTurn::Cancel, 3, 2, {1, 2, 3, 4, 5, 6}}));

// TurnPicture builds its result from the reference alone and uses the picture only as the place to
// write, so earlier changes to the picture cannot show through.
TEST(TurnSequenceTest, MirrorBeforeATurnIsLost) {
    const PixelBuffer reference = MakePicture(3, 2, {1, 2, 3, 4, 5, 6});
    PixelBuffer picture;
    ASSERT_TRUE(picture.CopyFrom(reference));
    MirrorPicture(picture);
    FlipPicture(picture);
    ASSERT_TRUE(TurnPicture(reference, PictureTurn::Rotate180, picture));
    EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
    // Two turns in a row do not add up. If they did, 90 and 270 would make a full circle and give
    // 1 to 6 again; instead the last turn alone counts.
    ASSERT_TRUE(TurnPicture(reference, PictureTurn::Rotate90, picture));
    ASSERT_TRUE(TurnPicture(reference, PictureTurn::Rotate270, picture));
    EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{4, 1, 5, 2, 6, 3}));
    ASSERT_TRUE(TurnPicture(reference, PictureTurn::Cancel, picture));
    EXPECT_EQ(PixelsOf(picture), PixelsOf(reference));
}

// An empty reference is a success, not an error, and it empties the target. Only the first pass
// meets the 2 x 2 picture; the later ones write to a target that is already empty.
TEST(TurnSequenceTest, EmptyReferenceGivesEmptyPicture) {
    PixelBuffer reference;
    PixelBuffer picture = MakePicture(2, 2, {1, 2, 3, 4});
    for (PictureTurn turn : {PictureTurn::Rotate90, PictureTurn::Rotate180, PictureTurn::Rotate270,
                             PictureTurn::Cancel}) {
        ASSERT_TRUE(TurnPicture(reference, turn, picture));
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(picture.Height(), 0);
        EXPECT_FALSE(picture.HasPixels());
    }
}

TEST(MirrorFlipTest, SwapInPlaceAndUndoThemselves) {
    PixelBuffer picture = MakePicture(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    MirrorPicture(picture);
    EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
    MirrorPicture(picture);
    EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    FlipPicture(picture); // the middle row of an odd height stays
    EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
    FlipPicture(picture);
    EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // With even sides no row or column stays in place. The mirror gives 4 3 2 1 / 8 7 6 5 and the
    // flip then swaps the two rows, which together equals a half turn.
    PixelBuffer even = MakePicture(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    MirrorPicture(even);
    FlipPicture(even);
    EXPECT_EQ(PixelsOf(even), (std::vector<uint32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
}

// A single row has no partner to swap with in a flip, nor a single column in a mirror, and an
// empty picture has no pixels to touch at all.
TEST(MirrorFlipTest, SingleRowOrColumnAndEmptyPictures) {
    PixelBuffer row = MakePicture(3, 1, {1, 2, 3});
    FlipPicture(row);
    EXPECT_EQ(PixelsOf(row), (std::vector<uint32_t>{1, 2, 3}));
    PixelBuffer column = MakePicture(1, 3, {1, 2, 3});
    MirrorPicture(column);
    EXPECT_EQ(PixelsOf(column), (std::vector<uint32_t>{1, 2, 3}));
    PixelBuffer empty;
    MirrorPicture(empty);
    FlipPicture(empty);
    EXPECT_FALSE(empty.HasPixels());
}

TEST(PixelBufferTest, AllocatesZeroedAndRefusesWhatCannotExist) {
    PixelBuffer picture;
    ASSERT_TRUE(picture.Allocate(3, 2));
    EXPECT_EQ(PixelsOf(picture), std::vector<uint32_t>(6, 0));
    // In a picture 3 wide, (2, 1) is index 1 * 3 + 2 = 5, the last pixel.
    picture.Set(2, 1, 0x123456);
    EXPECT_EQ(picture.At(2, 1), 0x123456u);
    EXPECT_EQ(picture.Data()[5], 0x123456u);
    // With a 64-bit size_t the size, about 17 GB, can be expressed, so the outcome would depend on
    // the machine's memory and cannot be tested.
    if (sizeof(size_t) == 4) {
        // 65535 x 65535 x 4 bytes lies past a 32-bit address space.
        EXPECT_FALSE(picture.Allocate(65535, 65535));
        // A refused Allocate also gives up the earlier 3 x 2 picture and leaves the buffer empty.
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_FALSE(picture.HasPixels());
    }
    // The first argument lands in the lowest byte: 0x12 | 0x34 << 8 | 0x56 << 16.
    EXPECT_EQ(MakePixel(0x12, 0x34, 0x56), 0x563412u);
}

// Every way of writing a picture, each changing pixel (1, 0) to 77.
struct WriteCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // A plain function pointer, so the lambdas below may not capture anything.
    void (*write)(PixelBuffer& picture);
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class SharedPixelsTest : public testing::TestWithParam<WriteCase> {};

TEST_P(SharedPixelsTest, TheFirstWriteCopiesAndTheSharerKeepsThePixelsAsTheyWere) {
    const PixelBuffer reference = MakePicture(3, 2, {1, 2, 3, 4, 5, 6});
    PixelBuffer picture;
    picture.ShareFrom(reference);
    ASSERT_TRUE(picture.SharesPixelsWith(reference));
    ASSERT_TRUE(picture.IsShared());
    // Giving up one share must leave the reference's pixels intact for the next sharer.
    picture.Release();
    PixelBuffer sharer;
    sharer.ShareFrom(reference);
    GetParam().write(sharer);
    EXPECT_FALSE(sharer.SharesPixelsWith(reference));
    EXPECT_EQ(sharer.At(1, 0), 77u);
    EXPECT_EQ(PixelsOf(reference), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sharer.Width(), 3);
    EXPECT_EQ(sharer.Height(), 2);
    // Once its own, the buffer is written in place: no further copy.
    const uint32_t* own = static_cast<const PixelBuffer&>(sharer).Data();
    // For the MakeUnique case this also shows that a second call on an unshared buffer succeeds
    // without moving the pixels.
    GetParam().write(sharer);
    EXPECT_EQ(static_cast<const PixelBuffer&>(sharer).Data(), own);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SharedPixelsTest,
    testing::Values(WriteCase{"Data", [](PixelBuffer& p) { p.Data()[1] = 77; }},
                    WriteCase{"Row", [](PixelBuffer& p) { p.Row(0)[1] = 77; }},
                    WriteCase{"Set", [](PixelBuffer& p) { p.Set(1, 0, 77); }},
                    WriteCase{"MakeUnique",
                              [](PixelBuffer& p) {
                                  // A failed ASSERT leaves only this lambda; the test body carries
                                  // on and then misses the 77.
                                  ASSERT_TRUE(p.MakeUnique());
                                  ASSERT_FALSE(p.IsShared());
                                  p.Data()[1] = 77;
                              }}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(SharedPixelsTest, MirrorAndFlipOfASharedPictureLeaveTheReferenceAsItWas) {
    const PixelBuffer reference = MakePicture(3, 2, {1, 2, 3, 4, 5, 6});
    PixelBuffer picture;
    picture.ShareFrom(reference);
    ASSERT_TRUE(MirrorPicture(picture));
    EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(PixelsOf(reference), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    // Sharing anew drops the mirrored copy. Without it the flip would start from 3 2 1 / 6 5 4 and
    // give 6 5 4 / 3 2 1.
    picture.ShareFrom(reference);
    ASSERT_TRUE(FlipPicture(picture));
    EXPECT_EQ(PixelsOf(picture), (std::vector<uint32_t>{4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(PixelsOf(reference), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(SharedPixelsTest, TurnsWriteTheirOwnPixelsAndTheCancelledTurnSharesTheReference) {
    const PixelBuffer reference = MakePicture(3, 2, {1, 2, 3, 4, 5, 6});
    PixelBuffer picture;
    picture.ShareFrom(reference);
    ASSERT_TRUE(TurnPicture(reference, PictureTurn::Rotate90, picture));
    EXPECT_FALSE(picture.SharesPixelsWith(reference));
    // The picture was the only other holder, so once it has its own pixels the reference is alone
    // again.
    EXPECT_FALSE(reference.IsShared());
    EXPECT_EQ(PixelsOf(reference), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(TurnPicture(reference, PictureTurn::Cancel, picture));
    EXPECT_TRUE(picture.SharesPixelsWith(reference));
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);
}

TEST(SharedPixelsTest, PixelsLiveAsLongAsOneBufferHoldsThem) {
    PixelBuffer first = MakePicture(2, 2, {1, 2, 3, 4});
    PixelBuffer second;
    second.ShareFrom(first);
    first.Release();
    EXPECT_FALSE(first.HasPixels());
    EXPECT_FALSE(second.IsShared());
    EXPECT_EQ(PixelsOf(second), (std::vector<uint32_t>{1, 2, 3, 4}));
    // A move hands the share on; sharing with oneself changes nothing.
    PixelBuffer third;
    third.ShareFrom(second);
    PixelBuffer moved = std::move(third);
    EXPECT_FALSE(third.HasPixels());
    EXPECT_TRUE(moved.SharesPixelsWith(second));
    // The share must survive being assigned to itself; letting go of the old pixels before taking
    // the new ones would leave the buffer empty.
    moved.ShareFrom(moved);
    EXPECT_TRUE(moved.SharesPixelsWith(second));
    EXPECT_EQ(PixelsOf(moved), (std::vector<uint32_t>{1, 2, 3, 4}));
    // A deep copy is never shared.
    PixelBuffer copy;
    ASSERT_TRUE(copy.CopyFrom(second));
    EXPECT_FALSE(copy.SharesPixelsWith(second));
    EXPECT_EQ(PixelsOf(copy), PixelsOf(second));
    // An empty buffer shares nothing.
    PixelBuffer empty, other;
    other.ShareFrom(empty);
    EXPECT_FALSE(other.HasPixels());
    // Both hold nothing, and that does not count as sharing, so comparing two null pointers is not
    // enough.
    EXPECT_FALSE(other.SharesPixelsWith(empty));
}

} // namespace
