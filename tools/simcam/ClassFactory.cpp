// The class factory of the simulated camera's DLL.
#include "ClassFactory.h"

#include "tools/simcam/CaptureFilter.h"
#include "tools/simcam/ModuleState.h"
#include "tools/simcam/PropertyPage.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/StreamFilter.h"

#include "framework/ComRef.h"

#include <new>

// Creates the DLL's objects for COM, one class identifier to a factory: the identifier kept here
// decides in CreateInstance which object is made.
CSimClassFactory::CSimClassFactory(REFCLSID clsid) : m_clsid(clsid) {}

const QITAB* CSimClassFactory::InterfaceTable() const {
    static const QITAB table[] = {Row<IClassFactory>(IID_IClassFactory), {nullptr, 0}};
    return table;
}

// Goes with the choice in CreateInstance: an identifier added here without a branch there would be
// made as the camera filter.
bool CSimClassFactory::Serves(REFCLSID clsid) {
    return IsEqualCLSID(clsid, CLSID_SimulatedCamera) ||
           IsEqualCLSID(clsid, CLSID_SimulatedPlainDevice) ||
           IsEqualCLSID(clsid, CLSID_SimulatedCameraPage);
}

HRESULT STDMETHODCALLTYPE CSimClassFactory::CreateInstance(IUnknown* outer, REFIID iid,
                                                           void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Nothing here can be made as part of another object, so an outer one is refused before
    // anything is created.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // A filter reaches IUnknown through several interfaces, so the casts below name IBaseFilter's;
    // a failed allocation stays null through them.
    IUnknown* created = nullptr;
    if (IsEqualCLSID(m_clsid, CLSID_SimulatedCameraPage))
        created = new (std::nothrow) CSimCamPropertyPage();
    else if (IsEqualCLSID(m_clsid, CLSID_SimulatedPlainDevice))
        created = static_cast<IBaseFilter*>(new (std::nothrow) CSimStreamFilter());
    else
        created = static_cast<IBaseFilter*>(new (std::nothrow) CSimCaptureFilter);
    if (!created)
        return E_OUTOFMEMORY;
    // Its first reference is ours, given up on the way out.
    return CComRef<IUnknown>::Adopt(created)->QueryInterface(iid, object);
}

HRESULT STDMETHODCALLTYPE CSimClassFactory::LockServer(BOOL lock) {
    ModuleLock(lock != FALSE);
    return S_OK;
}
