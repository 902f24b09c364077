// The floating toolbar's window: its close box hides the bar, its caption drags it or, by a
// double click, docks it again, and what the bar sends goes on to the frame.
#include "FloatingBarWnd.h"

#include "FrameWnd.h"
#include "MessageParams.h"
#include "ToolBar.h"

BOOL CFloatingBarWnd::Create(CFrameWnd* owner) {
    const char* className = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                                reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CreateEx(WS_EX_TOOLWINDOW, className, "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                    owner->m_hWnd, nullptr);
}

CFrameWnd* CFloatingBarWnd::OwnerFrame() const {
    return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetWindow(m_hWnd, GW_OWNER)));
}

void CFloatingBarWnd::OnClose() {
    // The close box hides the bar; the View menu brings it back.
    if (CFrameWnd* frame = OwnerFrame())
        frame->ShowControlBar(m_pBar, FALSE);
}

bool CFloatingBarWnd::OnNcLButtonDown(WPARAM hitTest, POINT screenPoint) {
    if (hitTest != HTCAPTION)
        return false;
    m_pBar->BeginTrack(screenPoint);
    return true;
}

bool CFloatingBarWnd::OnNcLButtonDblClk(WPARAM hitTest) {
    if (hitTest != HTCAPTION)
        return false;
    if (CFrameWnd* frame = OwnerFrame())
        frame->DockControlBar(m_pBar);
    return true;
}

LRESULT CFloatingBarWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_NCLBUTTONDOWN:
        if (OnNcLButtonDown(wParam, PointFromLParam(lParam)))
            return 0;
        break;
    case WM_NCLBUTTONDBLCLK:
        if (OnNcLButtonDblClk(wParam))
            return 0;
        break;
    case WM_COMMAND:
    case WM_NOTIFY:
        // Whatever the bar sends reaches the frame it belongs to.
        if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER))
            return ::SendMessageA(owner, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
