// The image view: zoom commands, the cache taken once per picture (and below 100 % its
// reduction, once per zoom step), and repaints that scale only the visible part of the cache,
// or copy it from the reduction, and copy it to the window in one blit.
#include "PHOVUView.h"

#include "framework/WinApp.h"
#include "viewer/document/PHOVUDoc.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/MainFrame.h"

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
    m_reduced.KeepOnlyFor(GetZoom());
    const RECT picture = GetPictureRect();
    SetScrollSizes(MM_TEXT, {picture.right, picture.bottom});
    const ViewPoint position = ClampScrollPosition(PictureToView(anchor));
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
}

void CPHOVUView::OnZoomOut() {
    ZoomAroundTopLeft(ZoomedOut(GetZoom()));
}

void CPHOVUView::OnViewActual() {
    if (IsActualSize(GetZoom()))
        return;
    ZoomAroundTopLeft(ZOOM_ACTUAL);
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
