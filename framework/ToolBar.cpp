// Toolbars over the common toolbar control: the resource's buttons and bitmap, a gripper in
// the non-client area, docking and floating.
#include "ToolBar.h"

#include "Dpi.h"
#include "FloatingBarWnd.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "Handles.h"
#include "MessageParams.h"
#include "WinApp.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int GRIPPER_SPACE = 8; // gripper and the gap after it
constexpr int BAR_BORDER = 2;
// Around each button's image, at 96 dots per inch.
constexpr int BUTTON_PADDING_X = 7;
constexpr int BUTTON_PADDING_Y = 6;
// Hit-test code of the gripper; handled here, never by the default procedure.
constexpr LRESULT HT_GRIPPER = HTBORDER;

} // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() {
    m_pFloatWnd.reset();
    m_bitmap.Reset();
    m_imageList.Reset();
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, RECT, UINT id) {
    m_dwStyle = style & 0xFFFFu;
    m_nDockSide = style & CBRS_ALIGN_ANY;
    m_bVisible = (style & WS_VISIBLE) != 0;
    DWORD controlStyle = (style & 0xFFFF0000u & ~WS_VISIBLE) | WS_CHILD | WS_CLIPSIBLINGS |
                         CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | ctrlStyle;
    if (style & CBRS_TOOLTIPS)
        controlStyle |= TBSTYLE_TOOLTIPS;
    HWND window = ::CreateWindowExA(
        0, TOOLBARCLASSNAMEA, "", controlStyle, 0, 0, 0, 0, parent->m_hWnd,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
    if (!window)
        return FALSE;
    SubclassWindow(window);
    m_pFrame = dynamic_cast<CFrameWnd*>(parent);
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // The gripper's room in the non-client area.
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_bVisible)
        ::ShowWindow(window, SW_SHOWNA);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId) {
    HINSTANCE instance = AfxGetInstanceHandle();
    HRSRC resource = ::FindResourceA(instance, MAKEINTRESOURCEA(resourceId),
                                     MAKEINTRESOURCEA(RT_TOOLBAR_RESOURCE));
    if (!resource)
        return FALSE;
    HGLOBAL loaded = ::LoadResource(instance, resource);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    ToolBarLayout layout;
    if (!bytes || !ParseToolBarResource(static_cast<const uint8_t*>(bytes),
                                        ::SizeofResource(instance, resource), layout))
        return FALSE;

    m_nImageResource = resourceId;
    m_sizeImage = {layout.imageWidth, layout.imageHeight};
    m_nImageCount = layout.ImageCount();
    if (!LoadImagesForDpi(DpiOfWindow(m_hWnd)))
        return FALSE;

    std::vector<TBBUTTON> buttons;
    for (const ToolBarItem& item : layout.items) {
        TBBUTTON button = {};
        if (item.commandId == 0) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            button.iBitmap = item.image;
            button.idCommand = item.commandId;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
        }
        buttons.push_back(button);
    }
    return SendMessage(TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())) !=
           0;
}

SIZE CToolBar::ButtonSizeForDpi(SIZE image, UINT dpi) {
    const LONG factor = static_cast<LONG>(PixelArtFactorForDpi(dpi));
    return {image.cx * factor + ScaleForDpi(BUTTON_PADDING_X, dpi),
            image.cy * factor + ScaleForDpi(BUTTON_PADDING_Y, dpi)};
}

int CToolBar::HorizontalHeightForDpi(UINT dpi) const {
    return ButtonSizeForDpi(m_sizeImage, dpi).cy + 2 * BAR_BORDER;
}

BOOL CToolBar::LoadImagesForDpi(UINT dpi) {
    HINSTANCE instance = AfxGetInstanceHandle();
    // Greys, black and white of the pictures follow the system's button colours.
    UniqueGdiObject<HBITMAP> bitmap(
        ::CreateMappedBitmap(instance, static_cast<INT_PTR>(m_nImageResource), 0, nullptr, 0));
    if (!bitmap.IsValid())
        return FALSE;
    // Pixel art drawn for 96 dots per inch, enlarged by whole pixels rather than smoothed.
    const UINT factor = PixelArtFactorForDpi(dpi);
    if (factor > 1)
        bitmap.Reset(EnlargeBitmap(bitmap.Get(), factor));
    if (!bitmap.IsValid())
        return FALSE;
    BITMAP info = {};
    ::GetObjectA(bitmap.Get(), sizeof info, &info);
    const LONG imageWidth = m_sizeImage.cx * static_cast<LONG>(factor);
    const LONG imageHeight = m_sizeImage.cy * static_cast<LONG>(factor);
    const int images = imageWidth ? info.bmWidth / imageWidth : 0;
    if (images < m_nImageCount)
        return FALSE;
    const SIZE button = ButtonSizeForDpi(m_sizeImage, dpi);
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(imageWidth, imageHeight));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(button.cx, button.cy));
    if (!m_bitmap.IsValid()) {
        TBADDBITMAP addBitmap = {nullptr, reinterpret_cast<UINT_PTR>(bitmap.Get())};
        if (SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images),
                        reinterpret_cast<LPARAM>(&addBitmap)) < 0)
            return FALSE;
    } else {
        // The bar's own list keeps the size of its first pictures: a list of the new size
        // replaces it, its button face transparent as the bar's own makes it.
        UniqueImageList list(
            ::ImageList_Create(imageWidth, imageHeight, ILC_COLORDDB | ILC_MASK, images, 0));
        if (!list.IsValid() ||
            ::ImageList_AddMasked(list.Get(), bitmap.Get(), ::GetSysColor(COLOR_BTNFACE)) < 0)
            return FALSE;
        SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list.Get()));
        m_imageList = std::move(list);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    m_bitmap = std::move(bitmap);
    return TRUE;
}

