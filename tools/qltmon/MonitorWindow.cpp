// The monitor window: a list of the texts received, newest at the bottom.
#include "MonitorWindow.h"

#include <string>

namespace {

// Runs a top-level window whose client area is filled by a list box. Create registers the class
// and hands this object to the window; WindowProcedure stores the pointer in the window's user
// data and sends later messages through it to WindowProc. Each WM_COPYDATA text goes to the log
// whole, then to the list. The window keeps only a bare pointer, so the object must outlive it.
constexpr char MONITOR_CLASS_NAME[] = "QLTMonitorWindow";
constexpr char MONITOR_TITLE[] = "QLTMsgBox";
constexpr int LIST_ID = 1;
// The list forgets its oldest lines past this; the log keeps everything.
constexpr LRESULT LIST_MAX_LINES = 5000;

} // namespace

bool CMonitorWindow::Create(HINSTANCE instance, int showCommand) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIcon(nullptr, IDI_INFORMATION);
    // A system colour passed in place of a brush needs 1 added, which keeps index 0 apart from a
    // null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = MONITOR_CLASS_NAME;
    if (!RegisterClassExA(&windowClass))
        return false;
    m_hWnd =
        CreateWindowExA(0, MONITOR_CLASS_NAME, MONITOR_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 560, 360, nullptr, nullptr, instance, this);
    if (!m_hWnd)
        return false;
    ShowWindow(m_hWnd, showCommand);
    UpdateWindow(m_hWnd);
    return true;
}

LRESULT CALLBACK CMonitorWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    // WM_NCCREATE comes before WM_CREATE, so m_hWnd is already set when OnCreate uses it as the
    // list's parent, although CreateWindowExA has not returned yet.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* self = static_cast<CMonitorWindow*>(create->lpCreateParams);
        self->m_hWnd = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CMonitorWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages that come ahead of WM_NCCREATE, such as WM_GETMINMAXINFO, find no pointer and get
    // the default handling.
    if (!self)
        return DefWindowProcA(window, message, wParam, lParam);
    return self->WindowProc(message, wParam, lParam);
}

LRESULT CMonitorWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate();
        return 0;
    case WM_SIZE:
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(m_hWnd, message, wParam, lParam);
    }
}

void CMonitorWindow::OnCreate() {
    m_hList = CreateWindowExA(
        WS_EX_CLIENTEDGE, "LISTBOX", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS, 0,
        0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(LIST_ID)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(m_hWnd, GWLP_HINSTANCE)), nullptr);
    if (m_hList)
        SendMessageA(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)),
                     FALSE);
}

// The list is created with no size at all; the WM_SIZE messages are what make it fill the client
// area.
void CMonitorWindow::OnSize(int width, int height) {
    if (m_hList)
        MoveWindow(m_hList, 0, 0, width, height, TRUE);
}

BOOL CMonitorWindow::OnCopyData(const COPYDATASTRUCT* data) {
    if (!data)
        return FALSE;
    const char* bytes = static_cast<const char*>(data->lpData);
    // With a null lpData the count is forced to 0, so the text is handled as an empty one whatever
    // cbData says.
    const size_t count = bytes ? data->cbData : 0;
    // The log first: the sender waits in SendMessage until this returns, so a test that reads
    // the log right after sending sees the line.
    m_log.Append(static_cast<unsigned long>(data->dwData), bytes, count);
    if (m_hList) {
        std::string shown = std::to_string(static_cast<unsigned long>(data->dwData));
        shown += '\t';
        shown.append(bytes ? bytes : "", count);
        shown = shown.c_str(); // the list shows a text up to its first NUL
        // At 5000 lines the oldest one goes before the new one is added, so the count stays at
        // 5000.
        if (SendMessageA(m_hList, LB_GETCOUNT, 0, 0) >= LIST_MAX_LINES)
            SendMessageA(m_hList, LB_DELETESTRING, 0, 0);
        const LRESULT index =
            SendMessageA(m_hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        // A failed insert gives a negative index (LB_ERR or LB_ERRSPACE), and then there is no new
        // line to scroll to.
        if (index >= 0)
            SendMessageA(m_hList, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    }
    return TRUE;
}
