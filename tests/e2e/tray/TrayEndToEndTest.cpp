// Dormak.exe as its own process with the simulated camera, the debug monitor and the viewer:
// the roads of a snapshot, the self-timer, the snapshot button, plugging and quitting, each
// followed in the monitor's log.
#include "e2e/tray/TrayProcessFixture.h"
#include "support/Artifacts.h"
#include "support/ChildProcess.h"
#include "support/TrayOpenStates.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "tools/simcam/SimCamStore.h"
#include "tray/device/CameraContract.h"
#include "tray/device/DeviceChoice.h"
#include "tray/ui/TrayTables.h"

#include "framework/Gdi.h"
#include "framework/Handles.h"
#include "framework/System.h"

#include <dbt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TrayEndToEndTest : public TrayProcessTest {
protected:
    TrayEndToEndTest() : TrayProcessTest({"install", "qltmon.log", true, true}) {}

    void Command(UINT id) { ::PostMessageA(Dialog(), WM_COMMAND, id, 0); }
};

TEST_F(TrayEndToEndTest, StartsInvisiblyAndQuitsOnTheExitRequestOnly) {
    StartTray("103\tCDormakDlg, ulCameraStatus = 0x1");
    // The first texts of a run, in this order.
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "103\tCDormakDlg, ulCameraStatus = 0x1");
    ASSERT_TRUE(WaitForLine("103\tClearCameraStatus 0x0", 5000)) << LogText();
    ASSERT_TRUE(WaitForLine("100\tPC Camera (simulated)", 5000)) << LogText();
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    EXPECT_NE(LogText().find("101\tThread Start\n"), std::string::npos);

    HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(::IsWindowVisible(dialog));

    // Refused: other dwData, lower case, data over 511 bytes that starts with EXIT.
    EXPECT_EQ(SendCopyData(4401, "EXIT", 5), 0);
    EXPECT_EQ(SendCopyData(4402, "exit", 5), 0);
    std::string longRequest = "EXIT";
    longRequest.resize(600, '\0');
    SendCopyData(4402, longRequest.data(), static_cast<DWORD>(longRequest.size()));
    ::Sleep(1500);
    EXPECT_TRUE(m_tray.Running());
    // Nothing but the start-up clear has asked for a status change.
    EXPECT_EQ(CountLinesStartingWith(LogLines(), "103\tClearCameraStatus"), 1u);

    // Accepted without a terminator: the program ends and asks to clear STATUS_EXIT.
    WriteDriverStatus(ReadDriverStatus() | STATUS_EXIT);
    SendCopyData(4402, "EXIT", 4);
    EXPECT_TRUE(m_tray.WaitForExit(10000));
    uint32_t status = 0;
    ASSERT_TRUE(ReadStatusDword("CameraStatus", status));
    EXPECT_EQ(status & STATUS_EXIT, 0u);
}

TEST_F(TrayEndToEndTest, ExitFromTheMenuEndsTheProgramAndLeavesTheExitBit) {
    StartTray();
    WriteDriverStatus(ReadDriverStatus() | STATUS_EXIT);
    Command(32798);
    EXPECT_TRUE(m_tray.WaitForExit(10000));
    uint32_t status = 0;
    ASSERT_TRUE(ReadStatusDword("CameraStatus", status));
    EXPECT_EQ(status & STATUS_EXIT, STATUS_EXIT);
}

TEST_F(TrayEndToEndTest, TheSnapshotRoadEndsInTheViewer) {
    StartTray();
    ClearRequestLog();
    const int k = 2; // 320x240
    Command(32760 + k);
    ASSERT_TRUE(WaitForLine("100\tPHOVU.EXE", START_TIMEOUT_MS)) << LogText();
    const std::vector<std::string> requests = SimCamLogLines();
    ASSERT_GE(requests.size(), 2u);
    // Property 12 with k comes first, then the clear of 0x08 (the store of the whole status).
    std::vector<std::string> snapshotRequests;
    for (const std::string& line : requests)
        if (line.rfind("set 14 ", 0) != 0)
            snapshotRequests.push_back(line);
    ASSERT_GE(snapshotRequests.size(), 2u);
    EXPECT_EQ(snapshotRequests[0], "set 12 0x2 0x0 0x0 0x0");
    EXPECT_EQ(snapshotRequests[1].rfind("set 18 0x5 ", 0), 0u);

    HWND viewer = WaitForTopLevelWindow("snap.dat - PHOVU", 0, START_TIMEOUT_MS);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(WaitUntil(5000, [] { return !Exists(SnapshotPath()); }));
    RECT client = {};
    ::GetClientRect(viewer, &client);
    RECT frame = {};
    ::GetWindowRect(viewer, &frame);
    // The viewer fits its frame to the 320 x 240 picture.
    EXPECT_EQ(frame.right - frame.left, 333);
    EXPECT_EQ(frame.bottom - frame.top, 325);
    ::Sleep(500);
    EXPECT_TRUE(WritePng(ArtifactPath("tray-snapshot-viewer.png"), CaptureWindowOnScreen(viewer)));
    uint32_t status = 0;
    ASSERT_TRUE(ReadStatusDword("CameraStatus", status));
    EXPECT_EQ(status & STATUS_SNAPSHOT_READY, 0u);
}

