// Reading and storing the shared registry key, and the status requests to the driver.
#include "StatusRegister.h"

#include "tray/controller/CameraStatus.h"
#include "tray/controller/DebugPrint.h"
#include "tray/device/CameraContract.h"
#include "tray/device/CaptureDevice.h"

#include <windows.h>

namespace {

class CStatusKey {
public:
    explicit CStatusKey(StatusKeyUse use) {
        const REGSAM rights = StatusKeyAccess(use, IsRunningOnWow64());
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, STATUS_KEY_PATH, 0, rights, &m_hKey) != ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~CStatusKey() {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    CStatusKey(const CStatusKey&) = delete;
    CStatusKey& operator=(const CStatusKey&) = delete;

    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

// 0 for a missing key or value, and for anything that is not four bytes of REG_DWORD.
uint32_t ReadDwordValue(const char* name) {
    CStatusKey key(StatusKeyUse::Query);
    if (!key.Get())
        return 0;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0;
    return value;
}

void StoreCameraStatus(const char* format, uint32_t newStatus) {
    DebugPrint(DBG_DETAIL, format, newStatus);
    CameraRequest request = MakeStatusStoreRequest(newStatus);
    theCaptureDevice.SetProperty(CAMPROP_STATUS_CHANGED, request);
}

} // namespace

bool IsRunningOnWow64() {
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    const HMODULE kernel = GetModuleHandleA("kernel32");
    if (!kernel)
        return false;
    const auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    if (!isWow64Process)
        return false;
    BOOL flag = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &flag))
        return false;
    return flag == 1;
}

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
    CStatusKey key(StatusKeyUse::Query);
    if (!key.Get())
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
    CStatusKey key(StatusKeyUse::Store);
    if (!key.Get())
        return;
    // The characters alone: no terminating NUL is stored.
    RegSetValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
}
