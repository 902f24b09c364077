// The image view: zoom commands, the cache built once per picture, and repaints that scale
// only the visible part of the cache and copy it to the window in one blit.
#include "PHOVUView.h"

#include "viewer/document/PHOVUDoc.h"
#include "viewer/resources/resource.h"

#include <new>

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
    const RECT picture = GetPictureRect();
    SetScrollSizes(MM_TEXT, {picture.right, picture.bottom});
    const ViewPoint position = ClampScrollPosition(PictureToView(anchor));
    ScrollToPosition({position.x, position.y});
    Invalidate(TRUE);
}

void CPHOVUView::OnZoomIn() {
    const POINT scroll = GetScrollPosition();
    const ViewPoint anchor = ViewToPicture({scroll.x, scroll.y});
    const ZoomState zoom = ZoomedIn(GetZoom());
    m_nZoomMode = zoom.mode;
    m_nZoomFactor = zoom.factor;
    ApplyZoom(anchor);
}

void CPHOVUView::OnZoomOut() {
    const POINT scroll = GetScrollPosition();
    const ViewPoint anchor = ViewToPicture({scroll.x, scroll.y});
    const ZoomState zoom = ZoomedOut(GetZoom());
    m_nZoomMode = zoom.mode;
    m_nZoomFactor = zoom.factor;
    ApplyZoom(anchor);
}

void CPHOVUView::OnViewActual() {
    if (IsActualSize(GetZoom()))
        return;
    const POINT scroll = GetScrollPosition();
    const ViewPoint anchor = ViewToPicture({scroll.x, scroll.y});
    m_nZoomMode = ZOOM_ACTUAL.mode;
    m_nZoomFactor = ZOOM_ACTUAL.factor;
    ApplyZoom(anchor);
}

void CPHOVUView::DiscardCache() {
    m_bRebuild = TRUE;
    if (m_dcMem.GetSafeHdc() && m_hOldBitmap)
        m_dcMem.SelectObject(m_hOldBitmap);
    m_hOldBitmap = nullptr;
    m_dcMem.DeleteDC();
    m_bmpCache.DeleteObject();
    m_pCacheBits = nullptr;
    m_nCacheWidth = 0;
    m_nCacheHeight = 0;
}

void CPHOVUView::BuildCache() {
    DiscardCache();
    m_bRebuild = FALSE;
    const CPHOVUDoc* document = GetDocument();
    const uint16_t width = PictureWidth();
    const uint16_t height = PictureHeight();
    if (!document || width == 0 || height == 0)
        return;
    uint32_t* bits = nullptr;
    // Left unbuilt when the platform cannot give the bitmap or its context: nothing shows.
    if (!m_bmpCache.CreateDIBSection32(width, height, &bits))
        return;
    if (!m_dcMem.CreateCompatibleDC(nullptr)) {
        m_bmpCache.DeleteObject();
        return;
    }
    m_hOldBitmap = m_dcMem.SelectObject(&m_bmpCache);
    ::GdiFlush();
    for (uint16_t row = 0; row < height; ++row) {
        const uint32_t* source = document->GetImageRow(row);
        uint32_t* target = bits + static_cast<size_t>(row) * width;
        if (source)
            PictureRowToDib(source, target, width);
    }
    m_pCacheBits = bits;
    m_nCacheWidth = width;
    m_nCacheHeight = height;
}

bool CPHOVUView::EnsureScratch(int32_t width, int32_t height) {
    const size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (needed <= m_nScratchPixels && m_pScratch)
        return true;
    m_pScratch.reset(new (std::nothrow) uint32_t[needed]);
    m_nScratchPixels = m_pScratch ? needed : 0;
    return m_pScratch != nullptr;
}

void CPHOVUView::OnDraw(CDC* dc) {
    if (PictureHeight() == 0)
        return;
    if (m_bRebuild) {
        BuildCache();
        const POINT scroll = GetScrollPosition();
        const ViewPoint anchor = ViewToPicture({scroll.x, scroll.y});
        m_nZoomMode = ZOOM_ACTUAL.mode;
        m_nZoomFactor = ZOOM_ACTUAL.factor;
        ApplyZoom(anchor);
        // The rest of this repaint draws at the new position.
        if (!dc->IsPrinting())
            OnPrepareDC(dc);
    }
    if (!m_pCacheBits)
        return;

    RECT client;
    GetClientRect(&client);
    const POINT scroll = GetScrollPosition();
    const PicturePart part = VisiblePicturePart(
        GetZoom(), {scroll.x, scroll.y}, {client.right, client.bottom},
        static_cast<uint16_t>(m_nCacheWidth), static_cast<uint16_t>(m_nCacheHeight));
    if (part.Empty())
        return;
    const ViewRect rect = ViewRectOfPart(GetZoom(), part);
    if (rect.Width() <= 0 || rect.Height() <= 0 || !EnsureScratch(rect.Width(), rect.Height()))
        return;
    const PixelSurface cache = {m_pCacheBits, m_nCacheWidth, m_nCacheHeight, m_nCacheWidth};
    ScalePictureToView(cache, GetZoom(), rect, m_pScratch.get(), rect.Width());
    dc->BlitPixels(rect.left, rect.top, rect.Width(), rect.Height(), m_pScratch.get(),
                   rect.Width());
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
