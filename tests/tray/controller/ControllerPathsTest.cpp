// The controller CDormakDlg in this process with the simulated camera: its commands, the
// self-timer, the device check with a second, plain video device, each read back from the
// camera's request log, the tray icon's menu and the diagnostic texts.
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "framework/System.h"
#include "framework/WinApp.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamStore.h"
#include "tray/controller/DebugPrint.h"
#include "tray/controller/DormakDlg.h"
#include "tray/controller/StatusRegister.h"
#include "tray/controller/TrayCommand.h"
#include "tray/controller/WebcamSettings.h"
#include "tray/device/CameraContract.h"
#include "tray/device/DeviceChoice.h"
#include "tray/device/WebcamDevice.h"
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

// Every item of a tracked tray menu, read while it is shown.
struct TrackedItem {
    UINT id;
    std::string text;
    bool checked;
    bool grayed;
    UINT submenuFirstId; // the first item's id of the item's submenu; 0 without one
    std::vector<UINT> submenuChecked; // the ids of its submenu's checked items
};
std::vector<TrackedItem> g_trackedItems;

void CALLBACK ReadTrackedMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND menuWindow = ::FindWindowA("#32768", nullptr);
    if (!menuWindow || !::IsWindowVisible(menuWindow))
        return;
    ::KillTimer(nullptr, timer);
    const HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        const HMENU submenu = ::GetSubMenu(menu, i);
        std::vector<UINT> checked;
        for (int k = 0; submenu && k < ::GetMenuItemCount(submenu); ++k)
            if (::GetMenuState(submenu, static_cast<UINT>(k), MF_BYPOSITION) & MF_CHECKED)
                checked.push_back(::GetMenuItemID(submenu, k));
        g_trackedItems.push_back({::GetMenuItemID(menu, i), text, (state & MF_CHECKED) != 0,
                                  (state & MF_GRAYED) != 0,
                                  submenu ? ::GetMenuItemID(submenu, 0) : 0u, checked});
    }
    ::EndMenu();
}

const TrackedItem* FindItem(const std::vector<TrackedItem>& items, UINT id) {
    for (const TrackedItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

const TrackedItem* FindSubmenu(const std::vector<TrackedItem>& items, UINT firstId) {
    for (const TrackedItem& item : items)
        if (item.submenuFirstId == firstId)
            return &item;
    return nullptr;
}

bool HasSubmenuStartingWith(const std::vector<TrackedItem>& items, UINT firstId) {
    return FindSubmenu(items, firstId) != nullptr;
}

// The user's own "any webcam" value, as the tray program keeps it; -1 when there is none.
int64_t UserAnyWebcam() {
    UniqueRegKey key;
    uint32_t value = 0;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, KEY_QUERY_VALUE,
                        key.Receive()) != ERROR_SUCCESS ||
        !ReadRegistryDword(key.Get(), SETTINGS_VALUE_ANY_WEBCAM, value))
        return -1;
    return value;
}

