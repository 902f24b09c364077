// The quick launch setting: the stored path in an edit box, a file-open dialog, OK stores.
#include "QuickLaunchDialog.h"

#include "tray/controller/StatusRegister.h"
#include "tray/controller/StatusRegisterRules.h"
#include "tray/resources/resource.h"
#include "tray/ui/TrayMenu.h"
#include "tray/ui/TrayTables.h"

#include "framework/FileDialog.h"
#include "framework/WinApp.h"

#include <string>

const CRuntimeClass CQuickLaunchDialog::classCQuickLaunchDialog = {"CQuickLaunchDialog", nullptr};

const CRuntimeClass* CQuickLaunchDialog::GetRuntimeClass() const {
    return &classCQuickLaunchDialog;
}

CQuickLaunchDialog::CQuickLaunchDialog(CWnd* parent) : CDialog(IDD_QUICKLAUNCH, parent) {}

BOOL CQuickLaunchDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    std::string path;
    if (ReadQuickLaunch(path))
        ::SetDlgItemTextA(m_hWnd, IDC_EDIT_PROGRAM, path.c_str());
    return TRUE;
}

BOOL CQuickLaunchDialog::OnCommand(UINT id, UINT code) {
    if (code == BN_CLICKED && id == IDC_OPEN) {
        OnOpen();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDOK) {
        OnButtonOK();
        return TRUE;
    }
    return CDialog::OnCommand(id, code);
}

void CQuickLaunchDialog::OnOpen() {
    // Owned by this dialog, which it disables while it shows: owned by the hidden main window,
    // it would leave Open and OK to be pressed behind it.
    CFileDialog dialog(TRUE, nullptr, nullptr, 0, QUICK_LAUNCH_FILTER, this);
    if (dialog.DoModal() == IDOK)
        ::SetDlgItemTextA(m_hWnd, IDC_EDIT_PROGRAM, dialog.GetPathName());
}

void CQuickLaunchDialog::OnButtonOK() {
    char text[QUICK_LAUNCH_BUFFER_BYTES] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_EDIT_PROGRAM, text, sizeof text);
    if (!WriteQuickLaunch(text)) {
        // Said, in the menu's language, and the dialog stays: closing it would look as if the
        // choice had been stored.
        char languagePath[LANGUAGE_PATH_BUFFER];
        SystemLanguagePath(languagePath);
        char message[TRAY_LANGUAGE_TEXT_SIZE];
        ReadLanguageText(languagePath, KEY_QUICKLAUNCH_NOT_STORED, message);
        // Owned by this dialog, which it keeps from being used behind it.
        CWinApp* app = AfxGetApp();
        CModalMoment moment;
        ::MessageBoxA(m_hWnd, message, app ? app->m_pszAppName : nullptr, MB_OK | MB_ICONERROR);
        return;
    }
    CDialog::OnOK();
}
