// The status register's operations: the settings read from the shared key, and status changes
// asked of the driver.
#pragma once

#include <cstdint>
#include <string>

// The tree the tick watches for changes of the key: one that holds it and is never deleted,
// since the key itself may be (a driver reinstalled).
constexpr char STATUS_WATCH_TREE[] = "SOFTWARE";

uint32_t ReadCameraStatus();
// The same, false (with 0) when the key or value cannot be read as a DWORD.
bool ReadCameraStatusValue(uint32_t& status);
// For the once-a-second tick, which reads the status after each true answer: false while the
// key has not changed since the last true answer, true on the first call, after a change, and
// whenever the key cannot be watched. Called on the user-interface thread only.
bool CameraStatusKeyChanged();
// Both compute the new value from what the registry holds now and hand it to the driver
// (property 18) through the request thread, waiting for it no longer than for any request;
// nothing happens beyond the diagnostic text while no device is open.
void SetCameraStatus(uint32_t mask);
void ClearCameraStatus(uint32_t mask);

uint32_t ReadTrayIconSwitch();
int32_t ReadDebugLevel();

// The program the snapshot button starts is the user's own choice, kept under
// HKEY_CURRENT_USER at the key's path: the machine-wide key is open to administrators only, and a
// value there names what runs in every user's session. A user without a choice of their own gets
// the machine-wide value (what setup or an administrator stored).
//
// The user's value when there is one (an empty one included: the user chose nothing), else the
// machine-wide one; false, with an empty text, when neither can be read.
bool ReadQuickLaunch(std::string& text);
// Stores the user's choice; false when it could not be stored. The machine-wide value is never
// changed.
bool WriteQuickLaunch(const std::string& text);
