// CWinApp: the application object, its start-up, profile, document templates and message
// loop; CCommandLineInfo; AfxGetApp, AfxGetMainWnd and AfxMessageBox.
#pragma once

#include "CmdTarget.h"
#include "String.h"

#include <windows.h>

#include <vector>

class CWnd;
class CDocument;
class CSingleDocTemplate;

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };
    // One argument: a switch (after / or -) or a file name.
    virtual ~CCommandLineInfo() = default;
    virtual void ParseParam(const char* param, BOOL isFlag, BOOL isLast);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
};

class CWinApp : public CCmdTarget {
public:
    // Without a name the application takes its title string (AFX_IDS_APP_TITLE).
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PreTranslateMessage(MSG* msg);

    BOOL Enable3dControls();
    void SetRegistryKey(const char* key);
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    void AddDocTemplate(CSingleDocTemplate* docTemplate);
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    virtual CDocument* OpenDocumentFile(const char* path);

    // The profile: HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>.
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    HKEY GetAppRegistryKey();                // caller closes
    HKEY GetSectionKey(const char* section); // caller closes

    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();

    const char* m_pszAppName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWDEFAULT;
    UINT m_nMaxRecentFiles = 4;
    UINT m_nPreviewPages = 0;
    std::vector<CSingleDocTemplate*> m_templates; // owned

private:
    CString m_strAppName;
    CString m_strRegistryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The controls' shared set-up; nothing of ours hosts ActiveX controls.
void AfxEnableControlContainer();

// A modal moment: a box or dialog of ours is up and runs its own message loop, in which the
// main window's messages keep arriving. A frame asked to close meanwhile (its close box, End,
// a WM_CLOSE from another program) closes only once the outermost moment has ended, so the code
// that showed the box never goes on in a destroyed document. Every modal call of the framework
// holds one; code that runs a modal loop of its own holds one around it.
class CModalMoment {
public:
    CModalMoment();
    ~CModalMoment();
    CModalMoment(const CModalMoment&) = delete;
    CModalMoment& operator=(const CModalMoment&) = delete;

    // Whether one is under way on this thread.
    static bool InProgress();
    // `window` gets WM_CLOSE (posted) once the outermost moment has ended.
    static void CloseAfterwards(HWND window);
    // Whether a close came during the moments under way.
    static bool ClosePending();
};

// A message box captioned with the application's name, owned by the main window.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
// The same for a string resource, shown through UTF-16 so that its text does not depend on
// the ANSI code page; "%1" in it becomes `argument`.
int AfxMessageBox(UINT promptId, UINT type = MB_OK, const char* argument = nullptr);
// The same for a text in UTF-16 (FormatWideString).
int AfxMessageBox(const std::wstring& text, UINT type = MB_OK);

// The framework's entry, called by WinMain: start-up, then the message loop.
int AfxWinMain(HINSTANCE instance, int showCommand);
