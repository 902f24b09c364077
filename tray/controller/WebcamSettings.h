// The user's choice of camera: whether any webcam may be used, and which one. Both are the
// user's own, kept under HKEY_CURRENT_USER (value names in tray/device/DeviceChoice.h); a
// machine-wide default of the switch, written by setup into the driver's key, stands in for a
// user who has no value of their own.
#pragma once

#include <string>

struct WebcamSettings {
    bool anyWebcam = false;
    // The display name of the camera the user chose; empty for none (the first listed).
    std::string chosenDisplayName;
    // The effect or frame code kept for a generic webcam's pictures; 0 for none.
    int webcamEffect = 0;
    // Whether the Velmora camera offers "Live Preview...".
    bool livePreview = false;
};

// Each value the user's own when there is one, else the machine-wide one, else off and none.
WebcamSettings ReadWebcamSettings();
// Stores the user's switch; false when it could not be stored. The machine-wide default is
// never changed.
bool WriteAnyWebcam(bool on);
// Stores the user's chosen camera; false when it could not be stored.
bool WriteChosenWebcam(const std::string& displayName);
// Stores the user's effect or frame code for a generic webcam; false when it could not be
// stored.
bool WriteWebcamEffect(int code);
