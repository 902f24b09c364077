// The controller CDormakDlg in this process with the simulated camera: its commands, the
// self-timer, the device check with a second, plain video device, each read back from the
// camera's request log, the tray icon's menu and the diagnostic texts.
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "framework/WinApp.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamStore.h"
#include "tray/controller/DebugPrint.h"
#include "tray/controller/DormakDlg.h"
#include "tray/controller/StatusRegister.h"
#include "tray/controller/TrayCommand.h"
#include "tray/device/CameraContract.h"
#include "tray/ui/ShapedPopup.h"
#include "tray/ui/SystemTray.h"
#include "tray/ui/TrayTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tray menu finds its owner and host through the application's main window.
CWinApp g_testApp("tray controller tests");

// The debug monitor's window, in this process: every text it is sent, as "level\ttext".
class CMonitorWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            m_texts.push_back(std::to_string(data->dwData) + "\t" +
                              std::string(static_cast<const char*>(data->lpData), data->cbData));
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> m_texts;
};

// A store request as the simulated camera logs it.
std::string SetLine(uint32_t id, uint32_t word0, uint32_t word1 = 0) {
    char line[96];
    std::snprintf(line, sizeof line, "set %u 0x%x 0x%x 0x0 0x0", id, word0, word1);
    return line;
}

// What the self-timer item of a tracked tray menu showed.
struct SelfTimerItem {
    bool seen = false;
    bool checked = false;
    std::string text;
};
SelfTimerItem g_selfTimerItem;

void CALLBACK ReadSelfTimerItem(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND menuWindow = ::FindWindowA("#32768", nullptr);
    if (!menuWindow || !::IsWindowVisible(menuWindow))
        return;
    ::KillTimer(nullptr, timer);
    const HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        const HMENU submenu = ::GetSubMenu(menu, i);
        if (submenu && ::GetMenuItemID(submenu, 0) == static_cast<UINT>(ID_SNAPONE_DELAY)) {
            char text[64] = {};
            ::GetMenuStringA(submenu, 0, text, sizeof text, MF_BYPOSITION);
            g_selfTimerItem.seen = true;
            g_selfTimerItem.text = text;
            g_selfTimerItem.checked = (::GetMenuState(submenu, 0, MF_BYPOSITION) & MF_CHECKED) != 0;
        }
    }
    ::EndMenu();
}

class ControllerPathsTest : public SimulatedCameraTest {
protected:
    void SetUp() override {
        SimulatedCameraTest::SetUp();
        if (HasFatalFailure())
            return;
        m_languageFile = LanguageFilePath();
        ASSERT_TRUE(InstallEnglishLanguageFile());
        WriteStatusDword("Dormak", 1);
        WriteStatusDword("debug", 103);
        ASSERT_TRUE(m_monitor.CreateEx(0, AfxRegisterWndClass(0), DEBUG_MONITOR_TITLE, WS_POPUP, 0,
                                       0, 10, 10, nullptr, nullptr));
        // A hidden window of its own instead of the modal dialog: the dialog's start-up would
        // start the poll thread, which nothing ends and which would outlive the test's
        // controller.
        m_controller.reset(new CDormakDlg(nullptr));
        ASSERT_TRUE(m_controller->CreateEx(0, AfxRegisterWndClass(0), "Velmora System Tray",
                                           WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        g_testApp.m_pMainWnd = m_controller.get();
        // As the start-up leaves it: kept in the tray, no camera seen yet.
        m_controller->m_bHidden = 1;
    }

    void TearDown() override {
        g_testApp.m_pMainWnd = nullptr;
        m_controller.reset();
        m_monitor.DestroyWindow();
        g_nDebugLevel = 0;
        ::DeleteFileA(m_languageFile.c_str());
        SimulatedCameraTest::TearDown();
    }

    CDormakDlg& Controller() { return *m_controller; }

    // The menu command as the tray menu delivers it.
    void Command(UINT id) { m_controller->SendMessage(WM_COMMAND, id, 0); }

    // The first device check and the first status tick: the camera open and present.
    void StartPresent() {
        Controller().OnDeviceChange(0, 0);
        ASSERT_EQ(Controller().m_bDeviceConnected, 1);
        Controller().OnTimer(IDT_STATUS);
        ASSERT_EQ(Controller().m_bPresent, 1);
        ASSERT_NE(Controller().m_pTrayIcon, nullptr);
        ASSERT_EQ(Controller().m_pTrayIcon->m_iconData.uID,
                  static_cast<UINT>(IDR_TRAYMENU_PRESENT));
    }

    // Opens the current icon's menu as a right-button release does and reads the self-timer
    // item while the menu is shown.
    SelfTimerItem ShownSelfTimerItem() {
        g_selfTimerItem = SelfTimerItem();
        CSystemTray* icon = Controller().m_pTrayIcon;
        if (!icon)
            return g_selfTimerItem;
        ::SetCursorPos(300, 300);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, ReadSelfTimerItem);
        ::SendMessageA(icon->m_hWnd, Controller().m_nTrayMessage, icon->m_iconData.uID,
                       WM_RBUTTONUP);
        ::KillTimer(nullptr, timer);
        return g_selfTimerItem;
    }

    std::vector<std::string> StatusStores() {
        return LinesStartingWith(SimCamLogLines(), "set 18 ");
    }

    std::string m_languageFile;
    CMonitorWindow m_monitor;
    std::unique_ptr<CDormakDlg> m_controller;
};

TEST_F(ControllerPathsTest, EffectAndFrameCommandsSendTheirCodeAsProperty3) {
    StartPresent();
    ClearRequestLog();
    // Every command id before the snapshot commands: only the table's effects and frames reach
    // the camera, in the order given.
    for (UINT id = ID_TRAY_COMMAND_FIRST; id < ID_SNAP_RESOLUTION_BASE; ++id)
        Command(id);
    std::vector<std::string> expected;
    for (uint32_t code = 1; code <= 21; ++code) // 32710 to 32730: the effects
        expected.push_back(SetLine(CAMPROP_EFFECT, code));
    for (uint32_t code = 51; code <= 61; ++code) // 32732 to 32742: the frames
        expected.push_back(SetLine(CAMPROP_EFFECT, code));
    EXPECT_EQ(LinesStartingWith(SimCamLogLines(), "set 3 "), expected);
    EXPECT_TRUE(LinesStartingWith(SimCamLogLines(), "set 12 ").empty());
    std::string status;
    ASSERT_EQ(SimCam({"status"}, &status), 0);
    EXPECT_NE(status.find("effect 61\n"), std::string::npos) << status;
}

TEST_F(ControllerPathsTest, TheSelfTimerSwitchedOffClearsItsBitAndItsCheckMark) {
    WriteDriverStatus(STATUS_PRESENT | STATUS_SELF_TIMER); // the mode of an earlier run
    Controller().m_nSelfTimer = 1;
    StartPresent();
    SelfTimerItem item = ShownSelfTimerItem();
    ASSERT_TRUE(item.seen);
    EXPECT_EQ(item.text, "Self-Timer (5 seconds)");
    EXPECT_TRUE(item.checked);

    ClearRequestLog();
    Command(ID_SNAPONE_DELAY);
    EXPECT_EQ(Controller().m_nSelfTimer, 0);
    EXPECT_EQ(StatusStores(), std::vector<std::string>{SetLine(CAMPROP_STATUS_CHANGED, 5, 0x01)});
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT);
    item = ShownSelfTimerItem();
    ASSERT_TRUE(item.seen);
    EXPECT_FALSE(item.checked);

