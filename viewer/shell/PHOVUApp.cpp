// Start-up in its twelve steps: framework set-up, template, an empty document in a frame of
// no size, the snapshot probed, opened and deleted, the window shown.
#include "PHOVUApp.h"

#include "framework/DocTemplate.h"
#include "viewer/document/PHOVUDoc.h"
#include "viewer/document/SnapshotReadAhead.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/AboutDlg.h"
#include "viewer/shell/MainFrame.h"
#include "viewer/shell/PHOVUView.h"

#include <cstdio>
#include <cstring>
#include <new>

SnapshotPathResult BuildSnapshotPath(char (&path)[SNAPSHOT_PATH_CAPACITY]) {
    std::memset(path, 0, sizeof path);
    char windowsDirectory[SNAPSHOT_PATH_CAPACITY] = {};
    const DWORD length =
        ::GetEnvironmentVariableA("windir", windowsDirectory, sizeof windowsDirectory);
    if (length == 0)
        return SnapshotPathResult::NoWindowsDirectory;
    // A value that does not fit is reported by its needed size.
    if (length >= sizeof windowsDirectory)
        return SnapshotPathResult::TooLong;
    const int written = std::snprintf(path, sizeof path, "%s\\snap.dat", windowsDirectory);
    if (written < 0 || static_cast<size_t>(written) >= sizeof path) {
        std::memset(path, 0, sizeof path);
        return SnapshotPathResult::TooLong;
    }
    return SnapshotPathResult::Built;
}

bool SleepBetweenTries(DWORD ms) {
    ::Sleep(ms);
    return true;
}

bool AnswerBetweenTries(DWORD ms) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return !CModalMoment::ClosePending();
}

WaitResult WaitForSnapshotWriter(const char* path, DWORD waitMs, UniqueHandle& held,
                                 WaitPause pause) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        // Sharing reading only, this fails while any writer has the file open; sharing deletion
        // lets start-up delete the file while it is held.
        HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = ::GetLastError();
        held.Reset(file);
        if (held.IsValid() || error != ERROR_SHARING_VIOLATION)
            return WaitResult::Done;
        if (::GetTickCount() - start >= waitMs)
            return WaitResult::TimedOut;
        if (!pause(100))
            return WaitResult::Stopped;
    }
}

WaitResult DeleteSnapshot(const char* path, DWORD waitMs, WaitPause pause) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (::DeleteFileA(path))
            return WaitResult::Done;
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return WaitResult::Done;
        // Only a sharing violation goes away by itself; a delete that is refused (a read-only
        // file, a file already being deleted) is not tried again.
        if (error != ERROR_SHARING_VIOLATION || ::GetTickCount() - start >= waitMs)
            return WaitResult::TimedOut;
        if (!pause(50))
            return WaitResult::Stopped;
    }
}

bool IdentityOf(HANDLE file, SnapshotIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(file, &information))
        return false;
    identity.volume = information.dwVolumeSerialNumber;
    identity.indexHigh = information.nFileIndexHigh;
    identity.indexLow = information.nFileIndexLow;
    identity.sizeHigh = information.nFileSizeHigh;
    identity.sizeLow = information.nFileSizeLow;
    identity.written = information.ftLastWriteTime;
    return true;
}

bool StillTheSameFile(const char* path, const SnapshotIdentity& identity) {
    // Opened for nothing but its information, sharing everything: a writer is not disturbed.
    UniqueHandle file(::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    SnapshotIdentity now;
    if (!file.IsValid() || !IdentityOf(file.Get(), now))
        return false;
    return now.volume == identity.volume && now.indexHigh == identity.indexHigh &&
           now.indexLow == identity.indexLow && now.sizeHigh == identity.sizeHigh &&
           now.sizeLow == identity.sizeLow &&
           now.written.dwLowDateTime == identity.written.dwLowDateTime &&
           now.written.dwHighDateTime == identity.written.dwHighDateTime;
}

CPHOVUApp::CPHOVUApp() = default;

BOOL CPHOVUApp::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (id == ID_APP_ABOUT)
        return Handle(pCmdUI, [this] { OnAppAbout(); });
    return CWinApp::OnCmdMsg(id, pCmdUI);
}

void CPHOVUApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

BOOL CPHOVUApp::InitInstance() {
    // The snapshot is read and decoded while the window is built; the document takes the
    // picture when it opens the file below, and nothing of it is seen before.
    CSnapshotReadAhead readAhead;
    char aheadPath[SNAPSHOT_PATH_CAPACITY];
    if (BuildSnapshotPath(aheadPath) == SnapshotPathResult::Built)
        readAhead.Start(aheadPath);
    // 1.
    AfxEnableControlContainer();
    Enable3dControls();
    // 2, 3.
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(0);
    // 4.
    AddDocTemplate(new (std::nothrow) CSingleDocTemplate(IDR_MAINFRAME, &CPHOVUDoc::classCPHOVUDoc,
                                                         &CMainFrame::classCMainFrame,
                                                         &CPHOVUView::classCPHOVUView));
    // 5: whatever the command line says, start with a new document.
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    commandLine.m_nShellCommand = CCommandLineInfo::FileNew;
    commandLine.m_strFileName.Empty();
    // 6.
    if (!ProcessShellCommand(commandLine))
        return FALSE;
    // 7.
    m_pMainWnd->SetWindowText("Glimster");
    // 8, 9.
    char path[SNAPSHOT_PATH_CAPACITY];
    switch (BuildSnapshotPath(path)) {
    case SnapshotPathResult::NoWindowsDirectory:
        break;
    case SnapshotPathResult::TooLong:
        // No such snapshot can exist where the driver writes it.
        return FALSE;
    case SnapshotPathResult::Built: {
        // Half a snapshot would be refused and deleted under its writer: it is waited for, and
        // left alone, without a window, if its writer keeps it.
        UniqueHandle snapshot;
        if (WaitForSnapshotWriter(path, 0, snapshot) != WaitResult::Done) {
            // A wait is a time to show that the viewer has started: its frame, as it is, which
            // keeps answering. A close or a quit meanwhile ends the viewer before it reads the
            // snapshot, which stays for another start: nobody has seen it.
            if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
                frame->ShowHeldBack();
            CModalMoment moment;
            if (WaitForSnapshotWriter(path, SNAPSHOT_WRITER_WAIT_MS, snapshot,
                                      AnswerBetweenTries) != WaitResult::Done)
                return FALSE;
        }
        // 10.
        FILE* probe = std::fopen(path, "r");
        if (!probe)
            return FALSE;
        std::fclose(probe);
        // The load may show a message for as long as the user leaves it up: the file is let go
        // first, so that the driver can write the next snapshot meanwhile. Only the file that
        // was read is deleted afterwards, never one written in its place.
        SnapshotIdentity identity;
        const bool known = snapshot.IsValid() && IdentityOf(snapshot.Get(), identity);
        snapshot.Reset();
        // 11.
        OpenDocumentFile(path);
        if (known && !StillTheSameFile(path, identity))
            break;
        if (DeleteSnapshot(path, 0) != WaitResult::Done) {
            if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
                frame->ShowHeldBack();
            m_pMainWnd->UpdateWindow();
            // The picture is on screen and the window answers; a close meanwhile ends the wait
            // (the file stays) and is carried out once start-up is over.
            CModalMoment moment;
            DeleteSnapshot(path, SNAPSHOT_DELETE_WAIT_MS, AnswerBetweenTries);
        }
        break;
    }
    }
    // 12: a frame that no picture let go is shown as it is, the way the framework shows a new
    // frame.
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        frame->ShowHeldBack();
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}
