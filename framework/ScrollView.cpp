// The scrolling view: scroll bars kept in step with the total size, the client and the
// position; wheel and bar input move the position.
#include "ScrollView.h"

#include <algorithm>

const SIZE CScrollView::sizeDefault = {0, 0};

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
    m_nMapMode = mapMode;
    m_totalDev = {std::max(0L, total.cx), std::max(0L, total.cy)};
    const ScrollExtent defaultPage = DefaultPageSize({m_totalDev.cx, m_totalDev.cy});
    m_pageDev = {page.cx ? page.cx : defaultPage.cx, page.cy ? page.cy : defaultPage.cy};
    const ScrollExtent defaultLine = DefaultLineSize({m_pageDev.cx, m_pageDev.cy});
    m_lineDev = {line.cx ? line.cx : defaultLine.cx, line.cy ? line.cy : defaultLine.cy};
    if (m_hWnd)
        UpdateBars();
}

void CScrollView::UpdateBars() {
    if (m_bInsideUpdate || !m_hWnd)
        return;
    m_bInsideUpdate = true;
    RECT client;
    GetClientRect(&client);
    // The client as it would be without bars.
    const ScrollExtent barSize = {::GetSystemMetrics(SM_CXVSCROLL),
                                  ::GetSystemMetrics(SM_CYHSCROLL)};
    ScrollExtent bare = {client.right + (m_bShowingVertical ? barSize.cx : 0),
                         client.bottom + (m_bShowingHorizontal ? barSize.cy : 0)};
    const ScrollBarLayout layout = LayOutScrollBars({m_totalDev.cx, m_totalDev.cy}, bare, barSize);

    const POINT wanted = {ClampScrollAxis(m_ptScroll.x, m_totalDev.cx, layout.client.cx),
                          ClampScrollAxis(m_ptScroll.y, m_totalDev.cy, layout.client.cy)};
    const int dx = m_ptScroll.x - wanted.x;
    const int dy = m_ptScroll.y - wanted.y;
    m_ptScroll = wanted;

    auto setBar = [this](int bar, bool shown, LONG total, LONG page, LONG position) {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = shown ? total - 1 : 0;
        info.nPage = shown ? static_cast<UINT>(page) : 0;
        info.nPos = shown ? position : 0;
        ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
        ::ShowScrollBar(m_hWnd, bar, shown);
    };
    m_bShowingHorizontal = layout.horizontal;
    m_bShowingVertical = layout.vertical;
    setBar(SB_HORZ, layout.horizontal, m_totalDev.cx, layout.client.cx, m_ptScroll.x);
    setBar(SB_VERT, layout.vertical, m_totalDev.cy, layout.client.cy, m_ptScroll.y);
    if (dx || dy)
        ::ScrollWindowEx(m_hWnd, dx, dy, nullptr, nullptr, nullptr, nullptr,
                         SW_INVALIDATE | SW_ERASE);
    m_bInsideUpdate = false;
}

void CScrollView::ScrollToPosition(POINT point) {
    RECT client;
    GetClientRect(&client);
    const POINT wanted = {ClampScrollAxis(point.x, m_totalDev.cx, client.right),
                          ClampScrollAxis(point.y, m_totalDev.cy, client.bottom)};
    const int dx = m_ptScroll.x - wanted.x;
    const int dy = m_ptScroll.y - wanted.y;
    if (!dx && !dy)
        return;
    m_ptScroll = wanted;
    if (m_bShowingHorizontal)
        ::SetScrollPos(m_hWnd, SB_HORZ, m_ptScroll.x, TRUE);
    if (m_bShowingVertical)
        ::SetScrollPos(m_hWnd, SB_VERT, m_ptScroll.y, TRUE);
    ::ScrollWindowEx(m_hWnd, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

void CScrollView::ScrollBy(int dx, int dy) {
    ScrollToPosition({m_ptScroll.x + dx, m_ptScroll.y + dy});
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    dc->SetMapMode(m_nMapMode ? m_nMapMode : MM_TEXT);
    // On paper the view is drawn without the window's scroll offset.
    if (!dc->IsPrinting())
        dc->SetViewportOrg(-m_ptScroll.x, -m_ptScroll.y);
    CView::OnPrepareDC(dc, info);
}

void CScrollView::OnScroll(int bar, UINT code) {
    const bool horizontal = bar == SB_HORZ;
    const LONG line = std::max(1L, horizontal ? m_lineDev.cx : m_lineDev.cy);
    const LONG page = std::max(1L, horizontal ? m_pageDev.cx : m_pageDev.cy);
    const LONG total = horizontal ? m_totalDev.cx : m_totalDev.cy;
    LONG position = horizontal ? m_ptScroll.x : m_ptScroll.y;
    switch (code) {
    case SB_LINEUP:
        position -= line;
        break;
    case SB_LINEDOWN:
        position += line;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = total;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(m_hWnd, bar, &info);
        position = info.nTrackPos;
        break;
    }
    default:
        return;
    }
    if (horizontal)
        ScrollToPosition({position, m_ptScroll.y});
    else
        ScrollToPosition({m_ptScroll.x, position});
}

void CScrollView::OnMouseWheel(UINT keys, short delta) {
    // The wheel moves the vertical bar; with only a horizontal one it moves that instead.
    // Shift turns it to the horizontal bar (the wheel away from the user scrolls left).
    if ((keys & MK_SHIFT) || (!m_bShowingVertical && m_bShowingHorizontal))
        WheelScroll(SB_HORZ, delta);
    else
        WheelScroll(SB_VERT, delta);
}

void CScrollView::OnMouseHorizontalWheel(short delta) {
    // Tilted to the right (positive) it scrolls right, toward the end.
    WheelScroll(SB_HORZ, -delta);
}

void CScrollView::WheelScroll(int bar, int delta) {
    const bool horizontal = bar == SB_HORZ;
    if (!(horizontal ? m_bShowingHorizontal : m_bShowingVertical))
        return;
    UINT lines = 3;
    ::SystemParametersInfoA(horizontal ? SPI_GETWHEELSCROLLCHARS : SPI_GETWHEELSCROLLLINES, 0,
                            &lines, 0);
    const bool pageScroll = !horizontal && lines == WHEEL_PAGESCROLL;
    const LONG line = std::max(1L, horizontal ? m_lineDev.cx : m_lineDev.cy);
    const LONG page = std::max(1L, horizontal ? m_pageDev.cx : m_pageDev.cy);
    const int32_t perNotch = -WheelScrollDistance(
        WHEEL_DELTA, lines, pageScroll, static_cast<int32_t>(line), static_cast<int32_t>(page));
    WheelTravel& travel = horizontal ? m_wheelHorizontal : m_wheelVertical;
    // Toward the start for a positive delta.
    const int distance = -travel.Add(delta, perNotch);
    if (!distance)
        return;
    if (horizontal)
        ScrollBy(distance, 0);
    else
        ScrollBy(0, distance);
}

LRESULT CScrollView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        UpdateBars();
        return CView::WindowProc(message, wParam, lParam);
    case WM_HSCROLL:
        OnScroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnScroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    case WM_MOUSEHWHEEL:
        OnMouseHorizontalWheel(static_cast<short>(HIWORD(wParam)));
        return 0;
    default:
        return CView::WindowProc(message, wParam, lParam);
    }
}
