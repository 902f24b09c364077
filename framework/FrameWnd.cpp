// Frames: creation from a resource id, layout of bars and view, command routing, titles.
#include "FrameWnd.h"

#include "DocTemplate.h"
#include "Document.h"
#include "Dpi.h"
#include "FrameWndGeometry.h"
#include "FrameworkIds.h"
#include "ToolBar.h"
#include "View.h"
#include "WinApp.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Runs a top-level frame window from its creation to its own deletion. LoadFrame makes the window,
// OnCreate adds the first view during that call, and InitialUpdateFrame then fills, lays out,
// shows and titles it. Bars that dock or float join one shared list, from which the layout, the
// least size and the command updates all work. Commands and questions about their state take the
// same path through RouteCommand, told apart by a null or non-null CCmdUI. PostNcDestroy deletes
// the object, so a frame must be made with new.
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA&) {
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDResource = resourceId;
    // A bit of the framework's own, kept for OnUpdateFrameTitle. CreateEx gets the style without
    // it, so that the window does not take it for one of its own bits.
    m_dwFrameStyle = style & FWS_ADDTOTITLE;
    HINSTANCE instance = AfxGetInstanceHandle();

    CString fullTitle;
    fullTitle.LoadString(resourceId);
    m_strTitle = DocStringField(fullTitle.Str(), DocStringIndex::windowTitle).c_str();

    HICON icon = ::LoadIconA(instance, MAKEINTRESOURCEA(resourceId));
    HICON smallIcon = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(resourceId),
                                                      IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                      ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    const char* className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                                nullptr, icon, smallIcon);
    if (!className)
        return FALSE;
    m_hMenuDefault = ::LoadMenuA(instance, MAKEINTRESOURCEA(resourceId));
    m_accelerators.Reset(::LoadAcceleratorsA(instance, MAKEINTRESOURCEA(resourceId)));

    // The owner is a local, not a member: after a failed creation this object may be gone, and the
    // menu must still be released or let go without touching it.
    UniqueMenu menu(m_hMenuDefault);
    if (!CreateEx(0, className, m_strTitle, style & ~FWS_ADDTOTITLE, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, menu.Get(),
                  context)) {
        // A window that was made and then refused took its menu and this object with it.
        if (LastCreationReachedWindow())
            menu.Detach();
        return FALSE;
    }
    // The window's now.
    menu.Detach();
    return TRUE;
}

// A -1 from here makes the system destroy the new window, so a failed default handling or a failed
// client makes LoadFrame return FALSE.
int CFrameWnd::OnCreate(CREATESTRUCTA* cs) {
    if (Default() == -1)
        return -1;
    CCreateContext* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (!OnCreateClient(cs, context))
        return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCTA*, CCreateContext* context) {
    if (!context || !context->m_pNewViewClass)
        return TRUE;
    return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
}

// The class makes an object that must turn out to be a CView; anything else is deleted. The view
// becomes active only once its window exists, so a failure leaves m_pActiveView as it was.
CView* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    CObject* object = context->m_pNewViewClass->CreateObject();
    CView* view = dynamic_cast<CView*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    if (!view->Create(this, id, context)) {
        // The same ownership rule as in LoadFrame: a window that was made and then refused has
        // already taken its object along, and deleting it again would corrupt the heap.
        if (!LastCreationReachedWindow())
            delete view;
        return nullptr;
    }
    m_pActiveView = view;
    return view;
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

