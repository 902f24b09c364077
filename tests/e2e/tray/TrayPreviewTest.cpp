// Dormak.exe's live preview with a generic webcam (the simulated plain device streaming), as
// its own process: the moving picture read back from the screen, the effect chosen shown in it
// and given to the snapshot, and every way the window and its stream can end.
#include "e2e/tray/TrayProcessFixture.h"
#include "support/Artifacts.h"
#include "support/SimCamStreamReport.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "tools/simcam/FrameMaker.h"
#include "tray/device/CameraContract.h"
#include "tray/device/DeviceChoice.h"
#include "tray/effects/SoftwareFrames.h"
#include "tray/ui/TrayTables.h"

#include "framework/Handles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr char PREVIEW_TITLE[] = "Live Preview";
// The preview's layout at 96 dots per inch: buttons of this height with this margin round.
constexpr int PREVIEW_BUTTON_HEIGHT = 25;
constexpr int PREVIEW_MARGIN = 7;
constexpr int NEGATIVE = 4; // the effect code, entry 3 of the effects menu

::testing::AssertionResult SetUserDword(const char* name, DWORD value) {
    UniqueRegKey key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS ||
        ::RegSetValueExA(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof value) != ERROR_SUCCESS)
        return ::testing::AssertionFailure() << "cannot store " << name;
    return ::testing::AssertionSuccess();
}

// The user's own value, or -1 without one.
int64_t UserDword(const char* name) {
    UniqueRegKey key;
    DWORD value = 0, type = 0, size = sizeof value;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, KEY_QUERY_VALUE,
                        key.Receive()) != ERROR_SUCCESS ||
        ::RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                           &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return -1;
    return value;
}

int ScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

// 0x00RRGGBB from the pattern's 0x00BBGGRR.
uint32_t ScreenPixel(uint32_t pattern) {
    return (pattern & 0xFF) << 16 | (pattern & 0xFF00) | (pattern >> 16 & 0xFF);
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// A frame as the preview shows it, read from the screen and sampled back to the frame's own
// pixels (0x00RRGGBB): the picture is the largest of the frame's proportions above the
// buttons, centred.
struct ShownFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A BGR24 snapshot's picture (rows bottom first, blue, green, red) as 0x00RRGGBB pixels.
ShownFrame Bgr24Picture(const std::string& file, int width, int height) {
    ShownFrame picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    const auto* payload = reinterpret_cast<const uint8_t*>(file.data()) + SNAP_FILE_HEADER_BYTES;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = payload + (static_cast<size_t>(height - 1 - y) * width + x) * 3;
            picture.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
        }
    return picture;
}

bool ReadShownFrame(HWND preview, int frameWidth, int frameHeight, ShownFrame& frame) {
    RECT client = {};
    if (!::GetClientRect(preview, &client))
        return false;
    const int dpi = ScreenDpi();
    const int bar = ::MulDiv(PREVIEW_BUTTON_HEIGHT + 2 * PREVIEW_MARGIN, dpi, 96);
    const int areaWidth = client.right, areaHeight = client.bottom - bar;
    int shownWidth = areaWidth;
    int shownHeight = static_cast<int>(static_cast<int64_t>(areaWidth) * frameHeight / frameWidth);
    if (shownHeight > areaHeight) {
        shownHeight = areaHeight;
        shownWidth = static_cast<int>(static_cast<int64_t>(areaHeight) * frameWidth / frameHeight);
    }
    POINT origin = {(areaWidth - shownWidth) / 2, (areaHeight - shownHeight) / 2};
    ::ClientToScreen(preview, &origin);
    const RECT rect = {origin.x, origin.y, origin.x + shownWidth, origin.y + shownHeight};
    const Screenshot shot = CaptureScreenRect(rect);
    if (shot.width != shownWidth || shot.height != shownHeight || shownWidth <= 0)
        return false;
    frame.width = frameWidth;
    frame.height = frameHeight;
    frame.pixels.resize(static_cast<size_t>(frameWidth) * frameHeight);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            // The middle of the frame pixel's place on the screen.
            const int sx = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * shownWidth /
                                            (2 * frameWidth));
            const int sy = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * shownHeight /
                                            (2 * frameHeight));
            frame.pixels[static_cast<size_t>(y) * frameWidth + x] = shot.At(sx, sy);
        }
    return true;
}

