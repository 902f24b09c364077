// Import slots of this program found through its import directory and replaced in place.
#include "ImportHook.h"

namespace {

// Redirects calls to a system function by overwriting the program's import slots that hold its
// address, and puts the address back when the hook object goes. The constructor walks the loaded
// image's import directory and records each slot it changes; the destructor goes through that
// record. Both write through StoreSlot, which unprotects the slot for the write and then restores
// its protection.
void StoreSlot(void** slot, void* value) {
    DWORD previous = 0;
    if (!::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous))
        return;
    *slot = value;
    ::VirtualProtect(slot, sizeof *slot, previous, &previous);
    ::FlushInstructionCache(::GetCurrentProcess(), slot, sizeof *slot);
}

} // namespace

ScopedImportHook::ScopedImportHook(const char* module, const char* function, void* replacement) {
    const HMODULE system = ::GetModuleHandleA(module);
    if (!system)
        return;
    // The address the loader bound: forwarded exports arrive already resolved, as here.
    m_original = reinterpret_cast<void*>(::GetProcAddress(system, function));
    if (!m_original)
        return;
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
             thunk->u1.Function != 0; ++thunk) {
            void** slot = reinterpret_cast<void**>(&thunk->u1.Function);
            // Slots are matched by bound address, not by name. A second hook on the same function
            // therefore finds none while the first lives, as the slots then hold the first one's
            // replacement.
            if (*slot != m_original || m_slots == MAX_SLOTS)
                continue;
            StoreSlot(slot, replacement);
            m_slot[m_slots++] = slot;
        }
    }
}

ScopedImportHook::~ScopedImportHook() {
    for (int i = 0; i < m_slots; ++i)
        StoreSlot(m_slot[i], m_original);
}
