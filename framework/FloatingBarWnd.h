// CFloatingBarWnd: the small captioned window a toolbar floats in once it is dragged out of
// its frame.
#pragma once

#include "Wnd.h"

class CFrameWnd;
class CToolBar;

class CFloatingBarWnd : public CWnd {
public:
    explicit CFloatingBarWnd(CToolBar* bar) : m_pBar(bar) {}

    BOOL Create(CFrameWnd* owner);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The frame the bar belongs to: the window's owner.
    CFrameWnd* OwnerFrame() const;
    void OnClose();
    bool OnNcLButtonDown(WPARAM hitTest, POINT screenPoint);
    bool OnNcLButtonDblClk(WPARAM hitTest);

    CToolBar* m_pBar;
};
