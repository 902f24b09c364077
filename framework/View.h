// CView: a frame's client window that shows a document, draws it and prints it.
#pragma once

#include "Gdi.h"
#include "Wnd.h"

#include <commdlg.h>

class CDocument;
struct CCreateContext;

// What a print job needs between its steps.
struct CPrintInfo {
    PRINTDLGA m_pd = {};
    UINT m_nCurPage = 1;
    BOOL m_bContinuePrinting = TRUE;
    RECT m_rectDraw = {};
};

class CView : public CWnd {
public:
    CView() = default;
    ~CView() override;

    BOOL Create(CWnd* parent, UINT id, CCreateContext* context);
    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    // The framework's default: repaint all.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);

    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    // The print dialog; false when the user cancels it.
    BOOL DoPreparePrinting(CPrintInfo* info);
    void OnFilePrint();

    // The view's own commands, then its document's.
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CDocument* m_pDocument = nullptr;

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    void PostNcDestroy() override;
};
