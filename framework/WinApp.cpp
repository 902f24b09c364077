// The application object: start-up steps, profile in the registry, the message loop.
#include "WinApp.h"

#include "DocTemplate.h"
#include "Document.h"
#include "FileDialog.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "Handles.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Set by the CWinApp constructor and cleared by its destructor; AfxGetApp returns null outside
// that span.
CWinApp* g_pApp = nullptr;

// Counts nested moments on this thread, so that the waiting closes go out when the outermost one
// ends.
thread_local int t_nModalDepth = 0;
// The windows asked to close during the moment; a program has one or two frames.
constexpr int MAX_CLOSES_AFTERWARDS = 8;
// Only the first t_nClosesAfterwards entries count; older handles may remain behind them.
thread_local HWND t_closesAfterwards[MAX_CLOSES_AFTERWARDS] = {};
thread_local int t_nClosesAfterwards = 0;
} // namespace

CModalMoment::CModalMoment() {
    ++t_nModalDepth;
}

CModalMoment::~CModalMoment() {
    // A message box shown while printing raises the depth from 1 to 2. Its end brings it back to 1
    // and returns here; the end of printing reaches 0 and posts the closes.
    if (--t_nModalDepth > 0)
        return;
    // Posted: the code that showed the box finishes first, and the close comes from the
    // message loop, where none of the window's objects is on the stack any more.
    const int count = t_nClosesAfterwards;
    t_nClosesAfterwards = 0;
    // A window may have been destroyed since it asked, hence the test before posting.
    for (int index = 0; index < count; ++index)
        if (::IsWindow(t_closesAfterwards[index]))
            ::PostMessageA(t_closesAfterwards[index], WM_CLOSE, 0, 0);
}

bool CModalMoment::InProgress() {
    return t_nModalDepth > 0;
}

bool CModalMoment::ClosePending() {
    return t_nClosesAfterwards > 0;
}

// Meant to be called while a moment is in progress, because the list is posted only when one ends.
// A window that asks twice is stored once and gets a single WM_CLOSE; the bound keeps the index
// inside the array.
void CModalMoment::CloseAfterwards(HWND window) {
    HWND* const end = t_closesAfterwards + t_nClosesAfterwards;
    if (std::find(t_closesAfterwards, end, window) == end &&
        t_nClosesAfterwards < MAX_CLOSES_AFTERWARDS)
        t_closesAfterwards[t_nClosesAfterwards++] = window;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWnd* AfxGetMainWnd() {
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return ::GetModuleHandleA(nullptr);
}

void AfxEnableControlContainer() {}

// Flags arrive without their leading / or - and are compared without regard to case; unknown ones
// are ignored. Plain parameters depend on the flags before them, so the order on the command line
// matters.
void CCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL) {
    if (isFlag) {
        if (_stricmp(param, "p") == 0)
            m_nShellCommand = FilePrint;
        else if (_stricmp(param, "pt") == 0)
            m_nShellCommand = FilePrintTo;
        else if (_stricmp(param, "dde") == 0)
            m_nShellCommand = FileDDE;
        else if (_stricmp(param, "Unregister") == 0 || _stricmp(param, "Unregserver") == 0)
            m_nShellCommand = AppUnregister;
        else if (_stricmp(param, "Embedding") == 0)
            m_bRunEmbedded = TRUE;
        else if (_stricmp(param, "Automation") == 0)
            m_bRunAutomated = TRUE;
        return;
    }
    // With "/pt a.txt Laser" the first plain parameter becomes the file name, and the second
    // arrives here as the printer.
    if (m_nShellCommand == FilePrintTo && !m_strFileName.IsEmpty()) {
        m_strPrinterName = param;
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        // A bare file name turns the command from new to open, while after "/p" it stays a print
        // command.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}

// The name pointers refer to the text held in m_strAppName, so changing that string later would
// leave them dangling. Without a given name the title comes from the string resources.
CWinApp::CWinApp(const char* appName) {
    g_pApp = this;
    m_hInstance = ::GetModuleHandleA(nullptr);
    if (appName)
        m_strAppName = appName;
    else
        m_strAppName.LoadString(AFX_IDS_APP_TITLE);
    m_pszAppName = m_strAppName;
    m_pszProfileName = m_pszAppName;
}

CWinApp::~CWinApp() {
    // Templates handed to AddDocTemplate belong to the application and are deleted here.
    for (CSingleDocTemplate* docTemplate : m_templates)
        delete docTemplate;
    m_templates.clear();
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

BOOL CWinApp::OnIdle(LONG count) {
    // Commands are refreshed on the first idle call after a message. Returning FALSE then lets Run
    // wait for the next message instead of spinning.
    if (count == 0)
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
            frame->OnIdleUpdateCmdUI();
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    // The cast also gives null when there is no main window yet, and the message is then
    // dispatched normally.
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        return frame->PreTranslateMessage(msg);
    return FALSE;
}

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        LONG idleCount = 0;
        // While the queue is empty, OnIdle is called with 0, 1, 2 and so on until it returns FALSE
        // or a message arrives. PM_NOREMOVE leaves that message for GetMessageA below, and the
        // count starts again at 0 after it.
        while (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idleCount++))
                break;
        // GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the loop.
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1)
            break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    const int exitInstance = ExitInstance();
    // ExitInstance runs in either case, but after WM_QUIT the code given to PostQuitMessage wins
    // over its result.
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : exitInstance;
}

BOOL CWinApp::Enable3dControls() {
    // Dialogs take the three-dimensional look from the common controls themselves.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    return ::InitCommonControlsEx(&controls);
}

