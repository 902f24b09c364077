// traycmd: sends a menu command to a window found by its title, waiting for the window to
// appear. For driving the tray program from scripts: traycmd TITLE COMMAND [TIMEOUT_MS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs("usage: traycmd TITLE COMMAND [TIMEOUT_MS]\n", stderr);
        return 64;
    }
    const unsigned long command = std::strtoul(argv[2], nullptr, 10);
    const DWORD timeout = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 10000;
    const DWORD start = ::GetTickCount();
    HWND window = nullptr;
    while (!(window = ::FindWindowA(nullptr, argv[1]))) {
        if (::GetTickCount() - start > timeout) {
            std::fprintf(stderr, "traycmd: no window titled \"%s\"\n", argv[1]);
            return 1;
        }
        ::Sleep(100);
    }
    if (!::PostMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0)) {
        std::fprintf(stderr, "traycmd: the command could not be posted\n");
        return 1;
    }
    return 0;
}
