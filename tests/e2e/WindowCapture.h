// Reading back what a window shows: its pixels as painted, found by its caption.
#pragma once

#include "PngFile.h"

#include <windows.h>

#include <string>

// The client area (from the window's own DC) or the whole window with its frame (from the
// screen), as painted.
Screenshot CaptureClient(HWND window);
Screenshot CaptureWindowOnScreen(HWND window);
// A rectangle of the screen, in screen coordinates, as it shows now.
Screenshot CaptureScreenRect(const RECT& rect);

// The first visible top-level window of `process` (any process when 0) whose caption is
// `title`; null when none appears within `timeoutMs`. Messages of the calling thread are
// pumped while waiting.
HWND WaitForTopLevelWindow(const std::string& title, DWORD processId, DWORD timeoutMs,
                           const char* className = nullptr);
