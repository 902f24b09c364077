// Status arithmetic, the store request, QuickLaunch data and the key's access rights.
#include "tray/controller/StatusRegisterRules.h"
#include "tray/device/CameraContract.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct StatusCase {
    uint32_t before;
    bool set;
    uint32_t mask;
    uint32_t after;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << (c.set ? "set " : "clear ") << std::hex << "0x" << c.mask << " on 0x" << c.before;
}

class StatusChange : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusChange, ComputesTheWholeNewValue) {
    const StatusCase& c = GetParam();
    const uint32_t after =
        c.set ? StatusWithBitsSet(c.before, c.mask) : StatusWithBitsCleared(c.before, c.mask);
    EXPECT_EQ(after, c.after);
    const CameraRequest request = MakeStatusStoreRequest(after);
    EXPECT_EQ(request.dwWords[0], 5u);
    EXPECT_EQ(request.dwWords[1], c.after);
    for (uint32_t i = 2; i < CAMERA_REQUEST_WORDS; ++i)
        EXPECT_EQ(request.dwWords[i], 0u) << "word " << i;
}

INSTANTIATE_TEST_SUITE_P(Examples, StatusChange,
                         testing::Values(StatusCase{0x1B, false, STATUS_SNAPSHOT_READY, 0x13},
                                         StatusCase{0x01, true, STATUS_SELF_TIMER, 0x11},
                                         StatusCase{0x21, false, STATUS_ALL_BITS, 0x20},
                                         StatusCase{0x00, false, STATUS_BUTTON, 0x00},
                                         StatusCase{0x00, true, STATUS_SELF_TIMER, 0x10},
                                         StatusCase{0xFFFFFFFF, false, 0x1F, 0xFFFFFFE0}));

TEST(CameraStatusBits, HaveTheirValues) {
    EXPECT_EQ(STATUS_PRESENT, 0x01u);
    EXPECT_EQ(STATUS_BUTTON, 0x02u);
    EXPECT_EQ(STATUS_EXIT, 0x04u);
    EXPECT_EQ(STATUS_SNAPSHOT_READY, 0x08u);
    EXPECT_EQ(STATUS_SELF_TIMER, 0x10u);
    EXPECT_EQ(STATUS_ALL_BITS, 0x1Fu);
    EXPECT_STREQ(STATUS_KEY_PATH, "SOFTWARE\\Velmora\\KORVID96\\Current\\");
}

TEST(CameraRequestArea, Reserves68BytesAndAnnounces16) {
    EXPECT_EQ(sizeof(CameraRequest), 68u);
    EXPECT_EQ(CAMERA_PAYLOAD_BYTES, 16u);
    const CameraRequest request = MakeCameraRequest(4);
    EXPECT_EQ(request.dwWords[0], 4u);
    for (uint32_t i = 1; i < CAMERA_REQUEST_WORDS; ++i)
        EXPECT_EQ(request.dwWords[i], 0u);
}

TEST(QuickLaunchData, ReadsTheSameWithOrWithoutTerminator) {
    const std::string path = "C:\\Tools\\a.exe"; // 14 characters
    ASSERT_EQ(path.size(), 14u);
    std::string text;
    EXPECT_TRUE(ParseQuickLaunchData(path.data(), path.size(), text));
    EXPECT_EQ(text, path);
    EXPECT_TRUE(ParseQuickLaunchData(path.c_str(), path.size() + 1, text));
    EXPECT_EQ(text, path);
}

TEST(QuickLaunchData, StopsAtTheFirstNul) {
    const char data[] = {'a', 'b', '\0', 'c', 'd'};
    std::string text;
    EXPECT_TRUE(ParseQuickLaunchData(data, sizeof data, text));
    EXPECT_EQ(text, "ab");
}

TEST(QuickLaunchData, TakesUpTo511CharactersAndRefusesMore) {
    std::string text;
    const std::string longest(511, 'p');
    EXPECT_TRUE(ParseQuickLaunchData(longest.data(), longest.size(), text));
    EXPECT_EQ(text, longest);
    const std::string tooLong(512, 'p');
    EXPECT_FALSE(ParseQuickLaunchData(tooLong.data(), tooLong.size(), text));
    EXPECT_TRUE(text.empty());
}

TEST(QuickLaunchData, EmptyValueIsAnEmptyPath) {
    std::string text = "left over";
    EXPECT_TRUE(ParseQuickLaunchData("", 0, text));
    EXPECT_TRUE(text.empty());
}

TEST(StatusKeyAccess, AsksOnlyForWhatTheOperationNeeds) {
    EXPECT_EQ(StatusKeyAccess(StatusKeyUse::Query, false), 0x0001u);
    EXPECT_EQ(StatusKeyAccess(StatusKeyUse::Query, true), 0x0101u);
    EXPECT_EQ(StatusKeyAccess(StatusKeyUse::Watch, false), 0x0010u);
    EXPECT_EQ(StatusKeyAccess(StatusKeyUse::Watch, true), 0x0110u);
}

// The driver's view of the status key, shared by the tray program and the simulated driver.
TEST(StatusKeyView, IsTheSixtyFourBitViewOnWow64AndNoViewElsewhere) {
    static_assert(StatusKeyView(true) == 0x0100u, "KEY_WOW64_64KEY");
    EXPECT_EQ(StatusKeyView(true), 0x0100u);
    EXPECT_EQ(StatusKeyView(false), 0u);
}

} // namespace