// The shell's rule for a taskbar button: a visible top-level window that asks for one, or that
// is neither owned nor a tool window.
bool HasTaskbarButton(HWND window) {
    const LONG_PTR exStyle = ::GetWindowLongPtrA(window, GWL_EXSTYLE);
    if (!::IsWindowVisible(window))
        return false;
    if (exStyle & WS_EX_APPWINDOW)
        return true;
    return ::GetWindow(window, GW_OWNER) == nullptr && !(exStyle & WS_EX_TOOLWINDOW);
}

// How many of the window's pixels on screen equal the bitmap's (both 200 x 150 from 0, 0).
int MatchingPixels(const Screenshot& shot, HMODULE module, UINT bitmapId) {
    UniqueGdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(
        ::LoadImageA(module, MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!bitmap.IsValid() || shot.width < 200 || shot.height < 150)
        return -1;
    BITMAPINFO info = TopDownBitmapInfo32(200, 150);
    std::vector<uint32_t> pixels(200 * 150);
    WindowDC screen(nullptr);
    if (::GetDIBits(screen.Get(), bitmap.Get(), 0, 150, pixels.data(), &info, DIB_RGB_COLORS) !=
        150)
        return -1;
    int matching = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            matching += (pixels[y * 200 + x] & 0xFFFFFF) == (shot.At(x, y) & 0xFFFFFF);
    return matching;
}

class TrayCountdownTest : public TrayEndToEndTest {
protected:
    // The countdown popup of the tray process: the visible top-level window at the corner.
    HWND FindPopup() {
        for (HWND window : TopLevelWindows(m_tray.Id())) {
            RECT rect = {};
            ::GetWindowRect(window, &rect);
            if (::IsWindowVisible(window) && rect.left == 0 && rect.top == 0 && rect.right == 201 &&
                rect.bottom == 151)
                return window;
        }
        return nullptr;
    }
    // The popup shows the picture of this number (and not the one of its neighbour).
    void ExpectPicture(int number) {
        HMODULE module = ::LoadLibraryExA((m_installDirectory + "\\Dormak.exe").c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        HWND popup = nullptr;
        ASSERT_TRUE(WaitUntil(2000, [&] { return (popup = FindPopup()) != nullptr; }));
        // Off the taskbar, through its owner, the hidden dialog; its own styles as they were.
        EXPECT_FALSE(HasTaskbarButton(popup)) << number;
        EXPECT_EQ(::GetWindow(popup, GW_OWNER), Dialog()) << number;
        EXPECT_EQ(::GetWindowLongPtrA(popup, GWL_EXSTYLE) &
                      (WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
                  WS_EX_TOPMOST)
            << number;
        EXPECT_EQ(::GetWindowLongPtrA(popup, GWL_STYLE) &
                      (WS_POPUP | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME | WS_CHILD),
                  WS_POPUP | WS_SYSMENU)
            << number;
        ::Sleep(150);
        const Screenshot shot = CaptureWindowOnScreen(popup);
        const int own = MatchingPixels(shot, module, 132 + number);
        const int other = MatchingPixels(shot, module, number == 5 ? 136 : 137);
        ::FreeLibrary(module);
        EXPECT_GT(own, 29000) << number;
        EXPECT_LT(other, own) << number;
        if (number == 3)
            WritePng(ArtifactPath("tray-countdown-3.png"), shot);
    }
};

TEST_F(TrayCountdownTest, TheSelfTimerCountsDownInThePopupThenTakesTheStill) {
    StartTray();
    ClearRequestLog();
    Command(32778);
    ASSERT_TRUE(WaitForLine("103\tSetCameraStatus 0x11", 5000)) << LogText();
    ASSERT_TRUE(WaitUntil(
        2000, [] { return CountLinesStartingWith(SimCamLogLines(), "set 18 0x5 0x11 ") == 1; }));
    Command(32760 + 4);
    DWORD shown[6] = {};
    for (int number = 5; number >= 1; --number) {
        ASSERT_TRUE(WaitForLine("102\t" + std::to_string(number), 4000)) << LogText();
        shown[number] = ::GetTickCount();
        ExpectPicture(number);
    }
    ASSERT_TRUE(WaitForLine("102\tSelf-Timer Capture", 4000)) << LogText();
    // One second apart: four steps from 5 to 1.
    EXPECT_GE(shown[1] - shown[5], 3500u);
    EXPECT_LE(shown[1] - shown[5], 6000u);
    ASSERT_TRUE(WaitForLine("100\tPHOVU.EXE", 5000)) << LogText();
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "set 12 0x4 0x0 0x0 0x0"), 1u);
    EXPECT_TRUE(WaitUntil(2000, [&] { return FindPopup() == nullptr; }));
    HWND viewer = WaitForTopLevelWindow("snap.dat - PHOVU", 0, START_TIMEOUT_MS);
    ASSERT_NE(viewer, nullptr);
    RECT frame = {};
    ::GetWindowRect(viewer, &frame);
    EXPECT_EQ(frame.right - frame.left, 653); // 640 x 480
    EXPECT_EQ(frame.bottom - frame.top, 565);
}

TEST_F(TrayCountdownTest, ASecondCommandRestartsAndAnUnpluggedCameraPauses) {
    WriteDriverStatus(STATUS_PRESENT | STATUS_SELF_TIMER); // the mode of an earlier run
    StartTray();
    ClearRequestLog();
    Command(32760 + 1);
    ASSERT_TRUE(WaitForLine("102\t3", 6000)) << LogText();
    Command(32760 + 0);
    ASSERT_TRUE(WaitForLine("102\t5", 3000)) << LogText();
    ASSERT_TRUE(WaitForLine("102\t4", 3000)) << LogText();
    ASSERT_EQ(SimCam({"unplug"}), 0);
    ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << LogText();
    const size_t pausedAt = LogLines().size();
    ::Sleep(2500);
    const std::vector<std::string> during = LogLines();
    for (size_t i = pausedAt; i < during.size(); ++i)
        EXPECT_NE(during[i].rfind("102\t", 0), 0u) << during[i];
    ASSERT_EQ(SimCam({"plug"}), 0);
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 8000)) << LogText();
    ASSERT_TRUE(WaitForLine("102\t1", 8000)) << LogText();
    ASSERT_TRUE(WaitForLine("102\tSelf-Timer Capture", 3000)) << LogText();
    ASSERT_TRUE(WaitForLine("100\tPHOVU.EXE", 5000)) << LogText();
    // The still took the second command's index.
    const std::vector<std::string> requests = SimCamLogLines();
    EXPECT_EQ(CountLinesStartingWith(requests, "set 12 0x0 0x0 0x0 0x0"), 1u);
    EXPECT_EQ(CountLinesStartingWith(requests, "set 12 0x1 "), 0u);
}

