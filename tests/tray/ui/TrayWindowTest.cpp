// The tray program's windows in this process: the tray menu built on real menus and read back
// item by item, the tray icon and its callback, the countdown popup and its region, the quick
// launch dialog.
#include "support/Artifacts.h"
#include "support/TestFiles.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"
#include "tray/ui/MenuKeys.h"
#include "tray/ui/resources/TrayWindowTestIds.h"

#include "framework/Handles.h"
#include "framework/WinApp.h"
#include "tray/controller/DormakDlg.h"
#include "tray/controller/QuickLaunchDialog.h"
#include "tray/controller/StatusRegister.h"
#include "tray/device/CameraContract.h"
#include "tray/ui/ShapedPopup.h"
#include "tray/ui/SystemTray.h"
#include "tray/ui/TrayMenu.h"
#include "tray/ui/TrayTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// AfxGetMainWnd needs an application object.
CWinApp g_testApp("tray window tests");

// Stands in for the camera while real menus are built, and counts the requests made of it. The
// menu tests hand it to BuildTrayMenu and read the resulting menu back by position; the tray icon
// tests reach the same kind of camera through a host window. A read count of zero is how they
// prove that a menu was built without touching the camera.
class FakeCamera : public CameraAnswers {
public:
    FakeCamera(int capability, int32_t pixels) : m_capability(capability), m_pixels(pixels) {}
    int GetProperty(int id, uint32_t payload[4]) override {
        // Counted before the silent check, so refused requests count as well.
        ++m_nReads;
        if (m_bSilent)
            return -1;
        // Property 1 is the capability; any other id gets the pixel count.
        payload[0] = static_cast<uint32_t>(id == 1 ? m_capability : m_pixels);
        return 0;
    }
    int m_capability;
    int32_t m_pixels;
    bool m_bSilent = false;
    int m_nReads = 0;
};

std::string ItemText(HMENU menu, int position) {
    // The buffer starts zeroed, so a separator or a position that does not exist reads as an empty
    // string.
    char text[128] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

bool IsSeparator(HMENU menu, int position) {
    // Meant for positions known to exist and to open no submenu. GetMenuState returns all bits set
    // for a missing position, and for a submenu it puts the item count in the high byte: 12 items
    // give 0x0C00, which contains the separator bit 0x0800.
    return (::GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

class TrayMenuTest : public testing::Test {
protected:
    // The language file has to be in place before a menu is built, since the texts are read from
    // it. Tests that want other content overwrite or delete the file after this.
    void SetUp() override {
        ASSERT_TRUE(InstallEnglishLanguageFile());
        SystemLanguagePath(m_path);
    }
    // Removes the file from the system directory so that the next test does not read this one's
    // texts.
    void TearDown() override { ::DeleteFileA(LanguageFilePath().c_str()); }

    // Leaves the switch, webcam, preview and software effect fields at their defaults; tests that
    // need those fill a TrayMenuState themselves. The menu belongs to the caller, who wraps it in
    // a UniqueMenu.
    HMENU Build(UINT menuId, bool present, CameraAnswers& camera, int selfTimer = 0) {
        TrayMenuState state;
        state.menuId = menuId;
        state.present = present;
        state.selfTimerChecked = selfTimer;
        return BuildTrayMenu(state, camera, m_path, m_allEffects);
    }

    char m_path[LANGUAGE_PATH_BUFFER] = {};
    // Neither 0 nor 1, so a later check for either value shows that BuildTrayMenu really wrote its
    // result here.
    int m_allEffects = -1;
};

TEST_F(TrayMenuTest, TheLanguagePathIsInTheSystemDirectory) {
    EXPECT_EQ(std::string(m_path), LanguageFilePath());
}

TEST_F(TrayMenuTest, A640x480CameraOffersEveryEffectAndTenResolutions) {
    FakeCamera camera(1, 307200);
    UniqueMenu menu(Build(IDR_TRAYMENU_PRESENT, true, camera));
    ASSERT_NE(menu.Get(), nullptr);
    HMENU popup = menu.Get();
    ASSERT_EQ(::GetMenuItemCount(popup), 9);
    // GetMenuItemID returns 0 for a separator and -1 for an item that opens a submenu. The two -1
    // entries are therefore the effects at position 3 and the snapshot at position 4, which the
    // tests below rely on by number.
    const std::vector<int> ids = {32783, 0, 32786, -1, -1, 0, 32785, 0, 32798};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(popup, i)), ids[i]) << i;
    EXPECT_EQ(ItemText(popup, 0), "KORVID Tray");
    EXPECT_EQ(ItemText(popup, 2), "Video Capture Filter...");
    EXPECT_EQ(ItemText(popup, 3), "Effects and Frames");
    EXPECT_EQ(ItemText(popup, 4), "Snapshot");
    EXPECT_EQ(ItemText(popup, 6), "Quick Launch Setting...");
    EXPECT_EQ(ItemText(popup, 8), "Exit");
    // TRUE asks for the default item by position, so 0 means the first item and not a command id.
    EXPECT_EQ(::GetMenuDefaultItem(popup, TRUE, 0), 0u);
    EXPECT_EQ(m_allEffects, 1);

    HMENU effects = ::GetSubMenu(popup, 3);
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(::GetMenuItemCount(effects), 33);
    for (int k = 0; k < 33; ++k) {
        if (k == 21) {
            EXPECT_TRUE(IsSeparator(effects, k));
            continue;
        }
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(effects, k)), 32710 + k);
        // Sixty bytes hold 59 characters and the terminator, the same limit the menu applies to
        // its texts, so both sides are cut alike.
        char expected[60] = {};
        ::GetPrivateProfileStringA("Language", g_effectTable[k].szKey, "", expected, 60, m_path);
        EXPECT_EQ(ItemText(effects, k), expected);
        EXPECT_FALSE(::GetMenuState(effects, k, MF_BYPOSITION) & MF_CHECKED);
    }
    EXPECT_EQ(ItemText(effects, 0), "Normal");
    EXPECT_EQ(ItemText(effects, 32), "Wooden Frame");

    HMENU snapshot = ::GetSubMenu(popup, 4);
    ASSERT_NE(snapshot, nullptr);
    // Twelve is the self-timer item, a separator and ten sizes. Size k therefore sits at position
    // k + 2 and has the id 32760 + k.
    ASSERT_EQ(::GetMenuItemCount(snapshot), 12);
    EXPECT_EQ(::GetMenuItemID(snapshot, 0), 32778u);
    EXPECT_EQ(ItemText(snapshot, 0), "Self-Timer (5 seconds)");
    EXPECT_FALSE(::GetMenuState(snapshot, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(IsSeparator(snapshot, 1));
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(snapshot, k + 2)), 32760 + k);
        EXPECT_EQ(ItemText(snapshot, k + 2), g_resolutionNames[k]);
    }
}

// The menu shows either the full table of 33 or the single entry "Normal", never an empty effects
// submenu. Capability 1 with 480000 pixels gets that one entry but 12 sizes, while capability 2
// with 256000 pixels gets all 33 and 10 sizes.
TEST_F(TrayMenuTest, ResolutionsAndEffectsFollowTheCamera) {
    struct Case {
        int capability;
        int32_t pixels;
        int effects;
        int resolutions;
    };
    const Case cases[] = {
        {1, 480000, 1, 12}, {1, 1280 * 1024, 1, 14}, {3, 76800, 1, 5},
        {0, 19200, 1, 4},   {2, 256000, 33, 10},
    };
    for (const Case& c : cases) {
        FakeCamera camera(c.capability, c.pixels);
        UniqueMenu menu(Build(IDR_TRAYMENU_PRESENT, true, camera));
        ASSERT_NE(menu.Get(), nullptr);
        HMENU effects = ::GetSubMenu(menu.Get(), 3);
        HMENU snapshot = ::GetSubMenu(menu.Get(), 4);
        EXPECT_EQ(::GetMenuItemCount(effects), c.effects) << c.pixels;
        EXPECT_EQ(::GetMenuItemID(effects, 0), 32710u);
        EXPECT_EQ(ItemText(effects, 0), "Normal");
        ASSERT_EQ(::GetMenuItemCount(snapshot), 2 + c.resolutions) << c.pixels;
        // The last size proves where the list ends. With 12 sizes it is at position 13, has the id
        // 32771 and shows table entry 11.
        EXPECT_EQ(ItemText(snapshot, 2 + c.resolutions - 1), g_resolutionNames[c.resolutions - 1]);
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(snapshot, 2 + c.resolutions - 1)),
                  32760 + c.resolutions - 1);
    }
}

TEST_F(TrayMenuTest, TheSelfTimerItemCarriesTheCheckMark) {
    FakeCamera camera(1, 307200);
    UniqueMenu menu(Build(IDR_TRAYMENU_PRESENT, true, camera, 1));
    HMENU snapshot = ::GetSubMenu(menu.Get(), 4);
    EXPECT_TRUE(::GetMenuState(snapshot, 0, MF_BYPOSITION) & MF_CHECKED);
    // Starts at 2 to pass over the self-timer item and its separator; the sizes are plain commands
    // and carry no mark.
    for (int i = 2; i < ::GetMenuItemCount(snapshot); ++i)
        EXPECT_FALSE(::GetMenuState(snapshot, i, MF_BYPOSITION) & MF_CHECKED);
}

