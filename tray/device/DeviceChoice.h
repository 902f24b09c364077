// Which listed capture device the tray program uses: the Velmora camera first, then, when the
// user allows any webcam, the chosen or the first listed one; and the settings' names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The "any webcam" switch (REG_DWORD, nonzero for on) and the chosen camera (REG_SZ, a
// display name), kept per user under HKEY_CURRENT_USER at USER_QUICK_LAUNCH_KEY_PATH beside
// the user's QuickLaunch; setup may write a machine-wide default of the switch into the driver's
// key (STATUS_KEY_PATH), which a per-user value overrides.
constexpr char SETTINGS_VALUE_ANY_WEBCAM[] = "AnyWebcam";
constexpr char SETTINGS_VALUE_WEBCAM[] = "Webcam";
// Beside them: the effect or frame a generic webcam's pictures get (REG_DWORD, a code of the
// effects menu; the user's own only), and whether the Velmora camera offers a live preview
// (REG_DWORD, nonzero for on; the user's own, else setup's machine-wide default, else off).
constexpr char SETTINGS_VALUE_WEBCAM_EFFECT[] = "WebcamEffect";
constexpr char SETTINGS_VALUE_LIVE_PREVIEW[] = "LivePreview";

// One capture device as the device check saw it.
struct ListedDevice {
    std::string displayName;
    std::string friendlyName;
    // The device's filter answers the Velmora camera interface.
    bool answersCamera = false;
};

struct DeviceChoice {
    enum Kind { None, VelmoraCamera, Webcam };
    Kind kind = None;
    size_t index = 0; // into the list, for VelmoraCamera and Webcam
};

// The first device that answers the camera interface, as the device check has always taken it;
// otherwise, with anyWebcam on, the listed device whose display name is chosenDisplayName
// (exactly, as display names compare), else the first listed; otherwise none.
DeviceChoice ChooseDevice(const std::vector<ListedDevice>& devices, bool anyWebcam,
                          const std::string& chosenDisplayName);