// Call this before reading or writing the profile, since GetAppRegistryKey fails without a
// registry key name. The text is copied first, and the pointer refers to the copy.
void CWinApp::SetRegistryKey(const char* key) {
    m_strRegistryKey = key;
    m_pszRegistryKey = m_strRegistryKey;
    m_pszProfileName = m_pszAppName;
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
    m_nMaxRecentFiles = maxRecentFiles;
    m_nPreviewPages = GetProfileInt("Settings", "PreviewPages", 0);
}

HKEY CWinApp::GetAppRegistryKey() {
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    // Key "Acme" and profile "Paint" give Software\Acme\Paint. The call opens the key or creates
    // it, so even reading a setting can create it. The caller must close the returned handle.
    std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(const char* section) {
    UniqueRegKey appKey(GetAppRegistryKey());
    if (!appKey.IsValid())
        return nullptr;
    HKEY key = nullptr;
    if (::RegCreateKeyExA(appKey.Get(), section, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    UniqueRegKey key(GetSectionKey(section));
    if (!key.IsValid())
        return static_cast<UINT>(defaultValue);
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (::RegQueryValueExA(key.Get(), entry, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                           &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return static_cast<UINT>(defaultValue);
    return value;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    UniqueRegKey key(GetSectionKey(section));
    if (!key.IsValid())
        return FALSE;
    const DWORD data = static_cast<DWORD>(value);
    return ::RegSetValueExA(key.Get(), entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                            sizeof data) == ERROR_SUCCESS;
}

// Takes ownership of the template; null is ignored. The first one added serves both new and open.
void CWinApp::AddDocTemplate(CSingleDocTemplate* docTemplate) {
    if (docTemplate)
        m_templates.push_back(docTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    // Starts at 1 to skip the program's name. "/p a.txt" gives "p" as a flag, then "a.txt" as a
    // plain parameter marked as the last.
    for (int i = 1; i < __argc; ++i) {
        const char* param = __argv[i];
        const BOOL isFlag = param[0] == '/' || param[0] == '-';
        info.ParseParam(isFlag ? param + 1 : param, isFlag, i + 1 == __argc);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew returns nothing, so success is judged by whether a main window exists.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    default:
        return TRUE;
    }
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(path);
}

void CWinApp::OnFileNew() {
    // A null path asks the template for a new document rather than one read from a file.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    // No type filter: every file is listed.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr,
                       m_pMainWnd);
    if (dialog.DoModal() != IDOK)
        return;
    OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnAppExit() {
    // Sends the message that closing the window also sends, so both ways out run the same handler.
    if (m_pMainWnd)
        ::SendMessageA(m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
}

BOOL CWinApp::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    switch (id) {
    case ID_FILE_NEW:
        return Handle(pCmdUI, [this] { OnFileNew(); });
    case ID_FILE_OPEN:
        return Handle(pCmdUI, [this] { OnFileOpen(); });
    case ID_APP_EXIT:
        return Handle(pCmdUI, [this] { OnAppExit(); });
    default:
        return CCmdTarget::OnCmdMsg(id, pCmdUI);
    }
}

namespace {

HWND MessageBoxOwner() {
    CWnd* main = AfxGetMainWnd();
    // A box owned by a window never shown has no taskbar button to be found by.
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(main))
        frame->ShowHeldBack();
    HWND owner = main ? main->m_hWnd : nullptr;
    // If the main window has a dialog open, that dialog becomes the owner, so the box appears
    // above it and disables it.
    if (owner && ::IsWindow(owner))
        return ::GetLastActivePopup(owner);
    return nullptr;
}

// A box ended by a quit message is destroyed without EndDialog, which alone enables its
// owner again: the owner would stay disabled, deaf to the mouse and the keyboard.
class OwnerKeptEnabled {
public:
    explicit OwnerKeptEnabled(HWND owner)
        : m_hOwner(owner), m_bWasEnabled(owner && ::IsWindowEnabled(owner)) {}
    ~OwnerKeptEnabled() {
        if (m_bWasEnabled && ::IsWindow(m_hOwner) && !::IsWindowEnabled(m_hOwner))
            ::EnableWindow(m_hOwner, TRUE);
    }
    OwnerKeptEnabled(const OwnerKeptEnabled&) = delete;
    OwnerKeptEnabled& operator=(const OwnerKeptEnabled&) = delete;

private:
    HWND m_hOwner;
    bool m_bWasEnabled;
};

} // namespace

int AfxMessageBox(const char* text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    CModalMoment moment;
    const HWND owner = MessageBoxOwner();
    OwnerKeptEnabled enabled(owner);
    return ::MessageBoxA(owner, text, app ? app->m_pszAppName : nullptr, type);
}

int AfxMessageBox(UINT promptId, UINT type, const char* argument) {
    return AfxMessageBox(FormatWideString(promptId, {WideFromAnsi(argument)}), type);
}

int AfxMessageBox(const std::wstring& text, UINT type) {
    CWinApp* app = AfxGetApp();
    const std::wstring caption = WideFromAnsi(app ? app->m_pszAppName : "");
    CModalMoment moment;
    const HWND owner = MessageBoxOwner();
    OwnerKeptEnabled enabled(owner);
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

// The application object must already be constructed, for instance as a global, or there is
// nothing to run.
int AfxWinMain(HINSTANCE instance, int showCommand) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->m_hInstance = instance;
    app->m_nCmdShow = showCommand;
    if (!app->InitInstance()) {
        // Start-up may fail after the main window was made, so the window is destroyed before
        // ExitInstance is called.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        app->ExitInstance();
        // A start-up that declined to run: no message loop.
        return 1;
    }
    return app->Run();
}
