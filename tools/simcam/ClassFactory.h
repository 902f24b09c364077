// CSimClassFactory: makes the DLL's objects: the camera, the plain device, the page.
#pragma once

#include "tools/simcam/SimComObject.h"

#include <unknwn.h>

// Hands COM one kind of object, fixed by the class identifier given at construction;
// DllGetClassObject asks Serves before it makes a factory.
class CSimClassFactory final : public CSimComObject<IClassFactory> {
public:
    explicit CSimClassFactory(REFCLSID clsid);
    CSimClassFactory(const CSimClassFactory&) = delete;
    CSimClassFactory& operator=(const CSimClassFactory&) = delete;

    static bool Serves(REFCLSID clsid);

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    // Private, so a factory ends by its reference count and not by an outside delete.
    ~CSimClassFactory() override = default;
    const QITAB* InterfaceTable() const override;

    const CLSID m_clsid;
};
