// Views: creation inside a frame, painting through OnDraw, printing one page.
#include "View.h"

#include "DocTemplate.h"
#include "Document.h"
#include "DynamicCalls.h"
#include "FrameworkIds.h"
#include "Handles.h"
#include "WinApp.h"

#include <commdlg.h>

// Counterpart of the AddView call in OnCreate; a view without a document has nothing to undo.
CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
    // Create passes no class name, so this default applies unless a derived class has filled one
    // in first. The + 1 is how Windows tells a system colour number from a brush handle.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                           ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return cs.lpszClass != nullptr;
}

BOOL CView::Create(CWnd* parent, UINT id, CCreateContext* context) {
    // The window starts with no size and shows nothing until it is given one. The context travels
    // as the creation parameter and is read back in OnCreate.
    return CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                    parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), context);
}

int CView::OnCreate(CREATESTRUCTA* cs) {
    // Returning -1 makes the window's creation fail, and the document has not yet been told of the
    // view.
    if (Default() == -1)
        return -1;
    CCreateContext* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::PostNcDestroy() {
    // The view frees itself once its window is gone, so it must be made with new and not touched
    // afterwards.
    delete this;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

void CView::OnPaint() {
    // Preparing comes before drawing, as it does in OnFilePrint, but here without print info.
    CPaintDC dc(m_hWnd);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* dc, CPrintInfo*) {
    OnDraw(dc);
}

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    PRINTDLGA& pd = info->m_pd;
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = ::GetAncestor(m_hWnd, GA_ROOT);
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
    pd.nFromPage = pd.nToPage = pd.nMinPage = pd.nMaxPage = 1;
    pd.nCopies = 1;
    const auto printDialog = Comdlg32().PrintDlgA;
    if (!printDialog || !printDialog(&pd))
        return FALSE;
    return pd.hDC != nullptr;
}

void CView::OnFilePrint() {
    // The print dialog, and whatever the printer's driver asks while the page is made.
    CModalMoment moment;
    CPrintInfo info;
    const BOOL prepared = OnPreparePrinting(&info);
    // The dialog's device settings are ours to free whatever happens next.
    struct DialogMemory {
        PRINTDLGA& pd;
        ~DialogMemory() {
            UniqueGlobalMemory(pd.hDevMode).Reset();
            UniqueGlobalMemory(pd.hDevNames).Reset();
        }
    } memory{info.m_pd};
    if (!prepared)
        return;
    CDC printer;
    printer.Attach(info.m_pd.hDC);
    printer.m_bPrinting = TRUE;
    CString title;
    if (m_pDocument)
        title = m_pDocument->GetTitle();
    DOCINFOA document = {};
    document.cbSize = sizeof document;
    document.lpszDocName = title;
    if (::StartDocA(printer, &document) <= 0)
        return;
    OnBeginPrinting(&printer, &info);
    if (::StartPage(printer) > 0) {
        info.m_rectDraw = {0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES)};
        OnPrepareDC(&printer, &info);
        OnPrint(&printer, &info);
        ::EndPage(printer);
        ::EndDoc(printer);
    } else {
        ::AbortDoc(printer);
    }
    OnEndPrinting(&printer, &info);
}

BOOL CView::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (CWnd::OnCmdMsg(id, pCmdUI))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, pCmdUI);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEACTIVATE: {
        // A click into the view gives it the keyboard (and so the wheel).
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        // Other answers, such as MA_NOACTIVATE, leave the focus where it is.
        if (result == MA_ACTIVATE || result == MA_ACTIVATEANDEAT)
            ::SetFocus(m_hWnd);
        return result;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
