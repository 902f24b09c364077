// theWebcamDevice on Wine's DirectShow: a plain video device bound by its display name.
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "tools/simcam/SimCamClasses.h"
#include "tray/device/WebcamDevice.h"

#include <gtest/gtest.h>

namespace {

TEST_F(SimulatedCameraTest, AWebcamIsBoundByItsDisplayNameAndLetGoOnClose) {
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    const std::string plain = VideoInputDisplayName(CLSID_SimulatedPlainDevice);
    ASSERT_EQ(theWebcamDevice.Open(plain, SIMCAM_PLAIN_NAME), S_OK);
    EXPECT_TRUE(theWebcamDevice.IsOpen());
    EXPECT_TRUE(theWebcamDevice.IsOpenAs(plain));
    EXPECT_FALSE(theWebcamDevice.IsOpenAs(VideoInputDisplayName(CLSID_SimulatedCamera)));
    EXPECT_FALSE(theWebcamDevice.IsOpenAs(""));
    EXPECT_EQ(theWebcamDevice.m_strDisplayName, plain);
    EXPECT_EQ(theWebcamDevice.m_strFriendlyName, SIMCAM_PLAIN_NAME);
    EXPECT_TRUE(theWebcamDevice.Filter().IsValid());
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_FALSE);
    // Binding is not a request: the camera beside it hears nothing.
    EXPECT_TRUE(SimCamLogLines().empty());

    theWebcamDevice.Close();
    EXPECT_FALSE(theWebcamDevice.IsOpen());
    EXPECT_FALSE(theWebcamDevice.IsOpenAs(plain));
    EXPECT_TRUE(theWebcamDevice.m_strDisplayName.empty());
    EXPECT_TRUE(theWebcamDevice.m_strFriendlyName.empty());
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
}

TEST_F(SimulatedCameraTest, AWebcamNoLongerListedIsNotFoundAndNothingStaysOpen) {
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    const std::string plain = VideoInputDisplayName(CLSID_SimulatedPlainDevice);
    ASSERT_EQ(theWebcamDevice.Open(plain, SIMCAM_PLAIN_NAME), S_OK);
    ASSERT_EQ(SimCam({"unregister"}), 0);
    // Whatever was open goes first, also when the new name is not found.
    EXPECT_EQ(theWebcamDevice.Open(plain, SIMCAM_PLAIN_NAME), VFW_E_NOT_FOUND);
    EXPECT_FALSE(theWebcamDevice.IsOpen());
    EXPECT_TRUE(theWebcamDevice.m_strDisplayName.empty());
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
}

} // namespace
