// The simulated driver's logic: settings, answers to the properties, the still it writes.
#include "tools/simcam/CameraRequests.h"
#include "tools/simcam/SimCamFaults.h"
#include "tools/simcam/SimCamSettings.h"
#include "tools/simcam/StillPicture.h"
#include "tools/simcam/TestPattern.h"
#include "tray/device/CameraContract.h"
#include "viewer/snapshot/SnapshotDecoder.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Each refused text breaks the WIDTHxHEIGHT form or its limits in its own way: a missing part, an
// odd width, a zero size, a width that is too large, a letter among the digits, a sign or a
// trailing part. 4096X2 passes and 8192x2 fails although only the width differs, so the upper
// limit lies between them; it also shows that the separator may be a capital X.
TEST(SimCamSettings, ParsesSensorSizes) {
    uint16_t width = 0;
    uint16_t height = 0;
    std::string error;
    EXPECT_TRUE(ParseSensorSize("1280x1024", width, height, error));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    EXPECT_TRUE(ParseSensorSize("4096X2", width, height, error));
    for (const char* bad : {"", "640", "x480", "640x", "641x480", "0x0", "8192x2", "64ox480",
                            "-640x480", "640x480x2"})
        EXPECT_FALSE(ParseSensorSize(bad, width, height, error)) << bad;
}

TEST(SimCamSettings, ParsesLayoutsAndNumbers) {
    uint16_t layout = 99;
    EXPECT_TRUE(ParseLayoutName("bgr24", layout));
    EXPECT_EQ(layout, SNAP_FORMAT_BGR24);
    EXPECT_TRUE(ParseLayoutName("yuy2", layout));
    EXPECT_EQ(layout, SNAP_FORMAT_YUY2);
    EXPECT_TRUE(ParseLayoutName("i420", layout));
    EXPECT_EQ(layout, SNAP_FORMAT_I420);
    // Layout names are matched by exact case, unlike the separator of a sensor size.
    EXPECT_FALSE(ParseLayoutName("I420", layout));
    uint32_t number = 0;
    EXPECT_TRUE(ParseNumber("3", number));
    EXPECT_EQ(number, 3u);
    EXPECT_TRUE(ParseNumber("0x10", number));
    EXPECT_EQ(number, 16u);
    EXPECT_FALSE(ParseNumber("-1", number));
    EXPECT_FALSE(ParseNumber("3a", number));
    EXPECT_FALSE(ParseNumber("", number));
    // 4294967296 is 2^32, one more than a uint32_t holds; it must be refused and not wrap round to
    // 0.
    EXPECT_FALSE(ParseNumber("4294967296", number));
}

TEST(SimCamSettings, StillSizeFollowsTheLastIndex) {
    SimCamSettings settings;
    uint16_t width = 0;
    uint16_t height = 0;
    StillProducedSize(settings, width, height);
    EXPECT_EQ(width, 640); // no index yet: the sensor's size
    EXPECT_EQ(height, 480);
    // The sizes are written out here, so that a change to the program's own table fails the test.
    // The position in the table is the index that a set of property 12 stores, so reordering the
    // entries changes what a stored index means.
    const uint16_t expected[15][2] = {{160, 120},   {176, 144},   {320, 240},   {352, 288},
                                      {640, 480},   {800, 600},   {1024, 768},  {1280, 720},
                                      {1280, 800},  {1280, 960},  {1280, 1024}, {1600, 1200},
                                      {2304, 1728}, {2560, 1600}, {2560, 2048}};
    for (int32_t index = 0; index < 15; ++index) {
        settings.stillIndex = index;
        StillProducedSize(settings, width, height);
        EXPECT_EQ(width, expected[index][0]) << index;
        EXPECT_EQ(height, expected[index][1]) << index;
    }
}

