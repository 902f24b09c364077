// CPHOVUView: the picture at one of nineteen zoom steps in a scrolling view, drawn from a
// cache of the whole picture at 100 %.
#pragma once

#include "framework/Gdi.h"
#include "framework/ScrollView.h"
#include "viewer/shell/PictureScaler.h"
#include "viewer/shell/ViewGeometry.h"

#include <cstdint>
#include <memory>

class CPHOVUDoc;

class CPHOVUView : public CScrollView {
public:
    CPHOVUView() = default;
    ~CPHOVUView() override;

    static const CRuntimeClass classCPHOVUView;
    const CRuntimeClass* GetRuntimeClass() const override;
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

    CPHOVUDoc* GetDocument() const;

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;

    void OnZoomIn();
    void OnZoomOut();
    void OnViewActual();

    ViewPoint PictureToView(ViewPoint picture) const;
    ViewPoint ViewToPicture(ViewPoint view) const;
    ViewPoint ClientToPicture(POINT point) const;
    RECT GetPictureRect() const;
    ViewPoint ClampScrollPosition(ViewPoint wanted) const;
    void ApplyZoom(ViewPoint anchor);

    // The picture changed: the cache is built again before the next drawing.
    void DiscardCache();
    // The whole picture at 100 % into the cache, row by row.
    void BuildCache();

    ZoomState GetZoom() const { return {m_nZoomMode, m_nZoomFactor}; }
    bool HasCache() const { return m_pCacheBits != nullptr; }
    int GetCacheWidth() const { return m_nCacheWidth; }
    int GetCacheHeight() const { return m_nCacheHeight; }

    CDC m_dcMem;
    CBitmap m_bmpCache;
    int32_t m_nZoomMode = ZOOM_MAGNIFY;
    uint16_t m_nZoomFactor = ZOOM_FACTOR_UNSET;
    BOOL m_bRebuild = TRUE;

private:
    // Picture sizes as the view last saw them (the document's, at each drawing).
    uint16_t PictureWidth() const;
    uint16_t PictureHeight() const;
    bool EnsureScratch(int32_t width, int32_t height);

    uint32_t* m_pCacheBits = nullptr; // the DIB section's pixels, rows of m_nCacheWidth
    int32_t m_nCacheWidth = 0;
    int32_t m_nCacheHeight = 0;
    HGDIOBJ m_hOldBitmap = nullptr;
    std::unique_ptr<uint32_t[]> m_pScratch; // the visible part, scaled
    size_t m_nScratchPixels = 0;
};
