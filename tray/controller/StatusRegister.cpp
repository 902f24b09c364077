// Reading and storing the shared registry key, and the status requests to the driver.
#include "StatusRegister.h"

#include "tray/controller/DebugPrint.h"
#include "tray/controller/StatusRegisterRules.h"
#include "tray/device/CameraContract.h"
#include "tray/device/CaptureDevice.h"
#include "tray/device/DeviceRequests.h"

#include "framework/Handles.h"
#include "framework/System.h"

#include <windows.h>

// The driver contract restates the registry's access rights without its header: each is the
// system's own.
static_assert(REGISTRY_QUERY_VALUE == KEY_QUERY_VALUE, "the contract's query right");
static_assert(REGISTRY_NOTIFY == KEY_NOTIFY, "the contract's watch right");
static_assert(REGISTRY_WOW64_64KEY == KEY_WOW64_64KEY, "the contract's 64-bit view");

namespace {

// The key for reading stays open between reads: the status tick reads every second. The
// reads come from the user-interface thread's tick, self-timer and commands, and from the
// request thread's status stores; the key object serialises them.
CRegistryQueryKey& StatusQueryKey() {
    static CRegistryQueryKey key(HKEY_LOCAL_MACHINE, STATUS_KEY_PATH,
                                 StatusKeyAccess(StatusKeyUse::Query, IsRunningOnWow64()));
    return key;
}

// The tick's watch on the key: a tick with nothing new asks nothing of the registry.
CRegistryChangeWatch& StatusWatch() {
    static CRegistryChangeWatch watch(HKEY_LOCAL_MACHINE, STATUS_WATCH_TREE,
                                      StatusKeyAccess(StatusKeyUse::Watch, IsRunningOnWow64()));
    return watch;
}

// 0 for a missing key or value, and for anything that is not four bytes of REG_DWORD.
uint32_t ReadDwordValue(const char* name) {
    uint32_t value = 0;
    return StatusQueryKey().QueryDword(name, value) ? value : 0;
}

// The text tells the value as the registry gives it now. The store goes to the request thread,
// behind the requests before it, and is worked out again from the registry when it is sent:
// behind a driver that answers late, a store worked out earlier would bring back bits that a
// store before it has cleared.
void StoreCameraStatus(bool set, uint32_t mask) {
    const auto newStatus = [set, mask](uint32_t status) {
        return set ? StatusWithBitsSet(status, mask) : StatusWithBitsCleared(status, mask);
    };
    DebugPrint(DBG_DETAIL, set ? "SetCameraStatus 0x%x" : "ClearCameraStatus 0x%x",
               newStatus(ReadCameraStatus()));
    theDeviceRequests.Run([newStatus] {
        CameraRequest request = MakeStatusStoreRequest(newStatus(ReadCameraStatus()));
        theCaptureDevice.SetProperty(CAMPROP_STATUS_CHANGED, request);
    });
}

} // namespace

bool ReadCameraStatusValue(uint32_t& status) {
    status = 0;
    return StatusQueryKey().QueryDword(STATUS_VALUE_CAMERA_STATUS, status);
}

uint32_t ReadCameraStatus() {
    uint32_t status = 0;
    ReadCameraStatusValue(status);
    return status;
}

bool CameraStatusKeyChanged() {
    return StatusWatch().TakeChange();
}

void SetCameraStatus(uint32_t mask) {
    StoreCameraStatus(true, mask);
}

void ClearCameraStatus(uint32_t mask) {
    StoreCameraStatus(false, mask);
}

uint32_t ReadTrayIconSwitch() {
    return ReadDwordValue(STATUS_VALUE_TRAY_ICON);
}

int32_t ReadDebugLevel() {
    return static_cast<int32_t>(ReadDwordValue(STATUS_VALUE_DEBUG_LEVEL));
}

namespace {

bool TakeQuickLaunchData(LONG result, DWORD type, const char* buffer, DWORD size,
                         std::string& text) {
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) ||
        size > QUICK_LAUNCH_BUFFER_BYTES)
        return false;
    return ParseQuickLaunchData(buffer, size, text);
}

bool ReadUserQuickLaunch(std::string& text) {
    // Read on the user's command and when the button was pressed, not every second: the key is
    // opened for each read.
    UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, KEY_QUERY_VALUE,
                      key.Receive()) != ERROR_SUCCESS)
        return false;
    char buffer[QUICK_LAUNCH_BUFFER_BYTES] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    const LONG result = RegQueryValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer), &size);
    return TakeQuickLaunchData(result, type, buffer, size, text);
}

} // namespace

bool ReadQuickLaunch(std::string& text) {
    text.clear();
    if (ReadUserQuickLaunch(text))
        return true;
    text.clear();
    char buffer[QUICK_LAUNCH_BUFFER_BYTES] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    const LONG result = StatusQueryKey().Query(STATUS_VALUE_QUICK_LAUNCH, type, buffer, size);
    if (TakeQuickLaunchData(result, type, buffer, size, text))
        return true;
    text.clear();
    return false;
}

bool WriteQuickLaunch(const std::string& text) {
    // Stored on the user's command only: the key is opened (made, the first time) for it each
    // time.
    UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS) {
        key.Reset();
        return false;
    }
    // The characters alone: no terminating NUL is stored.
    return RegSetValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
}