TEST(SimCamSettings, RoundTripThroughTheirStoredForm) {
    SimCamSettings settings;
    // The top bit is set as well as low ones, so a form that narrowed the value would be noticed.
    settings.capability = 0x80000003;
    settings.sensorWidth = 1280;
    settings.sensorHeight = 1024;
    settings.layout = SNAP_FORMAT_YUY2;
    settings.plugged = false;
    settings.buttonPending = true;
    settings.effect = 61;
    settings.stillIndex = 14;
    uint8_t bytes[SIMCAM_SETTINGS_BYTES];
    SerializeSimCamSettings(settings, bytes);
    SimCamSettings back;
    ASSERT_TRUE(ParseSimCamSettings(bytes, sizeof bytes, back));
    EXPECT_EQ(back.capability, settings.capability);
    EXPECT_EQ(back.sensorWidth, 1280);
    EXPECT_EQ(back.sensorHeight, 1024);
    EXPECT_EQ(back.layout, SNAP_FORMAT_YUY2);
    EXPECT_FALSE(back.plugged);
    EXPECT_TRUE(back.buttonPending);
    EXPECT_EQ(back.effect, 61u);
    EXPECT_EQ(back.stillIndex, 14);
    // -1 is below the table's first index but is still a valid stored value. The range check that
    // refuses 15 must let it through, and it must come back negative, not as a large unsigned
    // number.
    settings.stillIndex = -1;
    SerializeSimCamSettings(settings, bytes);
    ASSERT_TRUE(ParseSimCamSettings(bytes, sizeof bytes, back));
    EXPECT_EQ(back.stillIndex, -1);
}

// Offsets in the stored form are fixed: version at byte 0, sensor width at 8, layout at 16, still
// index at 32. Each case starts from a fresh copy of valid bytes, so only the one changed field
// can be the cause of the refusal. Moving a field means changing these offsets too.
TEST(SimCamSettings, RefuseStoredFormsOfAnotherShape) {
    uint8_t bytes[SIMCAM_SETTINGS_BYTES];
    SerializeSimCamSettings(SimCamSettings(), bytes);
    SimCamSettings settings;
    EXPECT_FALSE(ParseSimCamSettings(bytes, sizeof bytes - 1, settings));
    EXPECT_FALSE(ParseSimCamSettings(nullptr, sizeof bytes, settings));
    uint8_t wrong[SIMCAM_SETTINGS_BYTES];
    std::memcpy(wrong, bytes, sizeof bytes);
    wrong[0] = 2; // version
    EXPECT_FALSE(ParseSimCamSettings(wrong, sizeof wrong, settings));
    std::memcpy(wrong, bytes, sizeof bytes);
    wrong[16] = 3; // layout
    EXPECT_FALSE(ParseSimCamSettings(wrong, sizeof wrong, settings));
    std::memcpy(wrong, bytes, sizeof bytes);
    // The default width is 640, which is 0x0280, so both of its bytes must be cleared; clearing
    // one would leave 128 or 512.
    wrong[8] = 0; // sensor width 0
    wrong[9] = 0;
    EXPECT_FALSE(ParseSimCamSettings(wrong, sizeof wrong, settings));
    std::memcpy(wrong, bytes, sizeof bytes);
    wrong[32] = 15; // still index
    // The remaining bytes are cleared so that the little-endian number is exactly 15, one past the
    // last index, 14.
    wrong[33] = wrong[34] = wrong[35] = 0;
    EXPECT_FALSE(ParseSimCamSettings(wrong, sizeof wrong, settings));
}

// The faults as simcam's command line adds them one by one, and as their stored text reads back.
TEST(SimCamFaults, AddedFromWordsAndReadBackFromTheirText) {
    SimCamFaults faults;
    std::string error;
    const std::vector<std::vector<std::string>> added = {
        {"hang", "set", "14"},
        {"slow", "get", "2", "1500"},
        {"pages", "mixed"},
        {"slow", "set", "14", "0x20"}, // the same request again: replaces the hang
        {"hang", "get", "1"}};
    for (const auto& words : added)
        ASSERT_TRUE(AddSimCamFault(words, faults, error)) << error;
    const std::string text = FormatSimCamFaults(faults);
    // The slow fault takes the place of the hang it replaces, so it stays first, and its delay
    // 0x20 is written in decimal as 32. The pages line comes last although it was added before the
    // final hang.
    EXPECT_EQ(text, "slow set 14 32\nslow get 2 1500\nhang get 1\npages mixed\n");
    SimCamFaults read;
    ASSERT_TRUE(ParseSimCamFaults(text, read));
    EXPECT_EQ(FormatSimCamFaults(read), text);
    EXPECT_EQ(read.pages, SimCamPageFault::MissingAndReal);

    struct Case {
        bool store;
        uint32_t id;
        uint32_t delay;
    };
    // A fault matches on both direction and property number: get 2 waits 1500 but set 2 does not
    // wait, and set 14 waits 32 but get 14 does not. A request without a fault gets 0, and a hang
    // is reported as the special value SIMCAM_FAULT_HANG.
    for (const Case& request :
         {Case{true, 14, 32}, Case{false, 2, 1500}, Case{false, 1, SIMCAM_FAULT_HANG},
          Case{true, 2, 0}, Case{false, 14, 0}, Case{true, 18, 0}})
        EXPECT_EQ(SimCamRequestDelay(read, request.store, request.id), request.delay)
            << request.store << " " << request.id;

    // read still holds the faults parsed above, so the checks after this show that parsing
    // replaces the old contents and does not add to them.
    ASSERT_TRUE(ParseSimCamFaults("", read));
    EXPECT_TRUE(read.requests.empty());
    EXPECT_EQ(read.pages, SimCamPageFault::None);
    EXPECT_EQ(FormatSimCamFaults(read), "");
    ASSERT_TRUE(ParseSimCamFaults("pages missing\n", read));
    EXPECT_EQ(read.pages, SimCamPageFault::Missing);
}

