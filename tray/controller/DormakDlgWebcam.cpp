// The controller with a generic webcam: the choice of camera after the device check, the
// menu's "any webcam" switch, and what a snapshot command does with such a camera.
#include "DormakDlg.h"

#include "tray/controller/DebugPrint.h"
#include "tray/controller/LaunchRules.h"
#include "tray/controller/WebcamSettings.h"
#include "tray/device/CameraContract.h"
#include "tray/device/DeviceChoice.h"
#include "tray/device/WebcamDevice.h"
#include "tray/ui/TrayTables.h"

#include "framework/WinApp.h"

#include <cstring>

void CDormakDlg::CheckWebcam(const std::vector<std::string>& displayNames,
                             const std::vector<std::string>& friendlyNames) {
    // Every listed device has been probed (or is the webcam open, probed when it was opened):
    // none answers the camera interface.
    std::vector<ListedDevice> devices;
    for (size_t j = 0; j < displayNames.size(); ++j)
        devices.push_back(
            {displayNames[j], j < friendlyNames.size() ? friendlyNames[j] : std::string(), false});
    m_listedWebcams = devices;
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

void CDormakDlg::ChooseWebcam(int k) {
    // The menu's own list: a device plugged in while the menu was open moves nothing.
    if (k < 0 || static_cast<size_t>(k) >= m_webcamMenuNames.size())
        return;
    WriteChosenWebcam(m_webcamMenuNames[static_cast<size_t>(k)]);
    OnDeviceChange(0, 0);
}

void CDormakDlg::DescribeWebcam(TrayMenuState& state) {
    const WebcamSettings settings = ReadWebcamSettings();
    const bool anyWebcam = settings.anyWebcam;
    state.genericCamera = m_bWebcamConnected == 1;
    // Never beside the Velmora camera, and only where it means something: a webcam is listed,
    // or the switch is on (and can be turned off). A user of the Velmora camera alone sees the
    // menus as they always were.
    state.offerAnyWebcam =
        state.genericCamera || (m_bDeviceConnected == 0 && (m_nListedDevices > 0 || anyWebcam));
    state.anyWebcamChecked = anyWebcam;
    m_webcamMenuNames.clear();
    if (m_bDeviceConnected == 0)
        state.webcamChoices =
            WebcamChoiceEntries(m_listedWebcams, anyWebcam, settings.chosenDisplayName);
    for (const WebcamChoiceEntry& entry : state.webcamChoices)
        m_webcamMenuNames.push_back(
            m_listedWebcams[static_cast<size_t>(entry.id - ID_WEBCAM_CHOICE_BASE)].displayName);
    if (state.genericCamera) {
        state.webcamSizes = theWebcamDevice.SnapshotSizes();
        state.webcamEffects = true;
        // Nothing chosen yet is Normal.
        const int look = WebcamLook();
        state.checkedEffectCode = look != 0 ? look : g_effectTable[0].nCode;
    }
    state.offerLivePreview = OffersLivePreview();
}

void CDormakDlg::TakeWebcamSnapshot(int index) {
    uint32_t width = 0, height = 0;
    if (index < 0 || !theWebcamDevice.SnapshotSize(static_cast<size_t>(index), width, height)) {
        DebugPrint(DBG_EVENT, "webcam snapshot %d: no such size", index);
        return;
    }
    m_nWebcamSizeIndex = index;
    if (TakeWebcamSnapshotFromPreview(width, height))
        return;
    // One at a time: a command while a snapshot is being taken is that snapshot's.
    if (m_webcamSnapshot.IsBusy()) {
        DebugPrint(DBG_EVENT, "webcam snapshot %d: one is being taken", index);
        return;
    }
    char directory[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::string path = std::string(directory) + "\\" + SNAP_FILE_NAME;
    if (m_webcamSnapshot.Start(theWebcamDevice.Filter(), width, height, path, m_hWnd,
                               WM_WEBCAM_SNAPSHOT_DONE, WebcamPictureLook()))
        DebugPrint(DBG_EVENT, "webcam snapshot %ux%u", width, height);
}

void CDormakDlg::OnWebcamSnapshotDone(WebcamSnapshotResult result) {
    // A preview opened while the snapshot's graph had the camera streams now.
    CheckPreviewCamera();
    if (result == WebcamSnapshotResult::Written) {
        // As when the Velmora camera tells that its snapshot is ready.
        char launch[MAX_PATH] = {};
        std::strncpy(launch, VIEWER_PROGRAM_NAME, sizeof launch - 1);
        LaunchProgram(launch);
        DebugPrint(DBG_EVENT, "%s", VIEWER_PROGRAM_NAME);
        return;
    }
    DebugPrint(DBG_EVENT, "webcam snapshot failed: %u", static_cast<unsigned>(result));
    if (result == WebcamSnapshotResult::Cancelled)
        return;
    // A camera that went away is found gone at once, not at the next device notice.
    if (result == WebcamSnapshotResult::DeviceLost)
        OnDeviceChange(0, 0);
    char languagePath[LANGUAGE_PATH_BUFFER];
    SystemLanguagePath(languagePath);
    char message[TRAY_LANGUAGE_TEXT_SIZE];
    ReadLanguageText(languagePath,
                     result == WebcamSnapshotResult::NotWritten ? KEY_WEBCAM_NOT_SAVED
                                                                : KEY_WEBCAM_NO_PICTURE,
                     message);
    CWinApp* app = AfxGetApp();
    CModalMoment moment;
    ::MessageBoxA(m_hWnd, message, app ? app->m_pszAppName : nullptr, MB_OK | MB_ICONWARNING);
}
