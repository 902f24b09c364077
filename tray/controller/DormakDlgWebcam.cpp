// The controller with a generic webcam: the choice of camera after the device check, the
// menu's "any webcam" switch, and what a snapshot command does with such a camera.
#include "DormakDlg.h"

#include "tray/controller/DebugPrint.h"
#include "tray/controller/WebcamSettings.h"
#include "tray/device/DeviceChoice.h"
#include "tray/device/WebcamDevice.h"

void CDormakDlg::CheckWebcam(const std::vector<std::string>& displayNames,
                             const std::vector<std::string>& friendlyNames) {
    // Every listed device has been probed (or is the webcam open, probed when it was opened):
    // none answers the camera interface.
    std::vector<ListedDevice> devices;
    for (size_t j = 0; j < displayNames.size(); ++j)
        devices.push_back(
            {displayNames[j], j < friendlyNames.size() ? friendlyNames[j] : std::string(), false});
    const WebcamSettings settings = ReadWebcamSettings();
    const DeviceChoice choice =
        ChooseDevice(devices, settings.anyWebcam, settings.chosenDisplayName);
    if (choice.kind != DeviceChoice::Webcam) {
        CloseWebcam();
        return;
    }
    const ListedDevice& device = devices[choice.index];
    if (theWebcamDevice.IsOpenAs(device.displayName)) {
        m_bWebcamConnected = 1;
        return;
    }
    theWebcamDevice.Close();
    m_bWebcamConnected =
        SUCCEEDED(theWebcamDevice.Open(device.displayName, device.friendlyName)) ? 1 : 0;
    if (m_bWebcamConnected == 1)
        DebugPrint(DBG_EVENT, "webcam: %s", device.friendlyName.c_str());
}

void CDormakDlg::CloseWebcam() {
    m_bWebcamConnected = 0;
    theWebcamDevice.Close();
}

void CDormakDlg::ToggleAnyWebcam() {
    WriteAnyWebcam(!ReadWebcamSettings().anyWebcam);
    // The icon follows at the next tick, as for any device change.
    OnDeviceChange(0, 0);
}

void CDormakDlg::DescribeWebcam(TrayMenuState& state) {
    const bool anyWebcam = ReadWebcamSettings().anyWebcam;
    state.genericCamera = m_bWebcamConnected == 1;
    // Never beside the Velmora camera, and only where it means something: a webcam is listed,
    // or the switch is on (and can be turned off). A user of the Velmora camera alone sees the
    // menus as they always were.
    state.offerAnyWebcam =
        state.genericCamera || (m_bDeviceConnected == 0 && (m_nListedDevices > 0 || anyWebcam));
    state.anyWebcamChecked = anyWebcam;
}

void CDormakDlg::TakeWebcamSnapshot(int index) {
    // The still is not taken from a generic webcam's stream here: the command reaches nothing
    // of the Velmora camera (no property 12, no status clear, no still trigger) and writes no
    // file.
    DebugPrint(DBG_EVENT, "webcam snapshot %d: not available", index);
}
