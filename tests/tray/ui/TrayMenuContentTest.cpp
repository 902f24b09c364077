// The menu's camera-dependent content, against a camera that answers as told.
#include "tray/ui/TrayMenuContent.h"
#include "tray/device/CameraContract.h"
#include "tray/ui/TrayTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>

namespace {

// Answers property requests from a table and notes each one, so the tests can check both what the
// menu content functions return and what they ask of the camera. A test fills the answers, passes
// the camera to EffectsAllowed and ListResolutions, and compares the result with the shared name
// and effect tables. The webcam list tests further down need no camera: they pass a plain device
// list and compare the resulting entries.
class ScriptedCamera : public CameraAnswers {
public:
    std::map<int, int32_t> answers; // property id -> word 0; absent ids fail
    std::vector<int> asked;
    // The id is noted before the lookup, so a request that fails counts as asked too. Success
    // writes word 0 only; the other three words, and the whole payload after a failure, keep what
    // the caller had in them.
    int GetProperty(int id, uint32_t payload[4]) override {
        asked.push_back(id);
        auto found = answers.find(id);
        if (found == answers.end())
            return -1;
        payload[0] = static_cast<uint32_t>(found->second);
        return 0;
    }
};

// One camera and what its menu should offer. The text names the case in failure messages and in
// the parameter's printout.
struct CameraCase {
    const char* what;
    std::map<int, int32_t> answers;
    int effects;
    int resolutions; // how many names are offered
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the structure.
void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.what;
}

class TrayMenuContentTest : public testing::TestWithParam<CameraCase> {};

TEST_P(TrayMenuContentTest, EffectsAndResolutionsFollowTheCamera) {
    const CameraCase& c = GetParam();
    ScriptedCamera camera;
    camera.answers = c.answers;
    // This call comes before ListResolutions because the next check compares the whole request
    // log, and ListResolutions adds to the same log.
    EXPECT_EQ(EffectsAllowed(true, camera), c.effects) << c.what;
    // Both properties are asked whatever the first one answered.
    EXPECT_EQ(camera.asked, (std::vector<int>{1, 2})) << c.what;
    const std::vector<std::string> names = ListResolutions(true, camera);
    // The size must match before the loop runs, as the loop indexes the name table by position.
    // The offered names are the table's first entries in order: a count of 10 means entries 0 to
    // 9.
    ASSERT_EQ(static_cast<int>(names.size()), c.resolutions) << c.what;
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], g_resolutionNames[i]);
}

// The pixel counts are width times height: 307200 is 640 x 480 and offers 10 names, 480000 is 800
// x 600 and offers 12, 1310720 is 1280 x 1024 and offers 14. A failed capability answer does not
// forbid the effects by itself, as the case with 307200 pixels alone shows, while a camera that
// answers nothing gets neither effects nor sizes.
INSTANTIATE_TEST_SUITE_P(
    Cameras, TrayMenuContentTest,
    testing::Values(CameraCase{"VGA capability 1", {{1, 1}, {2, 307200}}, 1, 10},
                    CameraCase{"800x600", {{1, 1}, {2, 480000}}, 0, 12},
                    CameraCase{"1280x1024 not listed", {{1, 1}, {2, 1310720}}, 0, 14},
                    CameraCase{"capability 3, QVGA", {{1, 3}, {2, 76800}}, 0, 5},
                    CameraCase{"capability 0", {{1, 0}, {2, 19200}}, 0, 4},
                    CameraCase{"CIF", {{1, 2}, {2, 101376}}, 1, 5},
                    CameraCase{"640x400", {{1, 7}, {2, 256000}}, 1, 10},
                    CameraCase{"no capability answer", {{2, 307200}}, 1, 10},
                    CameraCase{"silent camera", {}, 0, 0}));

TEST(TrayMenuContentTest, AbsentCameraIsNotAsked) {
    ScriptedCamera camera;
    // The same answers allow the effects and ten sizes for a present camera, so the empty results
    // here come from the absence alone.
    camera.answers = {{1, 1}, {2, 307200}};
    EXPECT_EQ(EffectsAllowed(false, camera), 0);
    EXPECT_TRUE(ListResolutions(false, camera).empty());
    EXPECT_TRUE(camera.asked.empty());
}

// An entry's id is 32710 plus its position, apart from the separator at 21, which has id 0. Hence
// 32731 is skipped and the first frame at position 22 gets 32732. When not every effect is
// allowed, the first entry alone remains.
TEST(TrayMenuContentTest, EffectSubmenuPositions) {
    const std::vector<EffectMenuEntry> all = EffectMenuEntries(true);
    ASSERT_EQ(all.size(), 33u);
    EXPECT_EQ(all[0].id, 32710);
    EXPECT_STREQ(all[0].key, "IDC_SE_RADIO1");
    EXPECT_EQ(all[20].id, 32730);
    EXPECT_EQ(all[21].id, 0); // separator
    EXPECT_EQ(all[22].id, 32732);
    EXPECT_STREQ(all[22].key, "IDC_FRAME_RADIO1");
    EXPECT_EQ(all[32].id, 32742);
    EXPECT_STREQ(all[32].key, "IDC_FRAME_RADIO11");
    for (int k = 0; k < 33; ++k)
        EXPECT_EQ(all[k].position, k);

    const std::vector<EffectMenuEntry> first = EffectMenuEntries(false);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id, 32710);
    EXPECT_STREQ(first[0].key, "IDC_SE_RADIO1");
}

