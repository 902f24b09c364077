// A test with the simulated camera installed afresh, and nothing of it left afterwards.
#pragma once

#include "support/WineTestSupport.h"

#include "tools/simcam/SimCamStore.h"
#include "tray/controller/DormakDlg.h"
#include "tray/device/CaptureDevice.h"
#include "tray/device/WebcamDevice.h"

#include <gtest/gtest.h>

class SimulatedCameraTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        theCaptureDevice.Close();
        theWebcamDevice.Close();
        SimCam({"unregister"});
        DeleteStatusKey();
        DeleteFileA(SnapshotPath().c_str());
        ASSERT_EQ(SimCam({"register"}), 0);
    }

    void TearDown() override {
        theCaptureDevice.Close();
        theWebcamDevice.Close();
        SimCam({"unregister"});
        DeleteStatusKey();
        DeleteFileA(SnapshotPath().c_str());
        ClearRequestLog();
    }

    // The controller's device check, as a device-change notification runs it; true when the
    // controller counts a device connected.
    static bool RunDeviceCheck() {
        CDormakDlg controller(nullptr);
        controller.OnDeviceChange(0, 0);
        return controller.m_bDeviceConnected == 1;
    }

    // Runs the device check and expects the camera to be chosen.
    void OpenCamera() {
        ASSERT_TRUE(RunDeviceCheck());
        ASSERT_TRUE(theCaptureDevice.HasFilter());
        ASSERT_EQ(theCaptureDevice.m_strFriendlyName, "PC Camera (simulated)");
    }

private:
    ComApartment m_com;
};
