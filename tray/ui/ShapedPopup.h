// CShapedPopup: a borderless topmost window showing one bitmap, cut to the outline of a mask
// bitmap (its pure-black pixels are removed), dragged by any visible pixel.
#pragma once

#include "framework/Wnd.h"

#include <cstdint>

class CShapedPopup : public CWnd {
public:
    CShapedPopup() = default;
    ~CShapedPopup() override = default;

    // The owner keeps the window off the taskbar: an unowned popup would get a button there.
    // The rectangle's size is the pictures' at 96 dots per inch; on a denser screen the window
    // and its pictures are enlarged by the same whole factor, from the same corner.
    void ShowAt(const char* title, const RECT& screenRect, UINT maskId, UINT pictureId,
                CWnd* owner = nullptr);
    void ChangePicture(UINT maskId, UINT pictureId);
    // The window takes the region: nothing else keeps or frees it.
    void ApplyMaskRegion(HDC dc, UINT maskId);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    uint16_t m_nPictureId = 0;
    // Screen pixels per picture pixel (PixelArtFactorForDpi).
    UINT m_nPixelFactor = 1;

protected:
    BOOL OnEraseBkgnd(HDC dc);
    void OnPaint() override;
    void OnLButtonDown(UINT flags, POINT point);
    void OnMove(int x, int y);
    void OnDpiChanged(UINT dpi, const RECT& suggested);

private:
    UINT m_nMaskId = 0;
};
