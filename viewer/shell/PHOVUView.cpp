// The image view: zoom commands, the cache taken once per picture (and below 100 % its
// reduction, once per zoom step), and repaints that scale only the visible part of the cache,
// or copy it from the reduction, and copy it to the window in one blit.
#include "PHOVUView.h"

#include "framework/MessageParams.h"
#include "framework/WinApp.h"
#include "viewer/document/PHOVUDoc.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/MainFrame.h"
#include "viewer/shell/PictureClipboard.h"

#include <algorithm>
#include <utility>

const CRuntimeClass CPHOVUView::classCPHOVUView = {"CPHOVUView", CreateObjectOf<CPHOVUView>};

const CRuntimeClass* CPHOVUView::GetRuntimeClass() const {
    return &classCPHOVUView;
}

CPHOVUView::~CPHOVUView() {
    DiscardCache();
}

CPHOVUDoc* CPHOVUView::GetDocument() const {
    return dynamic_cast<CPHOVUDoc*>(m_pDocument);
}

BOOL CPHOVUView::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    switch (id) {
    case ID_FILE_PRINT:
        return Handle(pCmdUI, [this] { OnFilePrint(); });
    case ID_ZOOM_IN:
        return Handle(pCmdUI, [this] { OnZoomIn(); });
    case ID_ZOOM_OUT:
        return Handle(pCmdUI, [this] { OnZoomOut(); });
    // The view's own menu; the edit keys (Ctrl+C among them) keep doing nothing.
    case ID_PICTURE_COPY:
        return Handle(pCmdUI, [this] { OnPictureCopy(); });
    case ID_VIEW_ACTUAL:
        return Handle(pCmdUI, [this] { OnViewActual(); });
    default:
        return CScrollView::OnCmdMsg(id, pCmdUI);
    }
}

uint16_t CPHOVUView::PictureWidth() const {
    const CPHOVUDoc* document = GetDocument();
    return document ? document->GetImageWidth() : 0;
}

uint16_t CPHOVUView::PictureHeight() const {
    const CPHOVUDoc* document = GetDocument();
    return document ? document->GetImageHeight() : 0;
}

ViewPoint CPHOVUView::PictureToView(ViewPoint picture) const {
    return ::PictureToView(GetZoom(), picture);
}

ViewPoint CPHOVUView::ViewToPicture(ViewPoint view) const {
    return ::ViewToPicture(GetZoom(), view);
}

ViewPoint CPHOVUView::ClientToPicture(POINT point) const {
    const POINT scroll = GetScrollPosition();
    return ViewToPicture({scroll.x + point.x, scroll.y + point.y});
}

RECT CPHOVUView::GetPictureRect() const {
    const ViewSize size = PictureRectSize(GetZoom(), PictureWidth(), PictureHeight());
    return {0, 0, size.cx, size.cy};
}

ViewPoint CPHOVUView::ClampScrollPosition(ViewPoint wanted) const {
    RECT client;
    GetClientRect(&client);
    const RECT picture = GetPictureRect();
    return ::ClampScrollPosition(wanted, {picture.right, picture.bottom},
                                 {client.right, client.bottom});
}

void CPHOVUView::ApplyZoom(ViewPoint anchor) {
    ApplyZoomAt(anchor, {0, 0});
}

void CPHOVUView::ApplyZoomAt(ViewPoint anchor, POINT client) {
    m_reduced.KeepOnlyFor(GetZoom());
    const RECT picture = GetPictureRect();
    SetScrollSizes(MM_TEXT, {picture.right, picture.bottom});
    const ViewPoint view = PictureToView(anchor);
    const ViewPoint position = ClampScrollPosition({view.x - client.x, view.y - client.y});
    ScrollToPosition({position.x, position.y});
    Invalidate(TRUE);
}

void CPHOVUView::ZoomAroundTopLeft(ZoomState zoom) {
    const POINT scroll = GetScrollPosition();
    const ViewPoint anchor = ViewToPicture({scroll.x, scroll.y});
    m_nZoomMode = zoom.mode;
    m_nZoomFactor = zoom.factor;
    ApplyZoom(anchor);
}

void CPHOVUView::OnZoomIn() {
    ZoomAroundTopLeft(ZoomedIn(GetZoom()));
    ShowZoomLevel();
}

void CPHOVUView::OnZoomOut() {
    ZoomAroundTopLeft(ZoomedOut(GetZoom()));
    ShowZoomLevel();
}

void CPHOVUView::OnViewActual() {
    if (!IsActualSize(GetZoom()))
        ZoomAroundTopLeft(ZOOM_ACTUAL);
    ShowZoomLevel();
}

