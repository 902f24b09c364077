// IUnknown once for the simulated camera's objects: a table of interfaces per class, answered
// by the system's QISearch, and one reference count that also keeps the DLL loaded.
#pragma once

#include "tools/simcam/ModuleState.h"

#include <unknwn.h>

#include <shlwapi.h>

// A COM object of the DLL: starts with one reference, ends itself with its last, and counts
// among the DLL's live objects meanwhile.
template <class... Interfaces> class CSimComObject : public Interfaces... {
public:
    CSimComObject(const CSimComObject&) = delete;
    CSimComObject& operator=(const CSimComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        // The first row answers IUnknown too, so that every IUnknown of the object is the
        // same pointer.
        return QISearch(this, InterfaceTable(), iid, object);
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
    virtual const QITAB* InterfaceTable() const = 0;
    // The row that answers `iid` with the object's Interface part.
    template <class Interface> static QITAB Row(const IID& iid) {
        return {&iid, OFFSETOFCLASS(Interface, CSimComObject)};
    }

private:
    LONG m_nReferences = 1;
};