TEST(SimCamFaults, RefuseWhatIsNotAFault) {
    // A hang takes no delay and a slow fault must have one, which may be neither 0 nor as much as
    // 600001.
    const std::vector<std::vector<std::string>> refused = {{},
                                                           {"hang"},
                                                           {"hang", "set"},
                                                           {"hang", "put", "14"},
                                                           {"hang", "set", "x"},
                                                           {"hang", "set", "14", "100"},
                                                           {"slow", "set", "14"},
                                                           {"slow", "set", "14", "0"},
                                                           {"slow", "set", "14", "600001"},
                                                           {"pages", "absent"},
                                                           {"freeze", "set", "14"}};
    for (const auto& words : refused) {
        SimCamFaults faults;
        std::string error;
        EXPECT_FALSE(AddSimCamFault(words, faults, error)) << words.size();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(faults.requests.empty());
    }
    // A stored text with one bad line is refused whole, and what was there is kept.
    SimCamFaults kept;
    ASSERT_TRUE(ParseSimCamFaults("hang set 18\n", kept));
    // The first line is valid and the second lacks its delay. If parsing filled the result line by
    // line, the hang on 14 would already be in it.
    EXPECT_FALSE(ParseSimCamFaults("hang set 14\nslow get 2\n", kept));
    EXPECT_EQ(FormatSimCamFaults(kept), "hang set 18\n");
}

TEST(SimCamRequests, AnswersCapabilityAndPixelCount) {
    SimCamState state;
    state.settings.capability = 3;
    // Filled with 7 so that a word left unwritten cannot pass for an answer.
    uint32_t words[4] = {7, 7, 7, 7};
    EXPECT_TRUE(AnswerPropertyGet(state, 1, words));
    EXPECT_EQ(words[0], 3u);
    EXPECT_TRUE(AnswerPropertyGet(state, 2, words));
    // Property 2 gives width times height of the sensor: 640 x 480 = 307200, and further down 1280
    // x 1024 = 1310720.
    EXPECT_EQ(words[0], 307200u);
    state.settings.sensorWidth = 1280;
    state.settings.sensorHeight = 1024;
    EXPECT_TRUE(AnswerPropertyGet(state, 2, words));
    EXPECT_EQ(words[0], 1310720u);
    // Property 12 can be set but not read.
    EXPECT_FALSE(AnswerPropertyGet(state, 12, words));
}

TEST(SimCamRequests, ButtonPollSetsTheBitOncePerPress) {
    SimCamState state;
    state.cameraStatus = STATUS_PRESENT;
    const uint32_t poll[4] = {4, 0, 0, 0};
    RequestOutcome outcome = ApplyPropertySet(state, 14, poll);
    EXPECT_FALSE(outcome.statusChanged);
    EXPECT_EQ(state.cameraStatus, STATUS_PRESENT);
    state.settings.buttonPending = true;
    // Property 14 is a poll only when its first word is 4. Another code must leave the press
    // pending for the next real poll.
    const uint32_t otherCode[4] = {3, 0, 0, 0};
    EXPECT_FALSE(ApplyPropertySet(state, 14, otherCode).statusChanged);
    outcome = ApplyPropertySet(state, 14, poll);
    // Answering a press changes two things: the button bit goes into the status, and the pending
    // press is cleared from the settings. Both flags are reported, since the status and the
    // settings are separate parts of the state.
    EXPECT_TRUE(outcome.statusChanged);
    EXPECT_TRUE(outcome.settingsChanged);
    EXPECT_EQ(state.cameraStatus, STATUS_PRESENT | STATUS_BUTTON);
    EXPECT_FALSE(state.settings.buttonPending);
}

