// What the camera's driver and the tray program agree on: the numbered properties and the
// request they travel in, the still trigger, the status bits and the registry key (and view)
// the driver keeps them in, the still resolutions by index, and the snapshot file the driver
// writes (which the tray program writes itself for a camera that has no such driver).
// CameraPropertyAccess.h adds the COM interface the properties go through.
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

// Property 18 with {5, new status, 0, 0}: the driver stores word 1 as the whole status.
CameraRequest MakeStatusStoreRequest(uint32_t newStatus);

// Video control mode that asks the still pin for one picture.
constexpr long VIDEO_CONTROL_TRIGGER = 8;

enum : uint32_t {
    STATUS_PRESENT = 0x01,
    STATUS_BUTTON = 0x02,
    STATUS_EXIT = 0x04,
    STATUS_SNAPSHOT_READY = 0x08,
    STATUS_SELF_TIMER = 0x10,
};
constexpr uint32_t STATUS_ALL_BITS = 0x1F;

// snap.dat in the Windows directory: a 48-byte header, then the payload. Every field is
// little-endian and unsigned; the stored size is the frame's, the produced size the picture's.
constexpr char SNAP_FILE_NAME[] = "snap.dat";
constexpr uint32_t SNAP_FILE_HEADER_BYTES = 48;
constexpr uint32_t SNAP_FIELD_DATA_SIZE = 0;     // 32-bit: payload length
constexpr uint32_t SNAP_FIELD_FORMAT = 4;        // 16-bit: layout of the payload
constexpr uint32_t SNAP_FIELD_STORED_WIDTH = 6;  // 16-bit
constexpr uint32_t SNAP_FIELD_STORED_HEIGHT = 8; // 16-bit
constexpr uint32_t SNAP_FIELD_WIDTH = 10;        // 16-bit: the picture to produce
constexpr uint32_t SNAP_FIELD_HEIGHT = 12;       // 16-bit
// Bytes 14 to 47 are reserved (written as zero).

// Payload layouts, rows without padding.
enum : uint16_t {
    SNAP_LAYOUT_I420 = 0,  // planes Y, Cb, Cr (chroma halved both ways); first row at the top
    SNAP_LAYOUT_BGR24 = 1, // blue, green, red; first row at the bottom of the picture
    SNAP_LAYOUT_YUY2 = 2,  // Y0 Cb Y1 Cr per pixel pair; first row at the top
};

// Under HKEY_LOCAL_MACHINE; the trailing backslash is part of the path handed to the registry.
constexpr char STATUS_KEY_PATH[] = "SOFTWARE\\Velmora\\KORVID96\\Current\\";
constexpr char STATUS_VALUE_CAMERA_STATUS[] = "CameraStatus";
constexpr char STATUS_VALUE_TRAY_ICON[] = "Dormak";
constexpr char STATUS_VALUE_DEBUG_LEVEL[] = "debug";
constexpr char STATUS_VALUE_QUICK_LAUNCH[] = "QuickLaunch";
// The same path under HKEY_CURRENT_USER holds the user's own QuickLaunch.
constexpr char USER_QUICK_LAUNCH_KEY_PATH[] = "SOFTWARE\\Velmora\\KORVID96\\Current";

// Registry access rights, with the values the registry defines for them (the Windows side ties
// each to the system's own name).
constexpr uint32_t REGISTRY_QUERY_VALUE = 0x0001;
constexpr uint32_t REGISTRY_NOTIFY = 0x0010;
constexpr uint32_t REGISTRY_WOW64_64KEY = 0x0100;

// The view of the registry the status key is in, as the bits every open of it adds to its
// rights: the driver keeps the key in the 64-bit view, so a 32-bit program on 64-bit Windows
// (one running on WOW64) asks for that view; elsewhere there is one view and nothing is added.
constexpr uint32_t StatusKeyView(bool runningOnWow64) {
    return runningOnWow64 ? REGISTRY_WOW64_64KEY : 0;
}

constexpr int RESOLUTION_COUNT = 15;

// The index is what a snapshot sends as property 12; the name is the still's size, "WxH".
constexpr char g_resolutionNames[RESOLUTION_COUNT][64] = {
    "160x120",   "176x144",   "320x240",   "352x288",   "640x480",
    "800x600",   "1024x768",  "1280x720",  "1280x800",  "1280x960",
    "1280x1024", "1600x1200", "2304x1728", "2560x1600", "2560x2048",
};
