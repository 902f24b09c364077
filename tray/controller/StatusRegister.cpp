// Reading and storing the shared registry key, and the status requests to the driver.
#include "StatusRegister.h"

#include "tray/controller/CameraStatus.h"
#include "tray/controller/DebugPrint.h"
#include "tray/device/CameraContract.h"
#include "tray/device/CaptureDevice.h"

#include "framework/Handles.h"
#include "framework/System.h"

#include <windows.h>

namespace {

// Empty when the key is not there or not open to us.
UniqueRegKey OpenStatusKey(StatusKeyUse use) {
    const REGSAM rights = StatusKeyAccess(use, IsRunningOnWow64());
    UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, STATUS_KEY_PATH, 0, rights, key.Receive()) !=
        ERROR_SUCCESS)
        key.Reset();
    return key;
}

// 0 for a missing key or value, and for anything that is not four bytes of REG_DWORD.
uint32_t ReadDwordValue(const char* name) {
    const UniqueRegKey key = OpenStatusKey(StatusKeyUse::Query);
    uint32_t value = 0;
    if (!key || !ReadRegistryDword(key.Get(), name, value))
        return 0;
    return value;
}

void StoreCameraStatus(const char* format, uint32_t newStatus) {
    DebugPrint(DBG_DETAIL, format, newStatus);
    CameraRequest request = MakeStatusStoreRequest(newStatus);
    theCaptureDevice.SetProperty(CAMPROP_STATUS_CHANGED, request);
}

} // namespace

uint32_t ReadCameraStatus() {
    return ReadDwordValue(STATUS_VALUE_CAMERA_STATUS);
}

void SetCameraStatus(uint32_t mask) {
    StoreCameraStatus("SetCameraStatus 0x%x", StatusWithBitsSet(ReadCameraStatus(), mask));
}

void ClearCameraStatus(uint32_t mask) {
    StoreCameraStatus("ClearCameraStatus 0x%x", StatusWithBitsCleared(ReadCameraStatus(), mask));
}

uint32_t ReadTrayIconSwitch() {
    return ReadDwordValue(STATUS_VALUE_TRAY_ICON);
}

int32_t ReadDebugLevel() {
    return static_cast<int32_t>(ReadDwordValue(STATUS_VALUE_DEBUG_LEVEL));
}

bool ReadQuickLaunch(std::string& text) {
    text.clear();
    const UniqueRegKey key = OpenStatusKey(StatusKeyUse::Query);
    if (!key)
        return false;
    char buffer[QUICK_LAUNCH_BUFFER_BYTES] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > sizeof buffer)
        return false;
    return ParseQuickLaunchData(buffer, size, text);
}

void WriteQuickLaunch(const std::string& text) {
    const UniqueRegKey key = OpenStatusKey(StatusKeyUse::Store);
    if (!key)
        return;
    // The characters alone: no terminating NUL is stored.
    RegSetValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
}
