// Pixels of windows through BitBlt into a 32-bit DIB section.
#include "WindowCapture.h"

#include "framework/Gdi.h"
#include "framework/Handles.h"

#include <shellapi.h>

#include <cstring>
#include <utility>

namespace {

// Turns windows, screen areas, bitmaps and clipboard images into screenshots with the top row
// first and the high byte of each pixel cleared, and finds windows and tray icons. The window and
// screen captures all end in one BitBlt into a 32-bit bitmap whose memory is then copied; the
// bitmap and clipboard readers fill the same structure by their own means. Searches hand a state
// structure to the enumeration callbacks through their LPARAM. Waiting pumps the thread's
// messages, which is also what lets a WindowScript timer fire.
Screenshot CaptureFrom(HDC source, int x, int y, int width, int height) {
    Screenshot shot;
    if (width <= 0 || height <= 0)
        return shot;
    BITMAPINFO info = TopDownBitmapInfo32(width, height);
    void* bits = nullptr;
    UniqueGdiObject<HBITMAP> bitmap(
        ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDC memory(::CreateCompatibleDC(source));
    if (!bitmap.IsValid() || !memory.IsValid() || !bits)
        return shot;
    {
        // The inner block puts the old bitmap back before the pixels are read. GDI may batch its
        // drawing, so without the flush the memory could be read before the copy has reached it.
        ScopedSelection selection(memory.Get(), bitmap.Get());
        ::BitBlt(memory.Get(), 0, 0, width, height, source, x, y, SRCCOPY);
        ::GdiFlush();
    }
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * height);
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so one index runs through the whole image: pixel (x,
    // y) is at y * width + x.
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = pixels[i] & 0x00FFFFFFu;
    return shot;
}

// A processId of 0 and a null className each match anything; the title is always compared.
struct SearchState {
    const std::string* title;
    DWORD processId;
    const char* className;
    HWND found;
};

// Returns TRUE to go on to the next window and FALSE to end the enumeration at the first match.
// The caption is read into 256 bytes, so a title to be found must fit in 255 characters.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    SearchState* state = reinterpret_cast<SearchState*>(parameter);
    if (!::IsWindowVisible(window))
        return TRUE;
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (state->processId && owner != state->processId)
        return TRUE;
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    if (*state->title != text)
        return TRUE;
    if (state->className) {
        char name[256] = {};
        ::GetClassNameA(window, name, sizeof name);
        if (std::strcmp(name, state->className) != 0)
            return TRUE;
    }
    state->found = window;
    return FALSE;
}

} // namespace

Screenshot CaptureClient(HWND window) {
    RECT client;
    ::GetClientRect(window, &client);
    WindowDC dc(window);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    return CaptureFrom(dc.Get(), 0, 0, client.right, client.bottom);
}

Screenshot CaptureWindowOnScreen(HWND window) {
    // A window that has just appeared may not have painted yet (a message box found as soon as
    // it shows): what it still has to paint is painted first, by its own thread.
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rect;
    ::GetWindowRect(window, &rect);
    // The pixels come from the screen, so another window lying over this one is captured with it.
    WindowDC screen(nullptr);
    return CaptureFrom(screen.Get(), rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top);
}

Screenshot CaptureScreenRect(const RECT& rect) {
    WindowDC screen(nullptr);
    // Right and bottom lie just outside the rectangle: left 10 and right 110 give a width of 100.
    return CaptureFrom(screen.Get(), rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top);
}

HWND WaitForTopLevelWindow(const std::string& title, DWORD processId, DWORD timeoutMs,
                           const char* className) {
    HWND found = nullptr;
    PumpMessagesUntil(timeoutMs, [&] {
        // Each round starts with a fresh state, so a window found is one that matched in that very
        // round.
        SearchState state = {&title, processId, className, nullptr};
        ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&state));
        found = state.found;
        return found != nullptr;
    });
    return found;
}

