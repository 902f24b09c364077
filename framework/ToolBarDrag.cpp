// Dragging a toolbar by its gripper or by its floating window's caption: a focus rectangle
// follows the mouse, and where the mouse is let go the frame docks or floats the bar.
#include "ToolBar.h"

#include "FloatingBarWnd.h"
#include "FrameWnd.h"
#include "Handles.h"

void CToolBar::DrawTrackRect(POINT screenPoint) {
    WindowDC screen(nullptr);
    if (m_bTrackRectShown)
        ::DrawFocusRect(screen.Get(), &m_rectTrack);
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    m_rectTrack = {screenPoint.x - m_ptTrackOffset.x, screenPoint.y - m_ptTrackOffset.y, 0, 0};
    m_rectTrack.right = m_rectTrack.left + (window.right - window.left);
    m_rectTrack.bottom = m_rectTrack.top + (window.bottom - window.top);
    ::DrawFocusRect(screen.Get(), &m_rectTrack);
    m_bTrackRectShown = true;
}

void CToolBar::BeginTrack(POINT screenPoint) {
    if (!m_pFrame)
        return;
    RECT window;
    HWND moved = IsFloating() && m_pFloatWnd ? m_pFloatWnd->m_hWnd : m_hWnd;
    ::GetWindowRect(moved, &window);
    m_ptTrackOffset = {screenPoint.x - window.left, screenPoint.y - window.top};
    m_bTracking = true;
    m_bTrackRectShown = false;
    ::SetCapture(m_hWnd);
}

void CToolBar::EraseTrackRect() {
    if (!m_bTrackRectShown)
        return;
    WindowDC screen(nullptr);
    ::DrawFocusRect(screen.Get(), &m_rectTrack);
    m_bTrackRectShown = false;
}

void CToolBar::CancelTrack() {
    if (!m_bTracking)
        return;
    m_bTracking = false;
    EraseTrackRect();
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CToolBar::EndTrack(POINT screenPoint) {
    CFrameWnd* frame = m_pFrame;
    const POINT offset = m_ptTrackOffset;
    CancelTrack();
    if (!frame)
        return;
    if (const DWORD side = frame->DockSideAt(this, screenPoint))
        frame->DockControlBar(this, side);
    else
        frame->FloatControlBar(this, {screenPoint.x - offset.x, screenPoint.y - offset.y});
}

bool CToolBar::OnMouseMove(POINT point) {
    if (!m_bTracking)
        return false;
    ::ClientToScreen(m_hWnd, &point);
    DrawTrackRect(point);
    return true;
}

bool CToolBar::OnLButtonUp(POINT point) {
    if (!m_bTracking)
        return false;
    ::ClientToScreen(m_hWnd, &point);
    EndTrack(point);
    return true;
}

bool CToolBar::OnKeyDown(WPARAM key) {
    if (!m_bTracking || key != VK_ESCAPE)
        return false;
    CancelTrack();
    return true;
}

void CToolBar::OnCaptureChanged(HWND capturing) {
    // Another window took the mouse: the drag ends where it is, and the capture is not ours to
    // let go.
    if (!m_bTracking || capturing == m_hWnd)
        return;
    m_bTracking = false;
    EraseTrackRect();
}
