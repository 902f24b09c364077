// Densities from the newest calls the system has, and the system's density before them.
#include "Dpi.h"

#include "framework/DynamicCalls.h"
#include "framework/Gdi.h"
#include "framework/Handles.h"

#include <memory>
#include <new>

UINT SystemDpi() {
    const WindowDC screen(nullptr);
    // Without a screen DC, or with a density of 0, the default of 96 stands in, so callers can
    // divide by the result.
    const int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : DEFAULT_DPI;
}

UINT DpiOfWindow(HWND window) {
    // Null on a Windows without the function. A result of 0, which means an invalid window, also
    // falls through to the system's density.
    const auto getDpiForWindow = User32().GetDpiForWindow;
    if (getDpiForWindow && window)
        if (const UINT dpi = getDpiForWindow(window))
            return dpi;
    return SystemDpi();
}

// Without the system's own call, a metric of 17 at a system density of 96 becomes 17 * 144 / 96 =
// 25.5 at 144, which MulDiv rounds to 26.
int SystemMetricForDpi(int index, UINT dpi) {
    const auto getSystemMetricsForDpi = User32().GetSystemMetricsForDpi;
    if (getSystemMetricsForDpi)
        return getSystemMetricsForDpi(index, dpi);
    // The system's sizes are those of its own density; others in proportion.
    return ::MulDiv(::GetSystemMetrics(index), static_cast<int>(dpi),
                    static_cast<int>(SystemDpi()));
}

void AdjustWindowRectForDpi(RECT* rect, DWORD style, bool menu, DWORD exStyle, UINT dpi) {
    const auto adjustForDpi = User32().AdjustWindowRectExForDpi;
    // A failed call falls through as well; the older function then works without `dpi`.
    if (adjustForDpi && adjustForDpi(rect, style, menu ? TRUE : FALSE, exStyle, dpi))
        return;
    // Before per-monitor densities every window has the system's.
    ::AdjustWindowRectEx(rect, style, menu ? TRUE : FALSE, exStyle);
}

// The caller owns the returned bitmap and keeps ownership of the source, which must not be
// selected into a device context while its pixels are read. A 16 x 15 bitmap with factor 2 gives
// 32 x 30.
HBITMAP EnlargeBitmap(HBITMAP bitmap, UINT factor) {
    BITMAP info = {};
    if (!bitmap || factor < 1 || !::GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 ||
        info.bmHeight <= 0)
        return nullptr;
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    const int targetWidth = width * static_cast<int>(factor);
    const int targetHeight = height * static_cast<int>(factor);
    std::unique_ptr<uint32_t[]> source(new (std::nothrow)
                                           uint32_t[static_cast<size_t>(width) * height]);
    std::unique_ptr<uint32_t[]> target(
        new (std::nothrow) uint32_t[static_cast<size_t>(targetWidth) * targetHeight]);
    // The allocations give null instead of throwing, so a lack of memory ends in the same null
    // result as other failures.
    if (!source || !target)
        return nullptr;
    const WindowDC screen(nullptr);
    BITMAPINFO sourceInfo = TopDownBitmapInfo32(width, height);
    // Whatever the bitmap's own format, its pixels arrive as 32-bit rows from the top down, the
    // layout EnlargePixels expects. Fewer rows than asked for counts as failure.
    if (::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(height), source.get(), &sourceInfo,
                    DIB_RGB_COLORS) != height)
        return nullptr;
    EnlargePixels(source.get(), width, height, factor, target.get());
    // In the screen's format, as the bitmap it replaces: a 32-bit section could be taken for
    // one with an alpha channel.
    UniqueGdiObject<HBITMAP> enlarged(
        ::CreateCompatibleBitmap(screen.Get(), targetWidth, targetHeight));
    BITMAPINFO targetInfo = TopDownBitmapInfo32(targetWidth, targetHeight);
    if (!enlarged.IsValid() ||
        ::SetDIBits(screen.Get(), enlarged.Get(), 0, static_cast<UINT>(targetHeight), target.get(),
                    &targetInfo, DIB_RGB_COLORS) != targetHeight)
        return nullptr;
    return enlarged.Detach();
}
