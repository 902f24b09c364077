// The camera status register shared with the driver: its key, values, bits and the
// arithmetic of a set or clear request.
#pragma once

#include "tray/device/CameraProperties.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum : uint32_t {
    STATUS_PRESENT = 0x01,
    STATUS_BUTTON = 0x02,
    STATUS_EXIT = 0x04,
    STATUS_SNAPSHOT_READY = 0x08,
    STATUS_SELF_TIMER = 0x10,
};
constexpr uint32_t STATUS_ALL_BITS = 0x1F;

// Under HKEY_LOCAL_MACHINE; the trailing backslash is part of the path handed to the registry.
constexpr char STATUS_KEY_PATH[] = "SOFTWARE\\Velmora\\KORVID96\\Current\\";
constexpr char STATUS_VALUE_CAMERA_STATUS[] = "CameraStatus";
constexpr char STATUS_VALUE_TRAY_ICON[] = "Dormak";
constexpr char STATUS_VALUE_DEBUG_LEVEL[] = "debug";
constexpr char STATUS_VALUE_QUICK_LAUNCH[] = "QuickLaunch";

// QuickLaunch is read through a 512-byte buffer: at most 511 characters.
constexpr size_t QUICK_LAUNCH_BUFFER_BYTES = 512;
constexpr size_t QUICK_LAUNCH_MAX_CHARS = QUICK_LAUNCH_BUFFER_BYTES - 1;

inline uint32_t StatusWithBitsSet(uint32_t status, uint32_t mask) {
    return status | mask;
}
inline uint32_t StatusWithBitsCleared(uint32_t status, uint32_t mask) {
    return status & ~mask;
}

// Property 18 with {5, new status, 0, 0}: the driver stores word 1 as the whole status.
CameraRequest MakeStatusStoreRequest(uint32_t newStatus);

// The path held in QuickLaunch data, stored with or without a terminator: the bytes up to the
// first NUL or the end of the data, whichever comes first. False, with an empty text, for a
// path longer than 511 characters: it would not fit the launch buffer whole, and a cut path
// would start some other program.
bool ParseQuickLaunchData(const char* data, size_t length, std::string& text);

// What an operation on the key needs: a query, or a store. Standard users are refused
// KEY_ALL_ACCESS on HKEY_LOCAL_MACHINE, so each operation asks only for its own right.
enum class StatusKeyUse { Query, Store };

// Registry access masks, with the values the registry defines for them.
constexpr uint32_t REGISTRY_QUERY_VALUE = 0x0001;
constexpr uint32_t REGISTRY_SET_VALUE = 0x0002;
constexpr uint32_t REGISTRY_WOW64_64KEY = 0x0100;

// The rights to open the key with; a 32-bit program on 64-bit Windows opens the 64-bit view,
// where the driver keeps the key.
uint32_t StatusKeyAccess(StatusKeyUse use, bool runningOnWow64);
