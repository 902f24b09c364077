// The choice of camera among the listed capture devices.
#include "DeviceChoice.h"

#include "DisplayName.h"

DeviceChoice ChooseDevice(const std::vector<ListedDevice>& devices, bool anyWebcam,
                          const std::string& chosenDisplayName) {
    for (size_t j = 0; j < devices.size(); ++j)
        if (devices[j].answersCamera)
            return {DeviceChoice::VelmoraCamera, j};
    if (!anyWebcam || devices.empty())
        return {};
    if (!chosenDisplayName.empty())
        for (size_t j = 0; j < devices.size(); ++j)
            if (SameDisplayName(devices[j].displayName, chosenDisplayName))
                return {DeviceChoice::Webcam, j};
    return {DeviceChoice::Webcam, 0};
}