// What the argument recorder at `program` wrote: its argument count, then each argument in
// brackets, one a line.
std::string RecordedArguments(const std::string& program) {
    if (!WaitUntil(10000, [&] { return Exists(program + ".args"); }))
        return "<not started>";
    return ReadWholeFile(program + ".args");
}

// What the recorder writes when it received nothing but its own path.
std::string RecordedAlone(const std::string& program) {
    return "1\n[" + program + "]\n";
}

TEST_F(TrayEndToEndTest, TheSnapshotButtonStartsTheQuickLaunchProgramWithItsPathAlone) {
    const std::string directory = m_installDirectory + "\\Quick Launch Tools";
    ::CreateDirectoryA(directory.c_str(), nullptr);
    const std::string recorder = directory + "\\arg recorder.exe";
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_RECORDER_EXE).c_str(), recorder.c_str(), FALSE));
    StartTray();
    // As the Open button stores it, and as Explorer's "Copy as path" gives it.
    for (const std::string& stored : {recorder, "\"" + recorder + "\""}) {
        ::DeleteFileA((recorder + ".args").c_str());
        ::DeleteFileA((recorder + ".started").c_str());
        WriteStatusBytes("QuickLaunch", REG_SZ, stored.data(), static_cast<DWORD>(stored.size()));
        ASSERT_EQ(SimCam({"press"}), 0);
        ASSERT_TRUE(WaitForLine("100\t" + stored, 8000)) << LogText();
        EXPECT_EQ(RecordedArguments(recorder), RecordedAlone(recorder)) << stored;
        uint32_t status = 0;
        ASSERT_TRUE(WaitUntil(3000, [&] {
            return ReadStatusDword("CameraStatus", status) && (status & STATUS_BUTTON) == 0;
        }));
        EXPECT_EQ(status & STATUS_PRESENT, STATUS_PRESENT);
    }
    // A user's own choice comes before the machine-wide one.
    const std::string mine = directory + "\\my recorder.exe";
    ASSERT_TRUE(::CopyFileA(recorder.c_str(), mine.c_str(), FALSE));
    ::DeleteFileA((recorder + ".args").c_str());
    WriteUserQuickLaunchBytes(REG_SZ, mine.data(), static_cast<DWORD>(mine.size()));
    ASSERT_EQ(SimCam({"press"}), 0);
    ASSERT_TRUE(WaitForLine("100\t" + mine, 8000)) << LogText();
    EXPECT_EQ(RecordedArguments(mine), RecordedAlone(mine));
    EXPECT_FALSE(Exists(recorder + ".args")); // one program a press, the user's
    m_tray.Stop();
    for (const std::string& file : {recorder + ".args", recorder + ".started", recorder,
                                    mine + ".args", mine + ".started", mine})
        ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(directory.c_str());
}

