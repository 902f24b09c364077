// The scripted answers, driven by a thread timer that the modal loops of the boxes dispatch.
#include "DialogScript.h"

namespace {

// A thread timer's callback gets no pointer of ours, so OnTimer reaches the live script through
// this variable. The constructor sets it and the destructor clears it.
DialogScript* g_script = nullptr;

// Control ids of the system's file dialog: the type list, the name box (combo and edit forms).
const int FILE_TYPE_LIST = 0x470;
const int FILE_NAME_COMBO = 0x47C;
const int FILE_NAME_EDIT = 0x480;

struct Search {
    HWND skip;
    HWND found;
};

// "#32770" is the window class of the system's dialogs, message boxes included. Returning FALSE
// ends the enumeration at the first match, so `found` stays null when no box is up.
BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM parameter) {
    Search* search = reinterpret_cast<Search*>(parameter);
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (window != search->skip && std::string(className) == "#32770" && ::IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND VisibleDialog(HWND skip) {
    Search search = {skip, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindVisibleDialog,
                        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Posted, not sent: the timer callback returns first, and the box then handles the click in its
// own modal loop.
void PostButton(HWND dialog, int id) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

} // namespace

DialogScript::DialogScript(std::vector<Step> steps, DWORD timeoutMs)
    : m_steps(std::move(steps)), m_dwStart(::GetTickCount()), m_dwTimeout(timeoutMs) {
    g_script = this;
    // With no window, SetTimer ignores the id 0 and returns one of its own, which KillTimer needs
    // later. The time-out runs from construction, not from the first box.
    m_timer = ::SetTimer(nullptr, 0, 50, OnTimer);
}

DialogScript::~DialogScript() {
    ::KillTimer(nullptr, m_timer);
    g_script = nullptr;
}

void CALLBACK DialogScript::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_script)
        g_script->Tick();
}

void DialogScript::Tick() {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms. Past the limit each tick cancels one open box, so nested boxes close in
    // turn. These boxes are not added to m_seen.
    if (::GetTickCount() - m_dwStart >= m_dwTimeout) {
        // Whatever is still open, the one answered last included, is cancelled.
        if (HWND open = VisibleDialog(nullptr)) {
            m_bTimedOut = true;
            PostButton(open, IDCANCEL);
        }
        return;
    }
    // The box answered last may take a moment to close; it is not answered twice.
    const HWND skip = ::IsWindow(m_hLastAnswered) ? m_hLastAnswered : nullptr;
    HWND dialog = VisibleDialog(skip);
    if (!dialog)
        return;
    // Noted before the step runs: if the step lets another tick in, that tick skips this box. The
    // description is also taken first, before the step changes a control.
    m_hLastAnswered = dialog;
    m_seen.push_back(DescribeModal(dialog));
    if (m_next < m_steps.size()) {
        m_steps[m_next++](dialog);
    } else {
        m_bUnexpected = true;
        PostButton(dialog, IDCANCEL);
    }
}

DialogScript::Step ChooseFile(int typeIndex, const std::string& name) {
    return [typeIndex, name](HWND dialog) {
        if (typeIndex > 0) {
            // The type index counts from 1 and the list from 0, so type 2 selects entry 1.
            // CB_SETCURSEL sends the parent no notification, which is why one is sent by hand.
            HWND types = ::GetDlgItem(dialog, FILE_TYPE_LIST);
            ::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(typeIndex - 1), 0);
            // As the list reports a choice the user made.
            ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(FILE_TYPE_LIST, CBN_SELENDOK),
                           reinterpret_cast<LPARAM>(types));
        }
        // A dialog may have either form of the name box; for an id it lacks, the call fails and
        // changes nothing.
        for (int id : {FILE_NAME_COMBO, FILE_NAME_EDIT})
            ::SetDlgItemTextA(dialog, id, name.c_str());
        PostButton(dialog, IDOK);
    };
}

DialogScript::Step Press(int buttonId) {
    return [buttonId](HWND dialog) { PostButton(dialog, buttonId); };
}

DialogScript::Step Inspect(std::function<void(HWND dialog)> inspect, DialogScript::Step step) {
    return [inspect, step](HWND dialog) {
        inspect(dialog);
        step(dialog);
    };
}

std::string FileNameOf(HWND dialog) {
    for (int id : {FILE_NAME_COMBO, FILE_NAME_EDIT}) {
        char text[MAX_PATH] = {};
        if (::GetDlgItem(dialog, id) && ::GetDlgItemTextA(dialog, id, text, sizeof text) > 0)
            return text;
    }
    return {};
}

std::vector<std::string> FileTypesOf(HWND dialog) {
    std::vector<std::string> types;
    HWND list = ::GetDlgItem(dialog, FILE_TYPE_LIST);
    if (!list)
        return types;
    const LRESULT count = ::SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is asked first; up to 255 characters
        // fit with the terminator. A longer entry is stored as an empty string, which keeps the
        // positions in step with the list.
        if (::SendMessageA(list, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text))
            ::SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        types.push_back(text);
    }
    return types;
}
