// CToolBar: a strip of buttons from a toolbar resource and its bitmap, with a gripper by
// which it is dragged to any side of its frame or out of it into a small window of its own.
#pragma once

#include "Handles.h"
#include "ToolBarResource.h"
#include "Wnd.h"

#include <commctrl.h>

#include <memory>

class CFrameWnd;
class CFloatingBarWnd;

class CToolBar : public CWnd {
public:
    CToolBar();
    ~CToolBar() override;

    // `style` mixes window styles with CBRS_* bits; `ctrlStyle` holds TBSTYLE_* bits.
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, RECT borders, UINT id);
    BOOL LoadToolBar(UINT resourceId);
    // The loaded bar's images and buttons for a screen of `dpi` (after it moved to one).
    BOOL LoadImagesForDpi(UINT dpi);
    // A button's size for images of `image` pixels drawn for 96 dots per inch, at `dpi`.
    static SIZE ButtonSizeForDpi(SIZE image, UINT dpi);
    // The loaded bar's height docked along a horizontal side at `dpi`, gripper included.
    int HorizontalHeightForDpi(UINT dpi) const;
    void EnableDocking(DWORD dockStyle);

    int GetCount() const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    HWND GetToolTips() const;

    // The bar's size docked along a horizontal side (or a vertical one), gripper included.
    SIZE CalcFixedLayout(bool horizontal);
    // Buttons follow the state the frame's command route gives them.
    void OnUpdateCmdUI(CFrameWnd* target);

    // Moves between the sides and the floating window; called by the frame.
    void DockIn(CFrameWnd* frame, DWORD side);
    void FloatAt(CFrameWnd* frame, POINT screenPoint);
    void SetVisible(bool visible);
    void OnFrameDestroyed();
    bool IsFloating() const { return m_nDockSide == 0; }
    HWND GetFloatingWindow() const;
    // The gripper in screen coordinates (empty while floating).
    RECT GetGripperRect() const;

    // Dragging by the gripper or the floating window's caption.
    void BeginTrack(POINT screenPoint);
    void EndTrack(POINT screenPoint);
    void CancelTrack();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    DWORD m_nDockSide = 0; // a CBRS_ALIGN_* bit, 0 while floating
    bool m_bVisible = true;

private:
    RECT NonClientInsets() const;
    void SetVertical(bool vertical);
    void DrawTrackRect(POINT screenPoint);
    void EraseTrackRect();

    // The gripper and the border are drawn and hit-tested here; the buttons are the control's.
    void OnNcCalcSize(RECT& rect) const;
    void OnNcPaint() const;
    void OnEraseBkgnd(HDC dc) const;
    // HTNOWHERE where the control answers (its buttons).
    LRESULT OnNcHitTest(POINT screenPoint) const;
    void OnNcLButtonDown(WPARAM hitTest, POINT screenPoint);
    void OnNcLButtonDblClk(WPARAM hitTest);
    // While the bar is dragged: true when the drag took the message, else the control gets it.
    bool OnMouseMove(POINT point);
    bool OnLButtonUp(POINT point);
    bool OnKeyDown(WPARAM key);
    void OnCaptureChanged(HWND capturing);

    CFrameWnd* m_pFrame = nullptr;
    std::unique_ptr<CFloatingBarWnd> m_pFloatWnd;
    UniqueGdiObject<HBITMAP> m_bitmap;
    UINT m_nImageResource = 0;
    SIZE m_sizeImage = {0, 0}; // as the resource gives it, for 96 dots per inch
    int m_nImageCount = 0;
    UniqueImageList m_imageList; // pictures for another density than the first
    bool m_bVertical = false;
    bool m_bTracking = false;
    bool m_bTrackRectShown = false;
    POINT m_ptTrackOffset = {0, 0};
    RECT m_rectTrack = {0, 0, 0, 0};
};
