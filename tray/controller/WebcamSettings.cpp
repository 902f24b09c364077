// Reading and storing the user's choice of camera.
#include "WebcamSettings.h"

#include "tray/controller/StatusRegisterRules.h"
#include "tray/device/CameraContract.h"
#include "tray/device/DeviceChoice.h"

#include "framework/Handles.h"
#include "framework/System.h"

#include <windows.h>

namespace {

// Read at each device check and each showing of the menu, not every second: each key is
// opened for the read.
bool OpenSettingsKey(bool user, UniqueRegKey& key) {
    // The machine-wide default is in the driver's key, in the view setup writes it to.
    const HKEY root = user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const char* path = user ? USER_QUICK_LAUNCH_KEY_PATH : STATUS_KEY_PATH;
    const REGSAM rights =
        user ? KEY_QUERY_VALUE : StatusKeyAccess(StatusKeyUse::Query, IsRunningOnWow64());
    return RegOpenKeyExA(root, path, 0, rights, key.Receive()) == ERROR_SUCCESS;
}

bool ReadValue(bool user, const char* name, uint32_t& value) {
    UniqueRegKey key;
    return OpenSettingsKey(user, key) && ReadRegistryDword(key.Get(), name, value);
}

bool ReadSwitch(bool user, const char* name, bool& on) {
    uint32_t value = 0;
    if (!ReadValue(user, name, value))
        return false;
    on = value != 0;
    return true;
}

bool ReadChosen(bool user, std::string& displayName) {
    UniqueRegKey key;
    if (!OpenSettingsKey(user, key))
        return false;
    char buffer[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer - 1;
    if (RegQueryValueExA(key.Get(), SETTINGS_VALUE_WEBCAM, nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // Stored with or without its terminator: the last byte of the buffer is never written.
    displayName = buffer;
    return true;
}

bool StoreUserValue(const char* name, DWORD type, const void* data, DWORD size) {
    UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS) {
        key.Reset();
        return false;
    }
    return RegSetValueExA(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size) ==
           ERROR_SUCCESS;
}

} // namespace

WebcamSettings ReadWebcamSettings() {
    WebcamSettings settings;
    if (!ReadSwitch(true, SETTINGS_VALUE_ANY_WEBCAM, settings.anyWebcam) &&
        !ReadSwitch(false, SETTINGS_VALUE_ANY_WEBCAM, settings.anyWebcam))
        settings.anyWebcam = false;
    if (!ReadSwitch(true, SETTINGS_VALUE_LIVE_PREVIEW, settings.livePreview) &&
        !ReadSwitch(false, SETTINGS_VALUE_LIVE_PREVIEW, settings.livePreview))
        settings.livePreview = false;
    uint32_t effect = 0;
    // A code the menu does not carry is no effect.
    if (ReadValue(true, SETTINGS_VALUE_WEBCAM_EFFECT, effect) && effect <= 0x7FFFFFFF)
        settings.webcamEffect = static_cast<int>(effect);
    if (!ReadChosen(true, settings.chosenDisplayName) &&
        !ReadChosen(false, settings.chosenDisplayName))
        settings.chosenDisplayName.clear();
    return settings;
}

bool WriteAnyWebcam(bool on) {
    const DWORD value = on ? 1 : 0;
    return StoreUserValue(SETTINGS_VALUE_ANY_WEBCAM, REG_DWORD, &value, sizeof value);
}

bool WriteChosenWebcam(const std::string& displayName) {
    return StoreUserValue(SETTINGS_VALUE_WEBCAM, REG_SZ, displayName.c_str(),
                          static_cast<DWORD>(displayName.size() + 1));
}

bool WriteWebcamEffect(int code) {
    const DWORD value = static_cast<DWORD>(code);
    return StoreUserValue(SETTINGS_VALUE_WEBCAM_EFFECT, REG_DWORD, &value, sizeof value);
}
