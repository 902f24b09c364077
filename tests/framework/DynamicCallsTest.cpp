// The tables of functions looked up at run time: each pointer is the very function the DLL
// exports under its name, and a table made from no module holds none.
#include "framework/DynamicCalls.h"
#include "framework/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

void* Exported(const char* dll, const char* name) {
    HMODULE module = ::GetModuleHandleA(dll);
    return module ? reinterpret_cast<void*>(::GetProcAddress(module, name)) : nullptr;
}

void* Pointer(const void* function) {
    return const_cast<void*>(function);
}

TEST(DynamicCalls, EachPointerIsTheFunctionItsDllExports) {
    // Read first: the tables of the DLLs loaded at first use load them.
    const void* const calls[][3] = {
        {reinterpret_cast<const void*>(Kernel32().IsWow64Process), "kernel32.dll",
         "IsWow64Process"},
        {reinterpret_cast<const void*>(User32().GetDpiForWindow), "user32.dll", "GetDpiForWindow"},
        {reinterpret_cast<const void*>(User32().GetSystemMetricsForDpi), "user32.dll",
         "GetSystemMetricsForDpi"},
        {reinterpret_cast<const void*>(User32().AdjustWindowRectExForDpi), "user32.dll",
         "AdjustWindowRectExForDpi"},
        {reinterpret_cast<const void*>(Comdlg32().GetOpenFileNameA), "comdlg32.dll",
         "GetOpenFileNameA"},
        {reinterpret_cast<const void*>(Comdlg32().GetSaveFileNameA), "comdlg32.dll",
         "GetSaveFileNameA"},
        {reinterpret_cast<const void*>(Comdlg32().PrintDlgA), "comdlg32.dll", "PrintDlgA"},
        {reinterpret_cast<const void*>(Shell32().SHGetFolderPathA), "shell32.dll",
         "SHGetFolderPathA"},
        {reinterpret_cast<const void*>(Ole32().CoInitialize), "ole32.dll", "CoInitialize"},
        {reinterpret_cast<const void*>(Ole32().CoUninitialize), "ole32.dll", "CoUninitialize"},
        {reinterpret_cast<const void*>(Ole32().CoCreateInstance), "ole32.dll", "CoCreateInstance"},
        {reinterpret_cast<const void*>(Ole32().CreateStreamOnHGlobal), "ole32.dll",
         "CreateStreamOnHGlobal"},
    };
    for (const auto& call : calls) {
        const char* dll = static_cast<const char*>(call[1]);
        const char* name = static_cast<const char*>(call[2]);
        const void* exported = Exported(dll, name);
        // Under Wine 8 every one is there: the comparison is never of two nulls.
        EXPECT_NE(exported, nullptr) << dll << " " << name;
        EXPECT_EQ(Pointer(call[0]), exported) << dll << " " << name;
    }
}

TEST(DynamicCalls, ATableOfNoModuleHoldsNoFunction) {
    const Mapi32Calls none(nullptr);
    EXPECT_EQ(none.MAPISendMail, nullptr);
    const Mapi32Calls empty;
    EXPECT_EQ(empty.MAPISendMail, nullptr);
}

// The mail DLL's table is made from a load of the caller's, and is the DLL's own function.
TEST(DynamicCalls, TheMailTableComesFromTheCallersLoad) {
    const LoadedLibrary mapi(::LoadLibraryA("MAPI32.DLL"));
    ASSERT_TRUE(mapi.IsValid());
    const Mapi32Calls calls(mapi.Get());
    EXPECT_NE(calls.MAPISendMail, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(calls.MAPISendMail),
              reinterpret_cast<void*>(::GetProcAddress(mapi.Get(), "MAPISendMail")));
}

} // namespace