// The frame counter the camera drew, as shown (inverted when the picture is a negative).
bool ShownCounter(const ShownFrame& frame, bool negative, uint32_t& counter) {
    return ReadFrameCounter(
        static_cast<uint16_t>(frame.width),
        [&](int x, int y) {
            if (x >= frame.width || y >= frame.height)
                return 0;
            const int luma = PixelLuma(ScreenPixel(frame.At(x, y)));
            return negative ? 255 - luma : luma;
        },
        counter);
}

uint32_t FrameNumberNow() { return static_cast<uint32_t>(::GetTickCount() / 1000.0 * 30.0); }

// The camera's frame number that shows this counter: the latest one not after now.
uint32_t FrameNumberOf(uint32_t counter) {
    const uint32_t now = FrameNumberNow();
    return now - FrameCounterValue(now - counter);
}

// A counter the camera showed within the last three seconds (a black picture reads as 0).
bool IsRecentCounter(uint32_t counter) {
    return FrameCounterValue(FrameNumberNow() - counter) < 3 * 30;
}

// How far the shown frame is from the pattern of its frame number (the counter's rows left
// out): the share of pixels with a channel more than 40 away; -1 when it cannot be told.
double ShareUnlikeThePattern(const ShownFrame& frame, bool negative) {
    uint32_t counter = 0;
    if (!ShownCounter(frame, negative, counter))
        return -1;
    PixelBuffer pattern;
    if (!RenderStreamPicture(static_cast<uint16_t>(frame.width), static_cast<uint16_t>(frame.height),
                             FrameNumberOf(counter), PictureControls(), pattern))
        return -1;
    const int skip = FrameCounterBlock(static_cast<uint16_t>(frame.width));
    size_t unlike = 0, compared = 0;
    for (int y = skip; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            uint32_t expected = ScreenPixel(pattern.At(static_cast<uint16_t>(x),
                                                       static_cast<uint16_t>(y)));
            if (negative)
                expected ^= 0x00FFFFFF;
            const uint32_t shown = frame.At(x, y);
            ++compared;
            for (int shift : {0, 8, 16})
                if (std::abs(Channel(shown, shift) - Channel(expected, shift)) > 40) {
                    ++unlike;
                    break;
                }
        }
    return compared ? static_cast<double>(unlike) / compared : -1;
}

// snap.dat as the tray program writes it, read before the viewer it starts takes it away: at
// least `bytes` long, within the time; empty when it never is.
std::string SnapshotAsWritten(size_t bytes, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < timeoutMs) {
        std::string file = ReadWholeFile(SnapshotPath());
        if (file.size() >= bytes)
            return file;
        ::Sleep(2);
    }
    return std::string();
}

class TrayPreviewTest : public TrayProcessTest {
protected:
    TrayPreviewTest() : TrayProcessTest({"install", "qltmon.log", true, true}) {}

    void SetUp() override {
        TrayProcessTest::SetUp();
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                             SETTINGS_VALUE_WEBCAM_EFFECT);
        ASSERT_EQ(SimCam({"unregister"}), 0);
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
        ASSERT_EQ(SimCam({"set", "formats", "yuy2:640x480,rgb24:320x240"}), 0);
        ASSERT_TRUE(SetUserDword(SETTINGS_VALUE_ANY_WEBCAM, 1));
    }
    void TearDown() override {
        SetUserDword(SETTINGS_VALUE_ANY_WEBCAM, 0);
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                             SETTINGS_VALUE_WEBCAM_EFFECT);
        TrayProcessTest::TearDown();
    }

    void Command(UINT id) { ::PostMessageA(Dialog(), WM_COMMAND, id, 0); }

    void StartWithWebcam() {
        StartTray(std::string("100\twebcam: ") + "Video Device (simulated)");
        ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    }

    // Opens the preview from the menu's command and waits for its first frames.
    HWND OpenPreview(const std::string& startLine = "100\tlive preview 640x480") {
        Command(ID_LIVE_PREVIEW);
        HWND preview = WaitForTopLevelWindow(PREVIEW_TITLE, m_tray.Id(), 5000);
        EXPECT_NE(preview, nullptr) << LogText();
        EXPECT_TRUE(WaitForLine(startLine, 5000)) << LogText();
        return preview;
    }

    // A frame shown whose counter can be read, within the time.
    bool WaitForShownFrame(HWND preview, bool negative, ShownFrame& frame, uint32_t& counter,
                           DWORD timeoutMs = 5000) {
        return WaitUntil(timeoutMs, [&] {
            return ReadShownFrame(preview, 640, 480, frame) &&
                   ShownCounter(frame, negative, counter) && IsRecentCounter(counter);
        });
    }

    // Opens the preview and waits until it shows a frame of this moment; null without one.
    HWND OpenPreviewShowingFrames() {
        HWND preview = OpenPreview();
        ShownFrame frame;
        uint32_t counter = 0;
        if (!preview || !WaitForShownFrame(preview, false, frame, counter)) {
            ADD_FAILURE() << "the preview shows no frame of this moment\n" << LogText();
            return nullptr;
        }
        return preview;
    }

    HWND Button(HWND preview, const char* text) {
        return ::FindWindowExA(preview, nullptr, "Button", text);
    }
};

