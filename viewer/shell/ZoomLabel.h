// CZoomLabel: the zoom level, shown for a moment in a corner of the view after each zoom
// command. It is a small window of its own above the view, so the view's pixels stay the
// picture's, and whatever it covered is the view's again once it goes.
#pragma once

#include "framework/Handles.h"
#include "framework/Wnd.h"

#include <string>

class CZoomLabel : public CWnd {
public:
    // How long the label stays after the last zoom command.
    static constexpr UINT SHOW_MILLISECONDS = 1000;

    // `text` in the bottom-left corner of `view`'s client area for SHOW_MILLISECONDS; the window
    // is made on first use, owned by the view's top-level window.
    void ShowOver(HWND view, const std::string& text);
    void Hide();
    bool IsShowing() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    const std::string& Text() const { return m_strText; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;

private:
    bool EnsureWindow(HWND owner);
    // The message font at `dpi`, made again only when the density changes.
    HFONT FontForDpi(UINT dpi);

    std::string m_strText;
    UniqueGdiObject<HFONT> m_font;
    UINT m_nFontDpi = 0;
};