// The camera would answer in full if asked, so zero reads at the end show that both menus were
// built without a request. In the second menu the effects submenu keeps "Normal" and the snapshot
// submenu is left with the self-timer item and its separator.
TEST_F(TrayMenuTest, NoCameraIsAskedWhileAbsent) {
    FakeCamera camera(1, 307200);
    UniqueMenu absent(Build(IDR_TRAYMENU_ABSENT, false, camera));
    ASSERT_NE(absent.Get(), nullptr);
    ASSERT_EQ(::GetMenuItemCount(absent.Get()), 5);
    EXPECT_EQ(ItemText(absent.Get(), 2), "Quick Launch Setting...");
    EXPECT_EQ(ItemText(absent.Get(), 4), "Exit");
    EXPECT_EQ(::GetMenuItemID(absent.Get(), 4), 32798u);
    // Menu 130 while the controller counts the camera absent: no request either.
    UniqueMenu present(Build(IDR_TRAYMENU_PRESENT, false, camera));
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(present.Get(), 3)), 1);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(present.Get(), 4)), 2);
    EXPECT_EQ(camera.m_nReads, 0);
    EXPECT_EQ(m_allEffects, 0);
}

// The switch sits just above Exit, with a separator between, and carries the check mark the
// host gives it; a host that offers no switch keeps both menus as they were.
TEST_F(TrayMenuTest, TheAnyWebcamItemStandsAboveExitWithTheCheckMarkOfTheSwitch) {
    FakeCamera camera(1, 307200);
    struct Case {
        UINT menuId;
        bool present;
        bool checked;
        // The switch and one more separator add two items: 5 becomes 7 in the absent menu and 9
        // becomes 11 in the present one.
        int count;
    } cases[] = {
        {IDR_TRAYMENU_ABSENT, false, false, 7},
        {IDR_TRAYMENU_ABSENT, false, true, 7},
        {IDR_TRAYMENU_PRESENT, true, true, 11},
    };
    for (const Case& c : cases) {
        TrayMenuState state;
        state.menuId = c.menuId;
        state.present = c.present;
        state.offerAnyWebcam = true;
        state.anyWebcamChecked = c.checked;
        UniqueMenu menu(BuildTrayMenu(state, camera, m_path, m_allEffects));
        ASSERT_NE(menu.Get(), nullptr);
        HMENU popup = menu.Get();
        ASSERT_EQ(::GetMenuItemCount(popup), c.count) << c.menuId;
        // Counted from the end, because both menus finish with the switch, a separator and Exit.
        // For 7 items the switch is at 4 between the separators at 3 and 5; for 11 it is at 8
        // between 7 and 9.
        const int item = c.count - 3;
        EXPECT_EQ(::GetMenuItemID(popup, item), static_cast<UINT>(ID_ANY_WEBCAM)) << c.menuId;
        EXPECT_EQ(ItemText(popup, item), "Use Any Webcam");
        const UINT itemState = ::GetMenuState(popup, static_cast<UINT>(item), MF_BYPOSITION);
        EXPECT_EQ((itemState & MF_CHECKED) != 0, c.checked) << c.menuId;
        EXPECT_TRUE(IsSeparator(popup, item - 1));
        EXPECT_TRUE(IsSeparator(popup, item + 1));
        EXPECT_EQ(::GetMenuItemID(popup, c.count - 1), 32798u);
    }
}

// A generic webcam's menu 130: the capture filter item (its picture controls), no effects submenu,
// the snapshot submenu with its self-timer item, and not one request to the Velmora camera.
TEST_F(TrayMenuTest, AGenericWebcamHasNoneOfTheVelmoraItemsAndAsksNothing) {
    FakeCamera camera(1, 307200);
    TrayMenuState state;
    state.menuId = IDR_TRAYMENU_PRESENT;
    state.present = true;
    state.selfTimerChecked = 1;
    state.offerAnyWebcam = true;
    state.anyWebcamChecked = true;
    state.genericCamera = true;
    m_allEffects = -1;
    UniqueMenu menu(BuildTrayMenu(state, camera, m_path, m_allEffects));
    ASSERT_NE(menu.Get(), nullptr);
    HMENU popup = menu.Get();
    // A single -1 is left, the snapshot submenu, which moves up to position 3 because no effects
    // submenu stands before it.
    const std::vector<int> ids = {32783, 0, 32786, -1, 0, 32785, 0, ID_ANY_WEBCAM, 0, 32798};
    ASSERT_EQ(::GetMenuItemCount(popup), static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(popup, static_cast<int>(i))), ids[i]) << i;
    // A missing item would make GetMenuState return all bits set and fail this check too, so it
    // proves that the item exists as well as that it is enabled.
    EXPECT_EQ(::GetMenuState(popup, ID_VIDEO_CAPTURE_FILTER, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(ItemText(popup, 2), "Video Capture Filter...");
    EXPECT_EQ(ItemText(popup, 3), "Snapshot");
    HMENU snapshot = ::GetSubMenu(popup, 3);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(::GetMenuItemID(snapshot, 0), static_cast<UINT>(ID_SNAPONE_DELAY));
    EXPECT_NE(::GetMenuState(snapshot, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(camera.m_nReads, 0);
    // Set to -1 before the build, so the 0 was written by BuildTrayMenu although no effects
    // submenu was made.
    EXPECT_EQ(m_allEffects, 0);
}

// Effects done in software and the live preview: for a generic camera the effects submenu
// (the whole table, the kept code checked) comes before the snapshot submenu and "Live
// Preview..." below that, nothing asked of a camera; the Velmora camera's preview item is
// below its snapshot submenu too, its effects unchecked; the absent menu never has it.
TEST_F(TrayMenuTest, SoftwareEffectsAndTheLivePreviewFindTheirPlaces) {
    struct Case {
        bool generic;
        int checkedCode;
    };
    // Code 51 is in the range of the frames and code 4 in that of the effects, so one checked
    // entry lies on each side of the separator. Code 0 stands for no check mark.
    for (const Case c : {Case{true, 51}, Case{true, 4}, Case{false, 0}}) {
        FakeCamera camera(1, 307200);
        TrayMenuState state;
        state.menuId = IDR_TRAYMENU_PRESENT;
        state.present = true;
        state.genericCamera = c.generic;
        state.webcamEffects = c.generic;
        state.checkedEffectCode = c.checkedCode;
        // Given in each case, but the submenu's size is checked below for the generic camera
        // alone.
        state.webcamSizes = {"320x240", "640x480"};
        state.offerLivePreview = true;
        m_allEffects = -1;
        UniqueMenu menu(BuildTrayMenu(state, camera, m_path, m_allEffects));
        ASSERT_NE(menu.Get(), nullptr);
        HMENU popup = menu.Get();
        const std::vector<int> ids = {32783, 0, 32786, -1, -1, ID_LIVE_PREVIEW, 0, 32785, 0, 32798};
        ASSERT_EQ(::GetMenuItemCount(popup), static_cast<int>(ids.size())) << c.generic;
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(static_cast<int>(::GetMenuItemID(popup, static_cast<int>(i))), ids[i]) << i;
        EXPECT_EQ(ItemText(popup, 3), "Effects and Frames");
        EXPECT_EQ(ItemText(popup, 4), "Snapshot");
        EXPECT_EQ(ItemText(popup, 5), "Live Preview...");
        HMENU effects = ::GetSubMenu(popup, 3);
        ASSERT_NE(effects, nullptr);
        ASSERT_EQ(::GetMenuItemCount(effects), 33);
        for (int k = 0; k < 33; ++k) {
            const bool checked = (::GetMenuState(effects, k, MF_BYPOSITION) & MF_CHECKED) != 0;
            // The test for 0 is needed because the separator's table entry has code 0; without it
            // the third case would expect a check mark on the separator.
            EXPECT_EQ(checked, c.checkedCode != 0 && g_effectTable[k].nCode == c.checkedCode)
                << k;
        }
        HMENU snapshot = ::GetSubMenu(popup, 4);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(::GetMenuItemID(snapshot, 0), static_cast<UINT>(ID_SNAPONE_DELAY));
        // The generic camera's sizes are its own; nothing is read of it.
        if (c.generic) {
            EXPECT_EQ(camera.m_nReads, 0);
            // The self-timer item, its separator and the two sizes passed in the state.
            EXPECT_EQ(::GetMenuItemCount(snapshot), 4);
        }
    }
    FakeCamera camera(1, 307200);
    TrayMenuState absent;
    // The preview is offered to the absent menu as well, yet the menu keeps its five items.
    absent.menuId = IDR_TRAYMENU_ABSENT;
    absent.offerLivePreview = true;
    UniqueMenu menu(BuildTrayMenu(absent, camera, m_path, m_allEffects));
    ASSERT_NE(menu.Get(), nullptr);
    EXPECT_EQ(::GetMenuItemCount(menu.Get()), 5);
    // GetMenuState returns -1 when no item, submenus included, has the command, so this proves the
    // absence.
    EXPECT_EQ(::GetMenuState(menu.Get(), ID_LIVE_PREVIEW, MF_BYCOMMAND), static_cast<UINT>(-1));
}

// Several webcams listed: the "Webcam" submenu between the switch and its separator, one
// command per webcam in the list's order, the one in use checked; in both menus.
TEST_F(TrayMenuTest, TheWebcamSubmenuListsTheChoicesBelowTheSwitch) {
    FakeCamera camera(1, 307200);
    for (const UINT menuId : {IDR_TRAYMENU_ABSENT, IDR_TRAYMENU_PRESENT}) {
        TrayMenuState state;
        state.menuId = menuId;
        // The present menu is built for a generic webcam here, which drops the effects submenu.
        // That gives 10 items with the switch and 11 with the "Webcam" submenu; the absent menu
        // goes from 7 to 8.
        state.present = menuId == IDR_TRAYMENU_PRESENT;
        state.genericCamera = state.present;
        state.offerAnyWebcam = true;
        state.anyWebcamChecked = true;
        state.webcamChoices = {{ID_WEBCAM_CHOICE_BASE, "Integrated Camera", false},
                               {ID_WEBCAM_CHOICE_BASE + 1, "USB Video Device", true},
                               {ID_WEBCAM_CHOICE_BASE + 2, "USB Video Device (2)", false}};
        UniqueMenu menu(BuildTrayMenu(state, camera, m_path, m_allEffects));
        ASSERT_NE(menu.Get(), nullptr);
        HMENU popup = menu.Get();
        const int count = ::GetMenuItemCount(popup);
        EXPECT_EQ(count, menuId == IDR_TRAYMENU_PRESENT ? 11 : 8);
        // Positions are counted from the end so that one set of checks fits both menus: the switch
        // at count - 4, the submenu at count - 3, the separator at count - 2 and Exit last.
        EXPECT_EQ(::GetMenuItemID(popup, count - 4), static_cast<UINT>(ID_ANY_WEBCAM));
        EXPECT_EQ(ItemText(popup, count - 3), "Webcam");
        EXPECT_TRUE(IsSeparator(popup, count - 2));
        EXPECT_EQ(::GetMenuItemID(popup, count - 1), 32798u);
        HMENU webcams = ::GetSubMenu(popup, count - 3);
        ASSERT_NE(webcams, nullptr) << menuId;
        ASSERT_EQ(::GetMenuItemCount(webcams), 3);
        for (int k = 0; k < 3; ++k) {
            // Fixes the value of ID_WEBCAM_CHOICE_BASE at 32791, the first of the ids the entries
            // take in list order.
            EXPECT_EQ(static_cast<int>(::GetMenuItemID(webcams, k)), 32791 + k);
            EXPECT_EQ(ItemText(webcams, k), state.webcamChoices[k].text);
            EXPECT_EQ((::GetMenuState(webcams, k, MF_BYPOSITION) & MF_CHECKED) != 0, k == 1);
        }
    }
}

TEST_F(TrayMenuTest, ASilentCameraOffersTheFirstEffectAndNoResolution) {
    FakeCamera camera(1, 307200);
    camera.m_bSilent = true;
    UniqueMenu menu(Build(IDR_TRAYMENU_PRESENT, true, camera));
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(menu.Get(), 3)), 1);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(menu.Get(), 4)), 2);
    // Two requests for the effects and one for the sizes. The failures do not shorten this: a
    // camera that answers is also read three times.
    EXPECT_EQ(camera.m_nReads, 3);
}

