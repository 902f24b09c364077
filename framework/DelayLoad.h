// Functions of system DLLs that only a few commands use, found at their first call: every DLL a
// program imports is loaded and initialised before its first line runs, and the common dialogs
// bring the shell and the print spooler with them, COM its runtime.
#pragma once

#include <windows.h>

// The system directory's `dll`, loaded at the first call and kept for the rest of the process
// as an imported one would be; null when it cannot be loaded.
HMODULE DelayLoadedLibrary(const char* dll);

// `name` of `module` as a function of type `Function`; null when either is missing.
template <class Function> Function FunctionFrom(HMODULE module, const char* name) {
    if (!module)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// `name` of the system directory's `dll` as a function of type `Function` (written as
// decltype(&::Name)); null when either cannot be found. The programs' own look-ups are listed
// in DynamicCalls.h.
template <class Function> Function DelayLoaded(const char* dll, const char* name) {
    return FunctionFrom<Function>(DelayLoadedLibrary(dll), name);
}
