// The status tick's decisions, free of the platform.
#include "StatusTick.h"

#include "tray/device/CameraContract.h"

// Weighs one tick from its arguments alone; the caller must hand this tick's present back as
// previouslyPresent next time, or the icon change repeats.
StatusTickActions DecideStatusTick(bool deviceConnected, bool previouslyPresent, uint32_t status) {
    StatusTickActions actions = {};
    actions.present = deviceConnected && (status & STATUS_PRESENT) != 0;
    if (actions.present != previouslyPresent)
        actions.iconChange = actions.present ? StatusTickActions::ShowPresentIcon
                                             : StatusTickActions::ShowAbsentIcon;
    else
        actions.iconChange = StatusTickActions::KeepIcon;
    // Status 0x0A on an open device sets snapshotButton but not snapshotReady, because bit 0x01 is
    // clear.
    actions.snapshotButton = deviceConnected && (status & STATUS_BUTTON) != 0;
    actions.snapshotReady = actions.present && (status & STATUS_SNAPSHOT_READY) != 0;
    return actions;
}

StatusTickActions DecideWebcamTick(bool previouslyPresent) {
    StatusTickActions actions = {};
    actions.present = true;
    actions.iconChange =
        previouslyPresent ? StatusTickActions::KeepIcon : StatusTickActions::ShowPresentIcon;
    actions.snapshotButton = false;
    actions.snapshotReady = false;
    return actions;
}