// The text the shipped English file gives a key.
std::string EnglishFileText(const char* key) {
    // A key the shipped file lacks comes back as "<missing>", which no menu item shows, so a gap
    // in that file makes the comparison fail instead of passing unnoticed.
    char text[TRAY_LANGUAGE_TEXT_SIZE] = {};
    ::GetPrivateProfileStringA(
        "Language", key, "<missing>", text, sizeof text,
        WindowsPath(COMPANION_SOURCE_DIR "/tray/resources/english/KVID96.ini").c_str());
    return text;
}

// Each language key with the texts it gave both menus, read back item by item; the items'
// commands and the texts that come from no key are checked on the way.
std::map<std::string, std::vector<std::string>> ShownTexts(const char* languagePath) {
    // Builds four menus from one state that is changed step by step, so the order of the blocks
    // matters. A key used in both menus, such as KEY_QUICKLAUNCH, collects two texts. The checks
    // are EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns
    // void.
    std::map<std::string, std::vector<std::string>> shown;
    FakeCamera camera(1, 307200);
    int allEffects = -1;
    TrayMenuState state;
    state.menuId = IDR_TRAYMENU_ABSENT;
    UniqueMenu absent(BuildTrayMenu(state, camera, languagePath, allEffects));
    EXPECT_EQ(::GetMenuItemCount(absent.Get()), 5);
    EXPECT_EQ(ItemText(absent.Get(), 0), "KORVID Tray");
    EXPECT_EQ(::GetMenuItemID(absent.Get(), 2), 32785u);
    EXPECT_EQ(::GetMenuItemID(absent.Get(), 4), 32798u);
    shown[KEY_QUICKLAUNCH].push_back(ItemText(absent.Get(), 2));
    shown[KEY_MENU_EXIT].push_back(ItemText(absent.Get(), 4));
    state.offerAnyWebcam = true;
    UniqueMenu offering(BuildTrayMenu(state, camera, languagePath, allEffects));
    // With the switch the absent menu has seven items, and the switch is at 7 - 3 = 4.
    EXPECT_EQ(::GetMenuItemID(offering.Get(), 4), static_cast<UINT>(ID_ANY_WEBCAM));
    shown[KEY_ANY_WEBCAM].push_back(ItemText(offering.Get(), 4));
    state.webcamChoices = {{ID_WEBCAM_CHOICE_BASE, "A", true},
                           {ID_WEBCAM_CHOICE_BASE + 1, "B", false}};
    UniqueMenu choosing(BuildTrayMenu(state, camera, languagePath, allEffects));
    // The "Webcam" submenu follows the switch directly, so its title is read at position 5.
    EXPECT_NE(::GetSubMenu(choosing.Get(), 5), nullptr);
    shown[KEY_WEBCAM_CHOICE].push_back(ItemText(choosing.Get(), 5));
    // Both fields go back to their defaults before the present menu is built; otherwise it would
    // have more than nine items.
    state.webcamChoices.clear();
    state.offerAnyWebcam = false;

    state.menuId = IDR_TRAYMENU_PRESENT;
    state.present = true;
    UniqueMenu present(BuildTrayMenu(state, camera, languagePath, allEffects));
    HMENU popup = present.Get();
    EXPECT_EQ(::GetMenuItemCount(popup), 9);
    EXPECT_EQ(ItemText(popup, 0), "KORVID Tray");
    shown[KEY_VIDEO_CAPTURE_FILTER].push_back(ItemText(popup, 2));
    shown[KEY_EFFECT_PAGE_TITLE].push_back(ItemText(popup, 3));
    shown[KEY_SNAPONE].push_back(ItemText(popup, 4));
    shown[KEY_QUICKLAUNCH].push_back(ItemText(popup, 6));
    shown[KEY_MENU_EXIT].push_back(ItemText(popup, 8));
    EXPECT_EQ(::GetMenuItemID(popup, 8), 32798u);
    HMENU effects = ::GetSubMenu(popup, 3);
    EXPECT_EQ(::GetMenuItemCount(effects), EFFECT_TABLE_SIZE);
    // Entries with code 0 are separators and have no text to collect. The others go under their
    // own table key, so a key listed twice in the table would gather two texts.
    for (int k = 0; k < EFFECT_TABLE_SIZE; ++k) {
        if (g_effectTable[k].nCode == 0) {
            EXPECT_TRUE(IsSeparator(effects, k));
            continue;
        }
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(effects, k)), 32710 + k);
        shown[g_effectTable[k].szKey].push_back(ItemText(effects, k));
    }
    HMENU snapshot = ::GetSubMenu(popup, 4);
    EXPECT_EQ(::GetMenuItemID(snapshot, 0), 32778u);
    shown[KEY_SNAPONE_DELAY].push_back(ItemText(snapshot, 0));
    // Size names come from the resolution table and not from the language file, so this text must
    // be the same for any language path.
    EXPECT_EQ(ItemText(snapshot, 2), "160x120");
    return shown;
}

TEST_F(TrayMenuTest, WithoutTextsFromALanguageFileEveryItemIsEnglish) {
    struct Case {
        const char* name;
        // Null leaves the file deleted, which is a different case from a file that exists without
        // content.
        const char* file; // the language file's content; null: no file
        bool noPath;      // the system directory's path did not fit
    };
    const Case cases[] = {
        {"no language file", nullptr, false},
        {"no path for it", nullptr, true},
        {"an empty file", "", false},
        {"no [Language] section", "[Other]\r\nID_MENU_EXIT=Quit\r\n", false},
    };
    for (const Case& c : cases) {
        ::DeleteFileA(LanguageFilePath().c_str());
        // The file that SetUp installed has just been deleted, so a case without content really
        // runs without a file.
        if (c.file) {
            ASSERT_TRUE(WriteBytes(LanguageFilePath(),
                                   std::vector<uint8_t>(c.file, c.file + std::strlen(c.file))));
        }
        const std::map<std::string, std::vector<std::string>> shown =
            ShownTexts(c.noPath ? "" : m_path);
        // MenuKeys and ShownTexts have to agree: a key added to the former must also be read back
        // by the latter, or the count below fails. The count is asserted first because at() throws
        // for an unknown key.
        for (const std::string& key : MenuKeys()) {
            ASSERT_EQ(shown.count(key), 1u) << key;
            for (const std::string& text : shown.at(key))
                EXPECT_EQ(text, EnglishFileText(key.c_str())) << c.name << ": " << key;
        }
    }
}

