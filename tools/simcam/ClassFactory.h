// CSimClassFactory: makes the DLL's objects: the camera, the plain device, the page.
#pragma once

#include <unknwn.h>

class CSimClassFactory final : public IClassFactory {
public:
    explicit CSimClassFactory(REFCLSID clsid);
    CSimClassFactory(const CSimClassFactory&) = delete;
    CSimClassFactory& operator=(const CSimClassFactory&) = delete;

    static bool Serves(REFCLSID clsid);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    ~CSimClassFactory();

    LONG m_nReferences = 1;
    const CLSID m_clsid;
};
