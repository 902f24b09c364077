// The camera's numbered properties and the request area every property travels in.
#pragma once

#include <cstdint>

enum : uint32_t {
    CAMPROP_CAPABILITY = 1,
    CAMPROP_SENSOR_PIXELS = 2,
    CAMPROP_EFFECT = 3,
    CAMPROP_STILL_RESOLUTION = 12,
    CAMPROP_BUTTON_POLL = 14,
    CAMPROP_STATUS_CHANGED = 18,
};

// Word 0 of the requests that carry a sub-code.
constexpr uint32_t CAMERA_BUTTON_POLL_CODE = 4;  // property 14: look at the snapshot button
constexpr uint32_t CAMERA_STATUS_STORE_CODE = 5; // property 18: word 1 is the new status

// Every request announces 16 bytes (four little-endian words) but reserves 17 words, so a
// driver that writes past the announced length still writes into memory of ours.
constexpr uint32_t CAMERA_PAYLOAD_BYTES = 16;
constexpr uint32_t CAMERA_PAYLOAD_WORDS = CAMERA_PAYLOAD_BYTES / 4;
constexpr uint32_t CAMERA_REQUEST_WORDS = 17;

struct CameraRequest {
    uint32_t dwWords[CAMERA_REQUEST_WORDS] = {};
};
static_assert(sizeof(CameraRequest) == 68, "the request area is 68 bytes");

inline CameraRequest MakeCameraRequest(uint32_t word0, uint32_t word1 = 0) {
    CameraRequest request;
    request.dwWords[0] = word0;
    request.dwWords[1] = word1;
    return request;
}

// Video control mode that asks the still pin for one picture.
constexpr long VIDEO_CONTROL_TRIGGER = 8;

// The name under which the bound filter joins the private graph.
constexpr wchar_t CAPTURE_FILTER_GRAPH_NAME[] = L"Webcam Video Capture";