TEST_F(TrayMenuTest, AKeyTheFileLacksIsEnglishAndAnEmptyValueStaysEmpty) {
    // A translation that misses two keys and gives the snapshot submenu no title on purpose.
    const std::set<std::string> missing = {KEY_MENU_EXIT, "IDC_SE_RADIO6"};
    std::string file = "[Language]\r\n";
    // Each value contains its own key, so a text that ended up on the wrong item would be noticed.
    for (const std::string& key : MenuKeys())
        if (missing.count(key) == 0)
            file += key + "=" + (key == KEY_SNAPONE ? "" : "File " + key) + "\r\n";
    ASSERT_TRUE(WriteBytes(LanguageFilePath(), std::vector<uint8_t>(file.begin(), file.end())));
    const std::map<std::string, std::vector<std::string>> shown = ShownTexts(m_path);
    for (const std::string& key : MenuKeys()) {
        const std::string expected = missing.count(key) != 0 ? EnglishFileText(key.c_str())
                                     : key == KEY_SNAPONE    ? ""
                                                             : "File " + key;
        ASSERT_EQ(shown.count(key), 1u) << key;
        for (const std::string& text : shown.at(key))
            EXPECT_EQ(text, expected) << key;
    }
    // Compares with a literal as well, independent of the helper that supplied the expected value
    // above.
    EXPECT_EQ(shown.at(KEY_MENU_EXIT).front(), "Exit");
}

// Every text of the file is cut to its first 59 characters, whatever its length.
TEST_F(TrayMenuTest, TextsLongerThanFiftyNineCharactersShowTheirFirstFiftyNine) {
    // The key is appended after 80 characters and so lies wholly behind the cut: the first 59 are
    // the same run of x for each long entry. The 59 character value sits exactly on the limit and
    // must come through whole.
    const std::string longText(80, 'x');
    const std::string exact(59, 'y');
    std::string file = "[Language]\r\n";
    for (const std::string& key : MenuKeys())
        file += key + "=" + (key == KEY_MENU_EXIT ? exact : longText + key) + "\r\n";
    ASSERT_TRUE(WriteBytes(LanguageFilePath(), std::vector<uint8_t>(file.begin(), file.end())));
    const std::map<std::string, std::vector<std::string>> shown = ShownTexts(m_path);
    for (const std::string& key : MenuKeys()) {
        ASSERT_EQ(shown.count(key), 1u) << key;
        for (const std::string& text : shown.at(key))
            EXPECT_EQ(text, key == KEY_MENU_EXIT ? exact : longText.substr(0, 59)) << key;
    }
}

// A null menu is the answer to an unknown id, so callers have to test the handle before they use
// it.
TEST_F(TrayMenuTest, AnUnknownMenuShowsNothing) {
    FakeCamera camera(1, 307200);
    TrayMenuState state;
    state.menuId = 4711;
    EXPECT_EQ(BuildTrayMenu(state, camera, m_path, m_allEffects), nullptr);
}

// The controller as the tray menu sees it: the owner of the menu and of its commands.
class MenuOwner : public CWnd, public CTrayMenuHost {
public:
    bool IsCameraPresent() const override { return true; }
    CameraAnswers& MenuCamera() override { return m_camera; }
    // Notes a command before passing it on, whatever the base class then does with it. The low
    // word of wParam is the command id.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND)
            m_commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // The values of a 640 x 480 camera, for which the menu has all 33 effects and ten sizes.
    FakeCamera m_camera{1, 307200};
    std::vector<UINT> m_commands;
};

// Adds a host window to the language file of TrayMenuTest. CSystemTray is installed without being
// given a host, so the tests make the owner the application's main window and observe there what
// the tray asks and sends.
class SystemTrayTest : public TrayMenuTest {
protected:
    void SetUp() override {
        TrayMenuTest::SetUp();
        ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10,
                                     nullptr, nullptr));
        g_testApp.m_pMainWnd = &m_owner;
        // Windows gives the same number for the same string throughout a session, so this equals
        // the message the controller registers for itself.
        m_message = ::RegisterWindowMessageA("TrayIcon notification");
    }
    void TearDown() override {
        // The main window pointer is cleared before the window goes, so that nothing can reach a
        // destroyed owner through the application object. The steps undo SetUp in reverse order.
        g_testApp.m_pMainWnd = nullptr;
        m_owner.DestroyWindow();
        TrayMenuTest::TearDown();
    }
    MenuOwner m_owner;
    UINT m_message = 0;
};

// The controller gives each camera state its own icon and menu: absent 132 with menu 131,
// present 133 with menu 130, installed with the registered callback message.
TEST_F(SystemTrayTest, TheControllerShowsTheIconAndMenuOfEachCameraState) {
    // The images drawn for the notification area's small size.
    const auto smallIcon = [](UINT id) {
        // LR_SHARED makes repeated loads of one resource return the same handle. The comparison
        // with the controller's icon depends on that, and a shared icon must not be destroyed by
        // the test.
        return static_cast<HICON>(::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id),
                                               IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    };
    const HICON absentIcon = smallIcon(IDI_CAMERA_ABSENT);
    const HICON presentIcon = smallIcon(IDI_CAMERA_PRESENT);
    ASSERT_NE(absentIcon, nullptr);
    ASSERT_NE(presentIcon, nullptr);
    ASSERT_NE(absentIcon, presentIcon);
    const struct {
        bool present;
        HICON icon;
        UINT menu;
    } states[] = {{false, absentIcon, IDR_TRAYMENU_ABSENT},
                  {true, presentIcon, IDR_TRAYMENU_PRESENT}};
    for (const auto& state : states) {
        CDormakDlg controller(nullptr);
        // Both conditions for an icon hold here: it is enabled and the window is hidden. The two
        // controllers at the end of the test each break one of them.
        controller.m_bTrayIconEnabled = 1;
        controller.m_bHidden = 1;
        controller.ShowTrayIcon(state.present);
        ASSERT_NE(controller.m_pTrayIcon, nullptr) << state.present;
        EXPECT_TRUE(controller.m_pTrayIcon->m_bInstalled) << state.present;
        // The icon's id in the notification area is the resource id of its menu, so the callback's
        // wParam, 130 or 131, also says which menu belongs to it.
        EXPECT_EQ(controller.m_pTrayIcon->m_iconData.uID, state.menu);
        EXPECT_EQ(controller.m_pTrayIcon->m_iconData.hIcon, state.icon);
        EXPECT_EQ(controller.m_pTrayIcon->m_iconData.uCallbackMessage, m_message);
    }
    // Switched off, or while the window is shown, no icon is made.
    CDormakDlg off(nullptr);
    off.m_bTrayIconEnabled = 0;
    off.m_bHidden = 1;
    off.ShowTrayIcon(true);
    EXPECT_EQ(off.m_pTrayIcon, nullptr);
    CDormakDlg shown(nullptr);
    shown.m_bTrayIconEnabled = 1;
    shown.m_bHidden = 0;
    shown.ShowTrayIcon(true);
    EXPECT_EQ(shown.m_pTrayIcon, nullptr);
}

TEST_F(SystemTrayTest, InstallFillsTheRecordAndUninstallRemovesOnce) {
    HICON icon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDI_CAMERA_PRESENT));
    ASSERT_NE(icon, nullptr);
    CSystemTray tray;
    EXPECT_EQ(tray.m_bDefaultByPosition, TRUE);
    // Holds 1 before a menu has been built, so it is no sign that a camera was asked.
    EXPECT_EQ(tray.m_bAllEffects, 1);
    EXPECT_TRUE(tray.Install(nullptr, m_message, "", icon, IDR_TRAYMENU_PRESENT));
    EXPECT_TRUE(tray.m_bInstalled);
    // The oldest layout of the record on a 32-bit build: six members of 4 bytes and a tip of 64
    // characters, 24 + 64 = 88.
    EXPECT_EQ(tray.m_iconData.cbSize, 88u);
    EXPECT_EQ(tray.m_iconData.hWnd, tray.m_hWnd);
    EXPECT_EQ(tray.m_iconData.uID, 130u);
    // NIF_MESSAGE, NIF_ICON and NIF_TIP together, 1 + 2 + 4: the tip counts as given although its
    // text is empty.
    EXPECT_EQ(tray.m_iconData.uFlags, 7u);
    EXPECT_EQ(tray.m_iconData.uCallbackMessage, m_message);
    EXPECT_EQ(tray.m_iconData.hIcon, icon);
    EXPECT_STREQ(tray.m_iconData.szTip, "");
    // The hidden window: never visible, 10 x 10, a popup.
    EXPECT_FALSE(::IsWindowVisible(tray.m_hWnd));
    EXPECT_TRUE(::GetWindowLongA(tray.m_hWnd, GWL_STYLE) & WS_POPUP);
    tray.Uninstall();
    EXPECT_FALSE(tray.m_bInstalled);
    EXPECT_EQ(tray.m_iconData.uFlags, 0u);
    // A second call must be harmless, as an icon may be taken away explicitly before its owner
    // goes.
    tray.Uninstall();
    EXPECT_FALSE(tray.m_bInstalled);
}

