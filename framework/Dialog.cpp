// Modal dialogs through the dialog manager; OK and Cancel (and the close box) end them.
#include "Dialog.h"

#include "WinApp.h"

INT_PTR CDialog::DoModal() {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!parent)
        if (CWnd* main = AfxGetMainWnd())
            parent = main->m_hWnd;
    CModalMoment moment;
    if (m_bOwnModalLoop)
        return RunOwnModalLoop(parent);
    return ::DialogBoxParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), parent,
                             DialogProc, reinterpret_cast<LPARAM>(this));
}

// As DialogBox: the owner is disabled while the dialog runs, the keys of dialog navigation go
// through IsDialogMessage, the owner hears WM_ENTERIDLE whenever the queue is empty, a quit
// message ends the loop and is posted again for the loop outside, and the window is destroyed
// at the end. Only the waiting differs: GetMessage alone, which looks at the queue once.
INT_PTR CDialog::RunOwnModalLoop(HWND owner) {
    m_bEndModalLoop = false;
    // Without EndDialog, as when the loop ends on a quit message.
    m_nModalResult = IDOK;
    m_hDisabledOwner = nullptr;
    // The owner is disabled before the dialog is made: its handlers already find it so.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_hDisabledOwner = owner;
    }
    m_bInOwnModalLoop = true;
    HWND dialog = ::CreateDialogParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nIDTemplate),
                                       owner, DialogProc, reinterpret_cast<LPARAM>(this));
    if (!dialog) {
        m_bInOwnModalLoop = false;
        if (m_hDisabledOwner)
            ::EnableWindow(m_hDisabledOwner, TRUE);
        m_hDisabledOwner = nullptr;
        return -1;
    }
    const bool idleMessages = owner && (::GetWindowLongPtrA(dialog, GWL_STYLE) & DS_NOIDLEMSG) == 0;
    // A dialog that its template leaves hidden is shown once, when the queue is first empty.
    bool showPending = !::IsWindowVisible(dialog);
    MSG msg;
    while (!m_bEndModalLoop && ::IsWindow(dialog)) {
        if ((idleMessages || showPending) && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (showPending) {
                showPending = false;
                if (!::IsWindowVisible(dialog))
                    ::ShowWindow(dialog, SW_SHOWNORMAL);
            }
            if (idleMessages)
                ::SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX,
                               reinterpret_cast<LPARAM>(dialog));
        }
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1)
            break;
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!::IsDialogMessageA(dialog, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    // Only EndDialog gives the owner back: a dialog destroyed, or left on a quit message,
    // leaves it disabled. A destroyed one gives 0.
    m_bInOwnModalLoop = false;
    m_hDisabledOwner = nullptr;
    if (!::IsWindow(dialog))
        return 0;
    ::DestroyWindow(dialog);
    return m_nModalResult;
}

void CDialog::EndDialog(INT_PTR result) {
    if (!m_hWnd)
        return;
    if (!m_bInOwnModalLoop) {
        ::EndDialog(m_hWnd, result);
        return;
    }
    // What the dialog manager does for its own loop: the owner is enabled before the dialog
    // hides, so that activation passes back to it, and a posted message wakes the loop when
    // the end comes from a sent one.
    m_nModalResult = result;
    m_bEndModalLoop = true;
    if (m_hDisabledOwner) {
        ::EnableWindow(m_hDisabledOwner, TRUE);
        m_hDisabledOwner = nullptr;
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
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