// Each bar cuts its strip off `area` and the view gets the rest. In an 800 x 600 client a top bar
// 30 high leaves top = 30, a left bar 40 wide then sits at (0, 30) with height 570, and the view
// gets 760 x 570 at (40, 30). Bars on one side follow list order.
void CFrameWnd::RecalcLayout() {
    if (!m_hWnd)
        return;
    RECT area;
    GetClientRect(&area);
    // Top and bottom bars take the whole width; left and right bars what is left between.
    static const DWORD order[] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT,
                                  CBRS_ALIGN_RIGHT};
    for (DWORD side : order) {
        for (CToolBar* bar : m_listControlBars) {
            if (bar->m_nDockSide != side || !bar->m_bVisible || !bar->m_hWnd)
                continue;
            const SIZE size =
                bar->CalcFixedLayout(side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_BOTTOM);
            RECT place = area;
            switch (side) {
            case CBRS_ALIGN_TOP:
                // Clipped to what is left, so in a small frame a bar shrinks, down to nothing,
                // rather than cover those placed before it.
                place.bottom = std::min(area.bottom, area.top + size.cy);
                area.top = place.bottom;
                break;
            case CBRS_ALIGN_BOTTOM:
                place.top = std::max(area.top, area.bottom - size.cy);
                area.bottom = place.top;
                break;
            case CBRS_ALIGN_LEFT:
                place.right = std::min(area.right, area.left + size.cx);
                area.left = place.right;
                break;
            default:
                place.left = std::max(area.left, area.right - size.cx);
                area.right = place.left;
                break;
            }
            ::SetWindowPos(bar->m_hWnd, nullptr, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::SetWindowPos(pane, nullptr, area.left, area.top, std::max(0L, area.right - area.left),
                       std::max(0L, area.bottom - area.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

// A view that CreateView made active is kept; otherwise the document's first one is taken. The
// view is updated and placed before the frame shows. The title is set even if the frame stays
// hidden.
void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
    if (!m_pActiveView && document) {
        POSITION position = document->GetFirstViewPosition();
        m_pActiveView = document->GetNextView(position);
    }
    if (m_pActiveView)
        m_pActiveView->OnInitialUpdate();
    RecalcLayout();
    if (makeVisible)
        ActivateFrame();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int showCommand) {
    if (m_bFirstShowHeld)
        return;
    CWinApp* app = AfxGetApp();
    // The application's stored show command counts once, for the main window, and is spent by
    // setting it to -1. An explicit showCommand leaves it for a later call.
    if (showCommand == -1 && app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
        showCommand = app->m_nCmdShow;
        app->m_nCmdShow = -1;
    }
    if (showCommand == -1 || showCommand == SW_SHOWDEFAULT)
        showCommand = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
    ShowWindow(showCommand);
    ::BringWindowToTop(m_hWnd);
}

void CFrameWnd::ShowHeldBack() {
    if (!m_bFirstShowHeld)
        return;
    // Cleared first, since ActivateFrame returns at once while the flag is set.
    m_bFirstShowHeld = false;
    ActivateFrame();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!m_hWnd || !addToTitle || !(m_dwFrameStyle & FWS_ADDTOTITLE))
        return;
    CDocument* document = GetActiveDocument();
    const std::string title = FrameTitleForDocument(
        document ? document->GetTitle().Str() : std::string(), m_strTitle.Str());
    // Setting a caption redraws it, so an unchanged title is left alone.
    if (GetWindowText().Str() != title)
        SetWindowText(title.c_str());
}

void CFrameWnd::EnableDocking(DWORD dockStyle) {
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
}

// A side that the bar and the frame do not both allow, or 0, falls back to the first shared one in
// the order top, bottom, left, right: a bar for left and right only, asked to go on top, goes
// left. With no shared side the bar stays as it was.
void CFrameWnd::DockControlBar(CToolBar* bar, DWORD side) {
    if (!bar || !bar->m_hWnd)
        return;
    const DWORD allowed = bar->m_dwDockStyle & m_dwDockStyle;
    if (!(side & allowed)) {
        side = 0;
        for (DWORD candidate :
             {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
            if (allowed & candidate) {
                side = candidate;
                break;
            }
        if (!side)
            return;
    }
    // A bar may be listed only once: a second entry would give it two strips in RecalcLayout and
    // count its size twice in LeastSizeForBars.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) ==
        m_listControlBars.end())
        m_listControlBars.push_back(bar);
    bar->DockIn(this, side);
    RecalcLayout();
    GrowToShowBars();
}

// A floating bar stays in the list, so that the command updates, the show command and WM_DESTROY
// still reach it. The new layout closes the gap it left.
void CFrameWnd::FloatControlBar(CToolBar* bar, POINT screenPoint) {
    if (!bar || !bar->m_hWnd)
        return;
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) ==
        m_listControlBars.end())
        m_listControlBars.push_back(bar);
    bar->FloatAt(this, screenPoint);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CToolBar* bar, BOOL show) {
    if (!bar)
        return;
    bar->SetVisible(show != FALSE);
    RecalcLayout();
    GrowToShowBars();
}

// Turns the room the bars need into a window size. A top bar of 300 x 30 and a left bar of 40 x
// 200 need a client of max(300, 40) x (30 + 200) = 300 x 230, to which menu, caption and borders
// are added.
SIZE CFrameWnd::LeastSizeForBars() {
    std::vector<DockedBarSize> bars;
    for (CToolBar* bar : m_listControlBars) {
        if (!bar->m_hWnd || !bar->m_bVisible || bar->IsFloating())
            continue;
        const bool across =
            bar->m_nDockSide == CBRS_ALIGN_TOP || bar->m_nDockSide == CBRS_ALIGN_BOTTOM;
        const SIZE size = bar->CalcFixedLayout(across);
        bars.push_back({size.cx, size.cy, across});
    }
    if (bars.empty() || !m_hWnd)
        return {0, 0};
    DockExtent client = LeastClientForBars(bars);
    // The window's size below is for a menu bar on one line: a narrower frame would wrap it
    // and push the bars down out of the window.
    if (HMENU menu = ::GetMenu(m_hWnd)) {
        LONG menuWidth = 0;
        for (int item = 0; item < ::GetMenuItemCount(menu); ++item) {
            RECT rect;
            if (::GetMenuItemRect(m_hWnd, menu, static_cast<UINT>(item), &rect))
                menuWidth += rect.right - rect.left;
        }
        client.cx = std::max(client.cx, static_cast<int32_t>(menuWidth));
    }
    RECT least = {0, 0, client.cx, client.cy};
    AdjustWindowRectForDpi(&least, static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)),
                           ::GetMenu(m_hWnd) != nullptr,
                           static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)),
                           DpiOfWindow(m_hWnd));
    // The borders as they are, should the system draw them wider than it says.
    RECT window, inside;
    GetWindowRect(&window);
    GetClientRect(&inside);
    // inside.left is 0, so the window's width less inside.right is what the borders really take.
    // For a needed client of 300, a window 820 wide around a client of 800 gives 320, which wins
    // over a computed 316.
    const LONG across =
        std::max(least.right - least.left, client.cx + (window.right - window.left) - inside.right);
    return {across, least.bottom - least.top};
}

