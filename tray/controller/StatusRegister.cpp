// Reading and storing the shared registry key, and the status requests to the driver.
#include "StatusRegister.h"

#include "tray/controller/CameraStatus.h"
#include "tray/controller/DebugPrint.h"
#include "tray/device/CameraContract.h"
#include "tray/device/CaptureDevice.h"

#include "framework/Handles.h"
#include "framework/System.h"

#include <windows.h>

#include <cstring>

namespace {

// False, with the key empty, when the key is not there or not open to us.
bool OpenStatusKey(StatusKeyUse use, UniqueRegKey& key) {
    const REGSAM rights = StatusKeyAccess(use, IsRunningOnWow64());
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, STATUS_KEY_PATH, 0, rights, key.Receive()) ==
        ERROR_SUCCESS)
        return true;
    key.Reset();
    return false;
}

// The key for reading stays open between reads: the status tick reads every second, and an
// open and a close are two more registry requests (server round trips under Wine) than the
// query itself. A handle to a key that was deleted fails every query, even once the key is
// made again, and a key missing at first has no handle to keep: so a failed query closes the
// handle, opens the key anew and asks once more. The lock lets any thread read, although the
// reads come from the user-interface thread's tick, self-timer and commands.
class CStatusQueryKey {
public:
    // RegQueryValueExA's result on the key; data and size as for it, the buffer cleared again
    // before the second try.
    LONG Query(const char* name, DWORD& type, void* data, DWORD& size) {
        CCriticalSectionLock held(m_lock);
        const DWORD capacity = size;
        if (m_key) {
            const LONG result = QueryOnce(name, type, data, size, capacity);
            // ERROR_MORE_DATA: the value is there, only larger than asked for.
            if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA)
                return result;
            m_key.Reset();
            std::memset(data, 0, capacity);
        }
        if (!OpenStatusKey(StatusKeyUse::Query, m_key))
            return ERROR_FILE_NOT_FOUND;
        return QueryOnce(name, type, data, size, capacity);
    }

private:
    LONG QueryOnce(const char* name, DWORD& type, void* data, DWORD& size, DWORD capacity) {
        type = 0;
        size = capacity;
        return RegQueryValueExA(m_key.Get(), name, nullptr, &type, static_cast<BYTE*>(data), &size);
    }

    CCriticalSection m_lock;
    UniqueRegKey m_key;
};

CStatusQueryKey& StatusQueryKey() {
    static CStatusQueryKey key;
    return key;
}

// 0 for a missing key or value, and for anything that is not four bytes of REG_DWORD.
uint32_t ReadDwordValue(const char* name) {
    uint32_t value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (StatusQueryKey().Query(name, type, &value, size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != sizeof value)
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
    char buffer[QUICK_LAUNCH_BUFFER_BYTES] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    if (StatusQueryKey().Query(STATUS_VALUE_QUICK_LAUNCH, type, buffer, size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > sizeof buffer)
        return false;
    return ParseQuickLaunchData(buffer, size, text);
}

void WriteQuickLaunch(const std::string& text) {
    // Stored on the user's command only: the key is opened for it each time.
    UniqueRegKey key;
    if (!OpenStatusKey(StatusKeyUse::Store, key))
        return;
    // The characters alone: no terminating NUL is stored.
    RegSetValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
}
