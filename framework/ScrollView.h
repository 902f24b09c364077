// CScrollView: a view larger than its window, scrolled with bars and the mouse wheel, in the
// text mapping mode (one logical unit is one pixel).
#pragma once

#include "ScrollViewGeometry.h"
#include "View.h"

class CScrollView : public CView {
public:
    static const SIZE sizeDefault;

    // Page and line steps left at sizeDefault take a tenth of the total and a tenth of that.
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault,
                        const SIZE& line = sizeDefault);
    POINT GetScrollPosition() const { return m_ptScroll; }
    // Limited to the range: 0 .. total - client on each axis.
    void ScrollToPosition(POINT point);
    SIZE GetTotalSize() const { return m_totalDev; }
    SIZE GetPageSize() const { return m_pageDev; }
    SIZE GetLineSize() const { return m_lineDev; }
    int GetMapMode() const { return m_nMapMode; }

    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void UpdateBars();
    void OnScroll(int bar, UINT code);
    // The wheel scrolls the vertical bar, with Shift held the horizontal one; the tilt (the
    // horizontal wheel) the horizontal one. Parts of a notch add up.
    void OnMouseWheel(UINT keys, short delta);
    void OnMouseHorizontalWheel(short delta);
    // `delta` as the vertical wheel reports it: positive toward the start of the bar.
    void WheelScroll(int bar, int delta);
    void ScrollBy(int dx, int dy);

    int m_nMapMode = 0;
    SIZE m_totalDev = {0, 0};
    SIZE m_pageDev = {0, 0};
    SIZE m_lineDev = {0, 0};
    POINT m_ptScroll = {0, 0};
    bool m_bShowingHorizontal = false;
    bool m_bShowingVertical = false;
    bool m_bInsideUpdate = false;
    WheelTravel m_wheelHorizontal;
    WheelTravel m_wheelVertical;
};