// The callback carries the icon's id in wParam and the mouse message in lParam. With 131
// installed, id 130 is not the tray's own and gives 0, while the other mouse messages of its own
// icon give 1 without opening a menu. An open menu would block SendMessage, and the test would not
// go on.
TEST_F(SystemTrayTest, OnlyTheRightButtonReleaseOfItsOwnIconOpensTheMenu) {
    CSystemTray tray;
    ASSERT_TRUE(tray.Install(nullptr, m_message, "", nullptr, IDR_TRAYMENU_ABSENT));
    EXPECT_EQ(::SendMessageA(tray.m_hWnd, m_message, 130, WM_RBUTTONUP), 0);
    for (UINT mouse : {WM_RBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE})
        EXPECT_EQ(::SendMessageA(tray.m_hWnd, m_message, 131, mouse), 1) << mouse;
    EXPECT_TRUE(m_owner.m_commands.empty());
}

// While the menu is tracked: a picture of it, then the menu closed.
std::string g_trackedMenuShot;
// Tells a menu that was seen and closed from a call that returned without showing one.
bool g_menuSeen = false;

void CALLBACK CloseTrackedMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    // The tracking loop dispatches timer messages, so this runs while the menu is open and
    // SendMessage has not yet returned. "#32768" is the system's window class for menus. Until
    // such a window is visible the function returns and the timer tries again.
    HWND menuWindow = ::FindWindowA("#32768", nullptr);
    if (!menuWindow || !::IsWindowVisible(menuWindow))
        return;
    ::KillTimer(nullptr, timer);
    g_menuSeen = true;
    if (!g_trackedMenuShot.empty())
        WritePng(g_trackedMenuShot, CaptureWindowOnScreen(menuWindow));
    ::EndMenu();
}

TEST_F(SystemTrayTest, TheRightButtonReleaseShowsTheMenuAndReturnsOne) {
    CSystemTray tray;
    ASSERT_TRUE(tray.Install(nullptr, m_message, "", nullptr, IDR_TRAYMENU_PRESENT));
    ::SetCursorPos(300, 300);
    g_menuSeen = false;
    g_trackedMenuShot = ArtifactPath("tray-menu-present.png");
    // The timer has to be running before the message is sent, because SendMessage does not return
    // until the menu closes and nothing else here would close it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, CloseTrackedMenu);
    EXPECT_EQ(::SendMessageA(tray.m_hWnd, m_message, 130, WM_RBUTTONUP), 1);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(g_menuSeen);
    EXPECT_EQ(tray.m_bAllEffects, 1);
    // Both camera properties were read for the effects, one more for the resolutions.
    EXPECT_EQ(m_owner.m_camera.m_nReads, 3);
}

// The open menu windows (class "#32768") and the menus they show, in z-order.
struct OpenMenu {
    HWND window;
    // Identifies the popup a window shows, since all menu windows share one class and have no
    // title of their own.
    HMENU menu;
    RECT rect;
};

BOOL CALLBACK CollectOpenMenu(HWND window, LPARAM parameter) {
    // An EnumWindows callback whose parameter is the vector to fill. MN_GETHMENU asks a menu
    // window for its menu handle, which lets FindOpen tell the submenus from the top level.
    char className[32] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (std::string(className) == "#32768" && ::IsWindowVisible(window)) {
        OpenMenu open = {
            window, reinterpret_cast<HMENU>(::SendMessageA(window, MN_GETHMENU, 0, 0)), {}};
        ::GetWindowRect(window, &open.rect);
        reinterpret_cast<std::vector<OpenMenu>*>(parameter)->push_back(open);
    }
    // TRUE continues the enumeration, so all open menus are collected and not just the first.
    return TRUE;
}

std::vector<OpenMenu> OpenMenus() {
    std::vector<OpenMenu> menus;
    ::EnumWindows(CollectOpenMenu, reinterpret_cast<LPARAM>(&menus));
    return menus;
}

// Returns a pointer into the given vector, or null when the menu is not open. It is valid as long
// as that vector exists unchanged.
const OpenMenu* FindOpen(const std::vector<OpenMenu>& menus, HMENU menu) {
    for (const OpenMenu& open : menus)
        if (open.menu == menu)
            return &open;
    return nullptr;
}

// The tray menu walked by keyboard while it is tracked: down to "Effects and Frames", right
// into it, back left, down to "Snapshot", right into it. Each submenu is pictured with the top
// level.
struct MenuWalk {
    // Each stage names what the next timer call waits for. The walk goes through them in order, or
    // straight to DONE when the time runs out.
    enum Stage { WAIT_TOP, WAIT_EFFECTS, WAIT_SNAPSHOT, DONE };
    Stage stage = WAIT_TOP;
    DWORD start = 0;
    bool timedOut = false;
    HMENU top = nullptr;
    HMENU effects = nullptr;
    HMENU snapshot = nullptr;
    // The items' texts as they were while open: the menus go when the tracking ends.
    std::vector<std::string> topTexts;
    std::vector<std::string> effectsTexts;
    std::vector<std::string> snapshotTexts;
    std::vector<OpenMenu> withEffects;
    std::vector<OpenMenu> withSnapshot;
    Screenshot effectsShot;
    Screenshot snapshotShot;
};
// Global because a timer callback has no parameter for test data; each walk starts by assigning a
// fresh value.
MenuWalk g_walk;

// The keys are posted, not sent, so the callback can return and the menu's own loop takes them in
// order. The lParam values are those of a real key: repeat count 1, and for the release also bits
// 30 and 31, which mark the key as previously down and now going up.
void PostKeys(HWND window, std::initializer_list<WPARAM> keys) {
    for (WPARAM key : keys) {
        ::PostMessageA(window, WM_KEYDOWN, key, 1);
        ::PostMessageA(window, WM_KEYUP, key, 0xC0000001);
    }
}

// Separators contribute empty strings, so an index into the result equals the menu position.
std::vector<std::string> TextsOf(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
        texts.push_back(ItemText(menu, i));
    return texts;
}

RECT UnionOf(const std::vector<OpenMenu>& menus) {
    // Needs at least one menu, as it starts from the first rectangle.
    RECT all = menus.front().rect;
    for (const OpenMenu& open : menus)
        ::UnionRect(&all, &all, &open.rect);
    return all;
}

// Runs from the tracking loop and takes at most one step per tick: it waits for the expected menu
// windows, records them, posts the keys for the next step and returns. Only the last stage and a
// timeout reach the end of the function, where the timer is stopped and the menu closed.
void CALLBACK WalkTrackedMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    // Five seconds for the whole walk. Setting DONE leads past the other stages to EndMenu,
    // without which the test would stay in the tracking loop. The unsigned difference is right
    // even when the tick count wraps.
    if (::GetTickCount() - g_walk.start > 5000) {
        g_walk.timedOut = true;
        g_walk.stage = MenuWalk::DONE;
    }
    const std::vector<OpenMenu> menus = OpenMenus();
    switch (g_walk.stage) {
    case MenuWalk::WAIT_TOP:
        if (menus.size() != 1)
            return;
        g_walk.top = menus[0].menu;
        g_walk.effects = ::GetSubMenu(g_walk.top, 3);
        g_walk.snapshot = ::GetSubMenu(g_walk.top, 4);
        g_walk.topTexts = TextsOf(g_walk.top);
        g_walk.effectsTexts = TextsOf(g_walk.effects);
        g_walk.snapshotTexts = TextsOf(g_walk.snapshot);
        // Nothing is selected at first. Three steps down go to positions 0, 2 and 3, since the
        // separator at 1 is skipped, and Right then opens "Effects and Frames".
        PostKeys(menus[0].window, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT});
        g_walk.stage = MenuWalk::WAIT_EFFECTS;
        return;
    case MenuWalk::WAIT_EFFECTS:
        // Two windows alone are not enough: the second must be the effects submenu before it is
        // pictured.
        if (menus.size() != 2 || !FindOpen(menus, g_walk.effects))
            return;
        g_walk.withEffects = menus;
        g_walk.effectsShot = CaptureScreenRect(UnionOf(menus));
        // Left closes the submenu and returns to position 3, Down moves to "Snapshot" at 4 and
        // Right opens it.
        PostKeys(FindOpen(menus, g_walk.top)->window, {VK_LEFT, VK_DOWN, VK_RIGHT});
        g_walk.stage = MenuWalk::WAIT_SNAPSHOT;
        return;
    case MenuWalk::WAIT_SNAPSHOT:
        // While the effects submenu is still closing there can be two windows as well, so the wait
        // is for the snapshot's own handle.
        if (menus.size() != 2 || !FindOpen(menus, g_walk.snapshot))
            return;
        g_walk.withSnapshot = menus;
        g_walk.snapshotShot = CaptureScreenRect(UnionOf(menus));
        g_walk.stage = MenuWalk::DONE;
        break;
    case MenuWalk::DONE:
        break;
    }
    ::KillTimer(nullptr, timer);
    ::EndMenu();
}

