// Pixels of windows through BitBlt into a 32-bit DIB section.
#include "WindowCapture.h"

#include "framework/Gdi.h"
#include "framework/Handles.h"

#include <cstring>

namespace {

// The three public captures each pick a device context and a rectangle and leave the copying to
// this function, while the window search polls on its own and supplies the handle to capture. An
// empty rectangle or a failed GDI allocation gives back the default Screenshot.
Screenshot CaptureFrom(HDC source, int x, int y, int width, int height) {
    Screenshot shot;
    if (width <= 0 || height <= 0)
        return shot;
    BITMAPINFO info = TopDownBitmapInfo32(width, height);
    void* bits = nullptr;
    UniqueGdiObject<HBITMAP> bitmap(
        ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDC memory(::CreateCompatibleDC(source));
    if (!bitmap || !memory || !bits)
        return shot;
    {
        // GdiFlush finishes batched drawing before the loop below reads the bitmap's memory
        // directly.
        ScopedSelection selection(memory.Get(), bitmap.Get());
        ::BitBlt(memory.Get(), 0, 0, width, height, source, x, y, SRCCOPY);
        ::GdiFlush();
    }
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * height);
    const uint32_t* pixels = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels need no padding, so one index runs through them all. The mask clears
    // the unused top byte: 0xFF102030 becomes 0x00102030.
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = pixels[i] & 0x00FFFFFFu;
    return shot;
}

struct SearchState {
    const std::string* title;
    DWORD processId;
    const char* className;
    HWND found;
};

// Returning TRUE moves EnumWindows on to the next window; FALSE stops it at the first match.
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
    // The caption must match exactly, case included, and the buffer holds at most 255 characters
    // of it.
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
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    WindowDC dc(window);
    return CaptureFrom(dc.Get(), 0, 0, client.right, client.bottom);
}

Screenshot CaptureWindowOnScreen(HWND window) {
    RECT rect;
    ::GetWindowRect(window, &rect);
    // The screen's DC takes screen coordinates, so whatever covers the window is captured too.
    WindowDC screen(nullptr);
    return CaptureFrom(screen.Get(), rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top);
}

Screenshot CaptureScreenRect(const RECT& rect) {
    WindowDC screen(nullptr);
    return CaptureFrom(screen.Get(), rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top);
}

HWND WaitForTopLevelWindow(const std::string& title, DWORD processId, DWORD timeoutMs,
                           const char* className) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        // Searching before checking the time gives even a zero timeout one look.
        SearchState state = {&title, processId, className, nullptr};
        ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&state));
        if (state.found)
            return state.found;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (::GetTickCount() - start >= timeoutMs)
            return nullptr;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(20);
    }
}