    // The icon of a later camera state starts without the mark too.
    ASSERT_EQ(SimCam({"unplug"}), 0);
    Controller().OnTimer(IDT_STATUS);
    ASSERT_EQ(SimCam({"plug"}), 0);
    Controller().OnTimer(IDT_STATUS);
    ASSERT_NE(Controller().m_pTrayIcon, nullptr);
    ASSERT_EQ(Controller().m_pTrayIcon->m_iconData.uID, static_cast<UINT>(IDR_TRAYMENU_PRESENT));
    item = ShownSelfTimerItem();
    ASSERT_TRUE(item.seen);
    EXPECT_FALSE(item.checked);

    // And back on.
    ClearRequestLog();
    Command(ID_SNAPONE_DELAY);
    EXPECT_EQ(Controller().m_nSelfTimer, 1);
    EXPECT_EQ(StatusStores(), std::vector<std::string>{SetLine(CAMPROP_STATUS_CHANGED, 5, 0x11)});
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT | STATUS_SELF_TIMER);
    EXPECT_TRUE(ShownSelfTimerItem().checked);
}

TEST_F(ControllerPathsTest, TheSelfTimerSwitchedOffDuringACountdownStillTakesTheStill) {
    WriteDriverStatus(STATUS_PRESENT | STATUS_SELF_TIMER);
    Controller().m_nSelfTimer = 1;
    StartPresent();
    ClearRequestLog();
    Command(ID_SNAP_RESOLUTION_BASE + 3);
    EXPECT_TRUE(LinesStartingWith(SimCamLogLines(), "set 12 ").empty()); // not yet
    // The countdown timer's own messages: 5 and 4 shown, then the mode switched off.
    ASSERT_TRUE(PumpMessagesUntil(5000, [&] { return Controller().m_nCountdown == 3; }));
    ASSERT_NE(Controller().m_pPopup, nullptr);
    EXPECT_EQ(Controller().m_pPopup->m_nPictureId, static_cast<UINT>(IDB_COUNT_4));
    Command(ID_SNAPONE_DELAY);
    EXPECT_EQ(Controller().m_nSelfTimer, 0);
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT);
    ASSERT_TRUE(PumpMessagesUntil(8000, [] { return Exists(SnapshotPath()); }));
    EXPECT_EQ(Controller().m_pPopup->m_nPictureId, static_cast<UINT>(IDB_COUNT_1));
    EXPECT_FALSE(Controller().m_pPopup->IsWindowVisible());
    const std::vector<std::string> expected = {SetLine(CAMPROP_STATUS_CHANGED, 5, 0x01),
                                               SetLine(CAMPROP_STILL_RESOLUTION, 3),
                                               SetLine(CAMPROP_STATUS_CHANGED, 5, 0x01)};
    EXPECT_EQ(SimCamLogLines(), expected);
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT | STATUS_SNAPSHOT_READY);
    // The countdown's timer is gone with the capture.
    EXPECT_FALSE(::KillTimer(Controller().m_hWnd, IDT_SELF_TIMER));
    const std::vector<std::string> countdown = LinesStartingWith(m_monitor.m_texts, "102\t");
    EXPECT_EQ(countdown, (std::vector<std::string>{"102\t5", "102\t4", "102\t3", "102\t2", "102\t1",
                                                   "102\tSelf-Timer Capture"}));
}

