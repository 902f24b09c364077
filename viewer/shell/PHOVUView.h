// CPHOVUView: the picture at one of nineteen zoom steps in a scrolling view, drawn from its
// cache: the document's picture as it was when the cache was built, its pixels shared.
#pragma once

#include "framework/Gdi.h"
#include "framework/ScrollView.h"
#include "viewer/document/PHOVUDocHost.h"
#include "viewer/document/PixelBuffer.h"
#include "viewer/shell/PHOVUViewGeometry.h"
#include "viewer/shell/PHOVUViewScaler.h"
#include "viewer/shell/ZoomLabel.h"

#include <cstdint>

class CPHOVUDoc;

class CPHOVUView : public CScrollView, public CPHOVUDocHost {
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
    // The picture as shown (turned and mirrored, at 100 %) onto the clipboard: the view's own
    // menu of a right click, or Ctrl+Shift+C.
    void OnPictureCopy();
    void OnContextMenu(POINT screen);

    ViewPoint PictureToView(ViewPoint picture) const;
    ViewPoint ViewToPicture(ViewPoint view) const;
    ViewPoint ClientToPicture(POINT point) const;
    RECT GetPictureRect() const;
    ViewPoint ClampScrollPosition(ViewPoint wanted) const;
    void ApplyZoom(ViewPoint anchor);
    // The same with the anchor kept at `client`, a point of the client area, instead of the
    // top-left corner.
    void ApplyZoomAt(ViewPoint anchor, POINT client);

    // The picture changed: the cache is built again before the next drawing.
    void DiscardCache();
    // What the document asks when its picture changes: the main frame fitted to the picture,
    // and the cache discarded.
    void FitFrameToPicture(uint16_t width, uint16_t height) override;
    void DiscardPictureCache() override;
    // The whole picture at 100 % into the cache: the document's pixels, shared rather than
    // copied, which the document never writes while they are shared (PixelBuffer).
    void BuildCache();
    // A new picture: the cache built and the zoom back at 100 % around the top-left point.
    void TakeNewPicture();

    ZoomState GetZoom() const { return {m_nZoomMode, m_nZoomFactor}; }
    bool HasCache() const { return m_picture.HasPixels(); }
    int GetCacheWidth() const { return m_picture.Width(); }
    int GetCacheHeight() const { return m_picture.Height(); }
    const PixelBuffer& GetCachedPicture() const { return m_picture; }
    // Below 100 %, the picture reduced for the current zoom, kept between repaints.
    const ReducedPicture& GetReducedPicture() const { return m_reduced; }
    // Fewer bytes than its budget for the reduced picture; 0 keeps none.
    void LimitReducedPicture(size_t bytes) { m_reduced.SetLimit(bytes); }
    const CZoomLabel& GetZoomLabel() const { return m_zoomLabel; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The context and the bitmap selected into it hold the visible part scaled for the
    // window, which one blit copies out.
    CDC m_dcMem;
    CBitmap m_bmpCache;
    int32_t m_nZoomMode = ZOOM_MAGNIFY;
    uint16_t m_nZoomFactor = ZOOM_FACTOR_UNSET;
    BOOL m_bRebuild = TRUE;

protected:
    void OnPaint() override;
    void OnDestroy() override;

private:
    // Picture sizes as the view last saw them (the document's, at each drawing).
    uint16_t PictureWidth() const;
    uint16_t PictureHeight() const;
    // m_bmpCache at least width x height, selected into m_dcMem.
    bool EnsureScratch(int32_t width, int32_t height);
    // The zoom changed, the picture point at the window's top-left corner kept there.
    void ZoomAroundTopLeft(ZoomState zoom);
    // The zoom level shown for a moment after a zoom command.
    void ShowZoomLevel();
    // Keys of the keyboard's zoom and of scrolling; false for any other key.
    bool OnKeyDown(UINT key);
    // With Ctrl held: whole notches zoom in (away from the user) or out around the picture
    // point under the mouse.
    void OnZoomWheel(short delta, POINT screenPoint);

    PixelBuffer m_picture;
    ReducedPicture m_reduced;
    uint32_t* m_pScratchBits = nullptr; // m_bmpCache's pixels, rows of m_nScratchWidth
    int32_t m_nScratchWidth = 0;
    int32_t m_nScratchHeight = 0;
    HGDIOBJ m_hOldBitmap = nullptr;
    CZoomLabel m_zoomLabel;
    WheelTravel m_wheelZoom;
};
