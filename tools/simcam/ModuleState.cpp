// The DLL's instance handle and use counts.
#include "ModuleState.h"

namespace {

// Keeps the DLL's instance handle and two counters, one for live objects and one for locks,
// changed by interlocked calls.
HINSTANCE g_hModuleInstance = nullptr;
LONG g_nObjects = 0;
LONG g_nLocks = 0;

} // namespace

HINSTANCE ModuleInstance() {
    return g_hModuleInstance;
}
void SetModuleInstance(HINSTANCE instance) {
    g_hModuleInstance = instance;
}

void ModuleObjectCreated() {
    InterlockedIncrement(&g_nObjects);
}
void ModuleObjectDestroyed() {
    InterlockedDecrement(&g_nObjects);
}

void ModuleLock(bool lock) {
    if (lock)
        InterlockedIncrement(&g_nLocks);
    else
        InterlockedDecrement(&g_nLocks);
}

LONG ModuleUseCount() {
    // Exchanging 0 for 0 changes nothing, so each call is just an atomic read.
    return InterlockedCompareExchange(&g_nObjects, 0, 0) +
           InterlockedCompareExchange(&g_nLocks, 0, 0);
}
