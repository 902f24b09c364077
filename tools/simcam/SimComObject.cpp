// The one QueryInterface of the simulated camera's objects.
#include "SimComObject.h"

// Finds the requested interface in a class's table and returns that part of the object with one
// reference added, which the caller must release.
HRESULT QueryInterfaceFromTable(void* object, const InterfaceEntry* table, REFIID iid,
                                void** result) {
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!object || !table || !table->iid)
        return E_NOINTERFACE;
    const InterfaceEntry* row = IsEqualIID(iid, IID_IUnknown) ? table : nullptr;
    for (const InterfaceEntry* entry = table; !row && entry->iid; ++entry)
        if (IsEqualIID(iid, *entry->iid))
            row = entry;
    if (!row)
        return E_NOINTERFACE;
    // The offset leads to the part's own vtable, whose first three entries are IUnknown's.
    auto* found = reinterpret_cast<IUnknown*>(static_cast<char*>(object) + row->offset);
    found->AddRef();
    *result = found;
    return S_OK;
}
