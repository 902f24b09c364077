// A webcam's formats as snapshot submenu entries: one per size, by pixel count, in the best
// format of the size, no more than the command ids allow, texts as the resolution names.
#include "tray/device/WebcamDeviceFormats.h"
#include "tray/device/CameraContract.h"
#include "tray/ui/TrayTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using S = WebcamSubtype;

// Sets only what the entries depend on. Stride and row order keep their defaults, and the stride
// test below relies on that: a stride left unset means the layout's own.
WebcamFormat F(S subtype, uint32_t w, uint32_t h) {
    WebcamFormat format;
    format.subtype = subtype;
    format.nWidth = w;
    format.nHeight = h;
    return format;
}

// "name@index" for each entry.
std::vector<std::string> Entries(const std::vector<WebcamFormat>& formats) {
    std::vector<std::string> texts;
    // The index is the format's place in the camera's list, not in the sorted menu, so 160x120
    // listed second reads "160x120@1" though it comes first. Comparing the whole vector checks the
    // order too.
    for (const WebcamMenuEntry& entry : ListWebcamMenuEntries(formats))
        texts.push_back(entry.strName + "@" + std::to_string(entry.nFormatIndex));
    return texts;
}

// Where a size is listed several times, the index shows which format won: six formats at 640x480
// give "640x480@4", the place of the YUY2 one.
TEST(WebcamDeviceFormats, FormatListsGiveOneEntryPerSizeInItsBestFormat) {
    // In the long ranking case each size leaves out the best format of the size before it, so each
    // step of the order is decided once: RGB24 wins at 5, RGB32 at 10, NV12 at 14, I420 at 17,
    // YV12 at 19. In the last case the five formats passed over still count towards the index, and
    // an odd size is fine in RGB24, hence "641x481@5".
    const struct {
        const char* what;
        std::vector<WebcamFormat> formats;
        std::vector<std::string> entries;
    } cases[] = {
        {"no formats", {}, {}},
        {"one format", {F(S::Yuy2, 640, 480)}, {"640x480@0"}},
        {"sorted by pixels",
         {F(S::Yuy2, 1280, 720), F(S::Yuy2, 160, 120), F(S::Yuy2, 640, 480)},
         {"160x120@1", "640x480@2", "1280x720@0"}},
        {"equal pixels: the narrower first",
         {F(S::Rgb24, 400, 300), F(S::Rgb24, 300, 400), F(S::Rgb24, 200, 600)},
         {"200x600@2", "300x400@1", "400x300@0"}},
        {"YUY2 before RGB before the 4:2:0 layouts before MJPG",
         {F(S::Mjpg, 640, 480), F(S::I420, 640, 480), F(S::Rgb32, 640, 480), F(S::Rgb24, 640, 480),
          F(S::Yuy2, 640, 480), F(S::Nv12, 640, 480)},
         {"640x480@4"}},
        {"RGB24 before RGB32 before NV12 before I420 before YV12 before MJPG",
         {F(S::Mjpg, 320, 240), F(S::Yv12, 320, 240),  F(S::I420, 320, 240),
          F(S::Nv12, 320, 240), F(S::Rgb32, 320, 240), F(S::Rgb24, 320, 240),
          F(S::Mjpg, 176, 144), F(S::Yv12, 176, 144),  F(S::I420, 176, 144),
          F(S::Nv12, 176, 144), F(S::Rgb32, 176, 144), F(S::Mjpg, 160, 120),
          F(S::Yv12, 160, 120), F(S::I420, 160, 120),  F(S::Nv12, 160, 120),
          F(S::Mjpg, 352, 288), F(S::Yv12, 352, 288),  F(S::I420, 352, 288),
          F(S::Mjpg, 800, 600), F(S::Yv12, 800, 600)},
         {"160x120@14", "176x144@10", "320x240@5", "352x288@17", "800x600@19"}},
        {"MJPG alone where the camera has nothing else at that size",
         {F(S::Yuy2, 640, 480), F(S::Mjpg, 1920, 1080), F(S::Mjpg, 640, 480)},
         {"640x480@0", "1920x1080@1"}},
        {"the first listed among equal formats (frame rates, strides)",
         {F(S::Yuy2, 640, 480), F(S::Yuy2, 640, 480)},
         {"640x480@0"}},
        {"formats the file cannot hold are passed over",
         {F(S::Other, 640, 480), F(S::Yuy2, 641, 480), F(S::I420, 320, 241), F(S::Rgb24, 0, 0),
          F(S::Rgb24, 70000, 10), F(S::Rgb24, 641, 481)},
         {"641x481@5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.entries, Entries(c.formats)) << c.what;
}

TEST(WebcamDeviceFormats, MoreSizesThanCommandIdsKeepTheLargest) {
    // As many entries as the snapshot submenu has resolution commands (32760 + 0 to 13).
    static_assert(WEBCAM_MENU_ENTRIES_MAX == RESOLUTION_LAST_INDEX_OTHERWISE + 1, "command ids");
    std::vector<WebcamFormat> formats;
    // Twenty sizes from 16x12 to 320x240, each with more pixels than the last, so size k sits at
    // index k - 1. With 14 entries kept, the first to stay is k = 7: 112x84 at index 6.
    for (uint32_t k = 1; k <= 20; ++k)
        formats.push_back(F(S::Rgb24, 16 * k, 12 * k));
    const std::vector<WebcamMenuEntry> entries = ListWebcamMenuEntries(formats);
    // Stops the test here on a wrong count, as front() and back() must not be called on an empty
    // list.
    ASSERT_EQ(WEBCAM_MENU_ENTRIES_MAX, entries.size());
    EXPECT_EQ("112x84", entries.front().strName); // sizes 1 to 6 dropped
    EXPECT_EQ(6u, entries.front().nFormatIndex);
    EXPECT_EQ("320x240", entries.back().strName);
    EXPECT_EQ(19u, entries.back().nFormatIndex);
}

TEST(WebcamDeviceFormats, SizesAreNamedAsTheResolutionTableNamesThem) {
    const uint32_t sizes[][2] = {{160, 120},   {176, 144},   {320, 240},   {352, 288},
                                 {640, 480},   {800, 600},   {1024, 768},  {1280, 720},
                                 {1280, 800},  {1280, 960},  {1280, 1024}, {1600, 1200},
                                 {2304, 1728}, {2560, 1600}, {2560, 2048}};
    // The loop below runs to the table's count, so a name added without its size would read past
    // this array.
    static_assert(sizeof sizes / sizeof sizes[0] == RESOLUTION_COUNT, "every name");
    for (int i = 0; i < RESOLUTION_COUNT; ++i)
        EXPECT_EQ(g_resolutionNames[i], WebcamSizeName(sizes[i][0], sizes[i][1]));
}

TEST(WebcamDeviceFormats, StridesDefaultToTheLayoutsOwn) {
    WebcamFormat format = F(S::Rgb24, 5, 2);
    EXPECT_EQ(16u, WebcamFrameStride(format)); // 15 bytes padded to four
    // A stride the format states is taken as it is, even when wider than the padded row.
    format.nStride = 40;
    EXPECT_EQ(40u, WebcamFrameStride(format));
    EXPECT_EQ(20u, WebcamFrameStride(F(S::Rgb32, 5, 2)));
    EXPECT_EQ(12u, WebcamFrameStride(F(S::Yuy2, 6, 2)));
    // The stride is that of the luma plane, one byte per pixel, and is not padded to four as RGB
    // rows are.
    EXPECT_EQ(6u, WebcamFrameStride(F(S::Nv12, 6, 2)));
    // MJPG is compressed and has no rows of fixed length, so its stride is zero.
    EXPECT_EQ(0u, WebcamFrameStride(F(S::Mjpg, 6, 2)));
}

} // namespace