TEST(SimCamRequests, StatusStoreReplacesTheWholeValue) {
    SimCamState state;
    // Going from 0x21 to 0x20 drops bit 0, which shows that the value is overwritten and not
    // merged with the old one.
    state.cameraStatus = 0x21;
    const uint32_t store[4] = {5, 0x20, 0, 0};
    EXPECT_TRUE(ApplyPropertySet(state, 18, store).statusChanged);
    EXPECT_EQ(state.cameraStatus, 0x20u);
    // The value is taken only with code 5 in the first word.
    const uint32_t wrongCode[4] = {4, 0x7, 0, 0};
    EXPECT_FALSE(ApplyPropertySet(state, 18, wrongCode).statusChanged);
    EXPECT_EQ(state.cameraStatus, 0x20u);
}

TEST(SimCamRequests, KeepsEffectAndResolution) {
    SimCamState state;
    const uint32_t effect[4] = {51, 0, 0, 0};
    ApplyPropertySet(state, 3, effect);
    EXPECT_EQ(state.settings.effect, 51u);
    const uint32_t index[4] = {9, 0, 0, 0};
    ApplyPropertySet(state, 12, index);
    EXPECT_EQ(state.settings.stillIndex, 9);
    // 15 is the first index past the table; it is ignored and the earlier 9 stays.
    const uint32_t outside[4] = {15, 0, 0, 0};
    EXPECT_FALSE(ApplyPropertySet(state, 12, outside).settingsChanged);
    EXPECT_EQ(state.settings.stillIndex, 9);
}

TEST(SimCamRequests, ReadsOnlyTheAnnouncedBytes) {
    const uint32_t area[17] = {5, 0x13, 0x99, 0x98, 0x97};
    uint32_t words[4];
    CopyRequestWords(area, 16, words);
    EXPECT_EQ(words[0], 5u);
    EXPECT_EQ(words[1], 0x13u);
    EXPECT_EQ(words[3], 0x98u);
    // Six bytes cover the first word and the low half of the second. The third word must then read
    // 0, although the area holds 0x99 there.
    CopyRequestWords(area, 6, words);
    EXPECT_EQ(words[1], 0x13u & 0xFFFF);
    EXPECT_EQ(words[2], 0u);
    CopyRequestWords(nullptr, 16, words);
    EXPECT_EQ(words[0], 0u);
}

TEST(SimCamRequests, LogLines) {
    const uint32_t words[4] = {5, 0x13, 0, 0};
    // A length of 16, four whole words, is the usual case and is left out of the line; another
    // length is appended.
    EXPECT_EQ(FormatRequestLine(true, 18, words, 16), "set 18 0x5 0x13 0x0 0x0");
    EXPECT_EQ(FormatRequestLine(false, 2, words, 8), "get 2 0x5 0x13 0x0 0x0 length 8");
}

TEST(TestPattern, LabelsEffectsAndFrames) {
    EXPECT_EQ(EffectLabel(0), "-");
    EXPECT_EQ(EffectLabel(7), "E7");
    EXPECT_EQ(EffectLabel(21), "E21");
    EXPECT_EQ(EffectLabel(51), "F51");
    EXPECT_EQ(EffectLabel(61), "F61");
    EXPECT_EQ(EffectLabel(30), "30");
}

// Counts the text pixels in the label band.
size_t LabelPixels(const PixelBuffer& picture) {
    size_t count = 0;
    // The band is the bottom third: in a picture 240 high, rows 160 to 239.
    for (uint16_t y = static_cast<uint16_t>(picture.Height() * 2 / 3); y < picture.Height(); ++y)
        for (uint16_t x = 0; x < picture.Width(); ++x)
            count += picture.At(x, y) == MakePixel(255, 255, 255);
    return count;
}

