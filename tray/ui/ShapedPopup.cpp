// The countdown's popup: its region from the mask, its picture as the background.
#include "ShapedPopup.h"

#include "tray/ui/ShapedPopupMask.h"

#include "framework/Dpi.h"
#include "framework/Gdi.h"
#include "framework/Handles.h"
#include "framework/MessageParams.h"
#include "framework/WinApp.h"

#include <new>
#include <vector>

namespace {

// The bitmap's colours, rows top-down, as 0x00RRGGBB-like words (only 0 matters).
bool ReadBitmapColours(HDC dc, HBITMAP bitmap, std::vector<uint32_t>& colours, int& width,
                       int& height) {
    BITMAP info = {};
    // A failed query or an empty bitmap ends here, before the outputs are touched: width and
    // height keep the caller's values.
    if (!::GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    width = info.bmWidth;
    height = info.bmHeight;
    // At 32 bits a pixel the rows need no padding, so width times height words hold the whole
    // picture.
    BITMAPINFO request = TopDownBitmapInfo32(width, height);
    colours.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // GetDIBits returns the number of rows it copied, so a partial read counts as a failure too.
    // The colours are already sized by then, and the caller has to drop them.
    return ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), colours.data(), &request,
                       DIB_RGB_COLORS) == height;
}

// One region from the outline's rectangles (in window coordinates).
HRGN RegionFromRectangles(const std::vector<RegionRect>& rectangles, int width, int height) {
    // Without rectangles this gives a real but empty region rather than a null handle, so
    // ApplyMaskRegion still sets it and the window shows nothing.
    if (rectangles.empty())
        return ::CreateRectRgn(0, 0, 0, 0);
    // ExtCreateRegion reads one block: the header of 32 bytes, then 16 bytes for each rectangle.
    // Three rectangles take 32 + 48 = 80 bytes.
    const size_t bytes = sizeof(RGNDATAHEADER) + rectangles.size() * sizeof(RECT);
    std::vector<char> storage;
    storage.resize(bytes);
    auto* data = reinterpret_cast<RGNDATA*>(storage.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(rectangles.size());
    data->rdh.nRgnSize = static_cast<DWORD>(rectangles.size() * sizeof(RECT));
    data->rdh.rcBound = {0, 0, width, height};
    RECT* out = reinterpret_cast<RECT*>(data->Buffer);
    for (size_t i = 0; i < rectangles.size(); ++i)
        out[i] = {rectangles[i].left, rectangles[i].top, rectangles[i].right, rectangles[i].bottom};
    return ::ExtCreateRegion(nullptr, static_cast<DWORD>(bytes), data);
}

} // namespace

// The first call creates the window, and later calls reuse it: title and owner count only at
// creation. The window is created without WS_VISIBLE, so its region is cut before the SetWindowPos
// below first shows it.
void CShapedPopup::ShowAt(const char* title, const RECT& screenRect, UINT maskId, UINT pictureId,
                          CWnd* owner) {
    // Before the window exists only the system's density can be asked. The factor must be set
    // first, since the size below, the mask and the picture all use it: a rectangle 60 wide at
    // factor 2 gives 120, and a shown window of 121.
    m_nPixelFactor = PixelArtFactorForDpi(m_hWnd ? DpiOfWindow(m_hWnd) : SystemDpi());
    const int width = (screenRect.right - screenRect.left) * static_cast<int>(m_nPixelFactor);
    const int height = (screenRect.bottom - screenRect.top) * static_cast<int>(m_nPixelFactor);
    if (!m_hWnd)
        CreateEx(0, AfxRegisterWndClass(0), title, WS_POPUP | WS_SYSMENU, screenRect.left,
                 screenRect.top, width, height, owner ? owner->m_hWnd : nullptr, nullptr);
    if (!m_hWnd)
        return;
    {
        WindowDC dc(m_hWnd, DCArea::WholeWindow);
        ApplyMaskRegion(dc.Get(), maskId);
    }
    // The background is drawn from this id, so it is stored before the window is shown. The mask's
    // id is kept for OnDpiChanged, which has to cut the region again.
    m_nPictureId = static_cast<uint16_t>(pictureId);
    m_nMaskId = maskId;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, screenRect.left, screenRect.top, width + 1, height + 1,
                   SWP_SHOWWINDOW);
}

// Swaps mask and picture in the window's present size and place. Without a window nothing is
// stored, so the ids do not carry over to a later ShowAt.
void CShapedPopup::ChangePicture(UINT maskId, UINT pictureId) {
    if (!m_hWnd)
        return;
    {
        WindowDC dc(m_hWnd, DCArea::WholeWindow);
        ApplyMaskRegion(dc.Get(), maskId);
    }
    m_nPictureId = static_cast<uint16_t>(pictureId);
    m_nMaskId = maskId;
    // UpdateWindow paints what is invalid at once, rather than when the message queue runs empty.
    UpdateWindow();
}