// Both pictures side by side on grey, 8 pixels apart: a menu shows one submenu at a time.
Screenshot SideBySide(const Screenshot& left, const Screenshot& right) {
    const int gap = 8;
    Screenshot both;
    // With a left picture 200 pixels wide, the right one starts at column 208. The shorter picture
    // is aligned at the top and the space below it stays grey.
    both.width = left.width + gap + right.width;
    both.height = std::max(left.height, right.height);
    both.pixels.assign(static_cast<size_t>(both.width) * both.height, 0x808080u);
    for (int y = 0; y < left.height; ++y)
        for (int x = 0; x < left.width; ++x)
            both.pixels[static_cast<size_t>(y) * both.width + x] = left.At(x, y);
    for (int y = 0; y < right.height; ++y)
        for (int x = 0; x < right.width; ++x)
            both.pixels[static_cast<size_t>(y) * both.width + left.width + gap + x] =
                right.At(x, y);
    return both;
}

TEST_F(SystemTrayTest, TheKeyboardOpensBothSubmenusOfThePresentMenu) {
    CSystemTray tray;
    ASSERT_TRUE(tray.Install(nullptr, m_message, "", nullptr, IDR_TRAYMENU_PRESENT));
    ::SetCursorPos(100, 60);
    // A new value clears the handles, pictures and stage of an earlier walk, and the clock is set
    // before the timer so that the limit covers the whole walk.
    g_walk = MenuWalk();
    g_walk.start = ::GetTickCount();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, WalkTrackedMenu);
    EXPECT_EQ(::SendMessageA(tray.m_hWnd, m_message, 130, WM_RBUTTONUP), 1);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(OpenMenus().empty());
    // Checked first: after a timeout the stage is DONE as well, so the next assertion alone would
    // not notice it.
    ASSERT_FALSE(g_walk.timedOut) << "stage " << g_walk.stage;
    ASSERT_EQ(g_walk.stage, MenuWalk::DONE);
    ASSERT_NE(g_walk.top, nullptr);
    ASSERT_EQ(g_walk.topTexts.size(), 9u);
    EXPECT_EQ(g_walk.topTexts[3], "Effects and Frames");
    EXPECT_EQ(g_walk.topTexts[4], "Snapshot");

    // The top level stays open beside each submenu; the submenus are the ones it holds.
    HMENU effects = g_walk.effects;
    HMENU snapshot = g_walk.snapshot;
    ASSERT_TRUE(effects && snapshot);
    ASSERT_EQ(g_walk.withEffects.size(), 2u);
    ASSERT_EQ(g_walk.withSnapshot.size(), 2u);
    const OpenMenu* topWithEffects = FindOpen(g_walk.withEffects, g_walk.top);
    const OpenMenu* effectsOpen = FindOpen(g_walk.withEffects, effects);
    const OpenMenu* topWithSnapshot = FindOpen(g_walk.withSnapshot, g_walk.top);
    const OpenMenu* snapshotOpen = FindOpen(g_walk.withSnapshot, snapshot);
    // The four pointers must be set before they are used below; each is null if its menu was
    // missing from the recorded list.
    ASSERT_TRUE(topWithEffects && effectsOpen && topWithSnapshot && snapshotOpen);
    // The top level keeps its window while the submenu beside it changes.
    EXPECT_EQ(topWithEffects->window, topWithSnapshot->window);
    // A submenu may overlap the edge of its parent by up to 8 pixels and still counts as opened to
    // the right.
    EXPECT_GE(effectsOpen->rect.left, topWithEffects->rect.right - 8);
    EXPECT_GE(snapshotOpen->rect.left, topWithSnapshot->rect.right - 8);

    // What they held: every effect, the self-timer and ten resolutions.
    ASSERT_EQ(g_walk.effectsTexts.size(), 33u);
    EXPECT_EQ(g_walk.effectsTexts[0], "Normal");
    EXPECT_EQ(g_walk.effectsTexts[32], "Wooden Frame");
    ASSERT_EQ(g_walk.snapshotTexts.size(), 12u);
    EXPECT_EQ(g_walk.snapshotTexts[0], "Self-Timer (5 seconds)");
    EXPECT_EQ(g_walk.snapshotTexts[11], g_resolutionNames[9]);
    // 33 rows are taller than 12.
    const auto height = [](const RECT& r) { return r.bottom - r.top; };
    EXPECT_GT(height(effectsOpen->rect), height(snapshotOpen->rect));

    // The pictures cover every open menu window.
    const RECT effectsArea = UnionOf(g_walk.withEffects);
    const RECT snapshotArea = UnionOf(g_walk.withSnapshot);
    EXPECT_EQ(g_walk.effectsShot.width, effectsArea.right - effectsArea.left);
    EXPECT_EQ(g_walk.effectsShot.height, effectsArea.bottom - effectsArea.top);
    EXPECT_EQ(g_walk.snapshotShot.width, snapshotArea.right - snapshotArea.left);
    EXPECT_EQ(g_walk.snapshotShot.height, snapshotArea.bottom - snapshotArea.top);
    EXPECT_TRUE(WritePng(ArtifactPath("tray-menu-present-submenus.png"),
                         SideBySide(g_walk.effectsShot, g_walk.snapshotShot)));
}

class ShapedPopupTest : public testing::Test {};

TEST_F(ShapedPopupTest, TheFirstShowAtGivesATopmostWindowAtTheCorner) {
    CShapedPopup popup;
    popup.ShowAt("", RECT{0, 0, 200, 150}, IDB_POPUP_MASK, IDB_COUNT_5);
    ASSERT_NE(popup.m_hWnd, nullptr);
    RECT rect = {};
    ::GetWindowRect(popup.m_hWnd, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // The window comes out one pixel larger each way than the rectangle passed: 200 x 150 gives
    // 201 x 151.
    EXPECT_EQ(rect.right - rect.left, 201);
    EXPECT_EQ(rect.bottom - rect.top, 151);
    EXPECT_TRUE(::GetWindowLongA(popup.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(::IsWindowVisible(popup.m_hWnd));
    EXPECT_EQ(popup.m_nPictureId, IDB_COUNT_5);
    // The mask has no black: the region is the 200 x 150 rectangle the window had.
    EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 0, 0));
    // Position 199, 149 is the last pixel inside a 200 x 150 region, since a region's right and
    // bottom edges are exclusive. Column 200 belongs to the window but is cut off.
    EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 199, 149));
    EXPECT_FALSE(InWindowRegion(popup.m_hWnd, 200, 75));
    // From the next picture on, the cut starts from the whole 201 x 151.
    popup.ChangePicture(IDB_POPUP_MASK, IDB_COUNT_4);
    // This pixel was outside the first region, so it shows that ChangePicture started from the
    // full window and did not trim the old region further.
    EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 200, 150));
    EXPECT_EQ(popup.m_nPictureId, IDB_COUNT_4);
    // A second ShowAt makes no second window.
    const HWND first = popup.m_hWnd;
    // Shown again without hiding or destroying the window first, which is the path a countdown
    // takes from picture to picture if it calls ShowAt.
    popup.ShowAt("", RECT{0, 0, 200, 150}, IDB_POPUP_MASK, IDB_COUNT_3);
    EXPECT_EQ(popup.m_hWnd, first);
    ::Sleep(200);
    ::RedrawWindow(popup.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(
        WritePng(ArtifactPath("tray-countdown-popup.png"), CaptureWindowOnScreen(popup.m_hWnd)));
}

TEST_F(ShapedPopupTest, BlackMaskPixelsAreCutAndNearlyBlackOnesStay) {
    CShapedPopup popup;
    popup.ShowAt("", RECT{0, 0, 200, 150}, IDB_TEST_LEFT_HALF_BLACK, IDB_COUNT_1);
    ASSERT_NE(popup.m_hWnd, nullptr);
    // The cut half ends at column 99 and column 100 is the first that stays. The one exception
    // tested is the pixel at 10, 10, which lies in the left half but is not pure black.
    EXPECT_FALSE(InWindowRegion(popup.m_hWnd, 5, 5));
    EXPECT_FALSE(InWindowRegion(popup.m_hWnd, 99, 149));
    EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 10, 10)); // 0x010101
    EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 100, 0));
    EXPECT_TRUE(InWindowRegion(popup.m_hWnd, 199, 149));
    // Clicks on the cut half reach the windows below.
    ::UpdateWindow(popup.m_hWnd);
    // WindowFromPoint takes screen coordinates. The popup is at the screen's origin, so they equal
    // the positions in the window.
    EXPECT_NE(::WindowFromPoint(POINT{5, 5}), popup.m_hWnd);
    EXPECT_EQ(::WindowFromPoint(POINT{150, 75}), popup.m_hWnd);
}