namespace {

struct WindowList {
    DWORD processId;
    const char* title;
    std::vector<HWND> found;
};

// Always goes on, as every match is wanted, and leaves visibility to the caller. Captions are cut
// to 63 characters before the comparison.
BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto* list = reinterpret_cast<WindowList*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    char title[64] = {};
    ::GetWindowTextA(window, title, sizeof title);
    if ((list->processId == 0 || owner == list->processId) &&
        (!list->title || std::strcmp(title, list->title) == 0))
        list->found.push_back(window);
    return TRUE;
}

// Wine shows the notification area without a desktop panel as a window of its own, with one
// child window per icon.
constexpr char WINE_TRAY_CLASS[] = "__winex11_standalone_tray";
constexpr char WINE_TRAY_ICON_CLASS[] = "__winex11_tray_icon";

BOOL CALLBACK CountVisibleIcon(HWND window, LPARAM count) {
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, WINE_TRAY_ICON_CLASS) == 0 && ::IsWindowVisible(window))
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The window and id together name an icon. No flags are set, so a modify request with this record
// changes nothing and only its result tells whether the icon exists.
NOTIFYICONDATAA IconRecord(HWND window, UINT id) {
    NOTIFYICONDATAA icon = {};
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = window;
    icon.uID = id;
    return icon;
}

} // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, const char* title) {
    WindowList list = {processId, title, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&list));
    return list.found;
}

// The condition is tested before the clock, so it is tried once even with a timeout of 0 and once
// more after the last sleep. The unsigned difference stays right when the tick count wraps: from
// 0xFFFFFFF0 to 0x10 is 32 ms.
bool PumpMessagesUntil(DWORD timeoutMs, const std::function<bool()>& done) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start >= timeoutMs)
            return false;
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        ::Sleep(20);
    }
    return true;
}

namespace {

// A timer without a window gives its callback nothing but the timer's id, so the callback finds
// its script here. This is why only one script can live at a time.
WindowScript* g_activeScript = nullptr;

} // namespace

WindowScript::WindowScript(const char* className, const char* title,
                           std::function<void(HWND)> script)
    : m_className(className), m_title(title), m_script(std::move(script)) {
    g_activeScript = this;
    // Without a window the system picks the id itself; it has to be kept for KillTimer and for the
    // check in OnTimer.
    m_timer = ::SetTimer(nullptr, 0, 50, OnTimer);
}

WindowScript::~WindowScript() {
    // Zero once the script has run, as OnTimer has already ended the timer then.
    if (m_timer)
        ::KillTimer(nullptr, m_timer);
    g_activeScript = nullptr;
}

void CALLBACK WindowScript::OnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    WindowScript* script = g_activeScript;
    // Killing a timer does not remove a tick already queued, so a late one from an earlier script
    // is told by its id and dropped.
    if (!script || timer != script->m_timer)
        return;
    const HWND window = ::FindWindowA(script->m_className, script->m_title);
    if (!window || !::IsWindowVisible(window))
        return;
    ::KillTimer(nullptr, timer);
    // The timer is ended before the script is called: a script that pumps messages would otherwise
    // be entered again by the next tick.
    script->m_timer = 0;
    script->m_script(window);
}

bool IconShown(HWND window, UINT id) {
    NOTIFYICONDATAA icon = IconRecord(window, id);
    return ::Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
}

void ForgetIcon(HWND window, UINT id) {
    NOTIFYICONDATAA icon = IconRecord(window, id);
    ::Shell_NotifyIconA(NIM_DELETE, &icon);
}

int NotificationAreaIcons() {
    int count = 0;
    // Without this window, or while it is hidden, the count stays 0.
    const HWND tray = ::FindWindowA(WINE_TRAY_CLASS, nullptr);
    if (tray && ::IsWindowVisible(tray))
        ::EnumChildWindows(tray, CountVisibleIcon, reinterpret_cast<LPARAM>(&count));
    return count;
}

Screenshot BitmapPixels(HBITMAP bitmap) {
    Screenshot shot;
    BITMAP info = {};
    if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info))
        return shot;
    shot.width = info.bmWidth;
    shot.height = info.bmHeight;
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    // GetDIBits converts to the requested 32-bit layout, whatever depth the bitmap itself has.
    BITMAPINFO request = TopDownBitmapInfo32(shot.width, shot.height);
    const WindowDC screen(nullptr);
    ::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(shot.height), shot.pixels.data(),
                &request, DIB_RGB_COLORS);
    for (uint32_t& pixel : shot.pixels)
        pixel &= 0xFFFFFF;
    return shot;
}

