// The tray program's start-up: COM, then the main dialog run modally until it is destroyed.
#include "DormakApp.h"

#include "tray/controller/DormakDlg.h"
#include "tray/device/DeviceRequests.h"

#include "framework/Handles.h"

#include <objbase.h>

namespace {

// Enough for a request to a driver that answers; the end comes within about a second of the
// request to end whatever the camera does.
constexpr DWORD END_REQUESTS_WAIT_MS = 500;

} // namespace

BOOL CDormakApp::InitInstance() {
    // The logon entry, the setup program and the user may each start the program; a second
    // copy would show a second icon and poll and launch twice, so it ends before touching
    // anything. The mutex goes with the process; one that cannot be made stops nobody.
    UniqueHandle instance(::CreateMutexA(nullptr, FALSE, SINGLE_INSTANCE_MUTEX_NAME));
    if (instance.IsValid() && ::GetLastError() == ERROR_ALREADY_EXISTS)
        return FALSE;
    AfxEnableControlContainer();
    Enable3dControls();
    if (::CoInitialize(nullptr) != S_OK) {
        AfxMessageBox(COINITIALIZE_FAILED_TEXT, 0, 0);
        return FALSE;
    }
    {
        CDormakDlg dialog(nullptr);
        m_pMainWnd = &dialog;
        dialog.DoModal();
        // What the user-interface thread handed to the camera last (the EXIT request's clear)
        // is given a short while to go out, unless the camera has stopped answering.
        const bool requestsDone = theDeviceRequests.Finish(END_REQUESTS_WAIT_MS);
        // A thread still held inside a request to the driver would outlive the dialog and
        // the device object it uses, and may never come back: the process ends here instead,
        // before either is destroyed. The icon is gone and nothing of ours is half written;
        // the system takes back the rest.
        if (!dialog.StopPollThread() || !requestsDone)
            ::ExitProcess(DORMAK_END_CODE);
        // The dialog object ends here; nothing may point to it afterwards.
        m_pMainWnd = nullptr;
    }
    return FALSE;
}
