// The picture controls of a generic webcam through the controller, in this process with the
// simulated plain device (which has no property pages): "Video Capture Filter..." opens the
// dialog of sliders, each move reaches the camera (read back through another filter of the
// device and in the next snapshot), Auto and Default, a second command, and the program's end.
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

// After the framework's windows: the DirectShow headers bring macros that clash with them.
#include "support/CaptureGraph.h"

#include "framework/WinApp.h"
#include "tools/simcam/FrameMaker.h"
#include "tools/simcam/SimCamClasses.h"
#include "tray/controller/PictureControlsDialog.h"
#include "tray/controller/TrayCommand.h"
#include "tray/controller/WebcamSettings.h"
#include "tray/device/WebcamSnapshot.h"
#include "tray/ui/TrayTables.h"
#include "viewer/snapshot/SnapshotDecoder.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

CWinApp g_testApp("picture controls tests");

constexpr char DIALOG_TITLE[] = "Picture Controls";
constexpr UINT SNAPSHOT_DONE = WM_APP + 9;

// A row of the dialog as the user sees it.
struct ShownRow {
    std::string name;
    int sliderMin, sliderMax, sliderPosition;
    std::string value;
    bool hasAuto, autoChecked, hasDefault;
};

std::string TextOf(HWND window) {
    char text[128] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

std::vector<ShownRow> ShownRows(HWND dialog) {
    std::vector<ShownRow> rows;
    for (size_t row = 0;; ++row) {
        HWND name = ::GetDlgItem(dialog, CPictureControlsDialog::NameId(row));
        HWND slider = ::GetDlgItem(dialog, CPictureControlsDialog::SliderId(row));
        if (!name || !slider)
            return rows;
        HWND automatic = ::GetDlgItem(dialog, CPictureControlsDialog::AutoId(row));
        rows.push_back({TextOf(name),
                        static_cast<int>(::SendMessageA(slider, TBM_GETRANGEMIN, 0, 0)),
                        static_cast<int>(::SendMessageA(slider, TBM_GETRANGEMAX, 0, 0)),
                        static_cast<int>(::SendMessageA(slider, TBM_GETPOS, 0, 0)),
                        TextOf(::GetDlgItem(dialog, CPictureControlsDialog::ValueId(row))),
                        automatic != nullptr,
                        automatic && ::SendMessageA(automatic, BM_GETCHECK, 0, 0) == BST_CHECKED,
                        ::GetDlgItem(dialog, CPictureControlsDialog::DefaultId(row)) != nullptr});
    }
}

// A key on a slider, as the user presses it there: the slider moves and tells its dialog.
void PressKey(HWND dialog, size_t row, WPARAM key) {
    HWND slider = ::GetDlgItem(dialog, CPictureControlsDialog::SliderId(row));
    ::SendMessageA(slider, WM_KEYDOWN, key, 0);
    ::SendMessageA(slider, WM_KEYUP, key, 0xC0000000);
}

void Click(HWND dialog, UINT id) {
    ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

class PictureControlsTest : public SimulatedCameraTest {
protected:
    void SetUp() override {
        SimulatedCameraTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(InstallEnglishLanguageFile());
        // Only the plain device, in use as the user's webcam.
        ASSERT_EQ(SimCam({"unregister"}), 0);
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
        ASSERT_EQ(SimCam({"set", "formats", "rgb24:320x240"}), 0);
        ASSERT_TRUE(WriteAnyWebcam(true));
        m_controller.reset(new CDormakDlg(nullptr));
        ASSERT_TRUE(m_controller->CreateEx(0, AfxRegisterWndClass(0), "Velmora System Tray",
                                           WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        g_testApp.m_pMainWnd = m_controller.get();
        m_controller->m_bHidden = 1;
        m_controller->OnDeviceChange(0, 0);
        ASSERT_EQ(m_controller->m_bWebcamConnected, 1);
        // Another filter of the same device: what every program using the camera sees.
        m_other = BindListedDevice(L"Video Device (simulated)");
        ASSERT_TRUE(m_other.IsValid());
        ASSERT_TRUE(SUCCEEDED(m_other.QueryInto(IID_IAMVideoProcAmp, m_procAmp)));
        ASSERT_TRUE(SUCCEEDED(m_other.QueryInto(IID_IAMCameraControl, m_cameraControl)));
    }

    void TearDown() override {
        m_procAmp.Reset();
        m_cameraControl.Reset();
        m_other.Reset();
        g_testApp.m_pMainWnd = nullptr;
        m_controller.reset();
        DeleteUserSettings();
        ::DeleteFileA(LanguageFilePath().c_str());
        ::DeleteFileA(WindowsTempPath("controls_snap.dat").c_str());
        SimulatedCameraTest::TearDown();
    }

    void Command(UINT id) { m_controller->SendMessage(WM_COMMAND, id, 0); }

    // Opens the controls from the menu's command and runs `script` on the dialog; returns when
    // the dialog has closed.
    void WithDialog(const std::function<void(HWND)>& script) {
        bool shown = false;
        {
            WindowScript answer("#32770", DIALOG_TITLE, [&](HWND dialog) {
                shown = true;
                script(dialog);
                if (::IsWindow(dialog))
                    Click(dialog, IDCANCEL);
            });
            Command(ID_VIDEO_CAPTURE_FILTER);
        }
        EXPECT_TRUE(shown);
    }

    long Brightness() {
        long value = 0, flags = 0;
        EXPECT_TRUE(SUCCEEDED(m_procAmp->Get(VideoProcAmp_Brightness, &value, &flags)));
        return value;
    }

    // The mean luma of a snapshot's picture below the frame counter.
    double SnapshotLuma() {
        const std::string path = WindowsTempPath("controls_snap.dat");
        ::DeleteFileA(path.c_str());
        HWND window = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        ::GetModuleHandleA(nullptr), nullptr);
        CWebcamSnapshot snapshot;
        EXPECT_TRUE(
            snapshot.Start(theWebcamDevice.Filter(), 320, 240, path, window, SNAPSHOT_DONE));
        int result = -1;
        const DWORD start = ::GetTickCount();
        while (result < 0 && ::GetTickCount() - start < 10000) {
            MSG message;
            while (::PeekMessageA(&message, window, 0, 0, PM_REMOVE))
                if (message.message == SNAPSHOT_DONE)
                    result = static_cast<int>(message.wParam);
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        ::DestroyWindow(window);
        EXPECT_EQ(result, static_cast<int>(WebcamSnapshotResult::Written));
        SnapFile file;
        if (ReadSnapFile(path.c_str(), file) != SnapReadResult::Ok) {
            ADD_FAILURE() << "no snapshot";
            return 0;
        }
        std::vector<uint32_t> picture(static_cast<size_t>(file.header.wWidth) *
                                      file.header.wHeight);
        DecodeSnapshot(file.header, file.payload.get(), picture.data());
        double sum = 0;
        size_t count = 0;
        for (size_t i = picture.size() / 2; i < picture.size(); ++i, ++count)
            sum += PixelLuma(picture[i]);
        return count ? sum / count : 0;
    }

    std::unique_ptr<CDormakDlg> m_controller;
    CComRef<IBaseFilter> m_other;
    CComRef<IAMVideoProcAmp> m_procAmp;
    CComRef<IAMCameraControl> m_cameraControl;
};

// Exactly the camera's controls, each with its name, its range in steps, where it stands now,
// Auto where the camera allows it, and Default.
TEST_F(PictureControlsTest, TheDialogListsTheCamerasControlsWithTheirRangesAndValues) {
    ASSERT_TRUE(SUCCEEDED(m_procAmp->Set(VideoProcAmp_Brightness, 30, VideoProcAmp_Flags_Manual)));
    long exposure = 0, exposureFlags = 0;
    ASSERT_TRUE(SUCCEEDED(m_cameraControl->Get(CameraControl_Exposure, &exposure, &exposureFlags)));
    std::vector<ShownRow> rows;
    WithDialog([&](HWND dialog) { rows = ShownRows(dialog); });
    ASSERT_EQ(rows.size(), 4u);
    const bool exposureAuto = (exposureFlags & CameraControl_Flags_Auto) != 0;
    const ShownRow expected[] = {
        {"Brightness", 0, 200, 130, "30", true, false, true},
        {"Contrast", 0, 200, 100, "100", true, false, true},
        {"Saturation", 0, 200, 100, "100", true, false, true},
        {"Exposure", 0, 8, static_cast<int>(exposure + 8), std::to_string(exposure), true,
         exposureAuto, true},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].sliderMin, expected[i].sliderMin);
        EXPECT_EQ(rows[i].sliderMax, expected[i].sliderMax);
        EXPECT_EQ(rows[i].sliderPosition, expected[i].sliderPosition);
        EXPECT_EQ(rows[i].value, expected[i].value);
        EXPECT_EQ(rows[i].hasAuto, expected[i].hasAuto);
        EXPECT_EQ(rows[i].autoChecked, expected[i].autoChecked);
        EXPECT_EQ(rows[i].hasDefault, expected[i].hasDefault);
    }
}

// Each slider move is the camera's value at once, for every filter of the device, and the next
// snapshot shows it; Default puts the control back.
TEST_F(PictureControlsTest, MovingBrightnessChangesTheCameraAndTheSnapshotAndDefaultResetsIt) {
    std::vector<long> seen;
    WithDialog([&](HWND dialog) {
        PressKey(dialog, 0, VK_END);
        seen.push_back(Brightness());
        EXPECT_EQ(TextOf(::GetDlgItem(dialog, CPictureControlsDialog::ValueId(0))), "100");
        PressKey(dialog, 0, VK_LEFT);
        seen.push_back(Brightness());
    });
    EXPECT_EQ(seen, (std::vector<long>{100, 99}));
    const double bright = SnapshotLuma();

    WithDialog([&](HWND dialog) { PressKey(dialog, 0, VK_HOME); });
    EXPECT_EQ(Brightness(), -100);
    const double dark = SnapshotLuma();
    EXPECT_GT(bright, dark + 60) << bright << " " << dark;

    WithDialog([&](HWND dialog) {
        Click(dialog, CPictureControlsDialog::DefaultId(0));
        EXPECT_EQ(Brightness(), 0);
        EXPECT_EQ(
            ::SendDlgItemMessageA(dialog, CPictureControlsDialog::SliderId(0), TBM_GETPOS, 0, 0),
            100);
        EXPECT_EQ(TextOf(::GetDlgItem(dialog, CPictureControlsDialog::ValueId(0))), "0");
    });
    const double middle = SnapshotLuma();
    EXPECT_GT(middle, dark + 30);
    EXPECT_LT(middle, bright - 30);
}

// Auto hands the control to the camera; a move of its slider takes it back.
TEST_F(PictureControlsTest, AutoGivesTheControlToTheCameraAndAMoveTakesItBack) {
    ASSERT_TRUE(
        SUCCEEDED(m_cameraControl->Set(CameraControl_Exposure, -5, CameraControl_Flags_Manual)));
    std::vector<long> flags;
    auto exposureFlags = [&] {
        long value = 0, mode = 0;
        EXPECT_TRUE(SUCCEEDED(m_cameraControl->Get(CameraControl_Exposure, &value, &mode)));
        flags.push_back(mode);
    };
    WithDialog([&](HWND dialog) {
        Click(dialog, CPictureControlsDialog::AutoId(3));
        exposureFlags();
        Click(dialog, CPictureControlsDialog::AutoId(3));
        exposureFlags();
        Click(dialog, CPictureControlsDialog::AutoId(3));
        PressKey(dialog, 3, VK_RIGHT);
        exposureFlags();
        EXPECT_EQ(
            ::SendDlgItemMessageA(dialog, CPictureControlsDialog::AutoId(3), BM_GETCHECK, 0, 0),
            BST_UNCHECKED);
    });
    EXPECT_EQ(flags, (std::vector<long>{CameraControl_Flags_Auto, CameraControl_Flags_Manual,
                                        CameraControl_Flags_Manual}));
    long value = 0, mode = 0;
    ASSERT_TRUE(SUCCEEDED(m_cameraControl->Get(CameraControl_Exposure, &value, &mode)));
    EXPECT_EQ(value, -4);
}

// Asked again while it is open, the dialog there is brought forward and no second one opens;
// closed, it holds nothing of the camera.
TEST_F(PictureControlsTest, ASecondCommandBringsTheOpenDialogForwardAndCloseLetsGo) {
    HWND other =
        ::CreateWindowExA(0, "STATIC", "in front", WS_POPUP | WS_VISIBLE | WS_CAPTION, 300, 300,
                          200, 100, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    int dialogs = 0;
    HWND foreground = nullptr, shown = nullptr;
    WithDialog([&](HWND dialog) {
        shown = dialog;
        ::SetForegroundWindow(other);
        ASSERT_EQ(::GetForegroundWindow(), other);
        Command(ID_VIDEO_CAPTURE_FILTER); // returns at once
        foreground = ::GetForegroundWindow();
        for (HWND window = ::FindWindowExA(nullptr, nullptr, "#32770", DIALOG_TITLE); window;
             window = ::FindWindowExA(nullptr, window, "#32770", DIALOG_TITLE))
            ++dialogs;
        // The device let go meanwhile: the dialog alone keeps the camera's filter.
        theWebcamDevice.Close();
        EXPECT_EQ(SimCamFilterCanUnloadNow(), S_FALSE);
    });
    ::DestroyWindow(other);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(foreground, shown);
    EXPECT_EQ(CPictureControlsDialog::Current(), nullptr);
    m_procAmp.Reset();
    m_cameraControl.Reset();
    m_other.Reset();
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
}

// A camera whose own pages can be made shows them, in the property frame, instead of ours.
TEST_F(PictureControlsTest, ACameraWithPagesOfItsOwnShowsThem) {
    ASSERT_EQ(SimCam({"register"}), 0);
    CComRef<IBaseFilter> camera = BindListedDevice(L"PC Camera (simulated)");
    ASSERT_TRUE(camera.IsValid());
    std::string pageText, caption;
    EXPECT_TRUE(ReadCameraPageWhileShown(
        [&] { ShowWebcamPictureControls(camera, "PC Camera (simulated)"); }, pageText, &caption));
    EXPECT_NE(pageText.find("sensor"), std::string::npos) << pageText;
    EXPECT_NE(caption.find("PC Camera (simulated)"), std::string::npos) << caption;
}

// The program's quit request, and the menu's Exit, while the dialog is open end the program:
// the dialog closes, the controller's window is gone, and the command that opened it returns.
TEST_F(PictureControlsTest, TheQuitRequestOrExitWhileTheDialogIsOpenEndsTheProgram) {
    const std::function<void(HWND)> roads[] = {
        [](HWND controller) {
            char exitText[] = "EXIT";
            COPYDATASTRUCT data = {4402, sizeof exitText, exitText};
            ::SendMessageA(controller, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        },
        [](HWND controller) { ::SendMessageA(controller, WM_COMMAND, ID_MENU_EXIT, 0); },
    };
    for (size_t road = 0; road < 2; ++road) {
        SCOPED_TRACE(road == 0 ? "quit request" : "Exit");
        if (!m_controller->m_hWnd) {
            m_controller.reset(new CDormakDlg(nullptr));
            ASSERT_TRUE(m_controller->CreateEx(0, AfxRegisterWndClass(0), "Velmora System Tray",
                                               WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
            g_testApp.m_pMainWnd = m_controller.get();
            m_controller->OnDeviceChange(0, 0);
            ASSERT_EQ(m_controller->m_bWebcamConnected, 1);
        }
        bool closedInTime = false;
        HWND shown = nullptr;
        WithDialog([&](HWND dialog) {
            shown = dialog;
            roads[road](m_controller->m_hWnd);
            // Ended (hidden at once); its loop lets go of the window once this returns.
            closedInTime = PumpMessagesUntil(
                5000, [&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); });
        });
        EXPECT_TRUE(closedInTime);
        EXPECT_FALSE(::IsWindow(shown));
        EXPECT_EQ(m_controller->m_hWnd, nullptr);
        EXPECT_EQ(CPictureControlsDialog::Current(), nullptr);
    }
}

} // namespace