TEST_F(ShapedPopupTest, APressOnTheWindowStartsACaptionDrag) {
    CShapedPopup popup;
    popup.ShowAt("", RECT{0, 0, 200, 150}, IDB_POPUP_MASK, IDB_COUNT_2);
    ::SendMessageA(popup.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
    // The message is taken from the queue instead of being dispatched; otherwise the window would
    // enter the system's move loop and the test would wait for a mouse button.
    MSG message = {};
    ASSERT_TRUE(
        ::PeekMessageA(&message, popup.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(HTCAPTION));
    // With the window at the screen's origin the point is 20, 30 in client and in screen
    // coordinates alike.
    EXPECT_EQ(message.lParam, MAKELPARAM(20, 30));
}

class QuickLaunchDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier run may have left, so a test sees a machine-wide value only if it
        // writes one itself.
        DeleteStatusKey();
        WriteStatusDword("Dormak", 0); // the key exists, as the driver's set-up leaves it
    }
    void TearDown() override { DeleteStatusKey(); }

    // Runs the dialog with the script; the edit box's text when the script ran.
    std::string Run(const std::function<void(HWND)>& script) {
        // The WindowScript has to exist before DoModal, which blocks until the dialog closes. For
        // the same reason each script must end by pressing OK or Cancel. The text is read before
        // the script runs, so the result is what the dialog showed on opening.
        std::string shown;
        // The quick launch dialog driven as a user would.
        WindowScript answer("#32770", "Dialog", [&](HWND dialog) {
            char text[1024] = {};
            ::GetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, text, sizeof text);
            shown = text;
            script(dialog);
        });
        CQuickLaunchDialog dialog(nullptr);
        dialog.DoModal();
        return shown;
    }

    // The user's own value, where the dialog stores.
    static std::string Stored() {
        // Absence and a wrong type come back as marker texts, so a comparison with an expected
        // path fails with a readable reason. The value is cut at the first null character; without
        // one, find returns npos and the whole text is kept.
        DWORD type = 0;
        std::string bytes;
        if (!ReadUserQuickLaunchRaw(type, bytes))
            return "<missing>";
        if (type != REG_SZ)
            return "<not REG_SZ>";
        return bytes.substr(0, bytes.find('\0'));
    }

    // The machine-wide value, which the dialog never changes.
    static std::string MachineWide() {
        // Works like Stored but on the status key's value, so a test can check both places after
        // the same dialog.
        DWORD type = 0;
        std::string bytes;
        if (!ReadStatusRaw("QuickLaunch", type, bytes))
            return "<missing>";
        if (type != REG_SZ)
            return "<not REG_SZ>";
        // Wine's ANSI store adds a terminator to REG_SZ data given without one; the text is
        // what comes before it, as every reader takes it.
        return bytes.substr(0, bytes.find('\0'));
    }
};

TEST_F(QuickLaunchDialogTest, OkStoresTheTextAsTyped) {
    // The path has spaces in two places, where a program might be tempted to add quotation marks.
    const std::string path = "C:\\Program Files\\My Tools\\capture tool.exe";
    const std::string shown = Run([&](HWND dialog) {
        ::SetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, path.c_str());
        ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(shown, "");
    EXPECT_EQ(Stored(), path); // no quotation marks, no terminator
    // The next showing starts with it.
    const std::string again =
        Run([](HWND dialog) { ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); });
    EXPECT_EQ(again, path);
}

TEST_F(QuickLaunchDialogTest, CancelStoresNothing) {
    // The length 10 counts the characters of the path without a terminator, so the value is stored
    // unterminated.
    WriteStatusBytes("QuickLaunch", REG_SZ, "C:\\old.exe", 10);
    const std::string shown = Run([](HWND dialog) {
        ::SetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, "C:\\new.exe");
        ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(shown, "C:\\old.exe"); // a user without a choice sees the machine-wide one
    // Cancel must not copy the machine-wide text it displayed into the user's own value.
    EXPECT_EQ(Stored(), "<missing>");
    EXPECT_EQ(MachineWide(), "C:\\old.exe");
}

// OK stores the user's own choice; the machine-wide value, which names what runs for every
// user without a choice, stays as setup or an administrator left it.
TEST_F(QuickLaunchDialogTest, OkStoresForTheUserAndLeavesTheMachineWideValue) {
    WriteStatusBytes("QuickLaunch", REG_SZ, "C:\\old.exe", 10);
    Run([](HWND dialog) {
        ::SetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, "C:\\mine.exe");
        ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(Stored(), "C:\\mine.exe");
    EXPECT_EQ(MachineWide(), "C:\\old.exe");
    // With both values present, the user's own one is shown.
    const std::string again =
        Run([](HWND dialog) { ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); });
    EXPECT_EQ(again, "C:\\mine.exe");
}

// A message box owned by g_boxOwner: its text read into g_boxText, and answered with OK.
HWND g_boxOwner = nullptr;
// Points into the running test, so it is valid only while that test's timer is alive.
std::string* g_boxText = nullptr;

void CALLBACK AnswerOwnedBox(HWND, UINT, UINT_PTR, DWORD) {
    // The box is recognised by its owner and not by class or title, as the dialog itself is a
    // visible top-level window too. The answer is posted, so the callback returns before the box
    // closes; until it is gone the timer may read and answer it again.
    for (HWND box : TopLevelWindows(::GetCurrentProcessId()))
        if (box != g_boxOwner && ::IsWindowVisible(box) &&
            ::GetWindow(box, GW_OWNER) == g_boxOwner) {
            char text[256] = {};
            ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text); // the box's text
            *g_boxText = text;
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
}

// A choice the registry refuses is said, and the dialog stays with the text, so that the user
// does not leave it believing the choice was stored. Under a volatile parent key the registry
// refuses a lasting child, as Windows refuses what a user may not change.
TEST_F(QuickLaunchDialogTest, AChoiceThatCannotBeStoredIsSaidAndTheDialogStays) {
    WriteStatusBytes("QuickLaunch", REG_SZ, "C:\\old.exe", 10);
    UniqueRegKey refusing;
    // The key has to be volatile from its creation, so this comes before the dialog tries to store
    // anything below it.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Velmora\\KORVID96", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, refusing.Receive(),
                              nullptr),
              ERROR_SUCCESS);
    std::string message;
    bool dialogStayed = false;
    std::string textAfter;
    Run([&](HWND dialog) {
        ::SetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, "C:\\mine.exe");
        // The box shows inside the click; it is read and answered from a timer of this thread.
        g_boxOwner = dialog;
        g_boxText = &message;
        // Started before the click, because SendMessage stays inside the box until it is answered.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, AnswerOwnedBox);
        ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        ::KillTimer(nullptr, timer);
        // Read after the box is gone and before Cancel, the one moment that shows whether OK kept
        // the dialog open.
        dialogStayed = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
        char text[1024] = {};
        ::GetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, text, sizeof text);
        textAfter = text;
        ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(message, "The quick launch program could not be stored.");
    EXPECT_TRUE(dialogStayed);
    EXPECT_EQ(textAfter, "C:\\mine.exe");
    EXPECT_EQ(Stored(), "<missing>");
    EXPECT_EQ(MachineWide(), "C:\\old.exe");
}