// The window shows the camera's picture as it comes: the pattern of the frame whose counter it
// shows, and a later counter half a second on; one window, brought forward when asked again.
TEST_F(TrayPreviewTest, ThePreviewShowsTheCamerasMovingPictureInOneWindow) {
    StartWithWebcam();
    HWND preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    ShownFrame frame;
    uint32_t first = 0;
    ASSERT_TRUE(WaitForShownFrame(preview, false, frame, first)) << LogText();
    EXPECT_LT(ShareUnlikeThePattern(frame, false), 0.02);
    EXPECT_GE(ShareUnlikeThePattern(frame, false), 0.0);
    WritePng(ArtifactPath("tray-preview-" + std::to_string(ScreenDpi()) + ".png"),
             CaptureWindowOnScreen(preview));
    ::Sleep(500);
    uint32_t later = 0;
    ASSERT_TRUE(WaitForShownFrame(preview, false, frame, later));
    const uint32_t moved = FrameCounterValue(later - first);
    EXPECT_GE(moved, 5u);
    EXPECT_LT(moved, 30u * 5);

    // Sized for the screen's density: the buttons' height scales with it.
    RECT button = {};
    ASSERT_TRUE(::GetWindowRect(Button(preview, "Snapshot"), &button));
    EXPECT_EQ(button.bottom - button.top, ::MulDiv(PREVIEW_BUTTON_HEIGHT, ScreenDpi(), 96));
    ASSERT_NE(Button(preview, "Close"), nullptr);

    // Minimised, then asked for again: the same window, restored; no second one.
    ::PostMessageA(preview, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil(3000, [&] { return ::IsIconic(preview) != FALSE; }));
    Command(ID_LIVE_PREVIEW);
    EXPECT_TRUE(WaitUntil(3000, [&] { return ::IsIconic(preview) == FALSE; }));
    EXPECT_EQ(TopLevelWindows(m_tray.Id(), PREVIEW_TITLE).size(), 1u);
    EXPECT_EQ(CountLinesStartingWith(LogLines(), "100\tlive preview 640x480"), 1u);
}

