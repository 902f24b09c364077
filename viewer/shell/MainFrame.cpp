// The main frame: created at no size, given the picture's size by FitToPicture; a file dropped
// on it opened as the open command opens one.
#include "MainFrame.h"

#include "framework/Dpi.h"
#include "framework/DynamicCalls.h"
#include "framework/FrameworkIds.h"
#include "framework/WinApp.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/MainFrameGeometry.h"

#include <commctrl.h>

#include <string>

namespace {

// What the frame's borders, caption, menu bar, docked toolbar and the view's sunken edge take
// at `dpi` (the padding of the sizing border is 0 before Windows Vista and under Wine).
FrameFurniture FurnitureAt(UINT dpi, const CToolBar& toolBar) {
    const int border = SystemMetricForDpi(SM_CXPADDEDBORDER, dpi);
    return {2 * (SystemMetricForDpi(SM_CXFRAME, dpi) + border) +
                2 * SystemMetricForDpi(SM_CXEDGE, dpi),
            2 * (SystemMetricForDpi(SM_CYFRAME, dpi) + border) +
                SystemMetricForDpi(SM_CYCAPTION, dpi) + SystemMetricForDpi(SM_CYMENU, dpi) +
                toolBar.HorizontalHeightForDpi(dpi) + 2 * SystemMetricForDpi(SM_CYEDGE, dpi)};
}

} // namespace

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
    // The class's icons are the system density's; a screen of another one has its own.
    if (DpiOfWindow(m_hWnd) != SystemDpi())
        LoadIconsForDpi(DpiOfWindow(m_hWnd));
    // Files may be dropped on it: what DragAcceptFiles sets, without loading shell32 before
    // a file is dropped.
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE,
                     ::GetWindowLongA(m_hWnd, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
    return 0;
}

void CMainFrame::OnDropFiles(HDROP drop) {
    const Shell32Calls& shell = Shell32();
    if (!shell.DragQueryFileA || !shell.DragFinish) {
        // The drop's memory is this program's to free either way.
        ::GlobalFree(drop);
        return;
    }
    std::string path;
    if (shell.DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        path.resize(shell.DragQueryFileA(drop, 0, nullptr, 0) + 1);
        path.resize(shell.DragQueryFileA(drop, 0, &path[0], static_cast<UINT>(path.size())));
    }
    shell.DragFinish(drop);
    // While a box or a dialog is up, the code that showed it still works on the picture.
    if (path.empty() || CModalMoment::InProgress())
        return;
    ::SetForegroundWindow(m_hWnd);
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(path.c_str());
}

void CMainFrame::FitToPicture(uint16_t width, uint16_t height) {
    RECT window;
    GetWindowRect(&window);
    const UINT dpi = DpiOfWindow(m_hWnd);
    const FrameMetrics metrics = FrameMetricsForDpi(dpi, FurnitureAt(dpi, m_wndToolBar),
                                                    FurnitureAt(DEFAULT_DPI, m_wndToolBar));
    const SIZE least = LeastSizeForBars();
    const FrameSize size = FrameSizeForPicture(
        width, height, metrics, {ClampedFrameLength(least.cx), ClampedFrameLength(least.cy)});
    MoveWindow(window.left, window.top, size.width, size.height, TRUE);
    LetFirstShowGo();
}

void CMainFrame::OnDpiChanged(UINT dpi, const RECT& suggested) {
    m_wndToolBar.LoadImagesForDpi(dpi);
    LoadIconsForDpi(dpi);
    ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
}

void CMainFrame::LoadIconsForDpi(UINT dpi) {
    HINSTANCE instance = AfxGetInstanceHandle();
    // Shared icons live as long as the program: the frame may keep them without freeing them.
    const auto icon = [&](int widthMetric, int heightMetric) {
        return reinterpret_cast<LPARAM>(
            ::LoadImageA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON,
                         SystemMetricForDpi(widthMetric, dpi),
                         SystemMetricForDpi(heightMetric, dpi), LR_SHARED));
    };
    SendMessage(WM_SETICON, ICON_BIG, icon(SM_CXICON, SM_CYICON));
    SendMessage(WM_SETICON, ICON_SMALL, icon(SM_CXSMICON, SM_CYSMICON));
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DPICHANGED) {
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    }
    if (message == WM_DROPFILES) {
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
