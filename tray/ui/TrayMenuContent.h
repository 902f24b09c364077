// What the tray menu offers for the camera at hand: effects and frames, resolutions, the
// choice among the listed webcams.
#pragma once

#include "tray/device/DeviceChoice.h"

#include <cstdint>
#include <string>
#include <vector>

// Answers property requests as the capture device does: 0 with the payload filled, or -1.
class CameraAnswers {
public:
    virtual int GetProperty(int id, uint32_t payload[4]) = 0;

protected:
    ~CameraAnswers() = default;
};

// 1 when the effects submenu lists the whole table: a present camera of at most 640x480
// pixels whose capability is neither 0 nor 3. Both properties are read whatever the first
// answered; nothing is read for an absent camera.
int EffectsAllowed(bool present, CameraAnswers& camera);

// The resolution names offered, from index 0 to the last the pixel count allows; empty for
// an absent or silent camera.
std::vector<std::string> ListResolutions(bool present, CameraAnswers& camera);

// One position of the effects submenu: a command with the text of a language key, or a
// separator (id 0).
struct EffectMenuEntry {
    int position;
    int id;
    const char* key;
};
std::vector<EffectMenuEntry> EffectMenuEntries(bool allEffects);

// One item of the "Webcam" submenu: a listed webcam's command, its text and whether it is the
// one in use.
struct WebcamChoiceEntry {
    int id;
    std::string text;
    bool checked;
};
// The listed webcams, in the list's order, with a check mark on the one ChooseDevice takes;
// empty (no submenu) unless the switch is on, no listed device is the Velmora camera and more
// than one is listed. At most WEBCAM_CHOICE_COUNT; a friendly name listed more than once is
// numbered from its second showing (" (2)"), a missing one stands as its display name.
std::vector<WebcamChoiceEntry> WebcamChoiceEntries(const std::vector<ListedDevice>& devices,
                                                   bool anyWebcam,
                                                   const std::string& chosenDisplayName);
