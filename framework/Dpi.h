// The dots per inch of the screen a window shows on, and the system's sizes there, on every
// Windows: those before per-monitor densities give the system's one for every window.
#pragma once

#include "framework/DpiScale.h"

#include <windows.h>

// The density every window of the process was laid out for when it started.
UINT SystemDpi();
// The density of the screen `window` shows on (the system's before per-monitor densities).
UINT DpiOfWindow(HWND window);
// GetSystemMetrics' `index` at `dpi`.
int SystemMetricForDpi(int index, UINT dpi);
// AdjustWindowRectEx at `dpi`: `rect` grows from a client to the window around it, its menu
// bar on one line.
void AdjustWindowRectForDpi(RECT* rect, DWORD style, bool menu, DWORD exStyle, UINT dpi);

// A copy of `bitmap` with each pixel a factor x factor square, in the screen's format; null
// when it cannot be made. A factor of 1 copies.
HBITMAP EnlargeBitmap(HBITMAP bitmap, UINT factor);
