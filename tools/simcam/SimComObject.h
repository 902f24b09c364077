// IUnknown once for the simulated camera's objects: a table of interfaces per class, answered
// by one QueryInterface, and one reference count that also keeps the DLL loaded.
#pragma once

#include "tools/simcam/ModuleState.h"

#include <unknwn.h>

#include <cstddef>
#include <cstdint>

// One row of a class's interface table: an identifier, and how far from the start of the object
// the part that serves it lies. A table ends with a row whose identifier is null.
struct InterfaceEntry {
    const IID* iid;
    ptrdiff_t offset;
};

// The row that answers `iid` with Object's Interface part.
template <class Object, class Interface> InterfaceEntry InterfaceRow(const IID& iid) {
    // Where a base lies within an object does not depend on where the object is, so any
    // address the cast can adjust serves to measure it; no object is touched.
    constexpr uintptr_t probe = 0x1000;
    const auto* part = static_cast<const Interface*>(reinterpret_cast<const Object*>(probe));
    return {&iid, static_cast<ptrdiff_t>(reinterpret_cast<uintptr_t>(part) - probe)};
}

// QueryInterface over `table`, offsets from `object`: the first row of `iid` answers, and the
// first row answers IUnknown too, so that every IUnknown of the object is the same pointer.
HRESULT QueryInterfaceFromTable(void* object, const InterfaceEntry* table, REFIID iid,
                                void** result);

// A COM object of the DLL: starts with one reference, ends itself with its last, and counts
// among the DLL's live objects meanwhile.
template <class... Interfaces> class CSimComObject : public Interfaces... {
public:
    CSimComObject(const CSimComObject&) = delete;
    CSimComObject& operator=(const CSimComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        return QueryInterfaceFromTable(this, InterfaceTable(), iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&m_nReferences));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_nReferences);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

protected:
    CSimComObject() { ModuleObjectCreated(); }
    virtual ~CSimComObject() { ModuleObjectDestroyed(); }

    // The class's interfaces, in rows made by Row and ended by {nullptr, 0}.
    virtual const InterfaceEntry* InterfaceTable() const = 0;
    template <class Interface> static InterfaceEntry Row(const IID& iid) {
        return InterfaceRow<CSimComObject, Interface>(iid);
    }

private:
    LONG m_nReferences = 1;
};
