// CFileDialog: the system's open and save dialogs.
#pragma once

#include "String.h"
#include "Wnd.h"

#include <commdlg.h>

#include <string>

class CFileDialog {
public:
    // `filter` in the form "Name|*.ext|Name|*.ext||"; null lists every file.
    CFileDialog(BOOL openDialog, const char* defaultExtension = nullptr,
                const char* fileName = nullptr, DWORD flags = 0, const char* filter = nullptr,
                CWnd* parent = nullptr);

    INT_PTR DoModal();
    CString GetPathName() const { return CString(m_szFileName); }

    OPENFILENAMEA m_ofn = {};

private:
    BOOL m_bOpenDialog;
    std::string m_strFilter;
    std::string m_strDefaultExtension;
    char m_szFileName[MAX_PATH] = {};
};