TEST(TrayTablesTest, CodesAndNames) {
    int effects = 0, frames = 0;
    for (const EFFECT_ENTRY& entry : g_effectTable) {
        EXPECT_LT(std::strlen(entry.szKey), 64u);
        // Each comparison adds 0 or 1, so these are counts of the codes in the two ranges. The 21
        // effects, the separator and the 11 frames make up the 33 menu positions.
        effects += entry.nCode >= 1 && entry.nCode <= 21;
        frames += entry.nCode >= 51 && entry.nCode <= 61;
    }
    EXPECT_EQ(effects, 21);
    EXPECT_EQ(frames, 11);
    EXPECT_STREQ(g_resolutionNames[13], "2560x1600");
    EXPECT_STREQ(g_resolutionNames[14], "2560x2048");
}

// The "Webcam" submenu from a list of devices: what a user with one camera, with the Velmora
// camera or with the switch off sees is nothing; with several webcams, each by its name, the
// one in use checked.
struct WebcamListCase {
    const char* what;
    std::vector<ListedDevice> devices;
    bool anyWebcam;
    // A device's displayName, not the name shown in the menu, since two webcams can share the
    // latter.
    std::string chosen;
    std::vector<std::string> texts; // the entries' texts, ids from 32791 on
    int checked;                    // the checked entry, -1 for no submenu
};

void PrintTo(const WebcamListCase& c, std::ostream* os) {
    *os << c.what;
}

// The last member is set for the Velmora camera alone, and its presence in a list suppresses the
// submenu. The two USB devices differ in displayName but share their visible name, which forces
// the numbering of duplicates.
const ListedDevice laptop = {"@device:pnp:\\\\?\\usb#vid_1", "Integrated Camera", false};
const ListedDevice usb = {"@device:pnp:\\\\?\\usb#vid_2", "USB Video Device", false};
const ListedDevice usbTwin = {"@device:pnp:\\\\?\\usb#vid_3", "USB Video Device", false};
const ListedDevice nameless = {"@device:sw:{860BB310}\\{4}", "", false};
const ListedDevice velmora = {"@device:sw:{860BB310}\\{5}", "Velmora Camera", true};

class WebcamChoiceEntriesTest : public testing::TestWithParam<WebcamListCase> {};

TEST_P(WebcamChoiceEntriesTest, ListsTheWebcamsAndChecksTheOneInUse) {
    const WebcamListCase& c = GetParam();
    const std::vector<WebcamChoiceEntry> entries =
        WebcamChoiceEntries(c.devices, c.anyWebcam, c.chosen);
    ASSERT_EQ(entries.size(), c.texts.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(entries[k].id, 32791 + static_cast<int>(k)) << k;
        EXPECT_EQ(entries[k].text, c.texts[k]) << k;
        // With checked at -1 no index matches, so such a case would expect every entry unchecked.
        EXPECT_EQ(entries[k].checked, static_cast<int>(k) == c.checked) << k;
    }
}

// An unknown or missing choice falls back to the first entry. Repeated names are numbered from the
// second on, and a device without a name shows its displayName. The last case lists eight devices
// but gets seven entries, ids 32791 to 32797, because 32798 is already the Exit command.
INSTANTIATE_TEST_SUITE_P(
    Lists, WebcamChoiceEntriesTest,
    testing::Values(
        WebcamListCase{"none listed", {}, true, "", {}, -1},
        WebcamListCase{"one webcam", {usb}, true, "", {}, -1},
        WebcamListCase{"switch off", {laptop, usb}, false, "", {}, -1},
        WebcamListCase{"the Velmora camera listed", {laptop, velmora}, true, "", {}, -1},
        WebcamListCase{"none chosen: the first",
                       {laptop, usb},
                       true,
                       "",
                       {"Integrated Camera", "USB Video Device"},
                       0},
        WebcamListCase{"the second chosen",
                       {laptop, usb},
                       true,
                       usb.displayName,
                       {"Integrated Camera", "USB Video Device"},
                       1},
        WebcamListCase{"the chosen one unplugged: the first",
                       {laptop, usb},
                       true,
                       "@device:pnp:\\\\?\\usb#vid_9",
                       {"Integrated Camera", "USB Video Device"},
                       0},
        WebcamListCase{"twins and a nameless one",
                       {usb, nameless, usbTwin},
                       true,
                       usbTwin.displayName,
                       {"USB Video Device", nameless.displayName, "USB Video Device (2)"},
                       2},
        WebcamListCase{"more than the ids allow",
                       {laptop, usb, usbTwin, laptop, usb, usbTwin, laptop, usb},
                       true,
                       "",
                       {"Integrated Camera", "USB Video Device", "USB Video Device (2)",
                        "Integrated Camera (2)", "USB Video Device (3)", "USB Video Device (4)",
                        "Integrated Camera (3)"},
                       0}));

} // namespace
