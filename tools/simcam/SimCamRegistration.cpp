// Registry entries of the simulated devices and their filter-mapper listing.
#include "SimCamRegistration.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "framework/String.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamStore.h"
#include "tray/device/CameraContract.h"

#include <dshow.h>

namespace {

// Writes and removes the registry entries that let COM create the simulated devices and let
// programs find them among the video input devices. Registering makes the COM classes first and
// the filter mapper's listing after them. For the camera it then resets the shared settings,
// clears the request log and sets the present bit. Registration stops at the first failure and
// leaves the finished steps in place, while unregistering carries on through all its steps.
// ListCameraDevice changes only the listing and the plugged state, leaving the COM classes alone.
std::string ClsidText(REFCLSID clsid) {
    wchar_t wide[64] = {};
    StringFromGUID2(clsid, wide, 64);
    return AnsiFromWide(wide);
}

std::string ClassKeyPath(REFCLSID clsid) {
    return "CLSID\\" + ClsidText(clsid);
}

// Creates the key if it is missing. A null name writes the key's default value.
LONG SetText(HKEY root, const std::string& path, const char* name, const std::string& value) {
    UniqueRegKey key;
    const LONG result = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                        key.Receive(), nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    // The stored size of a REG_SZ value includes the terminator, so "Both" takes 5 bytes.
    return RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

HRESULT RegisterComClass(REFCLSID clsid, const char* name, const std::string& dllPath) {
    const std::string path = ClassKeyPath(clsid);
    LONG result = SetText(HKEY_CLASSES_ROOT, path, nullptr, name);
    if (result == ERROR_SUCCESS)
        result = SetText(HKEY_CLASSES_ROOT, path + "\\InprocServer32", nullptr, dllPath);
    // Both: DirectShow calls filters from threads of its own, and the tray program's poll
    // thread calls the camera directly.
    if (result == ERROR_SUCCESS)
        result = SetText(HKEY_CLASSES_ROOT, path + "\\InprocServer32", "ThreadingModel", "Both");
    // ERROR_SUCCESS turns into S_OK; otherwise this is the first error, since later steps are
    // skipped after it.
    return HRESULT_FROM_WIN32(result);
}

void UnregisterComClass(REFCLSID clsid) {
    const std::string path = ClassKeyPath(clsid);
    // The subkey goes first, because RegDeleteKey does not remove a key that still has subkeys.
    // Results are ignored, so keys already gone do no harm.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (path + "\\InprocServer32").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
}

// COM must be initialised on the calling thread, or this fails and so does every listing or
// unlisting.
HRESULT CreateMapper(CComRef<IFilterMapper2>& mapper) {
    return CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                            mapper.ReceiveVoid());
}

HRESULT ListInVideoInput(REFCLSID clsid, const char* friendlyName, const GUID& pinCategory) {
    CComRef<IFilterMapper2> mapper;
    HRESULT hr = CreateMapper(mapper);
    if (FAILED(hr))
        return hr;
    REGPINTYPES type = {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
    REGFILTERPINS2 pin = {};
    pin.dwFlags = REG_PINFLAG_B_OUTPUT;
    pin.cInstances = 1;
    pin.nMediaTypes = 1;
    pin.lpMediaType = &type;
    pin.clsPinCategory = &pinCategory;
    REGFILTER2 filter = {};
    filter.dwVersion = 2;
    // This merit keeps DirectShow from picking the filter when it builds graphs by itself;
    // programs that list the category still see it.
    filter.dwMerit = MERIT_DO_NOT_USE;
    filter.cPins2 = 1;
    filter.rgPins2 = &pin;
    const std::wstring name = WideFromAnsi(friendlyName);
    // No instance name is passed. IsListedAsVideoInput looks for an entry named after the CLSID,
    // so the two have to be changed together.
    return mapper->RegisterFilter(clsid, name.c_str(), nullptr, &CLSID_VideoInputDeviceCategory,
                                  nullptr, &filter);
}

HRESULT UnlistFromVideoInput(REFCLSID clsid) {
    CComRef<IFilterMapper2> mapper;
    HRESULT hr = CreateMapper(mapper);
    if (FAILED(hr))
        return hr;
    hr = mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, nullptr, clsid);
    // What counts is whether the entry is gone. Unlisting a device that was not listed may make
    // the mapper fail, yet gives S_OK here; the mapper's own result is returned only while the
    // entry is still there.
    return IsListedAsVideoInput(clsid) ? hr : S_OK;
}

} // namespace

// Looks only for the key; the DLL path in it is not checked.
bool IsClassRegistered(REFCLSID clsid) {
    UniqueRegKey key;
    return RegOpenKeyExA(HKEY_CLASSES_ROOT, (ClassKeyPath(clsid) + "\\InprocServer32").c_str(), 0,
                         KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS;
}

bool IsListedAsVideoInput(REFCLSID clsid) {
    const std::string path =
        ClassKeyPath(CLSID_VideoInputDeviceCategory) + "\\Instance\\" + ClsidText(clsid);
    UniqueRegKey key;
    return RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) ==
           ERROR_SUCCESS;
}

