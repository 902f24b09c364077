// The controller: start-up order, status tick, device check, launching, commands, countdown.
#include "DormakDlg.h"

#include "tray/controller/DebugPrint.h"
#include "tray/controller/LaunchRules.h"
#include "tray/controller/PictureControlsDialog.h"
#include "tray/controller/QuickLaunchDialog.h"
#include "tray/controller/StatusRegister.h"
#include "tray/controller/StatusRegisterRules.h"
#include "tray/controller/StatusTick.h"
#include "tray/controller/TrayCommand.h"
#include "tray/device/CameraContract.h"
#include "tray/device/CaptureDevice.h"
#include "tray/device/DeviceRequests.h"
#include "tray/device/DisplayName.h"
#include "tray/device/WebcamDevice.h"
#include "tray/ui/ShapedPopup.h"
#include "tray/ui/SystemTray.h"
#include "tray/ui/TrayTables.h"

#include "framework/System.h"
#include "framework/WinApp.h"

#include <process.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr RECT COUNTDOWN_RECT = {0, 0, 200, 150};

std::string ProgramDirectory() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means that the name was cut; an empty result makes LocateViewerProgram
    // skip the program's own directory.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    std::string directory(path, length);
    const size_t slash = directory.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : directory.substr(0, slash);
}

std::string EnvironmentSearchPath() {
    const DWORD needed = ::GetEnvironmentVariableA("PATH", nullptr, 0);
    if (needed == 0)
        return std::string();
    std::string value(needed, '\0');
    const DWORD length = ::GetEnvironmentVariableA("PATH", &value[0], needed);
    // The first call counts the terminator and a successful second one does not: a four-character
    // PATH gives 5, then 4. A value that grew in between gives a length of at least needed, and
    // the result is empty.
    value.resize(length < needed ? length : 0);
    return value;
}

} // namespace

int CCaptureDeviceAnswers::GetProperty(int id, uint32_t payload[4]) {
    CameraRequest request;
    for (uint32_t i = 0; i < CAMERA_PAYLOAD_WORDS; ++i)
        request.dwWords[i] = payload[i];
    // Through the request thread: a camera that does not answer leaves the menu without its
    // answers rather than without a menu.
    const int result = theDeviceRequests.GetProperty(static_cast<uint32_t>(id), request);
    for (uint32_t i = 0; i < CAMERA_PAYLOAD_WORDS; ++i)
        payload[i] = request.dwWords[i];
    return result;
}

CDormakDlg::CDormakDlg(CWnd* parent) : CDialog(IDD_DORMAK_DIALOG, parent) {
    // The dialog runs for the whole session and wakes every second for the status tick.
    SetOwnModalLoop(true);
    m_bHidden = 0;
    m_pTrayIcon = nullptr;
    m_bTrayIconEnabled = 0;
    m_nTrayMessage = ::RegisterWindowMessageA(TRAY_NOTIFICATION_MESSAGE);
    m_nEffectCount = EFFECT_TABLE_SIZE;
    m_hIcon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    // The level is set before the first DebugPrint, which would otherwise be dropped at level 0,
    // and before the poll thread exists to read it.
    g_nDebugLevel = ReadDebugLevel();
    const uint32_t iconSwitch = ReadTrayIconSwitch();
    // The text names the icon switch, whatever it says.
    DebugPrint(DBG_DETAIL, "CDormakDlg, ulCameraStatus = 0x%x", iconSwitch);
    if (iconSwitch != 0)
        m_bTrayIconEnabled = 1;
}

CDormakDlg::~CDormakDlg() {
    StopPollThread();
    // The program ends with the process; a test that made a controller leaves nothing behind.
    DeleteTrayIcon();
    delete m_pPopup;
    m_pPopup = nullptr;
}

void CDormakDlg::DeleteTrayIcon() {
    delete m_pTrayIcon;
    // ShowTrayIcon creates nothing while this pointer is set, so it must be null before the next
    // icon can appear.
    m_pTrayIcon = nullptr;
}

