// Functions of system DLLs that only a few commands use, found at their first call: every DLL a
// program imports is loaded and initialised before its first line runs, and the common dialogs
// bring the shell and the print spooler with them, COM its runtime.
#pragma once

#include <windows.h>

// The system directory's `dll`, loaded at the first call and kept for the rest of the process
// as an imported one would be; null when it cannot be loaded.
HMODULE DelayLoadedLibrary(const char* dll);

// `name` of the system directory's `dll` as a function of type `Function` (written as
// decltype(&::Name)); null when either cannot be found.
template <class Function> Function DelayLoaded(const char* dll, const char* name) {
    HMODULE module = DelayLoadedLibrary(dll);
    if (!module)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}
