// The plain video device's portable parts: its format list, its frames in each layout, the
// frame counter read back, the picture controls' arithmetic, MJPG frames without tables, and
// the streams' reports.
#include "tools/simcam/FrameMaker.h"
#include "tools/simcam/LiveStreamReport.h"
#include "tools/simcam/SimCamFaults.h"
#include "tools/simcam/StreamFormats.h"
#include "tools/simcam/TestPattern.h"
#include "tools/simcam/VideoProcAmpValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Parses a list, checks two entries by position, and writes the list back to the same text, so
// order and spelling both survive the round trip. Input that must be refused follows.
TEST(StreamFormats, ListsAreReadAndWrittenAsSimcamTakesThem) {
    std::vector<StreamFormat> formats;
    std::string error;
    ASSERT_TRUE(
        ParseStreamFormats("yuy2:640x480,rgb24:320x240,mjpg:1280x720,i420:128x96", formats, error))
        << error;
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_TRUE((formats[1] == StreamFormat{StreamKind::Rgb24, 320, 240}));
    EXPECT_TRUE((formats[3] == StreamFormat{StreamKind::I420, 128, 96}));
    EXPECT_EQ(FormatStreamFormats(formats), "yuy2:640x480,rgb24:320x240,mjpg:1280x720,i420:128x96");
    EXPECT_EQ(FormatStreamFormats(DefaultStreamFormats()),
              "yuy2:640x480,yuy2:320x240,rgb24:640x480,rgb24:320x240,i420:640x480,"
              "mjpg:640x480,mjpg:1280x720");
    // Seventeen entries with widths 128, 130 and so on up to 160, even and different from one
    // another. Neither an odd width nor a repeated entry can explain the refusal, which leaves the
    // length of the list.
    std::string many;
    for (int i = 0; i < 17; ++i)
        many += (i ? ",yuy2:" : "yuy2:") + std::to_string(128 + 2 * i) + "x96";
    // The refusals cover an empty text, a missing size, an unknown kind, a kind in capitals, an
    // odd width, sizes too small and too large, a repeated entry, a trailing comma and a wrong
    // separator. When adding a rule to the parser, add a text here that breaks that rule alone.
    for (const std::string& bad :
         {std::string(), std::string("yuy2"), std::string("yuy3:640x480"),
          std::string("YUY2:640x480"), std::string("yuy2:641x480"), std::string("yuy2:64x48"),
          std::string("mjpg:2048x1080"), std::string("yuy2:640x480,yuy2:640x480"),
          std::string("yuy2:640x480,"), std::string("yuy2:640x480 rgb24:320x240"), many}) {
        // The copy starts with the four formats parsed above. A refused text must leave them in
        // place, so a caller can parse straight into its live list without losing it on bad input.
        std::vector<StreamFormat> untouched = formats;
        EXPECT_FALSE(ParseStreamFormats(bad, untouched, error)) << bad;
        EXPECT_EQ(untouched.size(), 4u) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// Row bytes, frame bytes, bit count and compression must agree with one another, since a receiver
// sizes its buffers from them. RGB24 at 322 pixels needs 966 bytes, padded to 968, and 968 * 240
// gives 232320. For I420 the row is the luma row alone, while the frame is 352 * 288 * 3 / 2 =
// 152064. MJPG has no fixed size, so its figure is that of 24-bit pixels, 1280 * 3 * 720.
TEST(StreamFormats, FrameSizesAndHeadersFollowTheLayout) {
    const struct {
        StreamFormat format;
        uint32_t rowBytes, frameBytes;
        uint16_t bitCount;
        uint32_t compression;
    } cases[] = {
        {{StreamKind::Yuy2, 640, 480}, 1280, 614400, 16, 0x32595559},
        {{StreamKind::Rgb24, 322, 240}, 968, 232320, 24, 0},
        {{StreamKind::Rgb24, 320, 240}, 960, 230400, 24, 0},
        {{StreamKind::I420, 352, 288}, 352, 152064, 12, 0x30323449},
        {{StreamKind::Mjpg, 1280, 720}, 3840, 2764800, 24, 0x47504A4D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StreamKindName(c.format.kind));
        EXPECT_EQ(StreamRowBytes(c.format), c.rowBytes);
        EXPECT_EQ(StreamFrameBytes(c.format), c.frameBytes);
        EXPECT_EQ(StreamBitCount(c.format), c.bitCount);
        EXPECT_EQ(StreamCompression(c.format), c.compression);
    }
}

// Renders a picture, converts it to the layout and reads the counter from the converted bytes, so
// a mistake in either the writer or the reader shows up. MJPG is left out because WriteStreamFrame
// refuses it.
TEST(FrameMaker, TheCounterReadsBackFromEveryUncompressedLayoutAndSize) {
    const StreamKind kinds[] = {StreamKind::Yuy2, StreamKind::Rgb24, StreamKind::I420};
    const uint16_t sizes[][2] = {{128, 96}, {322, 240}, {640, 480}, {1280, 720}};
    // The last number needs seventeen bits. The comparison below is therefore with
    // FrameCounterValue(number), the part the picture can carry, and not with the number itself.
    const uint32_t numbers[] = {0, 1, 0x5A5A, 0xFFFF, 0x10007};
    for (StreamKind kind : kinds)
        for (const auto& size : sizes)
            for (uint32_t number : numbers) {
                const StreamFormat format = {kind, size[0], size[1]};
                // Names the layout, size and number in a failure, which the nested loops would
                // otherwise hide.
                SCOPED_TRACE(FormatStreamFormats({format}) + " " + std::to_string(number));
                PixelBuffer picture;
                ASSERT_TRUE(
                    RenderStreamPicture(size[0], size[1], number, PictureControls(), picture));
                std::vector<uint8_t> frame(StreamFrameBytes(format));
                ASSERT_TRUE(WriteStreamFrame(format, picture, frame.data(), frame.size()));
                uint32_t read = 0;
                ASSERT_TRUE(ReadFrameCounterFromFrame(format, frame.data(), frame.size(), read));
                EXPECT_EQ(read, FrameCounterValue(number));
            }
    const StreamFormat yuy2 = {StreamKind::Yuy2, 320, 240};
    // One byte less than a full frame must be refused before any pixel is looked up, although the
    // counter's own rows would still be present.
    std::vector<uint8_t> shortFrame(StreamFrameBytes(yuy2) - 1);
    uint32_t read = 0;
    EXPECT_FALSE(ReadFrameCounterFromFrame(yuy2, shortFrame.data(), shortFrame.size(), read));
}

// JPEG compresses in squares of eight pixels. A counter block whose width is a multiple of eight
// shares no such square with its neighbour in the row, so compression does not smear one bit into
// the next.
TEST(FrameMaker, TheCounterIsBlocksOfWholeJpegBlocksAndSurvivesBlurredEdges) {
    for (uint16_t width : {128, 160, 320, 352, 640, 1280, 1920}) {
        const int block = FrameCounterBlock(width);
        EXPECT_EQ(block % 8, 0) << width;
        // The whole row of bits has to fit across the picture, or the last bits would fall outside
        // it.
        EXPECT_LE(block * FRAME_COUNTER_BITS, width) << width;
    }
    EXPECT_EQ(FrameCounterBlock(640), 32);
    EXPECT_EQ(FrameCounterBlock(320), 16);
    // A reader looks at each block's middle: levels pulled 60 towards grey still read.
    PixelBuffer picture;
    ASSERT_TRUE(RenderStreamPicture(320, 240, 0xA5C3, PictureControls(), picture));
    uint32_t read = 0;
    // The reader takes its pixels through a callback, so the same code can read a picture, a frame
    // in some layout or, as here, a deliberately weakened signal. A luma of 235 arrives as 175 and
    // one of 16 as 76, both still on their own side of 128.
    ASSERT_TRUE(ReadFrameCounter(
        320,
        [&](int x, int y) {
            const int luma =
                PixelLuma(picture.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
            return luma > 128 ? luma - 60 : luma + 60;
        },
        read));
    EXPECT_EQ(read, 0xA5C3u);
    // Grey in the middle of a block is no reading.
    EXPECT_FALSE(ReadFrameCounter(
        320, [](int, int) { return 128; }, read));
}

// Compares two consecutive frames along one row below the counter. Pixel x of the later frame
// equals pixel x + 8 of the earlier one, so the bars travel to the left.
TEST(FrameMaker, TheBarsMoveEightPixelsAFrame) {
    PixelBuffer first;
    PixelBuffer next;
    ASSERT_TRUE(RenderStreamPicture(320, 240, 100, PictureControls(), first));
    ASSERT_TRUE(RenderStreamPicture(320, 240, 101, PictureControls(), next));
    const uint16_t row = 200;
    int differing = 0;
    // The bound keeps x + 8 inside the 320 pixels, so the eight columns newly entering at the
    // right are not compared.
    for (uint16_t x = 0; x + 8 < 320; ++x) {
        EXPECT_EQ(next.At(x, row), first.At(static_cast<uint16_t>(x + 8), row)) << x;
        differing += next.At(x, row) != first.At(x, row);
    }
    // Without this, a row of a single colour would pass the shift comparison while nothing moved.
    EXPECT_GT(differing, 0);
    // Every colour of the still pattern's bars is there.
    for (int bar = 0; bar < 8; ++bar) {
        // The bars' positions depend on the frame number, so the row is searched for the colour
        // instead of being probed at fixed places.
        bool found = false;
        for (uint16_t x = 0; x < 320 && !found; ++x)
            found = first.At(x, row) == TestPatternBarColour(bar);
        EXPECT_TRUE(found) << bar;
    }
}

// Checks the arithmetic on one pixel first, then on a whole picture. Default controls must return
// the colour unchanged, or an untouched device would already alter its stream.
TEST(FrameMaker, PictureControlsChangeThePixelsAsTheySay) {
    const uint32_t colour = MakePixel(200, 60, 30);
    EXPECT_EQ(ApplyPictureControls(colour, PictureControls()), colour);
    PictureControls brighter;
    brighter.brightness = 50;
    // Brightness is added to the three channels alike: 200, 60 and 30 become 250, 110 and 80. With
    // 100 the red would reach 300, so it has to stop at 255 and not wrap round to 44.
    EXPECT_EQ(ApplyPictureControls(colour, brighter), MakePixel(250, 110, 80));
    brighter.brightness = 100;
    EXPECT_EQ(PixelRed(ApplyPictureControls(colour, brighter)), 255); // clamped
    PictureControls flat;
    flat.contrast = 0;
    // Contrast scales the distance from 128, so at zero any colour collapses to middle grey.
    EXPECT_EQ(ApplyPictureControls(colour, flat), MakePixel(128, 128, 128));
    PictureControls grey;
    grey.saturation = 0;
    const uint32_t greyed = ApplyPictureControls(colour, grey);
    // Without saturation the three channels must be equal. The grey level itself is left open
    // here.
    EXPECT_EQ(PixelRed(greyed), PixelGreen(greyed));
    EXPECT_EQ(PixelGreen(greyed), PixelBlue(greyed));
    // The counter is drawn over the controls' result and reads the same.
    PixelBuffer picture;
    // Contrast zero is the hardest case for the counter: had it been drawn before the controls
    // were applied, its blocks would be grey and could not be read.
    ASSERT_TRUE(RenderStreamPicture(640, 480, 1234, flat, picture));
    uint32_t read = 0;
    ASSERT_TRUE(ReadFrameCounter(
        640,
        [&](int x, int y) {
            return PixelLuma(picture.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
        },
        read));
    EXPECT_EQ(read, 1234u);
    // A pixel well below the counter shows that the control did reach the picture.
    EXPECT_EQ(picture.At(320, 400), MakePixel(128, 128, 128));
}

// One white row above an otherwise blue picture makes row order, channel order and plane offsets
// visible in single bytes. The width of 130 is chosen because 130 * 3 = 390 is not a multiple of
// four, so RGB24 rows need two bytes of padding.
TEST(FrameMaker, LayoutsHoldThePixelsWhereTheFormatSays) {
    PixelBuffer picture;
    ASSERT_TRUE(picture.Allocate(130, 96));
    for (uint16_t x = 0; x < 130; ++x)
        for (uint16_t y = 0; y < 96; ++y)
            picture.Set(x, y, y == 0 ? MakePixel(255, 255, 255) : MakePixel(0, 0, 255));
    // RGB24: bottom-up BGR rows padded to four bytes with zeros; the top row comes last.
    const StreamFormat rgb = {StreamKind::Rgb24, 130, 96};
    // Filled with a value that is not zero, so the padding checks below pass only if the writer
    // really stores zeros there.
    std::vector<uint8_t> bytes(StreamFrameBytes(rgb), 0xEE);
    ASSERT_TRUE(WriteStreamFrame(rgb, picture, bytes.data(), bytes.size()));
    const size_t stride = StreamRowBytes(rgb);
    // Row 95 in the buffer is row 0 of the picture, since RGB24 is stored from the bottom up.
    EXPECT_EQ(bytes[95 * stride], 255);
    EXPECT_EQ(bytes[0], 255); // blue of the bottom row
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[stride - 1], 0);
    EXPECT_EQ(bytes[stride - 2], 0);
    // YUY2: white is 235 and neutral chroma; blue has its own chroma.
    const StreamFormat yuy2 = {StreamKind::Yuy2, 130, 96};
    bytes.assign(StreamFrameBytes(yuy2), 0);
    ASSERT_TRUE(WriteStreamFrame(yuy2, picture, bytes.data(), bytes.size()));
    // Two pixels share four bytes in the order Y, U, Y, V. Bytes 1 and 3 are thus the chroma of
    // the first pair, and the second row begins at byte 260, which is 130 * 2.
    EXPECT_EQ(bytes[0], 235);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[3], 128);
    EXPECT_EQ(bytes[260], PixelLuma(MakePixel(0, 0, 255)));
    EXPECT_EQ(bytes[261], 240);
    EXPECT_EQ(bytes[263], 110);
    // I420: the full luma plane, then quarter-size U and V planes.
    const StreamFormat i420 = {StreamKind::I420, 130, 96};
    bytes.assign(StreamFrameBytes(i420), 0);
    ASSERT_TRUE(WriteStreamFrame(i420, picture, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes[0], 235);
    // Luma takes one byte a pixel, so byte 260 is the first pixel of the third row here, not of
    // the second as in YUY2.
    EXPECT_EQ(bytes[130 * 2], PixelLuma(MakePixel(0, 0, 255)));
    // U starts after 130 * 96 = 12480 luma bytes and V after a further 65 * 48 = 3120, at 15600. A
    // chroma row covers two picture rows. The first one mixes the white row with a blue one, so
    // the checks use the second, 65 bytes on.
    const size_t u = 130 * 96;
    const size_t v = u + 65 * 48;
    EXPECT_EQ(bytes[u + 65], 240); // second chroma row: blue only
    EXPECT_EQ(bytes[v + 65], 110);
    // A buffer too small, a picture of another size and MJPG are refused.
    EXPECT_FALSE(WriteStreamFrame(i420, picture, bytes.data(), bytes.size() - 1));
    // The buffer is large enough for 128x96, so the mismatch with the 130 pixel wide picture is
    // what gets refused.
    EXPECT_FALSE(
        WriteStreamFrame({StreamKind::I420, 128, 96}, picture, bytes.data(), bytes.size()));
    EXPECT_FALSE(
        WriteStreamFrame({StreamKind::Mjpg, 130, 96}, picture, bytes.data(), bytes.size()));
}

// Builds one JPEG segment: 0xFF, the marker, a big-endian length and the payload. The length
// counts its own two bytes but not the marker, so a payload of 14 is written as 16 and occupies 18
// bytes in all.
std::vector<uint8_t> Segment(uint8_t marker, size_t payload, uint8_t fill) {
    std::vector<uint8_t> bytes(payload + 4, fill);
    bytes[0] = 0xFF;
    bytes[1] = marker;
    bytes[2] = static_cast<uint8_t>((payload + 2) >> 8);
    bytes[3] = static_cast<uint8_t>(payload + 2);
    return bytes;
}

// Builds two streams side by side, one with Huffman table segments (marker 0xC4) and one without.
// Stripping the first must give the second byte for byte, which also proves that the other
// segments kept their order and content.
TEST(FrameMaker, HuffmanTablesAreTakenOutOfAJpegStreamAndNothingElse) {
    std::vector<uint8_t> jpeg = {0xFF, 0xD8};
    std::vector<uint8_t> bare = jpeg;
    const auto add = [](std::vector<uint8_t>& to, const std::vector<uint8_t>& part) {
        to.insert(to.end(), part.begin(), part.end());
    };
    // The table segments stand in two separate places, so a stripper that stops after the first
    // one fails. The differing fill bytes tell the segments apart.
    for (const auto& part : {Segment(0xE0, 14, 1), Segment(0xDB, 65, 2), Segment(0xC4, 29, 3),
                             Segment(0xC0, 15, 4), Segment(0xC4, 179, 5), Segment(0xDA, 10, 6)}) {
        add(jpeg, part);
        if (part[1] != 0xC4)
            add(bare, part);
    }
    // Scan data with a marker-like byte pair and the end.
    const std::vector<uint8_t> tail = {0x12, 0xFF, 0x00, 0xC4, 0x34, 0xFF, 0xD9};
    add(jpeg, tail);
    add(bare, tail);
    EXPECT_TRUE(JpegHasHuffmanTables(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(StripJpegHuffmanTables(jpeg));
    EXPECT_EQ(jpeg, bare);
    EXPECT_FALSE(JpegHasHuffmanTables(jpeg.data(), jpeg.size()));
    // Not a JPEG stream, or one cut short before its scan: left as it is.
    for (std::vector<uint8_t> bad : {std::vector<uint8_t>{0x89, 'P', 'N', 'G'},
                                     std::vector<uint8_t>(bare.begin(), bare.begin() + 30)}) {
        const std::vector<uint8_t> before = bad;
        EXPECT_FALSE(StripJpegHuffmanTables(bad));
        EXPECT_EQ(bad, before);
    }
}

// Faults accumulate in one object, and the text form has one line for each fault that is set. That
// text must parse back to the same faults, so the round trip is compared as text.
TEST(SimCamFaults, StreamFaultsAreAddedFromWordsAndReadBack) {
    SimCamFaults faults;
    std::string error;
    ASSERT_TRUE(AddSimCamFault({"frames", "none"}, faults, error)) << error;
    ASSERT_TRUE(AddSimCamFault({"frames", "slow", "1500"}, faults, error)) << error;
    ASSERT_TRUE(AddSimCamFault({"frames", "unplug", "30"}, faults, error)) << error;
    ASSERT_TRUE(AddSimCamFault({"mjpg", "bare"}, faults, error)) << error;
    EXPECT_TRUE(faults.stream.noFrames);
    EXPECT_EQ(faults.stream.firstFrameDelayMs, 1500u);
    EXPECT_EQ(faults.stream.unplugAfterFrames, 30);
    EXPECT_TRUE(faults.stream.mjpgWithoutTables);
    const std::string text = FormatSimCamFaults(faults);
    EXPECT_EQ(text, "frames none\nframes slow 1500\nframes unplug 30\nmjpg bare\n");
    SimCamFaults read;
    ASSERT_TRUE(ParseSimCamFaults(text, read));
    EXPECT_EQ(FormatSimCamFaults(read), text);
    // "frames normal" takes the frame faults away, "mjpg full" the bare frames.
    ASSERT_TRUE(AddSimCamFault({"frames", "normal"}, faults, error));
    EXPECT_EQ(FormatSimCamFaults(faults), "mjpg bare\n");
    ASSERT_TRUE(AddSimCamFault({"mjpg", "full"}, faults, error));
    EXPECT_EQ(FormatSimCamFaults(faults), "");
    // Covers missing words, unknown words, numbers out of range at both ends and a surplus word.
    // The object starts without faults, so an empty text afterwards shows that the refused words
    // left nothing half set.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"frames"},
                                               {"frames", "some"},
                                               {"frames", "slow"},
                                               {"frames", "slow", "0"},
                                               {"frames", "slow", "600001"},
                                               {"frames", "unplug", "-1"},
                                               {"frames", "none", "1"},
                                               {"mjpg", "maybe"}}) {
        SimCamFaults untouched;
        EXPECT_FALSE(AddSimCamFault(bad, untouched, error)) << bad.size();
        EXPECT_EQ(FormatSimCamFaults(untouched), "");
    }
}

// Value and mode are stored separately for a control. Setting saturation to automatic keeps its 30
// in the text, while EffectivePictureControls uses the default of 100 for the picture.
TEST(VideoProcAmpValues, SettingsAreReadBackFromTheirTextWithinTheirRanges) {
    PictureControlSettings settings;
    EXPECT_EQ(
        FormatPictureControlSettings(settings),
        "brightness 0 manual\ncontrast 100 manual\nsaturation 100 manual\nexposure -5 auto\n");
    settings.value[PICTURE_CONTROL_BRIGHTNESS] = -40;
    settings.automatic[PICTURE_CONTROL_SATURATION] = true;
    settings.value[PICTURE_CONTROL_SATURATION] = 30;
    PictureControlSettings read;
    ASSERT_TRUE(ParsePictureControlSettings(FormatPictureControlSettings(settings), read));
    EXPECT_EQ(FormatPictureControlSettings(read), FormatPictureControlSettings(settings));
    // Left to the camera, saturation takes its default in the picture.
    const PictureControls effective = EffectivePictureControls(read);
    EXPECT_EQ(effective.brightness, -40);
    EXPECT_EQ(effective.saturation, 100);
    // Lines not given keep their defaults; a bad line refuses the whole text.
    ASSERT_TRUE(ParsePictureControlSettings("contrast 150 manual\n", read));
    EXPECT_EQ(read.value[PICTURE_CONTROL_CONTRAST], 150);
    EXPECT_EQ(read.value[PICTURE_CONTROL_BRIGHTNESS], 0);
    for (const char* bad : {"brightness 101 manual", "contrast -1 manual", "hue 0 manual",
                            "brightness 0", "brightness 0 sometimes", "exposure 1 auto",
                            "brightness 0 manual extra", "brightness x manual"}) {
        PictureControlSettings untouched;
        // Seven is not the default, so this catches a parser that resets the settings before it
        // finds the bad line, as well as one that stores part of the text.
        untouched.value[PICTURE_CONTROL_BRIGHTNESS] = 7;
        EXPECT_FALSE(ParsePictureControlSettings(bad, untouched)) << bad;
        EXPECT_EQ(untouched.value[PICTURE_CONTROL_BRIGHTNESS], 7) << bad;
    }
}

// The Velmora camera's stream shows the effect it was sent as its still does: the band and
// label (and a frame's border) exactly as in the still's pattern, the counter still readable.
TEST(FrameMaker, TheEffectsMarksGoOverAStreamPictureAndLeaveItsCounter) {
    // IsFrameCode decides below what is expected at the picture's sides, so the same checks serve
    // effects with and without a border.
    for (uint32_t effect : {7u, 55u}) {
        SCOPED_TRACE(effect);
        PixelBuffer picture;
        ASSERT_TRUE(RenderStreamPicture(320, 240, 0x1234, PictureControls(), picture));
        DrawEffectMarks(picture, effect);
        // The counter is drawn again after the marks, so whatever they painted over it at the top
        // cannot spoil the reading. Keep this order.
        DrawFrameCounter(picture, 0x1234);
        PixelBuffer still;
        ASSERT_TRUE(RenderTestPattern(320, 240, effect, still));
        // The bottom 80 rows of 320 pixels must match the still completely, 25600 pixels in all.
        // The stream's moving bars may therefore not show through anywhere in that part.
        size_t same = 0;
        for (uint16_t y = 160; y < 240; ++y)
            for (uint16_t x = 0; x < 320; ++x)
                same += picture.At(x, y) == still.At(x, y);
        EXPECT_EQ(same, 320u * 80u);
        // A frame's border down the sides, over the bars.
        const uint16_t border = 240 / 16 + 1;
        EXPECT_EQ(picture.At(0, 100) == still.At(0, 100), IsFrameCode(effect));
        EXPECT_EQ(picture.At(border - 1, 100) == still.At(border - 1, 100), IsFrameCode(effect));
        uint32_t read = 0;
        ASSERT_TRUE(ReadFrameCounter(
            320,
            [&](int x, int y) {
                return PixelLuma(picture.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
            },
            read));
        EXPECT_EQ(read, 0x1234u);
    }
}

// The values are large and have differing bytes, so a field cut short, swapped or stored in the
// wrong place does not read back equal.
TEST(LiveStreamReport, IsStoredWholeAndReadBackOnlyInItsOwnForm) {
    LiveStreamReport report;
    report.running = true;
    report.processId = 0x1234;
    report.startedAt = 134434536012500000ull;
    report.stoppedAt = 0x0123456789ABCDEFull;
    report.framesSent = 0xFFFFFFFEu;
    uint8_t bytes[LIVE_STREAM_REPORT_BYTES];
    SerializeLiveStreamReport(report, bytes);
    LiveStreamReport read;
    ASSERT_TRUE(ParseLiveStreamReport(bytes, sizeof bytes, read));
    EXPECT_TRUE(read.running);
    EXPECT_EQ(read.processId, 0x1234u);
    EXPECT_EQ(read.startedAt, report.startedAt);
    EXPECT_EQ(read.stoppedAt, report.stoppedAt);
    EXPECT_EQ(read.framesSent, report.framesSent);
    // Another size, another version or a running flag that is neither leaves it untouched.
    uint8_t longer[LIVE_STREAM_REPORT_BYTES + 4] = {};
    std::copy(bytes, bytes + sizeof bytes, longer);
    uint8_t version[LIVE_STREAM_REPORT_BYTES];
    std::copy(bytes, bytes + sizeof bytes, version);
    // Byte 0 belongs to the version and byte 4 to the running flag. The copies are otherwise
    // valid, so the one changed byte has to cause the refusal.
    version[0] = 2;
    uint8_t flag[LIVE_STREAM_REPORT_BYTES];
    std::copy(bytes, bytes + sizeof bytes, flag);
    flag[4] = 2;
    const struct {
        const uint8_t* data;
        size_t size;
    } bad[] = {{bytes, sizeof bytes - 1},
               {longer, sizeof longer},
               {version, sizeof version},
               {flag, sizeof flag}};
    for (const auto& c : bad) {
        LiveStreamReport untouched;
        // A value other than the default shows both a partial read and a reset.
        untouched.framesSent = 7;
        EXPECT_FALSE(ParseLiveStreamReport(c.data, c.size, untouched)) << c.size;
        EXPECT_EQ(untouched.framesSent, 7u);
    }
}

// File times count units of 100 nanoseconds from the start of 1601, so a millisecond is 10000 of
// them. The last 59999 units of one case are 5.9999 ms and are written as .005, cut and not
// rounded. Zero means no time and gives a dash, while 1 is already a real time.
TEST(LiveStreamReport, TimesAreWrittenAsUtcDatesToTheMillisecond) {
    const struct {
        uint64_t fileTime;
        const char* text;
    } cases[] = {
        {0, "-"},
        {116444736000000000ull, "1970-01-01 00:00:00.000"},
        {134434536012500000ull, "2027-01-03 12:40:01.250"},
        {133537247999990000ull, "2024-02-29 23:59:59.999"},
        {125910720000050000ull, "1999-12-31 00:00:00.005"},
        {125910720000059999ull, "1999-12-31 00:00:00.005"}, // parts of a millisecond dropped
        {1ull, "1601-01-01 00:00:00.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatReportTime(c.fileTime), c.text) << c.fileTime;
}

TEST(LiveStreamReport, StatusLinesNameTheirDevice) {
    LiveStreamReport report;
    report.startedAt = 134434536012500000ull;
    // 100000000 units after the start, which is ten seconds: 12:40:01.250 becomes 12:40:11.250.
    report.stoppedAt = 134434536112500000ull;
    report.framesSent = 300;
    EXPECT_EQ(DescribeLiveStreamReport(StreamSource::Camera, report),
              "camera stream running 0\ncamera stream started 2027-01-03 12:40:01.250\n"
              "camera stream stopped 2027-01-03 12:40:11.250\ncamera stream frames 300\n");
    // A report that was never filled in must still give all four lines, with dashes for its zero
    // times.
    EXPECT_EQ(DescribeLiveStreamReport(StreamSource::PlainDevice, LiveStreamReport()),
              "plain device stream running 0\nplain device stream started -\n"
              "plain device stream stopped -\nplain device stream frames 0\n");
}

} // namespace