// Width and height grow separately and do not shrink: a 200 x 300 window with a least size of 320
// x 250 becomes 320 x 300. A minimized or maximized frame keeps the size of that state.
void CFrameWnd::GrowToShowBars() {
    // A frame held back has no size yet: it gets one before it shows.
    if (!m_hWnd || m_bFirstShowHeld || ::IsIconic(m_hWnd) || ::IsZoomed(m_hWnd))
        return;
    const SIZE least = LeastSizeForBars();
    RECT window;
    GetWindowRect(&window);
    const LONG width = std::max(window.right - window.left, least.cx);
    const LONG height = std::max(window.bottom - window.top, least.cy);
    if (width != window.right - window.left || height != window.bottom - window.top)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CFrameWnd::IsControlBarVisible(const CToolBar* bar) const {
    return bar && bar->m_bVisible;
}

// Takes the nearest allowed edge, in screen coordinates. With the client's top left at (100, 100),
// the point (110, 105) is 5 from the top and 10 from the left, so the bar docks on top.
DWORD CFrameWnd::DockSideAt(const CToolBar* bar, POINT screenPoint) const {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Within this distance of a side of the client, inside or just outside it, a bar docks.
    const LONG reach = 24;
    RECT outer = client;
    ::InflateRect(&outer, reach, reach);
    if (!::PtInRect(&outer, screenPoint))
        return 0;
    const DWORD allowed = bar->m_dwDockStyle & m_dwDockStyle;
    struct Candidate {
        DWORD side;
        LONG distance;
    };
    const Candidate candidates[] = {
        {CBRS_ALIGN_TOP, std::labs(screenPoint.y - client.top)},
        {CBRS_ALIGN_BOTTOM, std::labs(screenPoint.y - client.bottom)},
        {CBRS_ALIGN_LEFT, std::labs(screenPoint.x - client.left)},
        {CBRS_ALIGN_RIGHT, std::labs(screenPoint.x - client.right)},
    };
    DWORD best = 0;
    // One more than the reach, so that a distance of 24 still counts and 25 does not. On a tie the
    // strict comparison keeps the earlier candidate, such as top before left.
    LONG bestDistance = reach + 1;
    for (const Candidate& candidate : candidates)
        if ((allowed & candidate.side) && candidate.distance < bestDistance) {
            best = candidate.side;
            bestDistance = candidate.distance;
        }
    return best;
}

// Both base ids are 59392 (0xE800), so ID_VIEW_TOOLBAR finds the bar whose child window id is
// AFX_IDW_TOOLBAR.
CToolBar* CFrameWnd::ToolBarOfCommand(UINT id) const {
    for (CToolBar* bar : m_listControlBars)
        if (static_cast<UINT>(::GetDlgCtrlID(bar->m_hWnd)) ==
            id - ID_VIEW_TOOLBAR + AFX_IDW_TOOLBAR)
            return bar;
    return nullptr;
}

void CFrameWnd::OnBarCheck(UINT id) {
    if (CToolBar* bar = ToolBarOfCommand(id))
        ShowControlBar(bar, !IsControlBarVisible(bar));
}

// Without such a bar the answer is FALSE, so the route goes on to the application, and a menu item
// that gets no answer there is grayed.
BOOL CFrameWnd::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (id == ID_VIEW_TOOLBAR) {
        CToolBar* bar = ToolBarOfCommand(id);
        if (!bar)
            return FALSE;
        if (pCmdUI) {
            pCmdUI->Enable(TRUE);
            pCmdUI->SetCheck(IsControlBarVisible(bar) ? 1 : 0);
        } else {
            OnBarCheck(id);
        }
        return TRUE;
    }
    return CWnd::OnCmdMsg(id, pCmdUI);
}

