// The camera-dependent parts of the tray menu.
#include "TrayMenuContent.h"

#include "TrayTables.h"
#include "tray/device/CameraContract.h"

namespace {

// The limit is inclusive: a 640x480 camera still gets the effects, while an 800x600 one with
// 480000 pixels does not.
constexpr int32_t LARGEST_EFFECTS_CAMERA = 307200; // 640x480
// One pixel above the limit, so a camera that does not report its pixel count fails the comparison
// in EffectsAllowed.
constexpr int32_t SILENT_CAMERA_PIXELS = LARGEST_EFFECTS_CAMERA + 1;

} // namespace

int EffectsAllowed(bool present, CameraAnswers& camera) {
    if (!present)
        return 0;
    uint32_t payload[4] = {0, 0, 0, 0};
    // A failed read becomes -1, which is neither 0 nor 3, so a missing capability alone does not
    // rule the effects out; a missing pixel count does.
    const int32_t capability = camera.GetProperty(CAMPROP_CAPABILITY, payload) == 0
                                   ? static_cast<int32_t>(payload[0])
                                   : -1;
    uint32_t pixels[4] = {0, 0, 0, 0};
    const int32_t pixelCount = camera.GetProperty(CAMPROP_SENSOR_PIXELS, pixels) == 0
                                   ? static_cast<int32_t>(pixels[0])
                                   : SILENT_CAMERA_PIXELS;
    return pixelCount <= LARGEST_EFFECTS_CAMERA && capability != 0 && capability != 3 ? 1 : 0;
}

std::vector<std::string> ListResolutions(bool present, CameraAnswers& camera) {
    std::vector<std::string> names;
    if (!present)
        return names;
    uint32_t payload[4] = {0, 0, 0, 0};
    if (camera.GetProperty(CAMPROP_SENSOR_PIXELS, payload) == -1)
        return names;
    // The last index is inclusive: the limit table gives 9 for 307200 pixels, which makes ten
    // names, and an unlisted count goes by RESOLUTION_LAST_INDEX_OTHERWISE.
    const int last = LastResolutionIndex(static_cast<int32_t>(payload[0]));
    for (int index = 0; index <= last; ++index)
        names.emplace_back(g_resolutionNames[index]);
    return names;
}

std::vector<EffectMenuEntry> EffectMenuEntries(bool allEffects) {
    std::vector<EffectMenuEntry> entries;
    if (!allEffects) {
        entries.push_back({0, ID_EFFECT_BASE, g_effectTable[0].szKey});
        return entries;
    }
    // The id follows the table index, not the effect code. The separator at index 21 gets id 0 but
    // keeps its position, so the first frame, index 22 with code 51, has command 32732.
    for (int k = 0; k < EFFECT_TABLE_SIZE; ++k)
        entries.push_back({k, g_effectTable[k].nCode != 0 ? ID_EFFECT_BASE + k : 0,
                           g_effectTable[k].szKey});
    return entries;
}

std::vector<WebcamChoiceEntry> WebcamChoiceEntries(const std::vector<ListedDevice>& devices,
                                               bool anyWebcam,
                                               const std::string& chosenDisplayName) {
    std::vector<WebcamChoiceEntry> entries;
    const DeviceChoice choice = ChooseDevice(devices, anyWebcam, chosenDisplayName);
    if (choice.kind != DeviceChoice::Webcam || devices.size() < 2)
        return entries;
    // The cap keeps the last id at 32797, below the id of Exit.
    for (size_t j = 0; j < devices.size() && j < WEBCAM_CHOICE_COUNT; ++j) {
        const std::string& name =
            devices[j].friendlyName.empty() ? devices[j].displayName : devices[j].friendlyName;
        // Two cameras of one model carry one name: the user tells them apart by their order.
        int showing = 1;
        // Counts the earlier devices that show the same name, comparing names before any number is
        // added: three cameras named "Cam" become "Cam", "Cam (2)" and "Cam (3)".
        for (size_t i = 0; i < j; ++i)
            if ((devices[i].friendlyName.empty() ? devices[i].displayName
                                                 : devices[i].friendlyName) == name)
                ++showing;
        std::string text = name;
        if (showing > 1)
            text += " (" + std::to_string(showing) + ")";
        // The id carries the device's index in the list, so the order of devices must be kept for
        // a command to lead back to the right webcam.
        entries.push_back({ID_WEBCAM_CHOICE_BASE + static_cast<int>(j), text, j == choice.index});
    }
    return entries;
}
