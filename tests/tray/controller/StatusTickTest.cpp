// The status tick's decisions for every combination the monitor meets.
#include "tray/controller/StatusTick.h"
#include "tray/device/CameraContract.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Icon = StatusTickActions::IconChange;

struct TickCase {
    const char* name;
    bool connected;
    bool previouslyPresent;
    uint32_t status;
    bool present;
    Icon icon;
    bool button;
    bool snapshot;
};

void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusTickTest : public testing::TestWithParam<TickCase> {};

TEST_P(StatusTickTest, Decides) {
    const TickCase& c = GetParam();
    const StatusTickActions actions = DecideStatusTick(c.connected, c.previouslyPresent, c.status);
    EXPECT_EQ(actions.present, c.present);
    EXPECT_EQ(actions.iconChange, c.icon);
    EXPECT_EQ(actions.snapshotButton, c.button);
    EXPECT_EQ(actions.snapshotReady, c.snapshot);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTickTest,
    testing::Values(
        // Absent to present: the present icon.
        TickCase{"AbsentToPresent", true, false, STATUS_PRESENT, true, Icon::ShowPresentIcon, false,
                 false},
        // Staying absent: nothing, whatever the bit says while the device is closed.
        TickCase{"StaysAbsentWhileClosed", false, false, STATUS_PRESENT, false, Icon::KeepIcon,
                 false, false},
        TickCase{"StaysAbsentWithoutTheBit", true, false, 0, false, Icon::KeepIcon, false, false},
        // Unplugged: the device is gone although the register still says present.
        TickCase{"UnpluggedDeviceGone", false, true, STATUS_PRESENT, false, Icon::ShowAbsentIcon,
                 false, false},
        TickCase{"UnpluggedBitGone", true, true, 0, false, Icon::ShowAbsentIcon, false, false},
        TickCase{"StaysPresent", true, true, STATUS_PRESENT, true, Icon::KeepIcon, false, false},
        // The button counts while the device is open, present or not.
        TickCase{"ButtonWhileOpen", true, false, STATUS_BUTTON, false, Icon::KeepIcon, true, false},
        TickCase{"ButtonIgnoredWhileClosed", false, false, STATUS_BUTTON, false, Icon::KeepIcon,
                 false, false},
        // A snapshot seen while absent waits for the camera.
        TickCase{"SnapshotWaitsForTheCamera", true, false, STATUS_SNAPSHOT_READY, false,
                 Icon::KeepIcon, false, false},
        TickCase{"SnapshotWhilePresent", true, true, STATUS_PRESENT | STATUS_SNAPSHOT_READY, true,
                 Icon::KeepIcon, false, true},
        // Both in one tick: both run (the controller starts the quick-launch program first).
        TickCase{"ButtonAndSnapshotInOneTick", true, true,
                 STATUS_PRESENT | STATUS_BUTTON | STATUS_SNAPSHOT_READY, true, Icon::KeepIcon, true,
                 true},
        // The first present tick already takes a waiting snapshot.
        TickCase{"FirstPresentTickTakesTheSnapshot", true, false,
                 STATUS_PRESENT | STATUS_SNAPSHOT_READY, true, Icon::ShowPresentIcon, false, true}),
    [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

// A generic webcam is present from the tick after it was opened, whatever CameraStatus says,
// and no bit of it is acted on.
TEST(WebcamTickTest, PresentWhileOpenWhateverTheStatusSays) {
    for (const bool previouslyPresent : {false, true}) {
        const StatusTickActions actions = DecideWebcamTick(previouslyPresent);
        EXPECT_TRUE(actions.present);
        EXPECT_EQ(actions.iconChange, previouslyPresent ? Icon::KeepIcon : Icon::ShowPresentIcon);
        EXPECT_FALSE(actions.snapshotButton);
        EXPECT_FALSE(actions.snapshotReady);
    }
}

} // namespace
