// The user's choice of camera on Wine's registry: per user over the machine-wide default.
#include "support/WineTestSupport.h"

#include "framework/Handles.h"
#include "framework/System.h"
#include "tray/controller/WebcamSettings.h"
#include "tray/device/CameraContract.h"
#include "tray/device/DeviceChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how the camera switch and the chosen camera travel through the registry: the Write
// functions store under the current user, and ReadWebcamSettings merges that with the machine-wide
// default. The registry is state shared by all the tests, so the fixture clears it before and
// after each one. ReadUserValue looks at the stored bytes directly, so a writer and a reader that
// are wrong in the same way cannot hide it.
class WebcamSettingsTest : public testing::Test {
protected:
    void SetUp() override { DeleteStatusKey(); }
    void TearDown() override { DeleteStatusKey(); }
};

// Returns false when the key or value is missing, or when the data exceeds the 512-byte buffer.
bool ReadUserValue(const char* name, DWORD& type, std::string& bytes) {
    UniqueRegKey key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, KEY_QUERY_VALUE,
                        key.Receive()) != ERROR_SUCCESS)
        return false;
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    if (::RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                           &size) != ERROR_SUCCESS)
        return false;
    bytes.assign(buffer, size);
    return true;
}

TEST_F(WebcamSettingsTest, NothingStoredIsOffWithNoChoice) {
    const WebcamSettings settings = ReadWebcamSettings();
    EXPECT_FALSE(settings.anyWebcam);
    EXPECT_TRUE(settings.chosenDisplayName.empty());
}

TEST_F(WebcamSettingsTest, TheUsersValuesAreStoredUnderTheCurrentUserAndReadBack) {
    const std::string chosen = "@device:pnp:\\\\?\\usb#vid_046d&pid_0825#camera";
    ASSERT_TRUE(WriteAnyWebcam(true));
    ASSERT_TRUE(WriteChosenWebcam(chosen));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(ReadUserValue(SETTINGS_VALUE_ANY_WEBCAM, type, bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // A DWORD of 1 is stored low byte first; the length 4 keeps the zero bytes in the expected
    // string.
    EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00", 4));
    ASSERT_TRUE(ReadUserValue(SETTINGS_VALUE_WEBCAM, type, bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(bytes.substr(0, bytes.find('\0')), chosen);
    // Nothing is written to the machine-wide key.
    uint32_t machine = 0;
    EXPECT_FALSE(ReadStatusDword(SETTINGS_VALUE_ANY_WEBCAM, machine));

    WebcamSettings settings = ReadWebcamSettings();
    EXPECT_TRUE(settings.anyWebcam);
    EXPECT_EQ(settings.chosenDisplayName, chosen);
    // Switch and choice are separate values: turning the switch off must leave the chosen name in
    // place.
    ASSERT_TRUE(WriteAnyWebcam(false));
    settings = ReadWebcamSettings();
    EXPECT_FALSE(settings.anyWebcam);
    EXPECT_EQ(settings.chosenDisplayName, chosen);
}

// The switch: the user's value whenever there is one, else setup's default, else off; a value
// that is not a four-byte REG_DWORD counts as none.
TEST_F(WebcamSettingsTest, TheUsersSwitchOverridesTheMachineWideDefault) {
    // A stored 0 is still the user's answer: {1, 0} is off although the default is on.
    const struct {
        int machine; // -1: no value, 2: a text instead of a number
        int user;
        bool on;
    } cases[] = {
        {-1, -1, false}, {1, -1, true}, {0, -1, false}, {1, 0, false},
        {0, 1, true},    {-1, 1, true}, {2, -1, false}, {1, 2, true},
    };
    for (const auto& c : cases) {
        // Must clear the user's value too: {2, -1} expects off right after a row that stored the
        // user's 1.
        DeleteStatusKey();
        if (c.machine == 2)
            WriteStatusBytes(SETTINGS_VALUE_ANY_WEBCAM, REG_SZ, "1", 2);
        else if (c.machine >= 0)
            WriteStatusDword(SETTINGS_VALUE_ANY_WEBCAM, static_cast<uint32_t>(c.machine));
        // Written directly because WriteAnyWebcam stores a number. The text "0" must be ignored,
        // so {1, 2} falls back to the machine's 1 and is on.
        if (c.user == 2) {
            UniqueRegKey key;
            ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr,
                                        0, KEY_SET_VALUE, nullptr, key.Receive(), nullptr),
                      ERROR_SUCCESS);
            ASSERT_EQ(::RegSetValueExA(key.Get(), SETTINGS_VALUE_ANY_WEBCAM, 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>("0"), 2),
                      ERROR_SUCCESS);
        } else if (c.user >= 0) {
            ASSERT_TRUE(WriteAnyWebcam(c.user == 1));
        }
        EXPECT_EQ(ReadWebcamSettings().anyWebcam, c.on)
            << "machine " << c.machine << ", user " << c.user;
    }
}

} // namespace
