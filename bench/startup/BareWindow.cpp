// The yardstick of the start-up benchmark: the least a program can do to put a picture on
// screen. One window of the given size, a rectangle of the picture's size in one colour.
// Usage: startup_bare WINDOW_WIDTH WINDOW_HEIGHT PICTURE_WIDTH PICTURE_HEIGHT COLOUR (hex).
#include <windows.h>

#include <cstdlib>

namespace {

RECT g_picture;
COLORREF g_colour;

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        HBRUSH brush = ::CreateSolidBrush(g_colour);
        ::FillRect(dc, &g_picture, brush);
        ::DeleteObject(brush);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    if (__argc < 6)
        return 2;
    const int width = std::atoi(__argv[1]);
    const int height = std::atoi(__argv[2]);
    g_picture = {0, 0, std::atoi(__argv[3]), std::atoi(__argv[4])};
    g_colour = static_cast<COLORREF>(std::strtoul(__argv[5], nullptr, 16));

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BareProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "StartupBareWindow";
    if (!::RegisterClassA(&windowClass))
        return 1;
    HWND window =
        ::CreateWindowExA(0, windowClass.lpszClassName, "Bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                          CW_USEDEFAULT, width, height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ::ShowWindow(window, showCommand);
    ::UpdateWindow(window);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