// Only the corner of the suggested rectangle is used. Its size follows the density exactly, while
// the picture grows by whole factors.
void CShapedPopup::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // The pictures' size at the new density, from the suggested corner, cut again.
    const UINT oldFactor = m_nPixelFactor;
    m_nPixelFactor = PixelArtFactorForDpi(dpi);
    RECT window = {};
    GetWindowRect(&window);
    // Takes off the extra pixel that ShowAt added, goes back to the size at factor 1, then
    // enlarges it. From factor 2 to 3, a window of 121 gives 120 / 2 * 3 = 180, and is set to 181.
    const int width = (window.right - window.left - 1) / static_cast<int>(oldFactor) *
                      static_cast<int>(m_nPixelFactor);
    const int height = (window.bottom - window.top - 1) / static_cast<int>(oldFactor) *
                       static_cast<int>(m_nPixelFactor);
    ::SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, width + 1, height + 1,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Zero means that no mask has been stored yet. The cut comes after the resize because
    // ApplyMaskRegion measures the window as it stands.
    if (m_nMaskId) {
        WindowDC dc(m_hWnd, DCArea::WholeWindow);
        ApplyMaskRegion(dc.Get(), m_nMaskId);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Goes from the mask's colours through enlarged pixels and rectangles to a region. It depends on
// the window's present size and on m_nPixelFactor, so both must be up to date before the call.
// Only the size of the window rectangle is used, since a window region is counted from the
// window's own corner.
void CShapedPopup::ApplyMaskRegion(HDC dc, UINT maskId) {
    RECT window = {};
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // As a section of its own colours, so that a display of fewer colours cannot turn a
    // nearly black pixel into a black one.
    UniqueGdiObject<HBITMAP> mask(
        static_cast<HBITMAP>(::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(maskId),
                                          IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    std::vector<uint32_t> colours;
    int maskWidth = 0;
    int maskHeight = 0;
    // A mask that cannot be read cuts nothing: the window stays a whole rectangle.
    if (!mask.IsValid() || !ReadBitmapColours(dc, mask.Get(), colours, maskWidth, maskHeight)) {
        // A partial read may have left colours behind. Emptied, they become the null mask below,
        // which removes no pixel.
        colours.clear();
        maskWidth = maskHeight = 0;
    }
    // Each mask pixel covers the pixels its picture's pixel covers on this screen.
    std::vector<uint32_t> enlarged;
    if (!colours.empty() && m_nPixelFactor > 1) {
        // The factor counts in both directions: a mask of 10 by 8 at factor 2 grows from 80 words
        // to 320, as 20 by 16.
        enlarged.resize(colours.size() * m_nPixelFactor * m_nPixelFactor);
        EnlargePixels(colours.data(), maskWidth, maskHeight, m_nPixelFactor, enlarged.data());
        colours.swap(enlarged);
        maskWidth *= static_cast<int>(m_nPixelFactor);
        maskHeight *= static_cast<int>(m_nPixelFactor);
    }
    const std::vector<RegionRect> outline = BuildMaskRegion(
        colours.empty() ? nullptr : colours.data(), maskWidth, maskHeight, width, height);
    // The window owns the region once it has it.
    UniqueGdiObject<HRGN> region(RegionFromRectangles(outline, width, height));
    // If the window refuses the region it is still ours, and the wrapper frees it.
    if (region.IsValid() && ::SetWindowRgn(m_hWnd, region.Get(), TRUE))
        region.Detach();
}

LRESULT CShapedPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
        return 0;
    // The message carries the new density in wParam and a pointer to the suggested rectangle in
    // lParam.
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_MOVE:
        OnMove(XFromLParam(lParam), YFromLParam(lParam));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// Loads the picture afresh for each erase, so a new m_nPictureId is all that a change of picture
// needs.
BOOL CShapedPopup::OnEraseBkgnd(HDC dc) {
    RECT window = {};
    GetWindowRect(&window);
    UniqueGdiObject<HBITMAP> picture(
        ::LoadBitmapA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nPictureId)));
    // Whole pixels, as the region was cut: smoothing would blur the digits and their edge.
    if (picture.IsValid() && m_nPixelFactor > 1)
        picture.Reset(EnlargeBitmap(picture.Get(), m_nPixelFactor));
    UniqueMemoryDC memory(::CreateCompatibleDC(dc));
    if (picture.IsValid() && memory.IsValid()) {
        // Declared last and so undone first: a bitmap cannot be deleted while a device context
        // still has it selected.
        ScopedSelection selected(memory.Get(), picture.Get());
        ::BitBlt(dc, 0, 0, window.right - window.left, window.bottom - window.top, memory.Get(), 0,
                 0, SRCCOPY);
    }
    // Also returned when the picture could not be loaded; it tells the system that no further
    // erasing is needed.
    return TRUE;
}

// BeginPaint sends WM_ERASEBKGND when the background is due, and that draws the picture. The pair
// also marks the window as painted; without it WM_PAINT would keep coming.
void CShapedPopup::OnPaint() {
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
}

// The window has no title bar, so the press is posted again as one on a caption, and the system
// then starts its own dragging.
void CShapedPopup::OnLButtonDown(UINT, POINT point) {
    Default();
    ::PostMessageA(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CShapedPopup::OnMove(int, int) {
    Default();
}
