// windowshot TITLE OUT.png [TIMEOUT_MS]: waits for a window with that caption and saves what
// the screen shows of it. Exit 0 saved, 1 no such window, 2 cannot write, 64 usage.
#include "support/WindowCapture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: windowshot TITLE OUT.png [TIMEOUT_MS]\n");
        return 64;
    }
    const DWORD timeout = argc > 3 ? static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)) : 10000;
    HWND window = WaitForTopLevelWindow(argv[1], 0, timeout);
    if (!window) {
        std::fprintf(stderr, "windowshot: no window \"%s\"\n", argv[1]);
        return 1;
    }
    // Let the window finish its first paints.
    ::Sleep(500);
    RECT rect;
    ::GetWindowRect(window, &rect);
    const Screenshot shot = CaptureWindowOnScreen(window);
    if (!WritePng(argv[2], shot)) {
        std::fprintf(stderr, "windowshot: cannot write %s\n", argv[2]);
        return 2;
    }
    std::printf("%s: %ld x %ld at (%ld, %ld)\n", argv[2], rect.right - rect.left,
                rect.bottom - rect.top, rect.left, rect.top);
    return 0;
}