void CToolBar::EnableDocking(DWORD dockStyle) {
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
}

int CToolBar::GetCount() const {
    return static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0));
}

UINT CToolBar::GetItemID(int index) const {
    TBBUTTON button = {};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&button));
    return (button.fsStyle & TBSTYLE_SEP) ? 0 : static_cast<UINT>(button.idCommand);
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
    ::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(rect));
}

HWND CToolBar::GetToolTips() const {
    return reinterpret_cast<HWND>(::SendMessageA(m_hWnd, TB_GETTOOLTIPS, 0, 0));
}

HWND CToolBar::GetFloatingWindow() const {
    return m_pFloatWnd && IsFloating() ? m_pFloatWnd->m_hWnd : nullptr;
}

RECT CToolBar::NonClientInsets() const {
    RECT insets = {BAR_BORDER, BAR_BORDER, BAR_BORDER, BAR_BORDER};
    if ((m_dwStyle & CBRS_GRIPPER) && !IsFloating()) {
        if (m_bVertical)
            insets.top += GRIPPER_SPACE;
        else
            insets.left += GRIPPER_SPACE;
    }
    return insets;
}

RECT CToolBar::GetGripperRect() const {
    RECT gripper = {0, 0, 0, 0};
    if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating())
        return gripper;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    gripper = window;
    if (m_bVertical) {
        gripper.top += BAR_BORDER;
        gripper.bottom = gripper.top + GRIPPER_SPACE;
    } else {
        gripper.left += BAR_BORDER;
        gripper.right = gripper.left + GRIPPER_SPACE;
    }
    return gripper;
}

