// A test with the simulated camera installed afresh, and nothing of it left afterwards.
#pragma once

#include "WineTestSupport.h"

#include "tools/simcam/SimCamStore.h"
#include "tray/device/CaptureDevice.h"

#include <gtest/gtest.h>

class SimulatedCameraTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        theCaptureDevice.Close();
        SimCam({"unregister"});
        DeleteStatusKey();
        DeleteFileA(SnapshotPath().c_str());
        ASSERT_EQ(SimCam({"register"}), 0);
    }

    void TearDown() override {
        theCaptureDevice.Close();
        SimCam({"unregister"});
        DeleteStatusKey();
        DeleteFileA(SnapshotPath().c_str());
        ClearRequestLog();
    }

    // Runs the device check and expects the camera to be chosen.
    void OpenCamera() {
        bool connected = false;
        ASSERT_TRUE(RunDeviceCheck(connected));
        ASSERT_TRUE(connected);
        ASSERT_EQ(theCaptureDevice.m_strFriendlyName, "PC Camera (simulated)");
    }

private:
    CComApartment m_com;
};