TEST_F(TrayEndToEndTest, TheViewerInAFolderWithSpacesGetsItsPathAlone) {
    const std::string installed = WindowsTempPath("Velmora PC Camera");
    ::CreateDirectoryA(installed.c_str(), nullptr);
    const std::string tray = installed + "\\Dormak.exe";
    const std::string viewer = installed + "\\PHOVU.EXE";
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_DORMAK_EXE).c_str(), tray.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_RECORDER_EXE).c_str(), viewer.c_str(), FALSE));
    ::DeleteFileA((viewer + ".args").c_str());
    ::DeleteFileA((viewer + ".started").c_str());
    ASSERT_TRUE(m_tray.Start("\"" + tray + "\"", installed));
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", START_TIMEOUT_MS)) << LogText();
    Command(32760 + 0);
    ASSERT_TRUE(WaitForLine("100\tPHOVU.EXE", START_TIMEOUT_MS)) << LogText();
    EXPECT_EQ(RecordedArguments(viewer), RecordedAlone(viewer));
    m_tray.Stop();
    for (const std::string& file : {tray, viewer, viewer + ".args", viewer + ".started"})
        ::DeleteFileA(file.c_str());
    ::RemoveDirectoryA(installed.c_str());
}

// The moment at which the argument recorder at `program` was started, as it wrote it; 0 when
// it did not start.
unsigned long long RecordedStart(const std::string& program) {
    if (!WaitUntil(10000, [&] { return Exists(program + ".started"); }))
        return 0;
    return std::strtoull(ReadWholeFile(program + ".started").c_str(), nullptr, 10);
}