void CPHOVUView::DiscardCache() {
    m_bRebuild = TRUE;
    m_reduced.Drop();
    m_picture.Release();
    if (m_dcMem.GetSafeHdc() && m_hOldBitmap)
        m_dcMem.SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dcMem.DeleteDC();
    m_bmpCache.DeleteObject();
    m_pScratchBits = nullptr;
    m_nScratchWidth = 0;
    m_nScratchHeight = 0;
}

void CPHOVUView::FitFrameToPicture(uint16_t width, uint16_t height) {
    // The application's main frame, which start-up names before the first picture is opened.
    if (CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->FitToPicture(width, height);
}

void CPHOVUView::DiscardPictureCache() {
    DiscardCache();
    // A new picture comes at 100 %: the level of the old one's zoom no longer holds.
    m_zoomLabel.Hide();
}

void CPHOVUView::BuildCache() {
    DiscardCache();
    m_bRebuild = FALSE;
    const CPHOVUDoc* document = GetDocument();
    if (!document || PictureWidth() == 0 || PictureHeight() == 0)
        return;
    // Left unbuilt when the platform cannot give the context: nothing shows.
    if (!m_dcMem.CreateCompatibleDC(nullptr))
        return;
    m_picture.ShareFrom(document->GetImage());
}

bool CPHOVUView::EnsureScratch(int32_t width, int32_t height) {
    if (m_pScratchBits && width <= m_nScratchWidth && height <= m_nScratchHeight)
        return true;
    // Grown, never shrunk: the visible part changes its size by a block or so between zooms.
    const int32_t newWidth = std::max(width, m_nScratchWidth);
    const int32_t newHeight = std::max(height, m_nScratchHeight);
    if (m_hOldBitmap)
        m_dcMem.SelectObject(std::exchange(m_hOldBitmap, nullptr));
    m_bmpCache.DeleteObject();
    m_pScratchBits = nullptr;
    m_nScratchWidth = 0;
    m_nScratchHeight = 0;
    uint32_t* bits = nullptr;
    if (!m_bmpCache.CreateDIBSection32(newWidth, newHeight, &bits))
        return false;
    m_hOldBitmap = m_dcMem.SelectObject(&m_bmpCache);
    m_pScratchBits = bits;
    m_nScratchWidth = newWidth;
    m_nScratchHeight = newHeight;
    return true;
}

void CPHOVUView::TakeNewPicture() {
    BuildCache();
    ZoomAroundTopLeft(ZOOM_ACTUAL);
}

void CPHOVUView::OnPaint() {
    // Before the repaint begins, the new zoom's scroll bars, position and invalid area become
    // this repaint's own; taken while it draws, they would erase and draw the view once more.
    if (m_bRebuild && PictureHeight() != 0)
        TakeNewPicture();
    CScrollView::OnPaint();
}

void CPHOVUView::OnDraw(CDC* dc) {
    if (PictureHeight() == 0)
        return;
    // Only a drawing that no repaint came before, such as a page printed first, finds the
    // picture new here.
    if (m_bRebuild) {
        TakeNewPicture();
        // The rest of this drawing is at the new position.
        if (!dc->IsPrinting())
            OnPrepareDC(dc);
    }
    if (!m_picture.HasPixels() || !m_dcMem.GetSafeHdc())
        return;

    RECT client;
    GetClientRect(&client);
    const POINT scroll = GetScrollPosition();
    const PicturePart part =
        VisiblePicturePart(GetZoom(), {scroll.x, scroll.y}, {client.right, client.bottom},
                           m_picture.Width(), m_picture.Height());
    if (part.Empty())
        return;
    const ViewRect rect = ViewRectOfPart(GetZoom(), part);
    if (rect.Width() <= 0 || rect.Height() <= 0 || !EnsureScratch(rect.Width(), rect.Height()))
        return;
    // Read only: a writing access would give the view pixels of its own.
    const PixelBuffer& picture = std::as_const(m_picture);
    const PixelSurface source = {picture.Data(), picture.Width(), picture.Height(),
                                 picture.Width()};
    // The platform may still be reading the bitmap from the last blit.
    ::GdiFlush();
    m_reduced.Draw(source, GetZoom(), rect, m_pScratchBits, m_nScratchWidth);
    // A printer is given device-independent pixels: not every printer driver takes a blit from
    // a context of the display's.
    if (dc->IsPrinting())
        dc->BlitPixels(rect.left, rect.top, rect.Width(), rect.Height(), m_pScratchBits,
                       m_nScratchWidth);
    else
        dc->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &m_dcMem, 0, 0, SRCCOPY);
}

void CPHOVUView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, {100, 100});
}

BOOL CPHOVUView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

void CPHOVUView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CPHOVUView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CPHOVUView::OnDestroy() {
    // The label is the frame's popup: it goes with the view rather than outliving its object.
    m_zoomLabel.DestroyWindow();
    CScrollView::OnDestroy();
}

