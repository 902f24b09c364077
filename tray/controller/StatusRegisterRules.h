// The status register's own rules: the arithmetic of a set or clear request, the QuickLaunch
// data, the rights the key is opened with. The bits and the key are the driver's, in
// tray/device/CameraContract.h.
#pragma once

#include "tray/device/CameraContract.h"

#include <cstddef>
#include <cstdint>
#include <string>

// QuickLaunch is read through a 512-byte buffer: at most 511 characters.
constexpr size_t QUICK_LAUNCH_BUFFER_BYTES = 512;
constexpr size_t QUICK_LAUNCH_MAX_CHARS = QUICK_LAUNCH_BUFFER_BYTES - 1;

inline uint32_t StatusWithBitsSet(uint32_t status, uint32_t mask) {
    return status | mask;
}
inline uint32_t StatusWithBitsCleared(uint32_t status, uint32_t mask) {
    return status & ~mask;
}

// The path held in QuickLaunch data, stored with or without a terminator: the bytes up to the
// first NUL or the end of the data, whichever comes first. False, with an empty text, for a
// path longer than 511 characters: it would not fit the launch buffer whole, and a cut path
// would start some other program.
bool ParseQuickLaunchData(const char* data, size_t length, std::string& text);

// What an operation on the key needs: a query, or a watch for changes (the tray program stores
// nothing there). Standard users are refused KEY_ALL_ACCESS on HKEY_LOCAL_MACHINE, so each
// operation asks only for its own right.
enum class StatusKeyUse { Query, Watch };

// The rights to open the key with, in the driver's view of it (StatusKeyView, with the access
// masks, in tray/device/CameraContract.h).
uint32_t StatusKeyAccess(StatusKeyUse use, bool runningOnWow64);