BOOL CFrameWnd::RouteCommand(UINT id, CCmdUI* pCmdUI) {
    if (m_pActiveView && m_pActiveView->OnCmdMsg(id, pCmdUI))
        return TRUE;
    if (OnCmdMsg(id, pCmdUI))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, pCmdUI);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (!m_accelerators.IsValid() || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    // The root owner is found through owners as well as parents, so keys pressed in a floating
    // bar's window count too. The frame is also tested by itself, since its own root owner is
    // another window if it has an owner.
    HWND root = ::GetAncestor(msg->hwnd, GA_ROOTOWNER);
    if (msg->hwnd != m_hWnd && root != m_hWnd)
        return FALSE;
    return ::TranslateAcceleratorA(m_hWnd, m_accelerators.Get(), msg) != 0;
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    for (CToolBar* bar : m_listControlBars)
        bar->OnUpdateCmdUI(this);
}

void CFrameWnd::OnInitMenuPopup(HMENU menu) {
    const int count = ::GetMenuItemCount(menu);
    for (int index = 0; index < count; ++index) {
        const UINT id = ::GetMenuItemID(menu, index);
        // A separator has id 0 and an item that opens a submenu has -1; neither is a command to
        // ask about.
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        CCmdUI state(id);
        RouteCommand(id, &state);
        // Commands that nothing handles cannot be chosen.
        const BOOL enabled = state.m_bAnswered && state.m_bEnabled;
        ::EnableMenuItem(menu, static_cast<UINT>(index),
                         MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
        ::CheckMenuItem(menu, static_cast<UINT>(index),
                        MF_BYPOSITION | (state.m_nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
}

LRESULT CFrameWnd::OnToolTipText(NMHDR* header) {
    UINT id = static_cast<UINT>(header->idFrom);
    if (header->code == TTN_GETDISPINFOA) {
        NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        if (info->uFlags & TTF_IDISHWND)
            id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
        const std::string text = CommandTooltip(AnsiFromWide(LoadWideString(id).c_str()));
        std::strncpy(info->szText, text.c_str(), sizeof info->szText - 1);
        info->szText[sizeof info->szText - 1] = '\0';
        info->lpszText = info->szText;
        info->hinst = nullptr;
    } else {
        NMTTDISPINFOW* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        if (info->uFlags & TTF_IDISHWND)
            id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
        const std::wstring full = LoadWideString(id);
        const size_t newline = full.find(L'\n');
        std::wstring text;
        // The tip lies between the first and second newline. In "ab\ncd\nef" these are at 2 and 5,
        // giving 5 - 2 - 1 = 2 characters, "cd". Without a second newline npos makes the count
        // huge, and substr stops at the end of the string.
        if (newline != std::wstring::npos)
            text = full.substr(newline + 1, full.find(L'\n', newline + 1) - newline - 1);
        wcsncpy(info->szText, text.c_str(), sizeof info->szText / sizeof(wchar_t) - 1);
        info->szText[sizeof info->szText / sizeof(wchar_t) - 1] = L'\0';
        info->lpszText = info->szText;
        info->hinst = nullptr;
    }
    return 0;
}

void CFrameWnd::OnClose() {
    if (CDocument* document = GetActiveDocument())
        document->OnCloseDocument(); // destroys this frame with the document's views
    else
        DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
    delete this;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Menus (0), accelerators (1) and toolbar buttons (BN_CLICKED) carry commands.
        if (HIWORD(wParam) == 0 || HIWORD(wParam) == 1) {
            RouteCommand(LOWORD(wParam), nullptr);
            return 0;
        }
        break;
    case WM_INITMENUPOPUP:
        // A nonzero high word marks the window menu, whose items do not take the command route.
        if (!HIWORD(lParam))
            OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TTN_GETDISPINFOA || header->code == TTN_GETDISPINFOW)
            return OnToolTipText(header);
        break;
    }
    case WM_SIZE:
        RecalcLayout();
        return 0;
    case WM_GETMINMAXINFO: {
        // The base goes first, so that its minimum is already in `limits` and the bars can only
        // raise it.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const SIZE least = LeastSizeForBars();
        limits->ptMinTrackSize.x = std::max(limits->ptMinTrackSize.x, least.cx);
        limits->ptMinTrackSize.y = std::max(limits->ptMinTrackSize.y, least.cy);
        return result;
    }
    case WM_SETFOCUS:
        if (m_pActiveView && m_pActiveView->m_hWnd)
            ::SetFocus(m_pActiveView->m_hWnd);
        return 0;
    case WM_ERASEBKGND:
        // The view and the bars cover the client.
        return 1;
    case WM_CLOSE:
        // Inside a box's loop the code that showed the box still works on the document.
        if (CModalMoment::InProgress()) {
            CModalMoment::CloseAfterwards(m_hWnd);
            return 0;
        }
        OnClose();
        return 0;
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its children are destroyed, so the pointers to the view
        // and the bars are dropped while those still exist.
        m_pActiveView = nullptr;
        for (CToolBar* bar : m_listControlBars)
            bar->OnFrameDestroyed();
        m_listControlBars.clear();
        break;
    case WM_NCDESTROY: {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this) {
            // Cleared before the frame is deleted, so that the application keeps no dangling
            // pointer.
            app->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
