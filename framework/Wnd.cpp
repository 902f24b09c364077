// Window objects and the one window procedure that hands messages to them.
#include "Wnd.h"

#include "FrameWnd.h"

#include "Handles.h"
#include "MessageParams.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The object whose window CreateWindowEx is making: its first messages arrive before
// CreateWindowEx has returned the handle.
thread_local CWnd* t_pWindowBeingCreated = nullptr;
thread_local bool t_bCreationReachedWindow = false;

// Where a window keeps its object: looked up on every message, so nowhere that costs a request
// to the window server (as a window property does under Wine).
// - A window of a class that AfxRegisterWndClass made has it in its extra bytes.
// - A window of another class that we subclass (a toolbar, a dialog) has it in a table of this
//   process: such windows are few, and their own extra bytes and user data belong to their
//   class and to the application. What a foreign window keeps there is never read as ours.
constexpr int OBJECT_SLOT = 0;

struct SubclassedWindows {
    CCriticalSection lock;
    std::vector<std::pair<HWND, CWnd*>> entries;
};

// Never destroyed: a window object that outlives the statics may still let go of its window.
SubclassedWindows& Subclassed() {
    static SubclassedWindows* const table = new SubclassedWindows;
    return *table;
}

bool IsOfOurClass(HWND window) {
    return reinterpret_cast<WNDPROC>(::GetClassLongPtrA(window, GCLP_WNDPROC)) == AfxWndProc;
}

CWnd* StoredObject(HWND window) {
    if (IsOfOurClass(window))
        return reinterpret_cast<CWnd*>(::GetWindowLongPtrA(window, OBJECT_SLOT));
    SubclassedWindows& table = Subclassed();
    CCriticalSectionLock held(table.lock);
    for (const auto& entry : table.entries)
        if (entry.first == window)
            return entry.second;
    return nullptr;
}

// A null object forgets the window.
void StoreObject(HWND window, CWnd* object) {
    if (IsOfOurClass(window)) {
        ::SetWindowLongPtrA(window, OBJECT_SLOT, reinterpret_cast<LONG_PTR>(object));
        return;
    }
    SubclassedWindows& table = Subclassed();
    CCriticalSectionLock held(table.lock);
    auto& entries = table.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [window](const std::pair<HWND, CWnd*>& entry) {
                                     return entry.first == window;
                                 }),
                  entries.end());
    if (object)
        entries.emplace_back(window, object);
}

} // namespace

CWnd::~CWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND window = m_hWnd;
        Detach();
        ::DestroyWindow(window);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    if (!window)
        return nullptr;
    // Another process's window of the same program has the same class procedure, and in its
    // extra bytes an address in that process.
    DWORD process = 0;
    if (!::GetWindowThreadProcessId(window, &process) || process != ::GetCurrentProcessId())
        return nullptr;
    return StoredObject(window);
}

void CWnd::Attach(HWND window) {
    m_hWnd = window;
    StoreObject(window, this);
}

void CWnd::Detach() {
    if (!m_hWnd)
        return;
    // A message that comes after this, even one on its way, finds no object.
    StoreObject(m_hWnd, nullptr);
    if (m_pfnSuper) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    m_hWnd = nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA&) {
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menuOrId, void* param) {
    CREATESTRUCTA cs = {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = menuOrId;
    cs.hInstance = ::GetModuleHandleA(nullptr);
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs))
        return FALSE;
    CWnd* const previous = t_pWindowBeingCreated;
    t_pWindowBeingCreated = this;
    t_bCreationReachedWindow = false;
    HWND window = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                    static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                    cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    t_bCreationReachedWindow = t_pWindowBeingCreated == nullptr;
    t_pWindowBeingCreated = previous;
    return window != nullptr;
}

bool CWnd::LastCreationReachedWindow() {
    return t_bCreationReachedWindow;
}

BOOL CWnd::SubclassWindow(HWND window) {
    if (!window || FromHandlePermanent(window))
        return FALSE;
    Attach(window);
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

CString CWnd::GetWindowText() const {
    char buffer[512] = {};
    ::GetWindowTextA(m_hWnd, buffer, sizeof buffer);
    return CString(buffer);
}

CWnd* CWnd::GetParentFrame() const {
    for (HWND window = ::GetParent(m_hWnd); window; window = ::GetParent(window))
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(window)))
            return frame;
    return nullptr;
}

LRESULT CWnd::Default() {
    if (!m_pCurrentMessage)
        return 0;
    return DefWindowProc(m_pCurrentMessage->message, m_pCurrentMessage->wParam,
                         m_pCurrentMessage->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

int CWnd::OnCreate(CREATESTRUCTA*) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<CREATESTRUCTA*>(lParam)) == -1 ? -1 : 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        // The halves are the client's width and height.
        OnSize(static_cast<UINT>(wParam), XFromLParam(lParam), YFromLParam(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* object = StoredObject(window);
    if (!object && t_pWindowBeingCreated) {
        object = t_pWindowBeingCreated;
        t_pWindowBeingCreated = nullptr;
        object->Attach(window);
    }
    if (!object)
        return ::DefWindowProcA(window, message, wParam, lParam);

    MSG current = {window, message, wParam, lParam, 0, {0, 0}};
    const MSG* const outer = object->m_pCurrentMessage;
    object->m_pCurrentMessage = &current;
    const LRESULT result = object->WindowProc(message, wParam, lParam);

    if (message != WM_NCDESTROY) {
        // A handler may have destroyed the window and with it the object (frames and views
        // delete themselves): then there is nothing left to restore.
        if (StoredObject(window) == object)
            object->m_pCurrentMessage = outer;
    } else {
        // A subclassed control had the message through DefWindowProc already.
        object->m_pCurrentMessage = outer;
        object->Detach();
        object->PostNcDestroy();
    }
    return result;
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon,
                                HICON smallIcon) {
    static std::set<std::string> registered;
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon),
                  static_cast<void*>(smallIcon));
    auto found = registered.find(name);
    if (found != registered.end())
        return found->c_str();
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = AfxWndProc;
    windowClass.cbWndExtra = sizeof(CWnd*);
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.lpszClassName = name;
    if (!::RegisterClassExA(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return registered.insert(name).first->c_str();
}
