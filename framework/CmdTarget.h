// Command targets: objects that handle menu, toolbar and accelerator commands by id.
#pragma once

#include "Object.h"

#include <windows.h>

// A question about a command's state (asked before a menu opens and while the program is
// idle) rather than the command itself.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    void Enable(BOOL enabled = TRUE) {
        m_bEnabled = enabled;
        m_bAnswered = true;
    }
    void SetCheck(int check = 1) { m_nCheck = check; }

    UINT m_nID;
    BOOL m_bEnabled = FALSE;
    int m_nCheck = 0;
    bool m_bAnswered = false;
};

class CCmdTarget : public CObject {
public:
    // Runs the command `id` when pCmdUI is null, or answers its state otherwise. TRUE when
    // this object has a handler for it. Each class's override is its command table: it
    // names its own handlers and passes everything else to its base.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI);

protected:
    // A command whose handler is always enabled.
    template <class Handler> static BOOL Handle(CCmdUI* pCmdUI, Handler handler) {
        if (pCmdUI)
            pCmdUI->Enable(TRUE);
        else
            handler();
        return TRUE;
    }
};