// An effect chosen while the preview shows: the preview shows it, the user's settings keep it,
// and the snapshot from the preview's button has it too, at the size shown.
TEST_F(TrayPreviewTest, TheEffectChosenShowsInThePreviewAndInTheSnapshotFromIt) {
    StartWithWebcam();
    HWND preview = OpenPreviewShowingFrames();
    ASSERT_NE(preview, nullptr);
    ShownFrame frame;
    uint32_t counter = 0;

    Command(ID_EFFECT_BASE + 3); // Negative
    ASSERT_TRUE(WaitForLine("100\twebcam effect 4", 3000)) << LogText();
    EXPECT_EQ(UserDword(SETTINGS_VALUE_WEBCAM_EFFECT), NEGATIVE);
    // The camera is not asked: nothing of the Velmora camera's protocol goes to a webcam.
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "set 3 "), 0u);
    ASSERT_TRUE(WaitForShownFrame(preview, true, frame, counter));
    EXPECT_LT(ShareUnlikeThePattern(frame, true), 0.02);
    WritePng(ArtifactPath("tray-preview-negative.png"), CaptureWindowOnScreen(preview));

    ::DeleteFileA(SnapshotPath().c_str());
    const uint32_t before = FrameNumberNow();
    ::PostMessageA(Button(preview, "Snapshot"), BM_CLICK, 0, 0);
    // snap.dat: 640 x 480 in BGR24, the negative of a frame taken after the click.
    const std::string bytes = SnapshotAsWritten(SNAP_FILE_HEADER_BYTES + 640u * 480 * 3, 5000);
    ASSERT_TRUE(WaitForLine("100\twebcam snapshot 640x480", 5000)) << LogText();
    HWND viewer = WaitForTopLevelWindow(VIEWER_TITLE, 0, START_TIMEOUT_MS);
    ASSERT_NE(viewer, nullptr) << LogText();
    CloseViewers();
    ASSERT_EQ(bytes.size(), SNAP_FILE_HEADER_BYTES + 640u * 480 * 3);
    // The header's layout, stored width and stored height: 16-bit words at 4, 6 and 8.
    uint16_t words[3] = {};
    std::memcpy(words, bytes.data() + 4, sizeof words);
    EXPECT_EQ(words[0], SNAP_LAYOUT_BGR24);
    EXPECT_EQ(words[1], 640);
    EXPECT_EQ(words[2], 480);
    const ShownFrame stored = Bgr24Picture(bytes, 640, 480);
    uint32_t taken = 0;
    ASSERT_TRUE(ShownCounter(stored, true, taken));
    EXPECT_LT(FrameCounterValue(taken - FrameCounterValue(before)), 30u * 5);
    EXPECT_LT(ShareUnlikeThePattern(stored, true), 0.02);
}

// The kept effect or frame reaches a snapshot taken from the menu with no preview open too:
// the classic frame round the camera's picture, the opening the camera's own, at the size
// chosen; and it is kept for the next start of the program.
TEST_F(TrayPreviewTest, AMenuSnapshotWithoutThePreviewGetsTheKeptFrame) {
    StartWithWebcam();
    Command(ID_EFFECT_BASE + 22); // Classic Frame
    ASSERT_TRUE(WaitForLine("100\twebcam effect 51", 3000)) << LogText();
    Command(ID_MENU_EXIT);
    ASSERT_TRUE(m_tray.WaitForExit(5000));
    StartWithWebcam();
    ::DeleteFileA(SnapshotPath().c_str());
    Command(ID_SNAP_RESOLUTION_BASE + 0); // 320x240, the smallest
    const size_t size = SNAP_FILE_HEADER_BYTES + 320u * 240 * 3;
    const std::string bytes = SnapshotAsWritten(size, 10000);
    ASSERT_EQ(bytes.size(), size) << LogText();
    HWND viewer = WaitForTopLevelWindow(VIEWER_TITLE, 0, START_TIMEOUT_MS);
    EXPECT_NE(viewer, nullptr);
    CloseViewers();
    uint16_t words[3] = {};
    std::memcpy(words, bytes.data() + 4, sizeof words);
    EXPECT_EQ(words[0], SNAP_LAYOUT_BGR24);
    EXPECT_EQ(words[1], 320);
    EXPECT_EQ(words[2], 240);
    const ShownFrame stored = Bgr24Picture(bytes, 320, 240);
    // The frame's opening is the camera's picture: a middle row against the pattern of the
    // frame whose bars it shows; the outermost row is the frame's, not the counter's.
    const FrameOpening opening = SoftwareFrameOpening(51, 320, 240);
    ASSERT_GT(opening.nRight, opening.nLeft);
    PixelBuffer pattern;
    bool matched = false;
    const uint32_t now = FrameNumberNow();
    for (uint32_t back = 0; back < 30 * 10 && !matched; ++back) {
        ASSERT_TRUE(RenderStreamPicture(320, 240, now - back, PictureControls(), pattern));
        matched = true;
        for (int x = opening.nLeft; x < opening.nRight && matched; ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(Channel(stored.At(x, 120), shift) -
                             Channel(ScreenPixel(pattern.At(static_cast<uint16_t>(x), 120)),
                                     shift)) > 8)
                    matched = false;
    }
    EXPECT_TRUE(matched) << "the opening shows a frame of the last ten seconds";
    uint32_t counter = 0;
    EXPECT_FALSE(ShownCounter(stored, false, counter) && IsRecentCounter(counter))
        << "the counter along the top is under the frame";
    EXPECT_EQ(UserDword(SETTINGS_VALUE_WEBCAM_EFFECT), 51);
}

