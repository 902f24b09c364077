// CDialog: a modal dialog from a dialog resource.
#pragma once

#include "Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

    // Runs until the dialog ends; IDOK, IDCANCEL, or -1 when it cannot be shown.
    virtual INT_PTR DoModal();
    void EndDialog(INT_PTR result);
    // DoModal runs the dialog manager's loop itself: the same messages reach the same places,
    // but each one costs fewer requests to Wine's server than in DialogBox's loop, which looks
    // at the queue twice more (and yields) each time it wakes. For a dialog that lives long
    // and wakes often.
    void SetOwnModalLoop(bool own) { m_bOwnModalLoop = own; }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // A command from one of its controls; FALSE leaves it to the dialog manager.
    virtual BOOL OnCommand(UINT id, UINT code);

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR RunOwnModalLoop(HWND owner);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bOwnModalLoop = false;
    // While RunOwnModalLoop runs: EndDialog's request, its result, and the owner it disabled.
    bool m_bInOwnModalLoop = false;
    bool m_bEndModalLoop = false;
    INT_PTR m_nModalResult = 0;
    HWND m_hDisabledOwner = nullptr;
};
