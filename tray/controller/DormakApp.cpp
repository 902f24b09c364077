// The tray program's start-up: COM, then the main dialog run modally until it is destroyed.
#include "DormakApp.h"

#include "tray/controller/DormakDlg.h"

#include "framework/Handles.h"

#include <objbase.h>

BOOL CDormakApp::InitInstance() {
    // The logon entry, the setup program and the user may each start the program; a second
    // copy would show a second icon and poll and launch twice, so it ends before touching
    // anything. The mutex goes with the process; one that cannot be made stops nobody.
    UniqueHandle instance(::CreateMutexA(nullptr, FALSE, SINGLE_INSTANCE_MUTEX_NAME));
    if (instance.Valid() && ::GetLastError() == ERROR_ALREADY_EXISTS)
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
        // A poll thread still held inside a request would outlive the dialog and the device
        // object it uses: the process ends here instead, before either is destroyed.
        if (!dialog.StopPollThread())
            ::ExitProcess(DORMAK_END_CODE);
        // The dialog object ends here; nothing may point to it afterwards.
        m_pMainWnd = nullptr;
    }
    return FALSE;
}