// The button and a snapshot in one tick: both programs start, the quick-launch program first,
// as each of them tells from the moment its own process was made.
TEST_F(TrayEndToEndTest, TheButtonAndASnapshotInOneTickStartTheQuickLaunchProgramFirst) {
    const std::string installed = WindowsTempPath("Launch Order");
    ::CreateDirectoryA(installed.c_str(), nullptr);
    const std::string tray = installed + "\\Dormak.exe";
    const std::string viewer = installed + "\\PHOVU.EXE";
    const std::string quick = installed + "\\quick.exe";
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_DORMAK_EXE).c_str(), tray.c_str(), FALSE));
    for (const std::string& recorder : {viewer, quick}) {
        ASSERT_TRUE(
            ::CopyFileA(WindowsPath(COMPANION_RECORDER_EXE).c_str(), recorder.c_str(), FALSE));
        ::DeleteFileA((recorder + ".args").c_str());
        ::DeleteFileA((recorder + ".started").c_str());
    }
    WriteStatusBytes("QuickLaunch", REG_SZ, quick.data(), static_cast<DWORD>(quick.size()));
    ASSERT_TRUE(m_tray.Start("\"" + tray + "\"", installed));
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", START_TIMEOUT_MS)) << LogText();
    // The driver sets both bits in one store: the next tick reads them together.
    ASSERT_TRUE(WriteDriverStatus(ReadDriverStatus() | STATUS_BUTTON | STATUS_SNAPSHOT_READY));
    const unsigned long long quickStarted = RecordedStart(quick);
    const unsigned long long viewerStarted = RecordedStart(viewer);
    ASSERT_NE(quickStarted, 0u) << LogText();
    ASSERT_NE(viewerStarted, 0u) << LogText();
    EXPECT_LT(quickStarted, viewerStarted) << "the viewer started first";
    // Each told in the order started, both bits cleared, one start each.
    ASSERT_TRUE(WaitForLine("100\t" + quick, 5000)) << LogText();
    ASSERT_TRUE(WaitForLine("100\tPHOVU.EXE", 5000)) << LogText();
    uint32_t status = 0;
    ASSERT_TRUE(WaitUntil(3000, [&] {
        return ReadStatusDword("CameraStatus", status) &&
               (status & (STATUS_BUTTON | STATUS_SNAPSHOT_READY)) == 0;
    }));
    EXPECT_EQ(status & STATUS_PRESENT, STATUS_PRESENT);
    EXPECT_EQ(RecordedArguments(quick), RecordedAlone(quick));
    EXPECT_EQ(RecordedArguments(viewer), RecordedAlone(viewer));
    m_tray.Stop();
    for (const std::string& recorder : {viewer, quick}) {
        ::DeleteFileA((recorder + ".args").c_str());
        ::DeleteFileA((recorder + ".started").c_str());
        ::DeleteFileA(recorder.c_str());
    }
    ::DeleteFileA(tray.c_str());
    ::RemoveDirectoryA(installed.c_str());
}

TEST_F(TrayEndToEndTest, UnplugAndPlugSwapTheIconState) {
    StartTray();
    ASSERT_EQ(SimCam({"unplug"}), 0);
    ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << LogText();
    ASSERT_EQ(SimCam({"plug"}), 0);
    ASSERT_TRUE(WaitForLine("100\tPC Camera (simulated)", 5000)) << LogText();
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    EXPECT_TRUE(m_tray.Running());
}

// A plain webcam alone, with the user's "any webcam" on: the program opens it and shows the
// present icon; the menu's switch turns it off and on again at once; no longer listed, the
// absent icon.
TEST_F(TrayEndToEndTest, WithAnyWebcamOnAPlainDeviceAloneGetsThePresentIcon) {
    ASSERT_EQ(SimCam({"unregister"}), 0);
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    // The user's own value as the program stored it; -1 for none.
    const auto userSwitch = [] {
        UniqueRegKey key;
        uint32_t stored = 0;
        const bool read = ::RegOpenKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0,
                                          KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS &&
                          ReadRegistryDword(key.Get(), SETTINGS_VALUE_ANY_WEBCAM, stored);
        return read ? static_cast<int64_t>(stored) : -1;
    };
    {
        UniqueRegKey key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, key.Receive(), nullptr),
                  ERROR_SUCCESS);
        const DWORD on = 1;
        ASSERT_EQ(::RegSetValueExA(key.Get(), SETTINGS_VALUE_ANY_WEBCAM, 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&on), sizeof on),
                  ERROR_SUCCESS);
    }
    const std::string opened = std::string("100\twebcam: ") + "Video Device (simulated)";
    StartTray(opened);
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    const auto iconIds = [&] {
        std::vector<UINT> ids;
        for (const auto& icon : TrayIconsOf(m_tray.Id()))
            ids.push_back(icon.second);
        return ids;
    };
    EXPECT_EQ(iconIds(), std::vector<UINT>{IDR_TRAYMENU_PRESENT});

    Command(ID_ANY_WEBCAM);
    ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << LogText();
    EXPECT_EQ(userSwitch(), 0);
    EXPECT_EQ(iconIds(), std::vector<UINT>{IDR_TRAYMENU_ABSENT});
    Command(ID_ANY_WEBCAM);
    ASSERT_TRUE(WaitForLine(opened, 5000)) << LogText();
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    EXPECT_EQ(userSwitch(), 1);
    EXPECT_EQ(iconIds(), std::vector<UINT>{IDR_TRAYMENU_PRESENT});

    // Taken away, as the system tells every window when a device goes.
    ASSERT_EQ(SimCam({"unregister"}), 0);
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(Dialog(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0, SMTO_NORMAL, 5000,
                          &answer);
    ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << LogText();
    EXPECT_EQ(iconIds(), std::vector<UINT>{IDR_TRAYMENU_ABSENT});
    EXPECT_TRUE(m_tray.Running());
}

