// File dialogs with their filter written as one string with bars.
#include "FileDialog.h"

#include "DynamicCalls.h"
#include "WinApp.h"

#include <cstring>

CFileDialog::CFileDialog(BOOL openDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_bOpenDialog(openDialog) {
    // One byte less than the buffer is copied: strncpy adds no terminator to a name that fills it,
    // and the zeroed last byte supplies one.
    if (fileName)
        std::strncpy(m_szFileName, fileName, sizeof m_szFileName - 1);
    if (filter) {
        m_strFilter = filter;
        for (char& c : m_strFilter)
            if (c == '|')
                c = '\0';
        // The dialog reads pairs of strings until an empty one. "Text|*.txt" without closing bars
        // still ends properly: this null closes the pattern, and the one behind c_str() ends the
        // list.
        m_strFilter.push_back('\0');
    }
    if (defaultExtension)
        m_strDefaultExtension = defaultExtension;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    // These pointers lead into the object's own members, so the strings must stay unchanged and
    // the object in place until the dialog has run.
    m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrDefExt = m_strDefaultExtension.empty() ? nullptr : m_strDefaultExtension.c_str();
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
    if (!m_ofn.hwndOwner)
        if (CWnd* main = AfxGetMainWnd())
            m_ofn.hwndOwner = main->m_hWnd;
    const auto showDialog =
        m_bOpenDialog ? Comdlg32().GetOpenFileNameA : Comdlg32().GetSaveFileNameA;
    // A missing comdlg32 function looks like a cancelled dialog to the caller, as does an error
    // inside the dialog.
    if (!showDialog)
        return IDCANCEL;
    CModalMoment moment;
    return showDialog(&m_ofn) ? IDOK : IDCANCEL;
}
