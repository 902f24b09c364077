// System DLLs loaded at the first use of one of their functions.
#include "DelayLoad.h"

#include <string>

HMODULE DelayLoadedLibrary(const char* dll) {
    // From the system directory only: a file of that name beside the program is not taken.
    char directory[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::string path = std::string(directory) + "\\" + dll;
    return ::LoadLibraryA(path.c_str());
}
