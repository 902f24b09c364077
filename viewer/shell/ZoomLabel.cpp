// The zoom label: a borderless, never-activated popup in the tooltip's colours, hidden again
// by its own timer.
#include "ZoomLabel.h"

#include "framework/Dpi.h"

namespace {

constexpr UINT_PTR IDT_ZOOM_LABEL = 1;

} // namespace

// Creates the popup hidden and at zero size; ShowOver gives it its place and size on each call.
// Once the window exists, `owner` is no longer looked at, so the first caller's owner stays.
bool CZoomLabel::EnsureWindow(HWND owner) {
    if (m_hWnd)
        return true;
    const char* className =
        AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_INFOBK));
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, className, "", WS_POPUP | WS_BORDER, 0, 0,
                    0, 0, owner, nullptr) != FALSE;
}

// Keeps one font, remade when `dpi` differs from the last request. The handle stays m_font's, so
// callers select it but must not delete it. With a system density of 96, a height of -12 becomes
// -18 at 144.
HFONT CZoomLabel::FontForDpi(UINT dpi) {
    if (m_font.IsValid() && m_nFontDpi == dpi)
        return m_font.Get();
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTA font = {};
    // If the query fails, the other fields stay zero, which lets GDI choose the face, and only a
    // height is set.
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = metrics.lfMessageFont;
    else
        font.lfHeight = -12;
    // The system's font is for the system's density.
    font.lfHeight = ::MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    font.lfWeight = FW_BOLD;
    m_font.Reset(::CreateFontIndirectA(&font));
    m_nFontDpi = dpi;
    return m_font.Get();
}

void CZoomLabel::ShowOver(HWND view, const std::string& text) {
    if (!view || !EnsureWindow(::GetAncestor(view, GA_ROOT)))
        return;
    m_strText = text;
    const UINT dpi = DpiOfWindow(view);
    SIZE textSize = {0, 0};
    {
        // Measured in the font OnPaint selects, since the text's extent decides the window's size.
        WindowDC dc(m_hWnd);
        ScopedSelection font(dc.Get(), FontForDpi(dpi));
        ::GetTextExtentPoint32A(dc.Get(), m_strText.c_str(), static_cast<int>(m_strText.size()),
                                &textSize);
    }
    const int border = ::GetSystemMetrics(SM_CXBORDER);
    // SetWindowPos takes the outer size, so both borders are added to the text and its padding:
    // text 40 wide, padding 6 and border 1 give 40 + 12 + 2 = 54.
    const int width = textSize.cx + 2 * ScaleForDpi(6, dpi) + 2 * border;
    const int height = textSize.cy + 2 * ScaleForDpi(2, dpi) + 2 * border;
    RECT client;
    ::GetClientRect(view, &client);
    const int margin = ScaleForDpi(6, dpi);
    // The top-left corner in client coordinates: a view 600 high, margin 6 and label 20 give 574.
    // A popup is placed in screen coordinates, hence the conversion next.
    POINT corner = {margin, client.bottom - margin - height};
    ::ClientToScreen(view, &corner);
    ::SetWindowPos(m_hWnd, HWND_TOP, corner.x, corner.y, width, height,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    // Each command starts the second again.
    ::SetTimer(m_hWnd, IDT_ZOOM_LABEL, SHOW_MILLISECONDS, nullptr);
}

// SetTimer's timer repeats until killed, so it is stopped here as well as the window hidden.
void CZoomLabel::Hide() {
    if (!m_hWnd)
        return;
    ::KillTimer(m_hWnd, IDT_ZOOM_LABEL);
    ::ShowWindow(m_hWnd, SW_HIDE);
}

void CZoomLabel::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ScopedSelection font(dc, FontForDpi(DpiOfWindow(m_hWnd)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
    ::DrawTextA(dc, m_strText.c_str(), static_cast<int>(m_strText.size()), &client,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::EndPaint(m_hWnd, &paint);
}

LRESULT CZoomLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        // Any other timer goes on to the base class.
        if (wParam == IDT_ZOOM_LABEL) {
            Hide();
            return 0;
        }
        break;
    case WM_NCHITTEST:
        // The mouse reaches the view below, as if the label were not there.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