// The shared key deleted and made again while the program runs (a driver reinstalled): each
// tick reads the key as it is now, the camera's bit and the button's.
TEST_F(TrayEndToEndTest, TheTickFollowsTheStatusKeyDeletedAndMadeAgain) {
    StartTray();
    for (int round = 1; round <= 2; ++round) {
        DeleteStatusKey();
        ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << round << LogText();
        WriteDriverStatus(STATUS_PRESENT);
        ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << round << LogText();
    }
    // The button's bit, set by the driver in the new key, is seen and cleared.
    ASSERT_EQ(SimCam({"press"}), 0);
    ASSERT_TRUE(WaitForLine("103\tClearCameraStatus 0x1", 8000)) << LogText();
    uint32_t status = 0;
    ASSERT_TRUE(WaitUntil(3000, [&] {
        return ReadStatusDword("CameraStatus", status) && (status & STATUS_BUTTON) == 0;
    }));
    EXPECT_EQ(status, STATUS_PRESENT);
    EXPECT_TRUE(m_tray.Running());
}

TEST_F(TrayEndToEndTest, AViewerPlantedInTheCurrentDirectoryNeverRuns) {
    // Started from another folder that holds a program named like the viewer: the viewer
    // beside Dormak.exe runs, the planted one does not.
    const std::string elsewhere = WindowsTempPath("elsewhere");
    ::CreateDirectoryA(elsewhere.c_str(), nullptr);
    const std::string planted = elsewhere + "\\PHOVU.EXE";
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_RECORDER_EXE).c_str(), planted.c_str(), FALSE));
    ::DeleteFileA((planted + ".args").c_str());
    ::DeleteFileA((planted + ".started").c_str());
    ASSERT_TRUE(m_tray.Start("\"" + m_installDirectory + "\\Dormak.exe\"", elsewhere));
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", START_TIMEOUT_MS)) << LogText();
    Command(32760 + 0);
    ASSERT_TRUE(WaitForLine("100\tPHOVU.EXE", START_TIMEOUT_MS)) << LogText();
    EXPECT_NE(WaitForTopLevelWindow("snap.dat - PHOVU", 0, START_TIMEOUT_MS), nullptr);
    EXPECT_FALSE(Exists(planted + ".args"));
    ::DeleteFileA(planted.c_str());
    ::RemoveDirectoryA(elsewhere.c_str());
}

// The idle benchmark (60 s): run with --gtest_also_run_disabled_tests.
// As a user runs it: no diagnostics (the monitor's texts cost both processes a round trip).
TEST_F(TrayEndToEndTest, DISABLED_IdleForAMinuteWithTheCameraPresent) {
    WriteStatusDword("debug", 0);
    ASSERT_TRUE(m_tray.Start("\"" + m_installDirectory + "\\Dormak.exe\"", m_installDirectory));
    ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return Dialog() != nullptr; }));
    ::Sleep(2000);
    const std::string marker = m_installDirectory.substr(m_installDirectory.rfind('\\') + 1);
    const long long before = HostCpuNanoseconds(marker);
    ASSERT_GT(before, 0);
    DWORD seconds = 60;
    if (const char* wanted = std::getenv("COMPANION_IDLE_SECONDS"))
        seconds = static_cast<DWORD>(std::max(10, std::atoi(wanted)));
    const DWORD start = ::GetTickCount();
    ::Sleep(seconds * 1000);
    const double used = static_cast<double>(HostCpuNanoseconds(marker) - before) / 1e6;
    const double elapsed = ::GetTickCount() - start;
    const double percent = 100.0 * used / elapsed;
    std::printf("Dormak.exe idle: %.2f ms of CPU in %.0f ms = %.4f %% of a core, %d threads\n",
                used, elapsed, percent, HostThreadCount(marker));
    EXPECT_LE(percent, 0.03);
}

} // namespace
