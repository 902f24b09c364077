// The simulated camera's settings and state, their texts, and the sizes of its stills.
#pragma once

#include "tray/device/CameraContract.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SimCamSettings {
    uint32_t capability = 1;
    uint16_t sensorWidth = 640;
    uint16_t sensorHeight = 480;
    uint16_t layout = 0; // SNAP_FORMAT_I420
    bool plugged = true;
    bool buttonPending = false;
    uint32_t effect = 0;     // last effect or frame code received; 0 before any
    int32_t stillIndex = -1; // last still resolution index received; -1 before any
};

// The settings as one registry value: a version word, then each field as a little-endian
// 32-bit word, so that a request costs one read.
constexpr size_t SIMCAM_SETTINGS_BYTES = 36;
void SerializeSimCamSettings(const SimCamSettings& settings, uint8_t bytes[SIMCAM_SETTINGS_BYTES]);
// False (settings untouched) for data of another size or version, or with values out of range.
bool ParseSimCamSettings(const uint8_t* bytes, size_t size, SimCamSettings& settings);

// Largest sensor side accepted; keeps one frame well inside a 32-bit address space.
constexpr uint16_t SIMCAM_MAX_SENSOR_SIDE = 4096;

// "WxH", both sides even (the YCbCr layouts subsample pairs) and within the limit.
bool ParseSensorSize(const std::string& text, uint16_t& width, uint16_t& height,
                     std::string& error);
// "i420", "bgr24" or "yuy2".
bool ParseLayoutName(const std::string& text, uint16_t& layout);
const char* LayoutName(uint16_t layout);
// A decimal or 0x-prefixed hexadecimal 32-bit number.
bool ParseNumber(const std::string& text, uint32_t& value);

// Index and sizes of the still resolution table (0 "160x120" to 14 "2560x2048").
constexpr int32_t STILL_RESOLUTION_COUNT = RESOLUTION_COUNT;
bool StillResolutionSize(int32_t index, uint16_t& width, uint16_t& height);

// The size a still is produced at: the table's entry for the last index received, the
// sensor's own size before any.
void StillProducedSize(const SimCamSettings& settings, uint16_t& width, uint16_t& height);

// The state as "simcam status" prints it and the property page shows it, one item a line.
std::string DescribeSimCam(const SimCamSettings& settings, uint32_t cameraStatus,
                           const char* lineEnd);
