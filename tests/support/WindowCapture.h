// Reading back what the screen shows: windows' pixels as painted, windows found by their
// caption or process, and the icons of the notification area.
#pragma once

#include "PngFile.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The client area (from the window's own DC) or the whole window with its frame (from the
// screen), as painted.
Screenshot CaptureClient(HWND window);
Screenshot CaptureWindowOnScreen(HWND window);
// A rectangle of the screen, in screen coordinates, as it shows now.
Screenshot CaptureScreenRect(const RECT& rect);
// A bitmap's own pixels, as the screen's format gives them; empty for no bitmap.
Screenshot BitmapPixels(HBITMAP bitmap);
// The clipboard's device-independent bitmap (CF_DIB, 24 or 32 bits, either row order) as
// 0x00RRGGBB pixels with row 0 at the top; empty when the clipboard holds none. `layout`, when
// given, gets how the rows lay in it: bits per pixel and whether the bottom row came first.
struct ClipboardDibLayout {
    int bitsPerPixel = 0;
    bool bottomUp = false;
};
Screenshot ClipboardDibPixels(ClipboardDibLayout* layout = nullptr);
// What a program that asks for a plain bitmap (CF_BITMAP) gets; empty when none.
Screenshot ClipboardBitmapPixels();
// Empties the clipboard; false when it could not be opened.
bool EmptyTheClipboard();

// Whether the window's region holds the point (window coordinates); false without a region.
bool InWindowRegion(HWND window, int x, int y);
// The width of an icon's colour image: the size it was loaded at.
int IconWidth(HICON icon);

// The first visible top-level window of `process` (any process when 0) whose caption is
// `title`; null when none appears within `timeoutMs`. Messages of the calling thread are
// pumped while waiting.
HWND WaitForTopLevelWindow(const std::string& title, DWORD processId, DWORD timeoutMs,
                           const char* className = nullptr);

// Every top-level window of `processId` (any process when 0) whose caption is `title` (any
// caption when null), shown or hidden.
std::vector<HWND> TopLevelWindows(DWORD processId, const char* title = nullptr);

// Pumps this thread's messages until done() holds; false after the timeout.
bool PumpMessagesUntil(DWORD timeoutMs, const std::function<bool()>& done);

// While it lives, runs `script` once on the first visible window of this class and caption,
// from a timer of this thread: a modal dialog answered as a user would. One at a time.
class WindowScript {
public:
    WindowScript(const char* className, const char* title, std::function<void(HWND)> script);
    ~WindowScript();
    WindowScript(const WindowScript&) = delete;
    WindowScript& operator=(const WindowScript&) = delete;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD);

    const char* m_className;
    const char* m_title;
    std::function<void(HWND)> m_script;
    UINT_PTR m_timer;
};

// Whether the notification area holds this icon: the shell modifies only an icon it has.
bool IconShown(HWND window, UINT id);
// Takes the icon away from the notification area, as a shell that restarts has lost it.
void ForgetIcon(HWND window, UINT id);
// The icons the notification area shows now, of every program.
int NotificationAreaIcons();
