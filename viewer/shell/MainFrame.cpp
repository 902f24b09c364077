// The main frame: created at no size, given the picture's size by FitToPicture.
#include "MainFrame.h"

#include "framework/FrameworkIds.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/FrameGeometry.h"

#include <commctrl.h>

const CRuntimeClass CMainFrame::classCMainFrame = {"CMainFrame", CreateObjectOf<CMainFrame>};

const CRuntimeClass* CMainFrame::GetRuntimeClass() const {
    return &classCMainFrame;
}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    // No size until the picture is known; shown without one, it would be nothing but a
    // taskbar button while the picture is read. Made so rather than made at the default size
    // and then shrunk, which lays out the bars and the view once more; the position stays the
    // system's default.
    cs.cx = 0;
    cs.cy = 0;
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(CREATESTRUCTA* cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    HoldFirstShow();

    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                   CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                               RECT{0, 0, 0, 0}, AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;

    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

void CMainFrame::FitToPicture(uint16_t width, uint16_t height) {
    RECT window;
    GetWindowRect(&window);
    const FrameSize size = FrameSizeForPicture(width, height);
    MoveWindow(window.left, window.top, size.width, size.height, TRUE);
    LetFirstShowGo();
}