TEST_F(ControllerPathsTest, TheQuickLaunchCommandOpensTheSettingThatOkStores) {
    const std::string path = "C:\\Program Files\\Capture\\capture tool.exe";
    bool shown = false;
    {
        // The quick launch dialog answered as a user would.
        WindowScript answer("#32770", "Dialog", [&](HWND dialog) {
            shown = ::GetDlgItem(dialog, IDC_EDIT_PROGRAM) && ::GetDlgItem(dialog, IDC_OPEN);
            ::SetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, path.c_str());
            ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        });
        Command(ID_QUICKLAUNCH); // returns when the dialog has closed
    }
    EXPECT_TRUE(shown);
    std::string stored;
    DWORD type = 0;
    ASSERT_TRUE(ReadUserQuickLaunchRaw(type, stored)); // the user's own choice
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored.substr(0, stored.find('\0')), path);
}

TEST_F(ControllerPathsTest, TheCaptureFilterCommandShowsTheCamerasPages) {
    // No device open yet: the command returns at once and shows nothing.
    Command(ID_VIDEO_CAPTURE_FILTER);
    ASSERT_EQ(SimCam({"set", "sensor", "800x600"}), 0);
    StartPresent();
    std::string pageText;
    EXPECT_TRUE(ReadCameraPageWhileShown([&] { Command(ID_VIDEO_CAPTURE_FILTER); }, pageText));
    EXPECT_NE(pageText.find("sensor 800x600"), std::string::npos) << pageText;
}

TEST_F(ControllerPathsTest, TheDeviceCheckPassesOverAPlainDeviceToTheCamera) {
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    std::vector<std::string> displayNames;
    std::vector<std::string> friendlyNames;
    theCaptureDevice.EnumerateDevices(displayNames, friendlyNames);
    ASSERT_EQ(friendlyNames, (std::vector<std::string>{SIMCAM_PLAIN_NAME, SIMCAM_CAMERA_NAME}));
    m_monitor.m_texts.clear();
    EXPECT_TRUE(Controller().OnDeviceChange(0, 0));
    EXPECT_EQ(Controller().m_bDeviceConnected, 1);
    EXPECT_TRUE(theCaptureDevice.HasFilter());
    EXPECT_EQ(theCaptureDevice.m_strFriendlyName, SIMCAM_CAMERA_NAME);
    EXPECT_EQ(theCaptureDevice.m_strDisplayName, displayNames[1]);
    // The plain device takes no request; the camera answers the one probe.
    EXPECT_EQ(SimCamLogLines(), std::vector<std::string>{"get 2 0x0 0x0 0x0 0x0"});
    EXPECT_EQ(LinesStartingWith(m_monitor.m_texts, "100\t"),
              std::vector<std::string>{std::string("100\t") + SIMCAM_CAMERA_NAME});
    // The plain device was let go: once the camera is closed, no filter is alive.
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_FALSE);
    theCaptureDevice.Close();
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
}

TEST_F(ControllerPathsTest, ADeviceListedAgainStaysOpenAndOnlyANewListingReopens) {
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    StartPresent();
    const std::string displayName = theCaptureDevice.m_strDisplayName;
    ClearRequestLog();
    m_monitor.m_texts.clear();
    // Each plug and unplug reaches the controller as a device-change notification.
    struct Step {
        const char* simcam;
        unsigned char connected;
        bool open;
        size_t probes;
        size_t namesSent;
    };
    const Step steps[] = {
        {"plug", 1, true, 0, 0},    // the open camera is listed again: nothing reopened
        {"unplug", 0, false, 0, 0}, // only the plain device is left, and it does not answer
        {"plug", 1, true, 1, 1},    // listed anew: probed and opened
        {"plug", 1, true, 0, 0},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const Step& step = steps[i];
        ClearRequestLog();
        m_monitor.m_texts.clear();
        ASSERT_EQ(SimCam({step.simcam}), 0);
        EXPECT_EQ(Controller().m_bDeviceConnected, step.connected) << "step " << i;
        EXPECT_EQ(theCaptureDevice.HasFilter(), step.open) << "step " << i;
        EXPECT_EQ(theCaptureDevice.m_strDisplayName, step.open ? displayName : "") << "step " << i;
        EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "get 2 "), step.probes) << "step " << i;
        EXPECT_EQ(
            CountLinesStartingWith(m_monitor.m_texts, std::string("100\t") + SIMCAM_CAMERA_NAME),
            step.namesSent)
            << "step " << i;
    }
}

} // namespace