void WriteUserDword(const char* name, uint32_t value) {
    UniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, key.Receive(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExA(key.Get(), name, 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
}

void WriteUserAnyWebcam(uint32_t value) { WriteUserDword(SETTINGS_VALUE_ANY_WEBCAM, value); }

// The images the notification area shows for each state.
HICON SmallIcon(UINT id) {
    return static_cast<HICON>(::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON,
                                           ::GetSystemMetrics(SM_CXSMICON),
                                           ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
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

    // Opens the current icon's menu as a right-button release does and reads its items.
    std::vector<TrackedItem> ShownMenu() {
        g_trackedItems.clear();
        CSystemTray* icon = Controller().m_pTrayIcon;
        if (!icon)
            return g_trackedItems;
        ::SetCursorPos(300, 300);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, ReadTrackedMenu);
        ::SendMessageA(icon->m_hWnd, Controller().m_nTrayMessage, icon->m_iconData.uID,
                       WM_RBUTTONUP);
        ::KillTimer(nullptr, timer);
        return g_trackedItems;
    }

    // The icon shown: the present one with menu 130, or the absent one with menu 131.
    void ExpectIcon(bool present, const char* context) {
        ASSERT_NE(Controller().m_pTrayIcon, nullptr) << context;
        EXPECT_EQ(Controller().m_pTrayIcon->m_iconData.uID,
                  static_cast<UINT>(present ? IDR_TRAYMENU_PRESENT : IDR_TRAYMENU_ABSENT))
            << context;
        EXPECT_EQ(Controller().m_pTrayIcon->m_iconData.hIcon,
                  SmallIcon(present ? IDI_CAMERA_PRESENT : IDI_CAMERA_ABSENT))
            << context;
    }

    // Only the plain video device listed.
    void ListOnlyThePlainDevice() {
        ASSERT_EQ(SimCam({"unregister"}), 0);
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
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

// Any webcam. The Velmora camera is taken whatever the switch says, also over a webcam in use,
// which then goes; its menu keeps its items and offers no switch.
TEST_F(ControllerPathsTest, TheCameraIsTakenOverAPlainDeviceWhateverTheSwitchSays) {
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0); // listed first
    for (const uint32_t on : {0u, 1u}) {
        WriteUserAnyWebcam(on);
        theCaptureDevice.Close();
        ClearRequestLog();
        Controller().OnDeviceChange(0, 0);
        EXPECT_EQ(Controller().m_bDeviceConnected, 1) << on;
        EXPECT_EQ(Controller().m_bWebcamConnected, 0) << on;
        EXPECT_FALSE(theWebcamDevice.IsOpen()) << on;
        EXPECT_EQ(theCaptureDevice.m_strFriendlyName, SIMCAM_CAMERA_NAME) << on;
        EXPECT_EQ(SimCamLogLines(), std::vector<std::string>{"get 2 0x0 0x0 0x0 0x0"}) << on;
    }
    Controller().OnTimer(IDT_STATUS);
    ExpectIcon(true, "the camera");
    std::vector<TrackedItem> menu = ShownMenu();
    ASSERT_EQ(menu.size(), 9u);
    EXPECT_EQ(FindItem(menu, ID_ANY_WEBCAM), nullptr);
    EXPECT_TRUE(HasSubmenuStartingWith(menu, ID_EFFECT_BASE));

    // The camera unplugged: the plain device in its place, present at the next tick.
    ASSERT_EQ(SimCam({"unplug"}), 0); // the controller hears of it as every window does
    EXPECT_EQ(Controller().m_bDeviceConnected, 0);
    EXPECT_EQ(Controller().m_bWebcamConnected, 1);
    EXPECT_EQ(theWebcamDevice.m_strFriendlyName, SIMCAM_PLAIN_NAME);
    EXPECT_FALSE(theCaptureDevice.HasFilter());
    Controller().OnTimer(IDT_STATUS);
    ExpectIcon(true, "the plain device");
    menu = ShownMenu();
    // The effects, done in software for it.
    EXPECT_TRUE(HasSubmenuStartingWith(menu, ID_EFFECT_BASE));
    ASSERT_NE(FindItem(menu, ID_ANY_WEBCAM), nullptr);

    // Plugged again: the camera is probed and taken, the plain device is let go.
    ClearRequestLog();
    ASSERT_EQ(SimCam({"plug"}), 0);
    EXPECT_EQ(Controller().m_bDeviceConnected, 1);
    EXPECT_EQ(Controller().m_bWebcamConnected, 0);
    EXPECT_FALSE(theWebcamDevice.IsOpen());
    EXPECT_EQ(theCaptureDevice.m_strFriendlyName, SIMCAM_CAMERA_NAME);
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "get 2 "), 1u);
    WriteDriverStatus(STATUS_PRESENT);
    Controller().OnTimer(IDT_STATUS);
    ExpectIcon(true, "the camera again");
    menu = ShownMenu();
    EXPECT_EQ(menu.size(), 9u);
    EXPECT_TRUE(HasSubmenuStartingWith(menu, ID_EFFECT_BASE));
    theCaptureDevice.Close();
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
}

// A plain device alone: used when the user's value says so, or, without one, the machine-wide
// default; otherwise passed over as it always was (probed, let go, the absent icon).
TEST_F(ControllerPathsTest, APlainDeviceAloneIsUsedAsTheUsersValueOrElseTheDefaultSays) {
    const struct {
        int machine; // -1: no value
        int user;
        bool used;
    } cases[] = {
        {-1, -1, false}, {0, -1, false}, {1, -1, true}, {-1, 1, true},
        {-1, 0, false},  {1, 0, false},  {0, 1, true},  {-1, -1, false},
    };
    Controller().ShowTrayIcon(false); // as the start-up shows it
    for (const auto& c : cases) {
        const std::string context =
            "machine " + std::to_string(c.machine) + ", user " + std::to_string(c.user);
        DeleteStatusKey(); // both the machine-wide key and the user's
        WriteStatusDword("Dormak", 1);
        if (c.machine >= 0)
            WriteStatusDword(SETTINGS_VALUE_ANY_WEBCAM, static_cast<uint32_t>(c.machine));
        if (c.user >= 0)
            WriteUserAnyWebcam(static_cast<uint32_t>(c.user));
        ListOnlyThePlainDevice();
        Controller().OnDeviceChange(0, 0);
        EXPECT_EQ(Controller().m_bDeviceConnected, 0) << context;
        EXPECT_EQ(Controller().m_bWebcamConnected, c.used ? 1 : 0) << context;
        EXPECT_EQ(theWebcamDevice.IsOpen(), c.used) << context;
        EXPECT_FALSE(theCaptureDevice.HasFilter()) << context;
        EXPECT_TRUE(theCaptureDevice.m_strDisplayName.empty()) << context;
        // Only a webcam in use holds a filter.
        EXPECT_EQ(SimCamFilterCanUnloadNow(), c.used ? S_FALSE : S_OK) << context;
        Controller().OnTimer(IDT_STATUS);
        ExpectIcon(c.used, context.c_str());
    }
}

// A webcam in use is present for as long as it is listed, whatever CameraStatus says; no bit of
// it is acted on, no request goes to the Velmora camera's road, and a snapshot command takes
// its still from the stream.
TEST_F(ControllerPathsTest, AWebcamInUseIsPresentWhileListedAndTakesItsStillFromTheStream) {
    ListOnlyThePlainDevice();
    WriteUserAnyWebcam(1);
    WriteStatusDword("QuickLaunch", 0); // not a path: nothing to start, and no text either
    m_monitor.m_texts.clear();
    Controller().OnDeviceChange(0, 0);
    Controller().OnTimer(IDT_STATUS);
    ExpectIcon(true, "opened");
    EXPECT_EQ(LinesStartingWith(m_monitor.m_texts, "100\t"),
              (std::vector<std::string>{std::string("100\twebcam: ") + SIMCAM_PLAIN_NAME,
                                        "100\tplug in and play!"}));

    m_monitor.m_texts.clear();
    WriteDriverStatus(STATUS_BUTTON | STATUS_SNAPSHOT_READY);
    Controller().OnTimer(IDT_STATUS);
    Controller().OnTimer(IDT_STATUS);
    EXPECT_EQ(Controller().m_bPresent, 1);
    ExpectIcon(true, "with the status bits set");
    EXPECT_EQ(ReadCameraStatus(), STATUS_BUTTON | STATUS_SNAPSHOT_READY);
    EXPECT_TRUE(LinesStartingWith(m_monitor.m_texts, "100\t").empty());

    // The still comes from the stream, on a thread of its own, and the viewer is started as
    // for the camera's ready snapshot: nothing of the camera's road is asked or cleared.
    Command(ID_SNAP_RESOLUTION_BASE + 2);
    EXPECT_TRUE(PumpMessagesUntil(10000, [&] {
        return !LinesStartingWith(m_monitor.m_texts, "100\tPHOVU.EXE").empty();
    }));
    EXPECT_EQ(LinesStartingWith(m_monitor.m_texts, "100\t"),
              (std::vector<std::string>{"100\twebcam snapshot 1280x720", "100\tPHOVU.EXE"}));
    EXPECT_TRUE(Exists(SnapshotPath()));
    EXPECT_EQ(ReadCameraStatus(), STATUS_BUTTON | STATUS_SNAPSHOT_READY);

    // No longer listed: let go at the device check, the absent icon at the next tick.
    ASSERT_EQ(SimCam({"unregister"}), 0);
    Controller().OnDeviceChange(0, 0);
    EXPECT_EQ(Controller().m_bWebcamConnected, 0);
    EXPECT_FALSE(theWebcamDevice.IsOpen());
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
    m_monitor.m_texts.clear();
    Controller().OnTimer(IDT_STATUS);
    ExpectIcon(false, "unlisted");
    EXPECT_EQ(LinesStartingWith(m_monitor.m_texts, "100\t"),
              std::vector<std::string>{"100\tplug out or stop"});
}

// The menu's switch: offered once a webcam is listed, checked as the switch is, stored as the
// user's own value and acted on at once; the machine-wide default is never changed by it.
TEST_F(ControllerPathsTest, TheAnyWebcamItemShowsTheSwitchAndStoresTheUsersChoiceAtOnce) {
    ASSERT_EQ(SimCam({"unregister"}), 0);
    Controller().ShowTrayIcon(false); // as the start-up shows it
    Controller().OnDeviceChange(0, 0);
    Controller().OnTimer(IDT_STATUS);
    ExpectIcon(false, "no device");
    std::vector<TrackedItem> menu = ShownMenu();
    EXPECT_EQ(menu.size(), 5u); // a user without any camera: the menu as it always was
    EXPECT_EQ(FindItem(menu, ID_ANY_WEBCAM), nullptr);

    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    Controller().OnDeviceChange(0, 0);
    menu = ShownMenu();
    const TrackedItem* item = FindItem(menu, ID_ANY_WEBCAM);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, "Use Any Webcam");
    EXPECT_FALSE(item->checked);

    Command(ID_ANY_WEBCAM);
    EXPECT_EQ(UserAnyWebcam(), 1);
    EXPECT_EQ(Controller().m_bWebcamConnected, 1); // the device check ran at once
    Controller().OnTimer(IDT_STATUS);
    ExpectIcon(true, "switched on");
    menu = ShownMenu();
    item = FindItem(menu, ID_ANY_WEBCAM);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->checked);
    EXPECT_TRUE(HasSubmenuStartingWith(menu, ID_EFFECT_BASE)); // done in software
    EXPECT_TRUE(HasSubmenuStartingWith(menu, ID_SNAPONE_DELAY));
    ASSERT_NE(FindItem(menu, ID_VIDEO_CAPTURE_FILTER), nullptr);
    EXPECT_FALSE(FindItem(menu, ID_VIDEO_CAPTURE_FILTER)->grayed); // the picture controls
    ASSERT_NE(FindItem(menu, ID_MENU_EXIT), nullptr);

    Command(ID_ANY_WEBCAM);
    EXPECT_EQ(UserAnyWebcam(), 0);
    EXPECT_EQ(Controller().m_bWebcamConnected, 0);
    EXPECT_FALSE(theWebcamDevice.IsOpen());
    Controller().OnTimer(IDT_STATUS);
    ExpectIcon(false, "switched off");
    menu = ShownMenu();
    item = FindItem(menu, ID_ANY_WEBCAM);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->checked);

    // Setup's default on, the user's own value off: off; the user's value removed: on; the
    // item turns it off for this user alone.
    WriteStatusDword(SETTINGS_VALUE_ANY_WEBCAM, 1);
    Controller().OnDeviceChange(0, 0);
    EXPECT_EQ(Controller().m_bWebcamConnected, 0);
    ASSERT_EQ(::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                                   SETTINGS_VALUE_ANY_WEBCAM),
              ERROR_SUCCESS);
    Controller().OnDeviceChange(0, 0);
    EXPECT_EQ(Controller().m_bWebcamConnected, 1);
    Command(ID_ANY_WEBCAM);
    EXPECT_EQ(UserAnyWebcam(), 0);
    EXPECT_EQ(Controller().m_bWebcamConnected, 0);
    uint32_t machine = 0;
    ASSERT_TRUE(ReadStatusDword(SETTINGS_VALUE_ANY_WEBCAM, machine));
    EXPECT_EQ(machine, 1u);
}