// The preview asked for while a snapshot's graph has the camera (its frames slowed): the
// snapshot's graph is left alone, the window says no picture comes, and once the snapshot is
// done the preview streams.
TEST_F(TrayPreviewTest, APreviewOpenedWhileASnapshotHasTheCameraStreamsOnceItIsDone) {
    StartWithWebcam();
    ASSERT_EQ(SimCam({"fault", "frames", "slow", "1500"}), 0);
    Command(ID_SNAP_RESOLUTION_BASE + 1); // 640x480
    ASSERT_TRUE(WaitForLine("100\twebcam snapshot 640x480", 5000)) << LogText();
    Command(ID_LIVE_PREVIEW);
    HWND preview = WaitForTopLevelWindow(PREVIEW_TITLE, m_tray.Id(), 5000);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(WaitForLine("100\tlive preview failed: 1", 5000)) << LogText();
    ASSERT_EQ(SimCam({"fault", "clear"}), 0);
    HWND viewer = WaitForTopLevelWindow(VIEWER_TITLE, 0, START_TIMEOUT_MS);
    EXPECT_NE(viewer, nullptr) << LogText();
    CloseViewers();
    ShownFrame frame;
    uint32_t counter = 0;
    EXPECT_TRUE(WaitForShownFrame(preview, false, frame, counter, 10000)) << LogText();
    EXPECT_TRUE(::IsWindowEnabled(Button(preview, "Snapshot")));
}

