// The quick launch setting: the stored path in an edit box, a file-open dialog, OK stores.
#include "QuickLaunchDialog.h"

#include "tray/controller/CameraStatus.h"
#include "tray/controller/StatusRegister.h"
#include "tray/resources/resource.h"

#include "framework/FileDialog.h"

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
    WriteQuickLaunch(text);
    CDialog::OnOK();
}