// The choice among webcams. One listed: no "Webcam" submenu, and the stored choice falls back
// on the first listed. Two listed (a device that cannot be opened handed over beside the plain
// one, as a device check listing both would): the submenu is offered, the first listed is taken
// while nothing is chosen, choosing the second stores its display name and checks at once, and
// the stored choice is taken over the first while it is listed.
TEST_F(ControllerPathsTest, TheWebcamSubmenuStoresTheChoiceAndTheChosenWebcamIsTaken) {
    ASSERT_EQ(SimCam({"unregister"}), 0);
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    WriteUserAnyWebcam(1);
    Controller().ShowTrayIcon(false);
    Controller().OnDeviceChange(0, 0);
    ASSERT_EQ(Controller().m_bWebcamConnected, 1);
    const std::string plain = theWebcamDevice.m_strDisplayName;
    Controller().OnTimer(IDT_STATUS);
    std::vector<TrackedItem> menu = ShownMenu();
    ASSERT_NE(FindItem(menu, ID_ANY_WEBCAM), nullptr);
    EXPECT_FALSE(HasSubmenuStartingWith(menu, ID_WEBCAM_CHOICE_BASE));
    for (const TrackedItem& item : menu)
        EXPECT_NE(item.text, "Webcam");
    Command(ID_WEBCAM_CHOICE_BASE); // offered nowhere: nothing is stored
    EXPECT_EQ(ReadWebcamSettings().chosenDisplayName, "");

    const std::string unlisted =
        "@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{0BADCA3E-0000-0000-0000-000000000001}";
    ASSERT_TRUE(WriteChosenWebcam(unlisted));
    Controller().OnDeviceChange(0, 0);
    EXPECT_EQ(Controller().m_bWebcamConnected, 1);
    EXPECT_TRUE(theWebcamDevice.IsOpenAs(plain));

    ASSERT_TRUE(WriteChosenWebcam(""));
    const std::vector<std::string> displayNames = {unlisted, plain};
    const std::vector<std::string> friendlyNames = {"Unplugged Camera", SIMCAM_PLAIN_NAME};
    Controller().CheckWebcam(displayNames, friendlyNames);
    EXPECT_EQ(Controller().m_bWebcamConnected, 0); // the first listed, which cannot be opened
    EXPECT_FALSE(theWebcamDevice.IsOpen());
    menu = ShownMenu();
    const TrackedItem* webcams = nullptr;
    for (const TrackedItem& item : menu)
        if (item.submenuFirstId == static_cast<UINT>(ID_WEBCAM_CHOICE_BASE))
            webcams = &item;
    ASSERT_NE(webcams, nullptr);
    EXPECT_EQ(webcams->text, "Webcam");
    EXPECT_EQ(webcams - menu.data(), FindItem(menu, ID_ANY_WEBCAM) - menu.data() + 1);

    Command(ID_WEBCAM_CHOICE_BASE + 1);
    EXPECT_EQ(ReadWebcamSettings().chosenDisplayName, plain);
    EXPECT_EQ(Controller().m_bWebcamConnected, 1); // the device check ran at once
    Controller().CheckWebcam(displayNames, friendlyNames);
    EXPECT_EQ(Controller().m_bWebcamConnected, 1);
    EXPECT_TRUE(theWebcamDevice.IsOpenAs(plain));
    EXPECT_EQ(theWebcamDevice.m_strFriendlyName, SIMCAM_PLAIN_NAME);
}