TEST_F(QuickLaunchDialogTest, ALongTextIsCutTo511Characters) {
    // The path has 3 + 600 + 4 = 607 characters, so the cut falls among the p's and the ending is
    // lost.
    const std::string longPath = "C:\\" + std::string(600, 'p') + ".exe";
    Run([&](HWND dialog) {
        ::SetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, longPath.c_str());
        ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(Stored(), longPath.substr(0, 511));
}

TEST_F(QuickLaunchDialogTest, AnEmptyTextIsStoredEmpty) {
    WriteStatusBytes("QuickLaunch", REG_SZ, "C:\\old.exe", 10);
    Run([](HWND dialog) {
        ::SetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, "");
        ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(Stored(), "");
    // The user chose nothing: the machine-wide program no longer starts for them.
    std::string text = "left over";
    // The variable starts with other content, so the next check shows that the read replaced it.
    EXPECT_TRUE(ReadQuickLaunch(text));
    EXPECT_EQ(text, "");
}

// "Open" driven as a user would: the button pressed, the system's file dialog answered with a
// name (or cancelled), then the edit box read and the quick launch dialog cancelled.
struct OpenWalk {
    // The stages follow the windows: the quick launch dialog appears, the file dialog opens over
    // it, then control returns to the first.
    enum Stage { WAIT_DIALOG, WAIT_FILE_DIALOG, WAIT_RETURN, DONE };
    Stage stage = WAIT_DIALOG;
    DWORD start = 0;
    bool timedOut = false;
    std::string answer; // typed into the file dialog; empty cancels it
    HWND dialog = nullptr;
    HWND fileDialog = nullptr;
    std::string before;
    std::string after;
    std::vector<std::string> types;
    HWND fileDialogOwner = nullptr;
    // This flag and the next start with the opposite of what the test expects, so they cannot pass
    // unless the walk has really set them.
    bool dialogEnabledUnderFileDialog = true;
    bool dialogEnabledAfter = false;
};
OpenWalk g_open;

// Control ids of the system's file dialog. The name field is a combo box in some forms of the
// dialog and an edit box in others, so both ids are kept.
const int FILE_TYPE_LIST = 0x470;
const int FILE_NAME_COMBO = 0x47C;
const int FILE_NAME_EDIT = 0x480;

BOOL CALLBACK FindOtherDialog(HWND window, LPARAM parameter) {
    char className[32] = {};
    ::GetClassNameA(window, className, sizeof className);
    // Both dialogs have the class "#32770", so the quick launch dialog must already be noted in
    // g_open to be excluded. FALSE ends the enumeration at the first match.
    if (window != g_open.dialog && std::string(className) == "#32770" &&
        ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(parameter) = window;
        return FALSE;
    }
    return TRUE;
}

std::string EditText(HWND dialog) {
    char text[1024] = {};
    ::GetDlgItemTextA(dialog, IDC_EDIT_PROGRAM, text, sizeof text);
    return text;
}

// Posted and not sent: the handler of Open runs a modal file dialog, and a sent click would hold
// the timer callback until that dialog closed.
void PostClick(HWND dialog, int id) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

std::vector<std::string> ComboEntries(HWND combo) {
    std::vector<std::string> entries;
    const LRESULT count = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        // The length excludes the terminator, so it must be smaller than the buffer. A longer
        // entry is kept as an empty string, which leaves the positions of the others unchanged.
        if (::SendMessageA(combo, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text))
            ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

void CALLBACK WalkOpen(HWND, UINT, UINT_PTR timer, DWORD) {
    if (::GetTickCount() - g_open.start > 15000) {
        // Whatever is still open is cancelled, so that the test ends.
        g_open.timedOut = true;
        // The file dialog goes first, as it disables the one below. The timer keeps running after
        // a timeout, so a later tick cancels the quick launch dialog once the file dialog is gone,
        // and DoModal returns.
        if (g_open.fileDialog && ::IsWindow(g_open.fileDialog))
            PostClick(g_open.fileDialog, IDCANCEL);
        else if (g_open.dialog && ::IsWindow(g_open.dialog))
            PostClick(g_open.dialog, IDCANCEL);
        return;
    }
    switch (g_open.stage) {
    case OpenWalk::WAIT_DIALOG: {
        HWND dialog = ::FindWindowA("#32770", "Dialog");
        if (!dialog || !::IsWindowVisible(dialog))
            return;
        // Noted before Open is pressed, since FindOtherDialog compares against it and the later
        // stages read the edit box through it.
        g_open.dialog = dialog;
        g_open.before = EditText(dialog);
        PostClick(dialog, IDC_OPEN);
        g_open.stage = OpenWalk::WAIT_FILE_DIALOG;
        return;
    }
    case OpenWalk::WAIT_FILE_DIALOG: {
        HWND fileDialog = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), FindOtherDialog,
                            reinterpret_cast<LPARAM>(&fileDialog));
        if (!fileDialog)
            return;
        g_open.fileDialog = fileDialog;
        g_open.fileDialogOwner = ::GetWindow(fileDialog, GW_OWNER);
        // Has to be read while the file dialog is up; once it closes the owner is enabled again.
        g_open.dialogEnabledUnderFileDialog = ::IsWindowEnabled(g_open.dialog) != FALSE;
        g_open.types = ComboEntries(::GetDlgItem(fileDialog, FILE_TYPE_LIST));
        if (g_open.answer.empty()) {
            PostClick(fileDialog, IDCANCEL);
        } else {
            // Both possible ids are set; the call simply fails for the one this dialog does not
            // have.
            for (int id : {FILE_NAME_COMBO, FILE_NAME_EDIT})
                ::SetDlgItemTextA(fileDialog, id, g_open.answer.c_str());
            PostClick(fileDialog, IDOK);
        }
        g_open.stage = OpenWalk::WAIT_RETURN;
        return;
    }
    case OpenWalk::WAIT_RETURN:
        // The edit box is read only after the file dialog is gone, when Open's handler can have
        // put the chosen name there.
        if (::IsWindow(g_open.fileDialog) && ::IsWindowVisible(g_open.fileDialog))
            return;
        g_open.after = EditText(g_open.dialog);
        g_open.dialogEnabledAfter = ::IsWindowEnabled(g_open.dialog) != FALSE;
        // DONE and the stopped timer come before the posted Cancel, so no further tick touches a
        // dialog that is closing.
        g_open.stage = OpenWalk::DONE;
        ::KillTimer(nullptr, timer);
        PostClick(g_open.dialog, IDCANCEL);
        return;
    case OpenWalk::DONE:
        return;
    }
}

class QuickLaunchOpenTest : public QuickLaunchDialogTest {
protected:
    void SetUp() override {
        QuickLaunchDialogTest::SetUp();
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        // The directory and the file both have a space in their names, so the path must survive
        // the file dialog without quotation marks or a cut.
        m_directory = std::string(temp) + "quick launch open";
        ::CreateDirectoryA(m_directory.c_str(), nullptr);
        m_program = m_directory + "\\capture tool.exe";
        // An empty file is enough: it is chosen by name and never started.
        HANDLE file = ::CreateFileA(m_program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::CloseHandle(file);
    }
    // The file goes first, because RemoveDirectory succeeds only for an empty directory.
    void TearDown() override {
        ::DeleteFileA(m_program.c_str());
        ::RemoveDirectoryA(m_directory.c_str());
        QuickLaunchDialogTest::TearDown();
    }

    // Resets the walk, stores the answer and the start time, and sets the timer before DoModal,
    // which returns when the walk cancels the dialog. The results are then in g_open.
    void RunOpen(const std::string& answer) {
        g_open = OpenWalk();
        g_open.answer = answer;
        g_open.start = ::GetTickCount();
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, WalkOpen);
        CQuickLaunchDialog dialog(nullptr);
        dialog.DoModal();
        ::KillTimer(nullptr, timer);
    }

    std::string m_directory;
    std::string m_program;
};

TEST_F(QuickLaunchOpenTest, TheChosenFileShowsWithItsFullPath) {
    WriteStatusBytes("QuickLaunch", REG_SZ, "C:\\old.exe", 10);
    RunOpen(m_program);
    // A timed out walk cancels its dialogs too, so without this check the later ones could fail
    // for misleading reasons.
    ASSERT_FALSE(g_open.timedOut) << "stage " << g_open.stage;
    ASSERT_EQ(g_open.stage, OpenWalk::DONE);
    EXPECT_EQ(g_open.before, "C:\\old.exe");
    // Guards the access to the first entry, which is missing if the type list was not found.
    ASSERT_FALSE(g_open.types.empty());
    EXPECT_EQ(g_open.types[0], "exe Files (*.exe)");
    EXPECT_EQ(g_open.after, m_program);
    EXPECT_EQ(Stored(), "<missing>"); // the dialog was cancelled afterwards
    EXPECT_EQ(MachineWide(), "C:\\old.exe");
}

TEST_F(QuickLaunchOpenTest, ACancelledFileDialogLeavesTheText) {
    WriteStatusBytes("QuickLaunch", REG_SZ, "C:\\old.exe", 10);
    RunOpen("");
    ASSERT_FALSE(g_open.timedOut) << "stage " << g_open.stage;
    ASSERT_EQ(g_open.stage, OpenWalk::DONE);
    // Shows that a file dialog really opened; the text would also be unchanged if Open had done
    // nothing.
    ASSERT_NE(g_open.fileDialog, nullptr);
    EXPECT_EQ(g_open.before, "C:\\old.exe");
    EXPECT_EQ(g_open.after, "C:\\old.exe");
    EXPECT_EQ(Stored(), "<missing>");
    EXPECT_EQ(MachineWide(), "C:\\old.exe");
}

TEST_F(QuickLaunchOpenTest, TheFileDialogIsModalToTheQuickLaunchDialog) {
    // As in the tray program, the hidden controller is the main window.
    CWnd hiddenMain;
    ASSERT_TRUE(hiddenMain.CreateEx(0, AfxRegisterWndClass(0), "controller", WS_POPUP, 0, 0, 10, 10,
                                    nullptr, nullptr));
    // With a separate main window the owner check can tell the two apart: a file dialog owned by
    // the main window would leave the quick launch dialog usable beneath it.
    g_testApp.m_pMainWnd = &hiddenMain;
    RunOpen("");
    // Cleared before the assertions, since a failed one leaves the test at once and the pointer
    // would outlive the local window.
    g_testApp.m_pMainWnd = nullptr;
    hiddenMain.DestroyWindow();
    ASSERT_FALSE(g_open.timedOut) << "stage " << g_open.stage;
    ASSERT_EQ(g_open.stage, OpenWalk::DONE);
    // Neither Open nor the dialog's own buttons answer while the file dialog is up.
    EXPECT_EQ(g_open.fileDialogOwner, g_open.dialog);
    EXPECT_FALSE(g_open.dialogEnabledUnderFileDialog);
    // Closing the file dialog must give the quick launch dialog back to the user, or its own
    // buttons would stay dead.
    EXPECT_TRUE(g_open.dialogEnabledAfter);
}

} // namespace