BOOL CDormakDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    ClearCameraStatus(STATUS_ALL_BITS);
    m_bHidden = 1;
    m_bDeviceConnected = 0;
    m_bPresent = 0;
    m_bPrevPresent = 0;
    m_nSelfTimer = 0;
    ShowTrayIcon(false);
    OnDeviceChange(0, 0);
    ShowWindow(m_bHidden == 1 ? SW_HIDE : SW_SHOW);
    ::SetTimer(m_hWnd, IDT_STATUS, STATUS_PERIOD_MS, nullptr);
    m_nSelfTimer = (ReadCameraStatus() & STATUS_SELF_TIMER) ? 1 : 0;
    m_nPendingIndex = 0;
    m_nCountdown = 0;
    m_pPopup = nullptr;
    m_bAllowVisible = 0;
    // The thread reads this object and the device object: it is ended before either goes, so
    // it needs a handle that stays valid after it ends (which _beginthread does not give).
    m_hPollStop.Reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (m_hPollStop.IsValid()) {
        m_pollContext = {&m_bDeviceConnected, m_hPollStop.Get(),
                         std::make_shared<PollThreadState>()};
        m_hPollThread.Reset(reinterpret_cast<HANDLE>(
            _beginthreadex(nullptr, 0, SnapButtonPollThread, &m_pollContext, 0, nullptr)));
    }
    return TRUE;
}

LRESULT CDormakDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    case WM_TIMER:
        OnTimer(wParam);
        return Default();
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 || HIWORD(wParam) == 1) {
            const UINT id = LOWORD(wParam);
            if (id >= ID_TRAY_COMMAND_FIRST && id <= ID_TRAY_COMMAND_LAST) {
                OnTrayCommand(id);
                return 0;
            }
        }
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_DEVICECHANGE:
        return OnDeviceChange(static_cast<UINT>(wParam), static_cast<DWORD_PTR>(lParam));
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        return Default();
    case WM_WEBCAM_SNAPSHOT_DONE:
        OnWebcamSnapshotDone(static_cast<WebcamSnapshotResult>(wParam));
        return 0;
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<HWND>(wParam),
                          reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_CLOSE:
        // taskkill, a task manager's end: as the menu's Exit, rather than the dialog's Cancel,
        // which would leave the icon and wait for the poll thread.
        EndProgram(false);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends once this returns: the icon goes now, and nothing waits on the
        // camera.
        if (wParam)
            EndProgram(false);
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CDormakDlg::OnWindowPosChanging(WINDOWPOS* position) {
    // ShowWindow announces itself through this message, so dropping the flag here keeps the dialog
    // invisible whoever asks to show it.
    if (m_bAllowVisible == 0 && position)
        position->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
}

void CDormakDlg::OnSysCommand(UINT command, LPARAM) {
    // Windows uses the low four bits of the command itself: 0xF022 masks to 0xF020, which is
    // SC_MINIMIZE.
    if ((command & 0xFFF0) == SC_MINIMIZE)
        m_bHidden = 1;
    else if ((command & 0xFFF0) == SC_RESTORE)
        m_bHidden = 0;
    Default();
}

BOOL CDormakDlg::DestroyWindow() {
    // From here on ShowTrayIcon refuses to create an icon, so a late tick cannot bring one back
    // while the window goes.
    m_bHidden = 0;
    const BOOL result = CDialog::DestroyWindow();
    StopPollThread();
    // The dialog manager's loop looks at its window only after a posted message; a quit
    // request arrives as a sent one, so a posted message wakes the loop to see the end.
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_NULL, 0, 0);
    return result;
}