void CPHOVUView::ShowZoomLevel() {
    // Only a picture on screen has a zoom to speak of.
    if (m_hWnd && ::IsWindowVisible(m_hWnd) && PictureHeight() != 0)
        m_zoomLabel.ShowOver(m_hWnd, ZoomLabelText(GetZoom()));
}

void CPHOVUView::OnZoomWheel(short delta, POINT screenPoint) {
    int notches = m_wheelZoom.Add(delta, 1);
    if (!notches)
        return;
    ZoomState zoom = GetZoom();
    for (; notches > 0; --notches)
        zoom = ZoomedIn(zoom);
    for (; notches < 0; ++notches)
        zoom = ZoomedOut(zoom);
    // The point under the mouse, or the nearest point of the client when the mouse is
    // elsewhere (the wheel reaches the window with the focus).
    RECT client;
    GetClientRect(&client);
    POINT point = screenPoint;
    ::ScreenToClient(m_hWnd, &point);
    point.x = std::clamp<LONG>(point.x, 0, std::max<LONG>(0, client.right - 1));
    point.y = std::clamp<LONG>(point.y, 0, std::max<LONG>(0, client.bottom - 1));
    const ViewPoint anchor = ClientToPicture(point);
    m_nZoomMode = zoom.mode;
    m_nZoomFactor = zoom.factor;
    ApplyZoomAt(anchor, point);
    ShowZoomLevel();
}

bool CPHOVUView::OnKeyDown(UINT key) {
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    const auto scroll = [this](UINT message, UINT code) { SendMessage(message, code, 0); };
    switch (key) {
    case VK_ADD:
    case VK_OEM_PLUS:
        OnZoomIn();
        return true;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        OnZoomOut();
        return true;
    case VK_MULTIPLY:
        OnViewActual();
        return true;
    case 'C':
        // Ctrl+C itself stays an edit key that does nothing.
        if (!control || ::GetKeyState(VK_SHIFT) >= 0)
            return false;
        OnPictureCopy();
        return true;
    case '0':
    case VK_NUMPAD0:
        if (!control)
            return false;
        OnViewActual();
        return true;
    case VK_UP:
        scroll(WM_VSCROLL, SB_LINEUP);
        return true;
    case VK_DOWN:
        scroll(WM_VSCROLL, SB_LINEDOWN);
        return true;
    case VK_LEFT:
        scroll(WM_HSCROLL, SB_LINELEFT);
        return true;
    case VK_RIGHT:
        scroll(WM_HSCROLL, SB_LINERIGHT);
        return true;
    case VK_PRIOR:
        scroll(WM_VSCROLL, SB_PAGEUP);
        return true;
    case VK_NEXT:
        scroll(WM_VSCROLL, SB_PAGEDOWN);
        return true;
    case VK_HOME:
        scroll(WM_VSCROLL, SB_TOP);
        if (control)
            scroll(WM_HSCROLL, SB_LEFT);
        return true;
    case VK_END:
        scroll(WM_VSCROLL, SB_BOTTOM);
        if (control)
            scroll(WM_HSCROLL, SB_RIGHT);
        return true;
    default:
        return false;
    }
}

void CPHOVUView::OnContextMenu(POINT screen) {
    // From the keyboard (Shift+F10, the menu key) the point is -1, -1: the view's corner.
    if (screen.x == -1 && screen.y == -1) {
        screen = {0, 0};
        ::ClientToScreen(m_hWnd, &screen);
    }
    UniqueMenu menu(::CreatePopupMenu());
    if (!menu.IsValid())
        return;
    const bool picture = PictureWidth() != 0 && PictureHeight() != 0;
    ::AppendMenuA(menu.Get(), MF_STRING | (picture ? MF_ENABLED : MF_GRAYED), ID_PICTURE_COPY,
                  "&Copy\tCtrl+Shift+C");
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu.Get(), TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screen.x,
                         screen.y, 0, m_hWnd, nullptr));
    if (chosen == ID_PICTURE_COPY)
        OnPictureCopy();
}

void CPHOVUView::OnPictureCopy() {
    const CPHOVUDoc* document = GetDocument();
    if (!document || PictureWidth() == 0 || PictureHeight() == 0)
        return;
    if (CopyPictureToClipboard(m_hWnd, document->GetImage()) == ClipboardCopy::NoMemory)
        AfxMessageBox("fail to allocate resource!", MB_OK);
}

LRESULT CPHOVUView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (OnKeyDown(static_cast<UINT>(wParam)))
            return 0;
        break;
    case WM_CONTEXTMENU:
        OnContextMenu(PointFromLParam(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (LOWORD(wParam) & MK_CONTROL) {
            OnZoomWheel(static_cast<short>(HIWORD(wParam)), PointFromLParam(lParam));
            return 0;
        }
        break;
    default:
        break;
    }
    return CScrollView::WindowProc(message, wParam, lParam);
}
