// The snapshot-button poll thread of a controller run in this process as the start-up runs
// it, with the simulated camera open: it ends with the dialog, before the objects it reads go.
// Before the DirectShow headers, whose macros would rename the framework's members.
#include "tray/controller/DormakDlg.h"

#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "tray/device/CaptureDevice.h"
#include "tray/ui/TrayTables.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// The menu's Exit, once the poll thread has asked the camera.
void CALLBACK ExitOnceThePollArrived(HWND, UINT, UINT_PTR timer, DWORD) {
    if (CountLinesStartingWith(SimCamLogLines(), "set 14 ") == 0)
        return;
    HWND dialog = ::FindWindowA(nullptr, "Velmora System Tray");
    if (!dialog)
        return;
    ::KillTimer(nullptr, timer);
    ::PostMessageA(dialog, WM_COMMAND, ID_MENU_EXIT, 0);
}

class PollThreadTest : public SimulatedCameraTest {};

TEST_F(PollThreadTest, ThePollThreadHasEndedWhenTheDialogIsGone) {
    WriteStatusDword("Dormak", 0);
    // The dialog's storage outlives the object, as the start-up function's frame outlives the
    // dialog it holds: a thread that still read it would find the camera open.
    alignas(CDormakDlg) unsigned char storage[sizeof(CDormakDlg)];
    CDormakDlg* dialog = new (storage) CDormakDlg(nullptr);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, ExitOnceThePollArrived);
    dialog->DoModal();
    ::KillTimer(nullptr, timer);
    const unsigned char connected = dialog->m_bDeviceConnected;
    dialog->~CDormakDlg();
    ASSERT_EQ(connected, 1);
    // The device object stays, with the camera open, as the static one does in the program
    // until the process ends.
    ASSERT_TRUE(theCaptureDevice.HasFilter());
    ClearRequestLog();
    ::Sleep(2500); // two and a half poll periods
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "set 14 "), 0u);
}

} // namespace
