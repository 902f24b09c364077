// What one status tick does, decided from the status bits and the presence of the last tick.
#pragma once

#include <cstdint>

struct StatusTickActions {
    enum IconChange { KeepIcon, ShowPresentIcon, ShowAbsentIcon };

    bool present;          // the camera counts as present in this tick
    IconChange iconChange; // a transition: replace the icon and send its text
    bool snapshotButton;   // start the quick-launch program, then clear STATUS_BUTTON
    bool snapshotReady;    // clear STATUS_SNAPSHOT_READY, then start the viewer
};

// The button is acted on whenever the device is open, the snapshot only while the camera is
// present: a snapshot bit seen while absent stays set until the camera is back.
StatusTickActions DecideStatusTick(bool deviceConnected, bool previouslyPresent, uint32_t status);

// The tick while a generic webcam is open: present for as long as the device check keeps it
// open (the device list, not CameraStatus, tells), and nothing of CameraStatus is acted on,
// whatever it says: the button and the snapshot bits are the Velmora camera's driver's.
StatusTickActions DecideWebcamTick(bool previouslyPresent);