void CToolBar::SetVertical(bool vertical) {
    m_bVertical = vertical;
    // In a vertical bar every item ends its row.
    const int count = GetCount();
    for (int index = 0; index < count; ++index) {
        TBBUTTON button = {};
        SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
        TBBUTTONINFOA info = {};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_STATE | TBIF_BYINDEX;
        info.fsState = static_cast<BYTE>(vertical ? (button.fsState | TBSTATE_WRAP)
                                                  : (button.fsState & ~TBSTATE_WRAP));
        SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE CToolBar::CalcFixedLayout(bool horizontal) {
    if (m_bVertical == horizontal)
        SetVertical(!horizontal);
    LONG right = 0;
    LONG bottom = 0;
    const int count = GetCount();
    for (int index = 0; index < count; ++index) {
        RECT item = {};
        GetItemRect(index, &item);
        right = std::max(right, item.right);
        bottom = std::max(bottom, item.bottom);
    }
    const RECT insets = NonClientInsets();
    return {right + insets.left + insets.right, bottom + insets.top + insets.bottom};
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target) {
    const int count = GetCount();
    for (int index = 0; index < count; ++index) {
        const UINT id = GetItemID(index);
        if (!id)
            continue;
        CCmdUI state(id);
        target->RouteCommand(id, &state);
        const BOOL enabled = state.m_bAnswered && state.m_bEnabled;
        if ((SendMessage(TB_ISBUTTONENABLED, id) != 0) != (enabled != FALSE))
            SendMessage(TB_ENABLEBUTTON, id, MAKELONG(enabled ? TRUE : FALSE, 0));
    }
}

void CToolBar::DockIn(CFrameWnd* frame, DWORD side) {
    // A bar docked along the sides it already lies along keeps its buttons' rows and its
    // gripper: only leaving a floating window or turning changes them.
    const bool vertical = side == CBRS_ALIGN_LEFT || side == CBRS_ALIGN_RIGHT;
    const bool relayOut = IsFloating() || vertical != m_bVertical;
    m_pFrame = frame;
    m_nDockSide = side;
    if (::GetParent(m_hWnd) != frame->m_hWnd)
        ::SetParent(m_hWnd, frame->m_hWnd);
    if (m_pFloatWnd && m_pFloatWnd->m_hWnd)
        ::ShowWindow(m_pFloatWnd->m_hWnd, SW_HIDE);
    if (relayOut)
        SetVertical(vertical);
    ::ShowWindow(m_hWnd, m_bVisible ? SW_SHOWNA : SW_HIDE);
}

void CToolBar::FloatAt(CFrameWnd* frame, POINT screenPoint) {
    m_pFrame = frame;
    if (!m_pFloatWnd)
        m_pFloatWnd = std::make_unique<CFloatingBarWnd>(this);
    if (!m_pFloatWnd->m_hWnd && !m_pFloatWnd->Create(frame))
        return;
    m_nDockSide = 0;
    ::SetParent(m_hWnd, m_pFloatWnd->m_hWnd);
    SendMessage(TB_SETPARENT, reinterpret_cast<WPARAM>(frame->m_hWnd));
    const SIZE size = CalcFixedLayout(true);
    RECT window = {0, 0, size.cx, size.cy};
    ::AdjustWindowRectEx(&window, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
    ::SetWindowPos(m_pFloatWnd->m_hWnd, nullptr, screenPoint.x, screenPoint.y,
                   window.right - window.left, window.bottom - window.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    ::ShowWindow(m_pFloatWnd->m_hWnd, m_bVisible ? SW_SHOWNA : SW_HIDE);
}

void CToolBar::SetVisible(bool visible) {
    m_bVisible = visible;
    if (IsFloating() && m_pFloatWnd && m_pFloatWnd->m_hWnd)
        ::ShowWindow(m_pFloatWnd->m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
    else
        ::ShowWindow(m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
}

void CToolBar::OnFrameDestroyed() {
    CancelTrack();
    m_pFrame = nullptr;
}

void CToolBar::OnNcCalcSize(RECT& rect) const {
    const RECT insets = NonClientInsets();
    rect.left += insets.left;
    rect.top += insets.top;
    rect.right = std::max(rect.left, rect.right - insets.right);
    rect.bottom = std::max(rect.top, rect.bottom - insets.bottom);
}

void CToolBar::OnNcPaint() const {
    const WindowDC windowDC(m_hWnd, DCArea::WholeWindow);
    const HDC dc = windowDC.Get();
    if (!dc)
        return;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    ::OffsetRect(&window, -window.left, -window.top);
    const RECT insets = NonClientInsets();
    RECT client = {insets.left, insets.top, window.right - insets.right,
                   window.bottom - insets.bottom};
    ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    ::FillRect(dc, &window, ::GetSysColorBrush(COLOR_BTNFACE));
    if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating())
        return;
    // Two raised ridges, as grippers look.
    for (int ridge = 0; ridge < 2; ++ridge) {
        RECT line;
        if (m_bVertical)
            line = {BAR_BORDER + 1, BAR_BORDER + 1 + 3 * ridge, window.right - BAR_BORDER - 1,
                    BAR_BORDER + 4 + 3 * ridge};
        else
            line = {BAR_BORDER + 1 + 3 * ridge, BAR_BORDER + 1, BAR_BORDER + 4 + 3 * ridge,
                    window.bottom - BAR_BORDER - 1};
        ::DrawEdge(dc, &line, BDR_RAISEDINNER, BF_RECT);
    }
}

void CToolBar::OnEraseBkgnd(HDC dc) const {
    RECT client;
    GetClientRect(&client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CToolBar::OnNcHitTest(POINT screenPoint) const {
    const RECT gripper = GetGripperRect();
    if (::PtInRect(&gripper, screenPoint))
        return HT_GRIPPER;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    RECT client;
    GetClientRect(&client);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (::PtInRect(&window, screenPoint) && !::PtInRect(&client, screenPoint))
        return HTBORDER;
    return HTNOWHERE;
}

void CToolBar::OnNcLButtonDown(WPARAM hitTest, POINT screenPoint) {
    if (hitTest == HT_GRIPPER)
        BeginTrack(screenPoint);
}

void CToolBar::OnNcLButtonDblClk(WPARAM hitTest) {
    if (hitTest != HT_GRIPPER || !m_pFrame)
        return;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    m_pFrame->FloatControlBar(this, {window.left, window.top + 24});
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCALCSIZE:
        OnNcCalcSize(*reinterpret_cast<RECT*>(lParam));
        return 0;
    case WM_NCPAINT:
        OnNcPaint();
        return 0;
    case WM_ERASEBKGND:
        OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_NCHITTEST:
        if (const LRESULT hit = OnNcHitTest(PointFromLParam(lParam)))
            return hit;
        break;
    case WM_NCLBUTTONDOWN:
        OnNcLButtonDown(wParam, PointFromLParam(lParam));
        return 0;
    case WM_NCLBUTTONDBLCLK:
        OnNcLButtonDblClk(wParam);
        return 0;
    case WM_MOUSEMOVE:
        if (OnMouseMove(PointFromLParam(lParam)))
            return 0;
        break;
    case WM_LBUTTONUP:
        if (OnLButtonUp(PointFromLParam(lParam)))
            return 0;
        break;
    case WM_KEYDOWN:
        if (OnKeyDown(wParam))
            return 0;
        break;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
