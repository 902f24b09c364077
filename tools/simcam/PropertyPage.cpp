// The property page's window: one text control with the camera's state.
#include "PropertyPage.h"

#include "tools/simcam/ModuleState.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamStore.h"

#include <cstring>
#include <string>

namespace {

// Shows the simulated camera's settings and status as text in a child window. Activate registers
// the window class, creates the window with its text control and starts a timer. Each tick builds
// the text again from the shared store, not from the object given to SetObjects. Deactivate
// destroys the window, which also ends the timer. Show and Move need an active page and fail
// otherwise.
constexpr wchar_t PAGE_TITLE[] = L"Simulated camera";
constexpr UINT_PTR REFRESH_TIMER = 1;
constexpr UINT REFRESH_PERIOD_MS = 500;
constexpr LONG PAGE_WIDTH = 260;
constexpr LONG PAGE_HEIGHT = 170;

std::string PageText() {
    SimCamSettings settings;
    uint32_t status = 0;
    {
        // Settings and status are two separate reads, so one lock spans both. Its scope ends
        // before the text is put together, to hold up other processes as briefly as possible.
        CSimCamLock lock;
        LoadSimCamSettings(settings);
        status = ReadDriverStatus();
    }
    return "PC Camera (simulated)\r\n\r\n" + DescribeSimCam(settings, status, "\r\n");
}

void ShowCurrentState(HWND page) {
    const HWND text = GetDlgItem(page, SIMCAM_PAGE_TEXT_ID);
    if (!text)
        return;
    const std::string wanted = PageText();
    // The text has to stay within 1023 characters. A longer one would be cut here, differ from the
    // wanted text on every tick and be written again each time.
    char shown[1024] = {};
    GetWindowTextA(text, shown, sizeof shown);
    // Writing only on a change spares the control a repaint twice a second.
    if (wanted != shown)
        SetWindowTextA(text, wanted.c_str());
}

bool RegisterPageClass(WNDPROC procedure) {
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof existing;
    // Registering the same class twice fails, so a class left by an earlier page counts as
    // success.
    if (GetClassInfoExA(ModuleInstance(), SIMCAM_PAGE_WINDOW_CLASS, &existing))
        return true;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Windows wants a system colour index plus one when it stands in for a brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = SIMCAM_PAGE_WINDOW_CLASS;
    return RegisterClassExA(&windowClass) != 0;
}

} // namespace

CSimCamPropertyPage::~CSimCamPropertyPage() {
    if (m_hWnd)
        DestroyWindow(m_hWnd);
}

const QITAB* CSimCamPropertyPage::InterfaceTable() const {
    static const QITAB table[] = {Row<IPropertyPage>(IID_IPropertyPage), {nullptr, 0}};
    return table;
}

HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::SetPageSite(IPropertyPageSite* site) {
    m_site = CComRef<IPropertyPageSite>::Share(site);
    return S_OK;
}

LRESULT CALLBACK CSimCamPropertyPage::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
    // Needs no page object: the window handle is enough to find the text control, and the state
    // comes from the shared store.
    if (message == WM_TIMER && wParam == REFRESH_TIMER) {
        ShowCurrentState(window);
        return 0;
    }
    if (message == WM_DESTROY)
        KillTimer(window, REFRESH_TIMER);
    return DefWindowProcA(window, message, wParam, lParam);
}

HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (!rect)
        return E_POINTER;
    // A second activation would overwrite the handle of the first window, so Deactivate has to
    // come between.
    if (m_hWnd)
        return E_UNEXPECTED;
    if (!RegisterPageClass(WindowProcedure))
        return HRESULT_FROM_WIN32(GetLastError());
    // Made without WS_VISIBLE, so the page stays hidden until Show is called.
    m_hWnd = CreateWindowExA(WS_EX_CONTROLPARENT, SIMCAM_PAGE_WINDOW_CLASS, "", WS_CHILD,
                             rect->left, rect->top, rect->right - rect->left,
                             rect->bottom - rect->top, parent, nullptr, ModuleInstance(), nullptr);
    if (!m_hWnd)
        return HRESULT_FROM_WIN32(GetLastError());
    // The text sits 8 pixels in from each edge, hence 16 off each dimension: a page 260 wide gets
    // a control 244 wide.
    const HWND text =
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 8,
                        rect->right - rect->left - 16, rect->bottom - rect->top - 16, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(SIMCAM_PAGE_TEXT_ID)),
                        ModuleInstance(), nullptr);
    // The page still counts as active if this control could not be made; the timer's refresh then
    // finds no control and does nothing.
    if (text) {
        SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                     FALSE);
        SetWindowTextA(text, PageText().c_str());
    }
    SetTimer(m_hWnd, REFRESH_TIMER, REFRESH_PERIOD_MS, nullptr);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::Deactivate() {
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info)
        return E_POINTER;
    // Clearing first leaves the description and help file pointers null, which tells the caller
    // there are none.
    std::memset(info, 0, sizeof *info);
    info->cb = sizeof *info;
    // The size is in bytes and includes the terminator: 17 wide characters make 34 bytes. The
    // caller frees the title.
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof PAGE_TITLE));
    if (!info->pszTitle)
        return E_OUTOFMEMORY;
    std::memcpy(info->pszTitle, PAGE_TITLE, sizeof PAGE_TITLE);
    info->size.cx = PAGE_WIDTH;
    info->size.cy = PAGE_HEIGHT;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count > 0 && !objects)
        return E_POINTER;
    m_object = CComRef<IUnknown>::Share(count > 0 ? objects[0] : nullptr);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::Show(UINT command) {
    if (!m_hWnd)
        return E_UNEXPECTED;
    ShowWindow(m_hWnd, static_cast<int>(command));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::Move(LPCRECT rect) {
    if (!rect)
        return E_POINTER;
    if (!m_hWnd)
        return E_UNEXPECTED;
    MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               TRUE);
    return S_OK;
}

// Nothing can be edited, so the page is never dirty and Apply has nothing to do.
HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::IsPageDirty() {
    return S_FALSE;
}
HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::Apply() {
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::Help(LPCOLESTR) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE CSimCamPropertyPage::TranslateAccelerator(MSG*) {
    return S_FALSE;
}