void CDormakDlg::OnPaint() {
    if (!::IsIconic(m_hWnd)) {
        Default();
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client = {};
    GetClientRect(&client);
    // Adding 1 rounds an odd gap up: a 37-pixel client area with a 32-pixel icon gives (37 - 32 +
    // 1) / 2 = 3.
    const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}

HCURSOR CDormakDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CDormakDlg::OnTimer(UINT_PTR id) {
    if (id == IDT_STATUS)
        StatusTick();
    else if (id == IDT_SELF_TIMER)
        CountdownTick();
}

void CDormakDlg::StatusTick() {
    // The key is read again after a change only (a failed read is tried again every tick): a
    // tick with nothing new decides on what the last read gave. The watch is asked before
    // the read, so a change made after that read is told at the next tick.
    const bool changed = CameraStatusKeyChanged();
    if (changed || !m_bTickStatusRead)
        m_bTickStatusRead = ReadCameraStatusValue(m_nTickStatus);
    const uint32_t status = m_nTickStatus;
    const StatusTickActions actions =
        m_bWebcamConnected == 1
            ? DecideWebcamTick(m_bPrevPresent != 0)
            : DecideStatusTick(m_bDeviceConnected == 1, m_bPrevPresent != 0, status);
    m_bPresent = actions.present ? 1 : 0;
    if (actions.iconChange != StatusTickActions::KeepIcon) {
        const bool present = actions.iconChange == StatusTickActions::ShowPresentIcon;
        DeleteTrayIcon();
        ShowTrayIcon(present);
        DebugPrint(DBG_EVENT, "%s", present ? "plug in and play!" : "plug out or stop");
    }
    m_bPrevPresent = m_bPresent;

    char launch[QUICK_LAUNCH_BUFFER_BYTES] = {};
    if (actions.snapshotButton) {
        std::string path;
        if (ReadQuickLaunch(path) && !path.empty()) {
            std::strncpy(launch, path.c_str(), sizeof launch - 1);
            LaunchProgram(launch);
        }
        ClearCameraStatus(STATUS_BUTTON);
        DebugPrint(DBG_EVENT, "%s", launch);
    }
    if (actions.snapshotReady) {
        ClearCameraStatus(STATUS_SNAPSHOT_READY);
        std::strncpy(launch, VIEWER_PROGRAM_NAME, sizeof launch - 1);
        LaunchProgram(launch);
        DebugPrint(DBG_EVENT, "%s", VIEWER_PROGRAM_NAME);
    }
}

BOOL CDormakDlg::OnDeviceChange(UINT, DWORD_PTR) {
    CheckDevices();
    CheckPreviewCamera();
    return TRUE;
}

void CDormakDlg::CheckDevices() {
    std::vector<std::string> displayNames;
    std::vector<std::string> friendlyNames;
    theCaptureDevice.EnumerateDevices(displayNames, friendlyNames);
    m_nListedDevices = displayNames.size();
    if (IsDisplayNameListed(displayNames, theCaptureDevice.m_strDisplayName)) {
        m_bDeviceConnected = 1;
        return;
    }
    m_bDeviceConnected = 0;
    theCaptureDevice.Close();
    for (size_t j = 0; j < displayNames.size(); ++j) {
        // The webcam in use did not answer when it was opened; it is not bound twice.
        if (theWebcamDevice.IsOpenAs(displayNames[j]))
            continue;
        SelectDevice(displayNames[j], j < friendlyNames.size() ? friendlyNames[j] : std::string());
        CameraRequest request;
        if (theDeviceRequests.GetProperty(CAMPROP_SENSOR_PIXELS, request) == 0) {
            DebugPrint(DBG_EVENT, "%s", theCaptureDevice.m_strFriendlyName.c_str());
            m_bDeviceConnected = 1;
            CloseWebcam();
            return;
        }
        theCaptureDevice.Close();
    }
    CheckWebcam(displayNames, friendlyNames);
}

void CDormakDlg::SelectDevice(const std::string& displayName, const std::string& friendlyName) {
    // The close comes before the names are replaced, while they still describe the device that was
    // open.
    if (!theCaptureDevice.m_strFriendlyName.empty())
        theCaptureDevice.Close();
    theCaptureDevice.m_strFriendlyName = friendlyName;
    theCaptureDevice.m_strDisplayName = displayName;
    theCaptureDevice.Open(displayName);
}

void CDormakDlg::ShowTrayIcon(bool present) {
    // An icon needs the switch on and the dialog hidden, and there is never a second one beside
    // the first.
    if (m_bTrayIconEnabled != 1 || m_bHidden != 1 || m_pTrayIcon)
        return;
    m_pTrayIcon = new (std::nothrow) CSystemTray;
    if (!m_pTrayIcon)
        return;
    m_pTrayIcon->m_bSelfTimerChecked = m_nSelfTimer;
    // The notification area shows small icons: the image drawn for that size, rather than the
    // large one shrunk by the shell. Shared, as LoadIcon's, so nobody frees it.
    HICON icon = static_cast<HICON>(::LoadImageA(
        AfxGetInstanceHandle(), MAKEINTRESOURCEA(present ? IDI_CAMERA_PRESENT : IDI_CAMERA_ABSENT),
        IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    m_pTrayIcon->Install(nullptr, m_nTrayMessage, "", icon,
                         present ? IDR_TRAYMENU_PRESENT : IDR_TRAYMENU_ABSENT);
}

void CDormakDlg::LaunchProgram(const char* path) {
    if (!path || !*path)
        return;
    // The viewer's bare name is looked up beside the program and then along PATH; other text is
    // taken as a path stored for QuickLaunch. Either way an empty result starts nothing.
    const std::string program =
        std::strcmp(path, VIEWER_PROGRAM_NAME) == 0
            ? LocateViewerProgram(ProgramDirectory(), EnvironmentSearchPath(), IsExistingFile)
            : QuickLaunchProgramPath(path);
    if (program.empty())
        return;
    // The program gets its own path and nothing else: a program that opens the file named by
    // its first argument (an editor) would take an empty argument for a file name.
    const std::string quotedPath = QuoteSpawnArgument(program);
    // _spawnvp joins the arguments with spaces and adds no quotes: unquoted, C:\Program
    // Files\a.exe would arrive as two arguments. The program name itself is passed unquoted.
    const char* const arguments[] = {quotedPath.c_str(), nullptr};
    _spawnvp(_P_NOWAIT, program.c_str(), arguments);
}

void CDormakDlg::OnTrayCommand(UINT id) {
    const TrayCommand command = ClassifyTrayCommand(static_cast<int>(id));
    switch (command.kind) {
    case TrayCommand::Effect:
        // A generic webcam's effects are done in software: the choice is kept.
        if (m_bWebcamConnected == 1)
            ChooseWebcamEffect(command.value);
        else
            theDeviceRequests.SetEffect(command.value);
        break;
    case TrayCommand::Snapshot:
        if (m_nSelfTimer == 1) {
            m_nCountdown = SELF_TIMER_START;
            m_nPendingIndex = command.value;
            ::SetTimer(m_hWnd, IDT_SELF_TIMER, SELF_TIMER_PERIOD_MS, nullptr);
        } else {
            TakeSnapshot(command.value);
        }
        break;
    case TrayCommand::ToggleSelfTimer:
        if (m_nSelfTimer == 1) {
            m_nSelfTimer = 0;
            ClearCameraStatus(STATUS_SELF_TIMER);
        } else {
            m_nSelfTimer = 1;
            SetCameraStatus(STATUS_SELF_TIMER);
        }
        if (m_pTrayIcon)
            m_pTrayIcon->m_bSelfTimerChecked = m_nSelfTimer;
        break;
    case TrayCommand::QuickLaunch: {
        CQuickLaunchDialog dialog(nullptr);
        dialog.DoModal();
        break;
    }
    case TrayCommand::CaptureFilter:
        if (m_bWebcamConnected == 1)
            ShowWebcamPictureControls(theWebcamDevice.Filter(), theWebcamDevice.m_strFriendlyName);
        else
            theCaptureDevice.ShowPropertyPages();
        break;
    case TrayCommand::Exit:
        EndProgram(false);
        break;
    case TrayCommand::ToggleAnyWebcam:
        ToggleAnyWebcam();
        break;
    case TrayCommand::ChooseWebcam:
        ChooseWebcam(command.value);
        break;
    case TrayCommand::LivePreview:
        OpenLivePreview();
        break;
    case TrayCommand::None:
        break;
    }
}

void CDormakDlg::TakeSnapshot(int index) {
    if (m_bWebcamConnected == 1) {
        TakeWebcamSnapshot(index);
        return;
    }
    m_nVelmoraSnapshotIndex = index;
    // All three through the request thread, in this order: the clear before the still.
    CameraRequest request = MakeCameraRequest(static_cast<uint32_t>(index));
    theDeviceRequests.SetProperty(CAMPROP_STILL_RESOLUTION, request);
    ClearCameraStatus(STATUS_SNAPSHOT_READY);
    theDeviceRequests.TriggerStill();
}

void CDormakDlg::CountdownTick() {
    const CountdownStep step = SelfTimerTick(m_bPresent == 1, m_nCountdown);
    if (!step.acted)
        return;
    DebugPrint(DBG_COUNTDOWN, "%s", step.text);
    // Each step before the last only changes the picture. The last one stops the timer before
    // taking the snapshot, so one countdown takes one picture.
    if (!step.capture) {
        ShowCountdownPicture(static_cast<UINT>(step.bitmapId));
        return;
    }
    ::KillTimer(m_hWnd, IDT_SELF_TIMER);
    TakeSnapshot(m_nPendingIndex);
    if (m_pPopup)
        m_pPopup->ShowWindow(SW_HIDE);
}

void CDormakDlg::ShowCountdownPicture(UINT bitmapId) {
    if (!m_pPopup) {
        m_pPopup = new (std::nothrow) CShapedPopup;
        if (!m_pPopup)
            return;
        m_pPopup->ShowAt("", COUNTDOWN_RECT, IDB_POPUP_MASK, bitmapId, this);
    } else {
        m_pPopup->ChangePicture(IDB_POPUP_MASK, bitmapId);
        ::RedrawWindow(m_pPopup->m_hWnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    // Over the preview while it is open: where the user looks.
    if (m_pPreview) {
        RECT preview = {}, popup = {};
        m_pPreview->GetWindowRect(&preview);
        m_pPopup->GetWindowRect(&popup);
        const int width = popup.right - popup.left, height = popup.bottom - popup.top;
        ::SetWindowPos(m_pPopup->m_hWnd, HWND_TOPMOST, (preview.left + preview.right - width) / 2,
                       (preview.top + preview.bottom - height) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOACTIVATE);
    }
    m_pPopup->ShowWindow(SW_SHOW);
}

LRESULT CDormakDlg::OnCopyData(HWND, const COPYDATASTRUCT* data) {
    if (data && IsExitRequest(static_cast<uint32_t>(data->dwData), data->lpData, data->cbData))
        EndProgram(true);
    return m_hWnd ? Default() : 0;
}

void CDormakDlg::EndProgram(bool exitRequest) {
    // Nothing here waits for the camera: the clear is handed to the request thread, which the
    // end of the program gives a short while to send it.
    if (exitRequest) {
        CDeviceRequests::CNoWaiting noWaiting(theDeviceRequests);
        ClearCameraStatus(STATUS_EXIT);
    }
    // A snapshot being taken from a webcam ends without its message, unwaited for; the
    // preview's stream stops with its window.
    m_webcamSnapshot.Cancel(0);
    if (m_pPreview)
        m_pPreview->Close();
    if (m_pTrayIcon)
        m_pTrayIcon->Uninstall();
    // The end may come while a menu or a frame runs its own loop, which the end of this
    // window would not end: the process would live on without a window, holding the
    // single-instance mutex.
    EndWhatIsOpen();
    DestroyWindow();
}

namespace {

BOOL CALLBACK CloseUnownedWindow(HWND window, LPARAM self) {
    if (window != reinterpret_cast<HWND>(self) && ::IsWindowVisible(window) &&
        ::GetWindow(window, GW_OWNER) == nullptr)
        ::PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

void CDormakDlg::EndWhatIsOpen() {
    ::EndMenu();
    // Windows owned by this one go with it; the property frame has no owner. A posted
    // close ends a frame or dialog as its Cancel does, once its loop runs again.
    ::EnumThreadWindows(::GetCurrentThreadId(), CloseUnownedWindow,
                        reinterpret_cast<LPARAM>(m_hWnd));
}