// A generic webcam's effects and frames are done in software: the menu offers the whole
// table with a check mark on the one kept (Normal while none is), a choice is stored as the
// user's own and sent to no camera, a code the menu does not carry counts as none; and "Live
// Preview..." is offered below the snapshot submenu. The Velmora camera's menu offers no
// preview while the user's setting is off, nor while its filter has no capture pin.
TEST_F(ControllerPathsTest, AWebcamsEffectIsKeptCheckedForTheUserAndThePreviewIsOffered) {
    ASSERT_EQ(SimCam({"unregister"}), 0);
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    WriteUserAnyWebcam(1);
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                         SETTINGS_VALUE_WEBCAM_EFFECT);
    Controller().ShowTrayIcon(false);
    Controller().OnDeviceChange(0, 0);
    ASSERT_EQ(Controller().m_bWebcamConnected, 1);
    Controller().OnTimer(IDT_STATUS);
    std::vector<TrackedItem> menu = ShownMenu();
    const TrackedItem* effects = FindSubmenu(menu, ID_EFFECT_BASE);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->submenuChecked, std::vector<UINT>{ID_EFFECT_BASE});
    const TrackedItem* preview = FindItem(menu, ID_LIVE_PREVIEW);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text, "Live Preview...");
    EXPECT_EQ(preview - FindSubmenu(menu, ID_SNAPONE_DELAY), 1);

    ClearRequestLog();
    Command(ID_EFFECT_BASE + 22); // Classic Frame
    EXPECT_EQ(ReadWebcamSettings().webcamEffect, 51);
    EXPECT_TRUE(SimCamLogLines().empty());
    Command(ID_EFFECT_BASE + 21); // the separator's place: nothing
    EXPECT_EQ(ReadWebcamSettings().webcamEffect, 51);
    menu = ShownMenu();
    effects = FindSubmenu(menu, ID_EFFECT_BASE);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->submenuChecked, std::vector<UINT>{ID_EFFECT_BASE + 22});
    WriteUserDword(SETTINGS_VALUE_WEBCAM_EFFECT, 99);
    menu = ShownMenu();
    effects = FindSubmenu(menu, ID_EFFECT_BASE);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->submenuChecked, std::vector<UINT>{ID_EFFECT_BASE});
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                         SETTINGS_VALUE_WEBCAM_EFFECT);

    // The Velmora camera, whose simulated filter has no capture pin here.
    WriteUserAnyWebcam(0);
    ASSERT_EQ(SimCam({"unregister"}), 0);
    ASSERT_EQ(SimCam({"register"}), 0);
    Controller().OnDeviceChange(0, 0);
    ASSERT_EQ(Controller().m_bDeviceConnected, 1);
    WriteDriverStatus(STATUS_PRESENT);
    Controller().OnTimer(IDT_STATUS);
    for (const uint32_t allowed : {0u, 1u}) {
        WriteUserDword(SETTINGS_VALUE_LIVE_PREVIEW, allowed);
        menu = ShownMenu();
        EXPECT_EQ(menu.size(), 9u) << allowed;
        EXPECT_EQ(FindItem(menu, ID_LIVE_PREVIEW), nullptr) << allowed;
        effects = FindSubmenu(menu, ID_EFFECT_BASE);
        ASSERT_NE(effects, nullptr);
        EXPECT_TRUE(effects->submenuChecked.empty());
    }

    // With a capture pin: offered below the snapshot submenu once the user's setting (or
    // setup's default) is on, and not while it is off.
    ASSERT_EQ(SimCam({"unregister"}), 0);
    ASSERT_EQ(SimCam({"register", "--capture-pin"}), 0);
    theCaptureDevice.Close();
    Controller().OnDeviceChange(0, 0);
    ASSERT_EQ(Controller().m_bDeviceConnected, 1);
    struct Case {
        int64_t user;    // -1: no value of the user's own
        int64_t machine; // -1: none written by setup
        bool offered;
    };
    for (const Case c : {Case{0, -1, false}, Case{1, -1, true}, Case{-1, 1, true},
                         Case{0, 1, false}, Case{-1, -1, false}}) {
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                             SETTINGS_VALUE_LIVE_PREVIEW);
        if (c.user >= 0)
            WriteUserDword(SETTINGS_VALUE_LIVE_PREVIEW, static_cast<uint32_t>(c.user));
        if (c.machine >= 0)
            WriteStatusDword(SETTINGS_VALUE_LIVE_PREVIEW, static_cast<uint32_t>(c.machine));
        menu = ShownMenu();
        const TrackedItem* item = FindItem(menu, ID_LIVE_PREVIEW);
        EXPECT_EQ(item != nullptr, c.offered) << c.user << " " << c.machine;
        EXPECT_EQ(menu.size(), c.offered ? 10u : 9u);
        if (item) {
            EXPECT_EQ(item - FindSubmenu(menu, ID_SNAPONE_DELAY), 1);
        }
        DeleteStatusKey();
        WriteDriverStatus(STATUS_PRESENT);
    }
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                         SETTINGS_VALUE_LIVE_PREVIEW);
}

} // namespace
