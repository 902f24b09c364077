// The choice of camera: the Velmora camera first, any webcam only when the user allows it.
#include "tray/device/DeviceChoice.h"

#include <gtest/gtest.h>

namespace {

// Checks ChooseDevice against a table: each row gives a device list, the webcam switch and the
// user's choice, and the loop compares the returned kind and index with what the row expects. The
// lists are built from these four devices, whose third value is true for the Velmora ones, and the
// rows expect those to win over webcams.
const ListedDevice LAPTOP = {"@device:pnp:laptop", "Integrated Camera", false};
const ListedDevice USB = {"@device:pnp:usb", "USB Camera", false};
const ListedDevice VELMORA = {"@device:sw:velmora", "Velmora PC Camera", true};
const ListedDevice VELMORA_TOO = {"@device:sw:velmora2", "Velmora PC Camera #2", true};

struct ChoiceCase {
    const char* name;
    std::vector<ListedDevice> devices;
    bool anyWebcam;
    // Empty stands for no choice. With webcams allowed and no Velmora camera listed, a name that
    // matches nothing ends the same way, at index 0.
    std::string chosen;
    DeviceChoice::Kind kind;
    // Position in this row's devices, counted from 0: in {LAPTOP, VELMORA} the Velmora camera is
    // 1.
    size_t index;
};

TEST(DeviceChoice, TakesTheVelmoraCameraFirstAndAnyWebcamOnlyWhenAllowed) {
    const ChoiceCase cases[] = {
        {"nothing listed", {}, true, "", DeviceChoice::None, 0},
        {"nothing listed, switch off", {}, false, "", DeviceChoice::None, 0},
        {"only webcams, switch off", {LAPTOP, USB}, false, USB.displayName, DeviceChoice::None, 0},
        {"the Velmora camera after a webcam",
         {LAPTOP, VELMORA},
         false,
         "",
         DeviceChoice::VelmoraCamera,
         1},
        {"the Velmora camera over the chosen webcam",
         {USB, VELMORA},
         true,
         USB.displayName,
         DeviceChoice::VelmoraCamera,
         1},
        {"the first of two Velmora cameras",
         {LAPTOP, VELMORA, VELMORA_TOO},
         true,
         "",
         DeviceChoice::VelmoraCamera,
         1},
        {"no choice: the first listed", {LAPTOP, USB}, true, "", DeviceChoice::Webcam, 0},
        {"the chosen one", {LAPTOP, USB}, true, USB.displayName, DeviceChoice::Webcam, 1},
        {"the chosen one gone: the first listed",
         {LAPTOP},
         true,
         USB.displayName,
         DeviceChoice::Webcam,
         0},
        {"a choice differing in case is another device",
         {LAPTOP, USB},
         true,
         "@device:pnp:USB",
         DeviceChoice::Webcam,
         0},
        {"a chosen name is matched whole",
         {LAPTOP, USB},
         true,
         "@device:pnp:us",
         DeviceChoice::Webcam,
         0},
    };
    for (const ChoiceCase& c : cases) {
        const DeviceChoice choice = ChooseDevice(c.devices, c.anyWebcam, c.chosen);
        EXPECT_EQ(choice.kind, c.kind) << c.name;
        // For None there is no device to point at, so the 0 in those rows is filler and is not
        // compared.
        if (c.kind != DeviceChoice::None) {
            EXPECT_EQ(choice.index, c.index) << c.name;
        }
    }
}

} // namespace
