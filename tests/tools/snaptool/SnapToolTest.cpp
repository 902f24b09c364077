// snaptool end to end, in process: make, info and decode on real files.
#include "tools/snaptool/SnapTool.h"
#include "tools/snaptool/BmpFile.h"
#include "tools/snaptool/SnapshotEncoder.h"

#include "support/StreamText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Calls RunSnapTool in this process with a made-up command line and checks exit codes, messages
// and the files it writes. RunTool gives each call fresh streams and returns their text with the
// code in a ToolRun. Inputs are either BMP files turned into snapshots by `make`, or snapshots
// built byte by byte with SnapshotBytes, which allows short and odd ones. The codes expected are 0
// for success, 1 for input that is refused or cannot be read, 2 for a failed allocation and 64 for
// arguments that do not parse.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// `args` is taken by value because the program name is put in front, where argv[0] belongs. That
// must happen before the pointers are collected: inserting later would move the strings and leave
// argv dangling.
ToolRun RunTool(std::vector<std::string> args) {
    args.insert(args.begin(), "snaptool");
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // Temporary streams vanish when closed, so their text is read before the fclose calls below.
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ToolRun run;
    run.code = RunSnapTool(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = ReadWholeStream(out);
    run.err = ReadWholeStream(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

// Flat colour blocks of 4 x 4, so that chroma subsampling loses nothing but rounding.
PixelBuffer Blocks(uint16_t width, uint16_t height) {
    static const uint32_t colours[] = {MakePixel(200, 40, 40), MakePixel(40, 180, 60),
                                       MakePixel(50, 60, 210), MakePixel(230, 230, 230),
                                       MakePixel(20, 20, 20),  MakePixel(240, 200, 30)};
    PixelBuffer picture;
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // a picture.
    EXPECT_TRUE(picture.Allocate(width, height));
    // Block column plus twice the block row picks the colour. In a 16 x 12 picture the rows of
    // blocks use colours 0 1 2 3, 2 3 4 5 and 4 5 0 1, so all six occur and neighbouring blocks
    // always differ.
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x)
            picture.Set(x, y, colours[(x / 4 + 2 * (y / 4)) % 6]);
    return picture;
}

// Gives the largest difference in any one of the three colour bytes, not a sum: differences of 2,
// 0 and 3 give 3. Both pictures must have the same size, because the index runs over the pixels of
// `a` alone; the caller asserts width and height first.
int MaxChannelDifference(const PixelBuffer& a, const PixelBuffer& b) {
    int worst = 0;
    for (size_t i = 0; i < a.PixelCount(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            // Converted to int before subtracting, as 10 - 12 in unsigned arithmetic would wrap to
            // a huge number instead of giving -2.
            const int d = std::abs(static_cast<int>((a.Data()[i] >> shift) & 0xFF) -
                                   static_cast<int>((b.Data()[i] >> shift) & 0xFF));
            worst = d > worst ? d : worst;
        }
    return worst;
}

TEST(SnapToolTest, MakeThenDecodeGivesThePictureBack) {
    const PixelBuffer original = Blocks(16, 12);
    const std::string in = TempPath("in.bmp");
    ASSERT_TRUE(WriteBmp24(in.c_str(), original));
    const struct {
        const char* layout;
        int tolerance; // BGR24 is lossless; YCbCr loses a few levels to rounding
    } layouts[] = {{"bgr24", 0}, {"i420", 3}, {"yuy2", 3}};
    for (const auto& layout : layouts) {
        const std::string dat = TempPath(std::string(layout.layout) + ".dat");
        const std::string out = TempPath(std::string(layout.layout) + ".bmp");
        // The stored and the produced size both equal the size of the source, so no scaling takes
        // part and the remaining difference comes from the layout's conversion.
        const ToolRun made = RunTool(
            {"make", "--layout", layout.layout, "--stored", "16x12", "--size", "16x12", in, dat});
        ASSERT_EQ(made.code, 0) << made.err;
        const ToolRun decoded = RunTool({"decode", dat, out});
        ASSERT_EQ(decoded.code, 0) << decoded.err;
        PixelBuffer back;
        std::string error;
        ASSERT_TRUE(ReadBmp(out.c_str(), back, error)) << error;
        ASSERT_EQ(back.Width(), 16);
        ASSERT_EQ(back.Height(), 12);
        EXPECT_LE(MaxChannelDifference(original, back), layout.tolerance) << layout.layout;
    }
}

TEST(SnapToolTest, DecodeWritesTheProducedSizeAsBottomUpBmp) {
    const std::string dat = TempPath("grey.dat");
    // One stored row 0, 255 produced at 3 x 2: 0, 203, 255 on both rows.
    ASSERT_TRUE(
        WriteBytes(dat, SnapshotBytes(SNAP_FORMAT_BGR24, 2, 1, 3, 2, {0, 0, 0, 255, 255, 255})));
    const std::string out = TempPath("grey.bmp");
    ASSERT_EQ(RunTool({"decode", dat, out}).code, 0);
    const std::vector<uint8_t> bmp = ReadBytes(out);
    // 54 bytes of headers and two rows of 12 make 78.
    ASSERT_EQ(bmp.size(), 54u + 2 * 12); // rows of 9 bytes padded to 12
    EXPECT_EQ(bmp[28], 24);              // bits per pixel
    // This is the low byte of the height. A top-down file would hold -2 there, whose low byte is
    // 254.
    EXPECT_EQ(bmp[22], 2);               // positive height: bottom-up
    // Three grey pixels take 9 bytes, then three zero bytes fill the row up to 12. Both rows are
    // equal, so this compares the first stored row without depending on row order.
    const uint8_t expected[] = {0, 0, 0, 203, 203, 203, 255, 255, 255, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 66),
              std::vector<uint8_t>(expected, expected + 12));
}

TEST(SnapToolTest, RefusedAndEmptySnapshots) {
    const std::string bad = TempPath("short.dat");
    // A 4 x 4 I420 picture needs 16 bytes of luma and 2 x 4 of chroma, 24 in all; only 10 are
    // given.
    ASSERT_TRUE(WriteBytes(bad, SnapshotBytes(SNAP_FORMAT_I420, 4, 4, 4, 4, NoiseBytes(10, 1))));
    const std::string out = TempPath("out.bmp");
    const ToolRun refused = RunTool({"decode", bad, out});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "Invalidate Image file!\n");
    // A refused snapshot must not leave an output file behind. All runs in this test name the same
    // output, so the check at the end covers them together.
    EXPECT_FALSE(FileExists(out));
    EXPECT_EQ(RunTool({"decode", TempPath("missing.dat"), out}).code, 1);

    const std::string empty = TempPath("empty.dat");
    // The produced width is 0, so there is nothing to write. That counts as success with a notice,
    // although the payload is missing too.
    ASSERT_TRUE(WriteBytes(empty, SnapshotBytes(SNAP_FORMAT_I420, 4, 4, 0, 4, {})));
    const ToolRun none = RunTool({"decode", empty, out});
    EXPECT_EQ(none.code, 0);
    EXPECT_NE(none.out.find("no file written"), std::string::npos);
    EXPECT_FALSE(FileExists(out));
}

TEST(SnapToolTest, DecodeReportsFailedAllocation) {
    if (sizeof(size_t) > 4)
        GTEST_SKIP() << "a 65535 x 65535 picture fits a 64-bit address space";
    // 16 GiB, more than a 32-bit size counts; and just under 4 GiB, more than one object holds.
    for (uint16_t side : {uint16_t{65535}, uint16_t{32767}}) {
        const std::string huge = TempPath("huge.dat");
        // The payload is empty, yet the expected code is 2 and not 1: the run has to get as far as
        // asking for the picture's memory. At four bytes a pixel, side 32767 asks for 4294705156
        // bytes, which still fits a 32-bit count, while side 65535 exceeds it.
        ASSERT_TRUE(WriteBytes(huge, SnapshotBytes(3, 1, 1, side, side, {})));
        const ToolRun run = RunTool({"decode", huge, TempPath("huge.bmp")});
        EXPECT_EQ(run.code, 2) << side;
        EXPECT_EQ(run.err, "fail to allocate resource!\n") << side;
    }
}

TEST(SnapToolTest, InfoTellsWhatTheViewerWouldDo) {
    // YUY2 takes two bytes a pixel, so 2 x 2 needs 8: the first case has exactly that and the
    // second is one short. The last is too short even for the header fields.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* verdict;
    } cases[] = {
        {"show", SnapshotBytes(SNAP_FORMAT_YUY2, 2, 2, 4, 4, NoiseBytes(8, 1)),
         "viewer        shows it"},
        {"refuse", SnapshotBytes(SNAP_FORMAT_YUY2, 2, 2, 4, 4, NoiseBytes(7, 1)), "refuses it"},
        {"blank", SnapshotBytes(7, 2, 2, 4, 4, {}), "black picture"},
        {"empty", SnapshotBytes(SNAP_FORMAT_YUY2, 2, 2, 0, 4, {}), "empty picture"},
        {"stub", {1, 2, 3}, "refuses it"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath(std::string(c.name) + ".dat");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        const ToolRun run = RunTool({"info", path});
        // A snapshot the viewer would refuse is still a successful `info`: the verdict is in the
        // text, not in the exit code.
        EXPECT_EQ(run.code, 0) << c.name;
        EXPECT_NE(run.out.find(c.verdict), std::string::npos) << c.name << ":\n" << run.out;
    }
    const std::string path = TempPath("fields.dat");
    ASSERT_TRUE(WriteBytes(path, SnapshotBytes(SNAP_FORMAT_I420, 640, 480, 1280, 960, {})));
    const ToolRun run = RunTool({"info", path});
    EXPECT_NE(run.out.find("wFormat       0 (I420)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("stored        640x480"), std::string::npos);
    EXPECT_NE(run.out.find("picture       1280x960"), std::string::npos);
    // 640 x 480 x 3 / 2 is 460800. The need follows from the stored size, not from the 1280 x 960
    // picture, and is printed although this file has no payload.
    EXPECT_NE(run.out.find("layout needs  460800 payload bytes"), std::string::npos);
}

TEST(SnapToolTest, MakeRefusesSizesTheLayoutCannotHold) {
    const std::string in = TempPath("in.bmp");
    ASSERT_TRUE(WriteBmp24(in.c_str(), Blocks(8, 8)));
    // The arguments parse, but the stored width is odd, and I420 shares each chroma sample between
    // two columns. The YUY2 case below, 3 wide, fails the same way, hence code 1 for both.
    EXPECT_EQ(RunTool({"make", "--layout", "i420", "--stored", "5x4", "--size", "5x4", in,
                       TempPath("a.dat")})
                  .code,
              1);
    EXPECT_EQ(RunTool({"make", "--layout", "yuy2", "--stored", "3x4", "--size", "5x4", in,
                       TempPath("b.dat")})
                  .code,
              1);
    // An unknown layout name, like the unfinished size `4x` below, is an error in the command line
    // itself and gives 64 before any question of picture contents.
    EXPECT_EQ(RunTool({"make", "--layout", "rgb", "--stored", "4x4", "--size", "4x4", in,
                       TempPath("c.dat")})
                  .code,
              64);
    EXPECT_EQ(RunTool({"make", "--layout", "bgr24", "--stored", "4x", "--size", "4x4", in,
                       TempPath("d.dat")})
                  .code,
              64);
    // Everything on the command line is valid here; the input file does not exist, which is a
    // failure of the run and gives 1.
    EXPECT_EQ(RunTool({"make", "--layout", "bgr24", "--stored", "4x4", "--size", "4x4",
                       TempPath("none.bmp"), TempPath("e.dat")})
                  .code,
              1);
}

TEST(BmpFileTest, ReadsTopDownAndThirtyTwoBitFiles) {
    // 2 x 2, 32 bits, top-down: first row red, blue; second green, white.
    const uint8_t pixels[] = {0, 0, 255, 128, 255, 0, 0, 128, 0, 255, 0, 128, 255, 255, 255, 128};
    // Zero-filled, so fields not set below read as 0: compression 0 means uncompressed, and the
    // file size field stays 0, which the reader has to accept. BMP fields are little-endian, so a
    // small value needs only its first byte.
    std::vector<uint8_t> bmp(54 + sizeof pixels, 0);
    std::copy(pixels, pixels + sizeof pixels, bmp.begin() + 54);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = 2;
    // The negative height marks the file as top-down. All four bytes are needed, FE FF FF FF, and
    // the shift works on the unsigned value because shifting a negative one right is left to the
    // implementation in older C++.
    const int32_t height = -2;
    for (int i = 0; i < 4; ++i)
        bmp[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    bmp[26] = 1;
    bmp[28] = 32;
    const std::string path = TempPath("topdown.bmp");
    ASSERT_TRUE(WriteBytes(path, bmp));
    PixelBuffer picture;
    std::string error;
    ASSERT_TRUE(ReadBmp(path.c_str(), picture, error)) << error;
    // The bytes lie as blue, green, red and a fourth, 128 in each pixel, which must not show up in
    // the result.
    EXPECT_EQ(picture.At(0, 0), MakePixel(255, 0, 0));
    EXPECT_EQ(picture.At(1, 0), MakePixel(0, 0, 255));
    EXPECT_EQ(picture.At(0, 1), MakePixel(0, 255, 0));
    EXPECT_EQ(picture.At(1, 1), MakePixel(255, 255, 255));
}

} // namespace
