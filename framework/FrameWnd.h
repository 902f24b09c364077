// CFrameWnd: a top-level frame with menu, accelerators and icon from one resource id, the
// view as its client, control bars docked on its sides or floating, and the command route
// view -> document -> frame -> application.
#pragma once

#include "Handles.h"
#include "String.h"
#include "Wnd.h"

#include <vector>

class CDocument;
class CToolBar;
class CView;
struct CCreateContext;

class CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* view) { m_pActiveView = view; }
    CDocument* GetActiveDocument() const;

    // Places the docked bars along the sides and the view in what is left.
    virtual void RecalcLayout();
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    virtual void ActivateFrame(int showCommand = -1);
    // A frame with nothing to show yet may hold back its first showing: activations leave it
    // hidden until it is let go, to be shown by the next activation, or shown at once.
    void HoldFirstShow() { m_bFirstShowHeld = true; }
    void LetFirstShowGo() { m_bFirstShowHeld = false; }
    void ShowHeldBack();
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

    // Docking: the sides (CBRS_ALIGN_*) bars may dock on.
    void EnableDocking(DWORD dockStyle);
    // Docks on `side` (one CBRS_ALIGN_* bit), or on the first side the bar allows.
    void DockControlBar(CToolBar* bar, DWORD side = 0);
    // Floats the bar in its own small window whose top-left is `screenPoint`.
    void FloatControlBar(CToolBar* bar, POINT screenPoint);
    void ShowControlBar(CToolBar* bar, BOOL show);
    BOOL IsControlBarVisible(const CToolBar* bar) const;
    // Where a bar dragged to `screenPoint` goes: a side of the client near the point, or
    // floating (0).
    DWORD DockSideAt(const CToolBar* bar, POINT screenPoint) const;
    // The smallest window that shows every docked, visible bar whole ({0, 0} with none): the
    // user's sizing stops there, and a bar docked or shown in a smaller frame makes it grow.
    SIZE LeastSizeForBars();

    // The route of a command or of a question about its state.
    BOOL RouteCommand(UINT id, CCmdUI* pCmdUI);
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;
    virtual BOOL PreTranslateMessage(MSG* msg);
    void OnIdleUpdateCmdUI();
    void OnBarCheck(UINT id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UniqueAcceleratorTable m_accelerators;
    CString m_strTitle;
    DWORD m_dwFrameStyle = 0;
    DWORD m_dwDockStyle = 0;
    std::vector<CToolBar*> m_listControlBars; // not owned

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    virtual BOOL OnCreateClient(CREATESTRUCTA* cs, CCreateContext* context);
    CView* CreateView(CCreateContext* context, UINT id);
    virtual void OnClose();
    void PostNcDestroy() override;

private:
    void OnInitMenuPopup(HMENU menu);
    LRESULT OnToolTipText(NMHDR* header);
    CToolBar* ToolBarOfCommand(UINT id) const;
    void GrowToShowBars();

    CView* m_pActiveView = nullptr;
    HMENU m_hMenuDefault = nullptr;
    UINT m_nIDResource = 0;
    bool m_bFirstShowHeld = false;
};
