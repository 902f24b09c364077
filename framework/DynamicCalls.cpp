// The tables of functions looked up at run time, each made once, at its first use.
#include "DynamicCalls.h"

const Kernel32Calls& Kernel32() {
    static const Kernel32Calls calls(::GetModuleHandleA("kernel32"));
    return calls;
}

const User32Calls& User32() {
    static const User32Calls calls(::GetModuleHandleA("user32.dll"));
    return calls;
}

const Comdlg32Calls& Comdlg32() {
    static const Comdlg32Calls calls(DelayLoadedLibrary("comdlg32.dll"));
    return calls;
}

const Shell32Calls& Shell32() {
    static const Shell32Calls calls(DelayLoadedLibrary("shell32.dll"));
    return calls;
}

const Ole32Calls& Ole32() {
    static const Ole32Calls calls(DelayLoadedLibrary("ole32.dll"));
    return calls;
}