namespace {

// The clipboard for a moment: another program may hold it just then.
bool OpenClipboardSoon() {
    // Fifty tries with 20 ms between them give the other program about a second.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::OpenClipboard(nullptr))
            return true;
        ::Sleep(20);
    }
    return false;
}

} // namespace

Screenshot ClipboardDibPixels(ClipboardDibLayout* layout) {
    Screenshot shot;
    if (!OpenClipboardSoon())
        return shot;
    // The handle stays the clipboard's: it is locked and unlocked but not freed, and the pixels
    // are copied out before the clipboard is closed.
    HANDLE data = ::GetClipboardData(CF_DIB);
    const void* bytes = data ? ::GlobalLock(data) : nullptr;
    const SIZE_T size = data ? ::GlobalSize(data) : 0;
    if (bytes && size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes, sizeof header);
        const int bits = header.biBitCount;
        const int width = header.biWidth;
        const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 15 bytes, and (15 +
        // 3) / 4 * 4 gives 16.
        const size_t rowBytes = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
        // With BI_BITFIELDS three 4-byte colour masks follow a plain header: 40 + 12 puts the
        // pixels at byte 52 when there is no colour table.
        const size_t masks = header.biCompression == BI_BITFIELDS ? 12 : 0;
        const size_t offset = header.biSize + masks + header.biClrUsed * 4;
        // The rows must lie wholly within the block before any is read; otherwise the shot stays
        // empty and the layout untouched.
        if ((bits == 24 || bits == 32) && width > 0 && offset + rowBytes * height <= size) {
            if (layout)
                *layout = {bits, header.biHeight > 0};
            shot.width = width;
            shot.height = height;
            shot.pixels.resize(static_cast<size_t>(width) * height);
            const uint8_t* rows = static_cast<const uint8_t*>(bytes) + offset;
            for (int y = 0; y < height; ++y) {
                // A positive height means the bottom row is stored first: of 2 rows, row 0 of the
                // shot is then stored row 1.
                const int stored = header.biHeight > 0 ? height - 1 - y : y;
                const uint8_t* p = rows + static_cast<size_t>(stored) * rowBytes;
                // Each pixel is stored blue, green, red; a fourth byte, at 32 bits, is skipped.
                for (int x = 0; x < width; ++x, p += bits / 8)
                    shot.pixels[static_cast<size_t>(y) * width + x] =
                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            }
        }
    }
    if (bytes)
        ::GlobalUnlock(data);
    ::CloseClipboard();
    return shot;
}

// Windows makes a CF_BITMAP from a DIB on request, so this can give an image when only a DIB was
// put there.
Screenshot ClipboardBitmapPixels() {
    Screenshot shot;
    if (!OpenClipboardSoon())
        return shot;
    // The clipboard's own: neither freed nor kept.
    shot = BitmapPixels(static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP)));
    ::CloseClipboard();
    return shot;
}

bool EmptyTheClipboard() {
    if (!OpenClipboardSoon())
        return false;
    const bool emptied = ::EmptyClipboard() != FALSE;
    ::CloseClipboard();
    return emptied;
}

bool InWindowRegion(HWND window, int x, int y) {
    // GetWindowRgn copies into a region that must already exist, hence the empty one.
    UniqueGdiObject<HRGN> region(::CreateRectRgn(0, 0, 0, 0));
    if (::GetWindowRgn(window, region.Get()) == ERROR)
        return false;
    return ::PtInRegion(region.Get(), x, y) != FALSE;
}

int IconWidth(HICON icon) {
    ICONINFO info = {};
    if (!icon || !::GetIconInfo(icon, &info))
        return 0;
    // GetIconInfo makes two bitmaps that the caller must delete. An icon without a colour image
    // leaves this structure zeroed, and the width is 0.
    BITMAP bitmap = {};
    ::GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}
