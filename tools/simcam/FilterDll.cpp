// The simulated camera's in-process server: entry point and the four exports.
#include "tools/simcam/ClassFactory.h"
#include "tools/simcam/ModuleState.h"
#include "tools/simcam/SimCamRegistration.h"
#include "tools/simcam/SimCamStore.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <objbase.h>
#include <windows.h>

#include <new>
#include <string>

namespace {

std::string ModulePath() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(ModuleInstance(), path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH)
        SetModuleInstance(instance);
    // Unloaded by COM while the process lives on (not at its end): give the handles back.
    if (reason == DLL_PROCESS_DETACH && !reserved)
        ReleaseSimCamStoreHandles();
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!CSimClassFactory::Serves(clsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    CSimClassFactory* factory = new (std::nothrow) CSimClassFactory(clsid);
    if (!factory)
        return E_OUTOFMEMORY;
    // Its first reference is ours, given up on the way out.
    return CComRef<IClassFactory>::Adopt(factory)->QueryInterface(iid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return ModuleUseCount() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    const std::string path = ModulePath();
    if (path.empty())
        return E_UNEXPECTED;
    // regsvr32 and installers call this without COM of their own; the filter mapper needs it.
    const ComApartment com;
    return RegisterSimulatedCamera(path);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const ComApartment com;
    return UnregisterSimulatedDevices();
}