TEST(TestPattern, ShowsBarsAndTheCode) {
    PixelBuffer picture;
    ASSERT_TRUE(RenderTestPattern(320, 240, 7, picture));
    // Eight bars share the width, so each is 40 pixels wide at 320: x 10 lies in bar 0 and x 315
    // in bar 7.
    EXPECT_EQ(picture.At(10, 10), TestPatternBarColour(0));
    EXPECT_EQ(picture.At(315, 10), TestPatternBarColour(7));
    PixelBuffer other;
    ASSERT_TRUE(RenderTestPattern(320, 240, 8, other));
    const size_t seven = LabelPixels(picture);
    // Without this lower bound, the comparison of the two labels could pass on a few stray pixels.
    EXPECT_GT(seven, 100u);
    EXPECT_NE(seven, LabelPixels(other)); // "E7" and "E8" differ
    PixelBuffer framed;
    ASSERT_TRUE(RenderTestPattern(320, 240, 51, framed));
    EXPECT_NE(framed.At(1, 1), TestPatternBarColour(0)); // the frame's border
    // x 40 is the first column of bar 1, so the frame must leave the inside of the picture as it
    // was.
    EXPECT_EQ(framed.At(40, 100), TestPatternBarColour(1));
}

// The parameter is the layout in which the still is stored.
class StillLayouts : public testing::TestWithParam<uint16_t> {};

TEST_P(StillLayouts, DecodesToThePattern) {
    SimCamSettings settings;
    settings.layout = GetParam();
    settings.sensorWidth = 320;
    settings.sensorHeight = 240;
    settings.stillIndex = 2; // 320x240: the decoder samples every pixel once
    settings.effect = 12;
    StillFile file;
    ASSERT_TRUE(BuildStillFile(settings, file));
    ASSERT_GE(file.size, SNAP_HEADER_SIZE);
    const SnapHeader header = ParseSnapHeader(file.bytes.get());
    EXPECT_EQ(header.wFormat, GetParam());
    EXPECT_EQ(header.wStoredWidth, 320);
    EXPECT_EQ(header.wStoredHeight, 240);
    EXPECT_EQ(header.wWidth, 320);
    EXPECT_EQ(header.wHeight, 240);
    EXPECT_EQ(header.dwDataSize, file.size - SNAP_HEADER_SIZE);
    // The size written by the simulated driver must agree with the one the viewer's code works out
    // from the header alone. For I420 at 320x240 that is 320 * 240 * 3 / 2 = 115200 bytes.
    EXPECT_EQ(header.dwDataSize, SnapPayloadBytesNeeded(header));
    std::vector<uint32_t> picture(320 * 240);
    DecodeSnapshot(header, file.bytes.get() + SNAP_HEADER_SIZE, picture.data());
    PixelBuffer pattern;
    ASSERT_TRUE(RenderTestPattern(320, 240, 12, pattern));
    // Inside each bar, away from edges where chroma is shared, colours come back closely.
    for (int bar = 0; bar < 8; ++bar) {
        // The middle of a 40-pixel bar, for example x 140 for bar 3. Row 100 lies above the label
        // band, which starts at row 160, so no text is sampled.
        const uint16_t x = static_cast<uint16_t>(bar * 40 + 20);
        const uint32_t got = picture[100 * 320 + x];
        const uint32_t want = pattern.At(x, 100);
        // The YUV layouts lose a little to rounding on the way there and back, so the channels are
        // compared with a tolerance of 4.
        EXPECT_LE(std::abs(PixelRed(got) - PixelRed(want)), 4) << bar;
        EXPECT_LE(std::abs(PixelGreen(got) - PixelGreen(want)), 4) << bar;
        EXPECT_LE(std::abs(PixelBlue(got) - PixelBlue(want)), 4) << bar;
    }
}

// A layout is tested only if it is listed here, so a new one has to be added.
INSTANTIATE_TEST_SUITE_P(AllLayouts, StillLayouts,
                         testing::Values(SNAP_FORMAT_I420, SNAP_FORMAT_BGR24, SNAP_FORMAT_YUY2));

TEST(StillPicture, ProducedSizeIsTheTableEntryAndStoredSizeTheSensor) {
    SimCamSettings settings;
    settings.sensorWidth = 640;
    settings.sensorHeight = 480;
    settings.stillIndex = 9;
    StillFile file;
    ASSERT_TRUE(BuildStillFile(settings, file));
    const SnapHeader header = ParseSnapHeader(file.bytes.get());
    EXPECT_EQ(header.wStoredWidth, 640);
    EXPECT_EQ(header.wStoredHeight, 480);
    EXPECT_EQ(header.wWidth, 1280);
    EXPECT_EQ(header.wHeight, 960);
    // The payload follows the stored size: 640 * 480 * 3 / 2 = 460800 bytes. Computed from the
    // produced 1280x960 it would be four times as large, and a reader would expect data that the
    // file does not hold.
    EXPECT_EQ(header.dwDataSize, 640u * 480 * 3 / 2);
}

} // namespace
