// Every function of a system DLL that our programs look up at run time, in one list per DLL:
// functions newer than the oldest Windows we run on (WOW64, per-monitor densities), and those
// of DLLs loaded only when a command needs them (DelayLoad.h says why).
#pragma once

#include "DelayLoad.h"

#include <windows.h>

#include <commdlg.h>
#include <mapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

// Each list names a DLL's functions with their types: X(name, type). The types of functions
// that older headers do not declare are written out.
#define KERNEL32_DYNAMIC_CALLS(X) X(IsWow64Process, BOOL(WINAPI*)(HANDLE, PBOOL))

#define USER32_DYNAMIC_CALLS(X)                                                                    \
    X(GetDpiForWindow, UINT(WINAPI*)(HWND))                                                        \
    X(GetSystemMetricsForDpi, int(WINAPI*)(int, UINT))                                             \
    X(AdjustWindowRectExForDpi, BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT))

#define COMDLG32_DYNAMIC_CALLS(X)                                                                  \
    X(GetOpenFileNameA, decltype(&::GetOpenFileNameA))                                             \
    X(GetSaveFileNameA, decltype(&::GetSaveFileNameA))                                             \
    X(PrintDlgA, decltype(&::PrintDlgA))

#define SHELL32_DYNAMIC_CALLS(X)                                                                   \
    X(SHGetFolderPathA, decltype(&::SHGetFolderPathA))                                             \
    X(DragQueryFileA, decltype(&::DragQueryFileA))                                                 \
    X(DragFinish, decltype(&::DragFinish))

#define OLE32_DYNAMIC_CALLS(X)                                                                     \
    X(CoInitialize, decltype(&::CoInitialize))                                                     \
    X(CoUninitialize, decltype(&::CoUninitialize))                                                 \
    X(CoCreateInstance, decltype(&::CoCreateInstance))                                             \
    X(CreateStreamOnHGlobal, decltype(&::CreateStreamOnHGlobal))

#define MAPI32_DYNAMIC_CALLS(X) X(MAPISendMail, LPMAPISENDMAIL)

// A DLL's table: one pointer per function of its list, named as the function, null when the
// module (or the function in it) is missing.
#define DYNAMIC_CALL_POINTER(name, type)                                                           \
    using name##Function = type;                                                                   \
    name##Function name = nullptr;
#define DYNAMIC_CALL_LOOK_UP(name, type) name = FunctionFrom<name##Function>(module, #name);
#define DYNAMIC_CALL_TABLE(Table, LIST)                                                            \
    struct Table {                                                                                 \
        Table() = default;                                                                         \
        explicit Table(HMODULE module) {                                                           \
            if (module) {                                                                          \
                LIST(DYNAMIC_CALL_LOOK_UP)                                                         \
            }                                                                                      \
        }                                                                                          \
        LIST(DYNAMIC_CALL_POINTER)                                                                 \
    };

DYNAMIC_CALL_TABLE(Kernel32Calls, KERNEL32_DYNAMIC_CALLS)
DYNAMIC_CALL_TABLE(User32Calls, USER32_DYNAMIC_CALLS)
DYNAMIC_CALL_TABLE(Comdlg32Calls, COMDLG32_DYNAMIC_CALLS)
DYNAMIC_CALL_TABLE(Shell32Calls, SHELL32_DYNAMIC_CALLS)
DYNAMIC_CALL_TABLE(Ole32Calls, OLE32_DYNAMIC_CALLS)
DYNAMIC_CALL_TABLE(Mapi32Calls, MAPI32_DYNAMIC_CALLS)

#undef DYNAMIC_CALL_TABLE
#undef DYNAMIC_CALL_LOOK_UP
#undef DYNAMIC_CALL_POINTER

// The tables of DLLs every program has (imported ones), looked up once, at the first use.
const Kernel32Calls& Kernel32();
const User32Calls& User32();
// The tables of DLLs loaded from the system directory at the first use of the table, and kept
// for the rest of the process as an imported one would be.
const Comdlg32Calls& Comdlg32();
const Shell32Calls& Shell32();
const Ole32Calls& Ole32();
// Mapi32Calls has no table kept: the mail DLL is loaded for one sending and freed after it (it
// reads which mail client is registered when it is loaded), and its table made from that load.