HRESULT RegisterSimulatedCamera(const std::string& dllPath, bool capturePin) {
    CSimCamLock lock;
    HRESULT hr = RegisterComClass(CLSID_SimulatedCamera, SIMCAM_CAMERA_NAME, dllPath);
    if (SUCCEEDED(hr))
        hr = RegisterComClass(CLSID_SimulatedCameraPage, SIMCAM_PAGE_NAME, dllPath);
    if (SUCCEEDED(hr))
        hr = ListInVideoInput(CLSID_SimulatedCamera, SIMCAM_CAMERA_NAME, PIN_CATEGORY_STILL);
    if (FAILED(hr))
        return hr;
    const SimCamSettings fresh;
    if (!SaveSimCamSettings(fresh) || !SaveCameraCapturePin(capturePin))
        return E_ACCESSDENIED;
    ClearRequestLog();
    // A plugged camera keeps the present bit set.
    if (!WriteDriverStatus(ReadDriverStatus() | STATUS_PRESENT))
        return E_ACCESSDENIED;
    return S_OK;
}

HRESULT RegisterPlainDevice(const std::string& dllPath) {
    HRESULT hr = RegisterComClass(CLSID_SimulatedPlainDevice, SIMCAM_PLAIN_NAME, dllPath);
    if (SUCCEEDED(hr))
        hr = ListInVideoInput(CLSID_SimulatedPlainDevice, SIMCAM_PLAIN_NAME, PIN_CATEGORY_CAPTURE);
    if (SUCCEEDED(hr) && !SavePlainDeviceUnplugged(false))
        hr = E_ACCESSDENIED;
    return hr;
}

HRESULT UnregisterSimulatedDevices() {
    CSimCamLock lock;
    // Asked before the keys are deleted, as the answer would be false afterwards. The present bit
    // is cleared only if the camera had been registered.
    const bool cameraWasThere = IsClassRegistered(CLSID_SimulatedCamera);
    HRESULT hr = UnlistFromVideoInput(CLSID_SimulatedCamera);
    const HRESULT plain = UnlistFromVideoInput(CLSID_SimulatedPlainDevice);
    // The camera's failure is reported ahead of the plain device's.
    if (SUCCEEDED(hr))
        hr = plain;
    UnregisterComClass(CLSID_SimulatedCamera);
    UnregisterComClass(CLSID_SimulatedCameraPage);
    UnregisterComClass(CLSID_SimulatedPlainDevice);
    DeleteSimCamSettings();
    if (cameraWasThere)
        WriteDriverStatus(ReadDriverStatus() & ~static_cast<uint32_t>(STATUS_PRESENT));
    return hr;
}

HRESULT ListPlainDevice(bool listed) {
    CSimCamLock lock;
    if (!IsClassRegistered(CLSID_SimulatedPlainDevice))
        return REGDB_E_CLASSNOTREG;
    const HRESULT hr = listed ? ListInVideoInput(CLSID_SimulatedPlainDevice, SIMCAM_PLAIN_NAME,
                                                 PIN_CATEGORY_CAPTURE)
                              : UnlistFromVideoInput(CLSID_SimulatedPlainDevice);
    if (FAILED(hr))
        return hr;
    return SavePlainDeviceUnplugged(!listed) ? S_OK : E_ACCESSDENIED;
}

HRESULT ListCameraDevice(bool listed) {
    CSimCamLock lock;
    // Without its COM class a listed camera could not be created, so an unregistered one is
    // refused before anything changes.
    if (!IsClassRegistered(CLSID_SimulatedCamera))
        return REGDB_E_CLASSNOTREG;
    SimCamSettings settings;
    // Loaded first so that saving changes the plugged flag alone and keeps the other settings.
    LoadSimCamSettings(settings);
    HRESULT hr =
        listed ? ListInVideoInput(CLSID_SimulatedCamera, SIMCAM_CAMERA_NAME, PIN_CATEGORY_STILL)
               : UnlistFromVideoInput(CLSID_SimulatedCamera);
    // The listing is changed first; if that fails, the settings and status stay as they were.
    if (FAILED(hr))
        return hr;
    settings.plugged = listed;
    if (!SaveSimCamSettings(settings))
        return E_ACCESSDENIED;
    const uint32_t status = ReadDriverStatus();
    // Only the present bit is changed, so a waiting snapshot bit, for instance, survives.
    if (!WriteDriverStatus(listed ? status | STATUS_PRESENT
                                  : status & ~static_cast<uint32_t>(STATUS_PRESENT)))
        return E_ACCESSDENIED;
    return S_OK;
}
