// Watching the calls this test program's own code makes to a system function: the program's
// import slot for it is pointed at a stand-in, which counts or steps in and calls the function.
#pragma once

#include <windows.h>

// While it lives, every call that the code of this program (the product's code linked into
// it, and the test's) makes through its import table to `function` of `module` goes to
// `replacement` instead. Calls from other modules (the system's own) are not affected.
class ScopedImportHook {
public:
    ScopedImportHook(const char* module, const char* function, void* replacement);
    ~ScopedImportHook();
    ScopedImportHook(const ScopedImportHook&) = delete;
    ScopedImportHook& operator=(const ScopedImportHook&) = delete;

    // False when the program imports no such function (nothing was replaced).
    bool Installed() const { return m_slots > 0; }
    // The function itself, for the stand-in to call.
    void* Original() const { return m_original; }
    template <class Function> Function OriginalAs() const {
        return reinterpret_cast<Function>(m_original);
    }

private:
    static constexpr int MAX_SLOTS = 8;
    void* m_original = nullptr;
    void** m_slot[MAX_SLOTS] = {};
    int m_slots = 0;
};