// The Snapshot button with the self-timer on: the countdown from 5 over the preview, then the
// still at the preview's size, five seconds of frames after the click.
TEST_F(TrayPreviewTest, TheSelfTimersCountdownShowsOverThePreview) {
    StartWithWebcam();
    Command(ID_SNAPONE_DELAY);
    HWND preview = OpenPreviewShowingFrames();
    ASSERT_NE(preview, nullptr);
    ShownFrame frame;
    ::DeleteFileA(SnapshotPath().c_str());
    const uint32_t before = FrameNumberNow();
    ::PostMessageA(Button(preview, "Snapshot"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitForLine("102\t5", 4000)) << LogText();
    // The countdown's popup: the program's topmost window, its middle over the preview's.
    HWND popup = nullptr;
    EXPECT_TRUE(WaitUntil(2000, [&] {
        for (HWND window : TopLevelWindows(m_tray.Id()))
            if (window != preview && ::IsWindowVisible(window) &&
                (::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
                popup = window;
        return popup != nullptr;
    }));
    RECT popupRect = {}, previewRect = {};
    ::GetWindowRect(popup, &popupRect);
    ::GetWindowRect(preview, &previewRect);
    const POINT middle = {(popupRect.left + popupRect.right) / 2,
                          (popupRect.top + popupRect.bottom) / 2};
    EXPECT_TRUE(::PtInRect(&previewRect, middle));
    for (int number = 4; number >= 1; --number)
        ASSERT_TRUE(WaitForLine("102\t" + std::to_string(number), 4000)) << LogText();
    ASSERT_TRUE(WaitForLine("100\twebcam snapshot 640x480", 5000)) << LogText();
    // The still: taken after the five seconds, from the preview's stream.
    const std::string bytes = SnapshotAsWritten(SNAP_FILE_HEADER_BYTES + 640u * 480 * 2, 5000);
    HWND viewer = WaitForTopLevelWindow(VIEWER_TITLE, 0, START_TIMEOUT_MS);
    ASSERT_NE(viewer, nullptr) << LogText();
    CloseViewers();
    ASSERT_EQ(bytes.size(), SNAP_FILE_HEADER_BYTES + 640u * 480 * 2);
    uint16_t words[3] = {};
    std::memcpy(words, bytes.data() + 4, sizeof words);
    EXPECT_EQ(words[0], SNAP_LAYOUT_YUY2); // no effect: the camera's own frame
    EXPECT_EQ(words[1], 640);
    StreamFormat yuy2 = {};
    yuy2.kind = StreamKind::Yuy2;
    yuy2.width = 640;
    yuy2.height = 480;
    uint32_t taken = 0;
    ASSERT_TRUE(ReadFrameCounterFromFrame(
        yuy2, reinterpret_cast<const uint8_t*>(bytes.data()) + SNAP_FILE_HEADER_BYTES,
        bytes.size() - SNAP_FILE_HEADER_BYTES, taken));
    EXPECT_GE(FrameCounterValue(taken - before), 4u * 30);
    EXPECT_TRUE(::IsWindow(preview));
}

// The camera streams only while the window is open: not before, at once after it opens, and
// closing it stops the stream (the camera says so) and its threads go with the graph; the tray
// program goes on.
TEST_F(TrayPreviewTest, TheStreamRunsOnlyWhileThePreviewIsOpen) {
    StartWithWebcam();
    const std::string marker = m_installDirectory.substr(m_installDirectory.rfind('\\') + 1);
    const int idleThreads = HostThreadCount(marker);
    EXPECT_FALSE(IsStreamRunning(StreamSource::PlainDevice));
    HWND preview = OpenPreviewShowingFrames();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(IsStreamRunning(StreamSource::PlainDevice));
    EXPECT_EQ(StreamReportOf(StreamSource::PlainDevice).processId, m_tray.Id());
    EXPECT_GT(HostThreadCount(marker), idleThreads);
    ::PostMessageA(Button(preview, "Close"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil(2000, [&] { return !::IsWindow(preview); }));
    EXPECT_TRUE(WaitForStreamRunning(StreamSource::PlainDevice, false, 1000));
    EXPECT_TRUE(WaitForLine("100\tlive preview closed", 2000)) << LogText();
    EXPECT_TRUE(WaitUntil(5000, [&] { return HostThreadCount(marker) == idleThreads; }))
        << HostThreadCount(marker) << " threads, " << idleThreads << " before the preview";
    // Closed with the window's own close box too, and opened again: a stream each time.
    preview = OpenPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(WaitForStreamRunning(StreamSource::PlainDevice, true, 3000));
    ::PostMessageA(preview, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitForStreamRunning(StreamSource::PlainDevice, false, 2000));
    EXPECT_TRUE(m_tray.Running());
}

// The camera unplugged while the preview shows: the window stays and says so, its Snapshot
// button greyed, and the tray program answers at once; plugged again, it streams again.
TEST_F(TrayPreviewTest, UnpluggingDuringThePreviewSaysSoAndPluggingStreamsAgain) {
    StartWithWebcam();
    HWND preview = OpenPreviewShowingFrames();
    ASSERT_NE(preview, nullptr);
    ShownFrame frame;
    uint32_t counter = 0;
    ASSERT_EQ(SimCam({"unplug", "--no-control"}), 0);
    ASSERT_TRUE(WaitForLine("100\tlive preview: camera gone", 5000)) << LogText();
    EXPECT_TRUE(::IsWindow(preview));
    EXPECT_FALSE(::IsWindowEnabled(Button(preview, "Snapshot")));
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutA(Dialog(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer), 0);
    // No picture: the picture's place in grey, a message over it.
    const uint32_t grey = ScreenPixel(::GetSysColor(COLOR_GRAYTEXT));
    EXPECT_TRUE(WaitUntil(2000, [&] {
        if (!ReadShownFrame(preview, 640, 480, frame))
            return false;
        size_t greyPixels = 0;
        for (uint32_t pixel : frame.pixels)
            greyPixels += pixel == grey;
        return greyPixels > frame.pixels.size() * 9 / 10;
    }));
    WritePng(ArtifactPath("tray-preview-unplugged.png"), CaptureWindowOnScreen(preview));

    ASSERT_EQ(SimCam({"plug", "--no-control"}), 0);
    EXPECT_TRUE(WaitForShownFrame(preview, false, frame, counter, 10000)) << LogText();
    EXPECT_TRUE(::IsWindowEnabled(Button(preview, "Snapshot")));
}

// The window closed while its still waits for its frame (the close posted right behind the
// click, before the next frame comes): the still ends unsaid, no message comes, nothing is
// written, and the program goes on.
TEST_F(TrayPreviewTest, ClosingThePreviewWhileItsStillWaitsEndsTheStillUnsaid) {
    StartWithWebcam();
    HWND preview = OpenPreviewShowingFrames();
    ASSERT_NE(preview, nullptr);
    ::DeleteFileA(SnapshotPath().c_str());
    ::PostMessageA(Button(preview, "Snapshot"), BM_CLICK, 0, 0);
    ::PostMessageA(preview, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitForLine("100\twebcam snapshot 640x480", 3000)) << LogText();
    ASSERT_TRUE(WaitUntil(2000, [&] { return !::IsWindow(preview); }));
    EXPECT_TRUE(WaitForLine("100\tlive preview closed", 2000)) << LogText();
    ::Sleep(1500);
    // No box (the program's boxes are owned by its hidden dialog), no viewer, no file.
    for (HWND window : TopLevelWindows(m_tray.Id()))
        EXPECT_FALSE(::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == Dialog())
            << "a window of the program shows";
    // Told as cancelled (4) in the diagnostics, and as nothing else.
    EXPECT_EQ(LinesStartingWith(LogLines(), "100\twebcam snapshot failed"),
              std::vector<std::string>{"100\twebcam snapshot failed: 4"})
        << LogText();
    EXPECT_EQ(CountLinesStartingWith(LogLines(), "100\tPHOVU.EXE"), 0u) << LogText();
    EXPECT_EQ(::GetFileAttributesA(SnapshotPath().c_str()), INVALID_FILE_ATTRIBUTES);
    // The program goes on: the next snapshot is taken the usual way.
    Command(ID_SNAP_RESOLUTION_BASE + 1);
    EXPECT_NE(WaitForTopLevelWindow(VIEWER_TITLE, 0, START_TIMEOUT_MS), nullptr) << LogText();
    CloseViewers();
}

// Exit with the preview open: the program ends within a second, its stream with it.
TEST_F(TrayPreviewTest, ExitWithThePreviewOpenEndsTheProgramWithinASecond) {
    StartWithWebcam();
    HWND preview = OpenPreviewShowingFrames();
    ASSERT_NE(preview, nullptr);
    const DWORD start = ::GetTickCount();
    Command(ID_MENU_EXIT);
    EXPECT_TRUE(m_tray.WaitForExit(1000)) << ::GetTickCount() - start << " ms";
    EXPECT_FALSE(IsStreamRunning(StreamSource::PlainDevice));
}

// The Velmora camera, whose filter has a capture pin: with the user's setting on, the preview
// streams from it in its private graph, shows the camera's own frames, and the Snapshot button
// takes the still through the camera's still pin as the menu does, while the preview streams.
TEST_F(TrayPreviewTest, TheVelmoraCamerasPreviewStreamsItsCapturePinAndItsStillIsTheCameras) {
    ASSERT_EQ(SimCam({"unregister"}), 0);
    ASSERT_EQ(SimCam({"register", "--capture-pin"}), 0);
    ASSERT_TRUE(SetUserDword(SETTINGS_VALUE_LIVE_PREVIEW, 1));
    WriteDriverStatus(STATUS_PRESENT);
    StartTray();
    HWND preview = OpenPreview("100\tlive preview");
    ASSERT_NE(preview, nullptr);
    ShownFrame frame;
    uint32_t counter = 0;
    EXPECT_TRUE(WaitForShownFrame(preview, false, frame, counter)) << LogText();
    EXPECT_TRUE(IsStreamRunning(StreamSource::Camera));
    ::DeleteFileA(SnapshotPath().c_str());
    ::PostMessageA(Button(preview, "Snapshot"), BM_CLICK, 0, 0);
    // The camera's still: the resolution asked for, then the still pin's trigger.
    EXPECT_TRUE(WaitUntil(5000, [] {
        return ::GetFileAttributesA(SnapshotPath().c_str()) != INVALID_FILE_ATTRIBUTES;
    }));
    EXPECT_NE(WaitForTopLevelWindow(VIEWER_TITLE, 0, START_TIMEOUT_MS), nullptr) << LogText();
    CloseViewers();
    EXPECT_TRUE(IsStreamRunning(StreamSource::Camera));
    ::PostMessageA(preview, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitForStreamRunning(StreamSource::Camera, false, 2000));
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                         SETTINGS_VALUE_LIVE_PREVIEW);
}

} // namespace
