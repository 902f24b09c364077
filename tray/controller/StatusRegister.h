// The status register's operations: the settings read from the shared key, and status changes
// asked of the driver.
#pragma once

#include <cstdint>
#include <string>

uint32_t ReadCameraStatus();
// Both compute the new value from what the registry holds now and hand it to the driver
// (property 18); nothing happens beyond the diagnostic text while no device is open.
void SetCameraStatus(uint32_t mask);
void ClearCameraStatus(uint32_t mask);

uint32_t ReadTrayIconSwitch();
int32_t ReadDebugLevel();

// False, with an empty text, when the value cannot be read.
bool ReadQuickLaunch(std::string& text);
void WriteQuickLaunch(const std::string& text);
