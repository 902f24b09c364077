// Modal dialogs through the dialog manager; OK and Cancel (and the close box) end them.
#include "Dialog.h"

#include "WinApp.h"

INT_PTR CDialog::DoModal() {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!parent)
        if (CWnd* main = AfxGetMainWnd())
            parent = main->m_hWnd;
    CModalMoment moment;
    return ::DialogBoxParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), parent,
                             DialogProc, reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(INT_PTR result) {
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnCommand(UINT id, UINT) {
    switch (id) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The dialog's own slot for the application, read on every message: unlike a window
    // property it costs no request to the window server.
    CDialog* object = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        object = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(object));
        // Every later message reaches WindowProc first, as for any window of ours; what the
        // handlers leave goes on to the dialog manager through DefWindowProc.
        if (!object->SubclassWindow(dialog))
            object->m_hWnd = dialog;
        return object->OnInitDialog();
    case WM_COMMAND:
        return object ? object->OnCommand(LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_NCDESTROY:
        // The window's object lets go of it in AfxWndProc, after this.
        ::SetWindowLongPtrA(dialog, DWLP_USER, 0);
        if (object && CWnd::FromHandlePermanent(dialog) != object)
            object->m_hWnd = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}
