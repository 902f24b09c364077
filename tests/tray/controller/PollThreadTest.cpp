// The snapshot-button poll thread of a controller run in this process as the start-up runs
// it, with the simulated camera open: it ends with the dialog, before the objects it reads go.
// Before the DirectShow headers, whose macros would rename the framework's members.
#include "tray/controller/DormakDlg.h"

#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "tray/device/CaptureDevice.h"
#include "tray/ui/TrayTables.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <process.h>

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

// The thread as the dialog starts it, on the camera opened by the device check: while the
// device counts open it polls and waits for the next second, otherwise it waits for the
// device; from either wait the stop ends it at once, and it asks nothing more.
TEST_F(PollThreadTest, ThePollThreadEndsOnTheStopFromEitherWait) {
    OpenCamera();
    for (const unsigned char connected : {1, 0}) {
        SCOPED_TRACE(connected == 1 ? "between polls" : "waiting for the device");
        ClearRequestLog();
        volatile unsigned char deviceConnected = connected;
        UniqueHandle stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        CDormakDlg::PollThreadContext context = {&deviceConnected, stop.Get()};
        UniqueHandle thread(reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, 0, CDormakDlg::SnapButtonPollThread, &context, 0, nullptr)));
        ASSERT_TRUE(thread.IsValid());
        if (connected == 1) {
            // Two polls: the thread has waited for the next second at least once.
            EXPECT_TRUE(WaitUntil(
                5000, [] { return CountLinesStartingWith(SimCamLogLines(), "set 14 ") >= 2; }));
        } else {
            ::Sleep(300);
            EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "set 14 "), 0u);
        }
        ::SetEvent(stop.Get());
        EXPECT_EQ(::WaitForSingleObject(thread.Get(), 3000), WAIT_OBJECT_0);
        const size_t polls = CountLinesStartingWith(SimCamLogLines(), "set 14 ");
        ::Sleep(1500);
        EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "set 14 "), polls);
        // The thread polled from the camera's request: word 0 is 4, the rest 0.
        if (connected == 1) {
            ASSERT_FALSE(SimCamLogLines().empty());
            EXPECT_EQ(SimCamLogLines().front(), "set 14 0x4 0x0 0x0 0x0");
        }
    }
}

} // namespace
