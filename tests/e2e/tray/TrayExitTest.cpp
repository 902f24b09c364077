// Dormak.exe against a camera that stops answering: every way out ends the process at once,
// the menu keeps working behind a status store that hangs, and property pages that cannot be
// created open no frame.
#include "e2e/tray/TrayProcessFixture.h"
#include "support/ChildProcess.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "tray/controller/DormakApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Well past the second the end may take, well short of a wait for the camera.
constexpr DWORD END_BOUND_MS = 3000;
constexpr UINT ICON_PRESENT = 130;
constexpr UINT ID_SNAPONE_DELAY_COMMAND = 32778;
constexpr UINT ID_VIDEO_CAPTURE_FILTER_COMMAND = 32786;
constexpr UINT ID_MENU_EXIT_COMMAND = 32798;

std::string ClassOf(HWND window) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

// The visible windows of the process of this class.
std::vector<HWND> ShownWindows(DWORD processId, const std::string& className) {
    std::vector<HWND> shown;
    for (HWND window : TopLevelWindows(processId))
        if (::IsWindowVisible(window) && ClassOf(window) == className)
            shown.push_back(window);
    return shown;
}

// One way out, as the user, the setup program, taskkill or the end of the session takes it.
struct ExitRoad {
    const char* name;
    std::function<void(HWND dialog)> take;
};

// A camera request that never comes back, or comes back late, and what makes the program ask
// it.
struct Hang {
    const char* name;
    std::vector<std::string> fault;
    const char* logged; // the request's line in the camera's log
    std::function<void(HWND dialog)> ask;
};

struct ExitCase {
    ExitRoad road;
    Hang hang;
};

void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.road.name << " while " << c.hang.name;
}

std::vector<ExitRoad> ExitRoads() {
    return {
        {"TheMenusExit",
         [](HWND dialog) { ::PostMessageA(dialog, WM_COMMAND, ID_MENU_EXIT_COMMAND, 0); }},
        {"TheExitRequest",
         [](HWND dialog) {
             COPYDATASTRUCT data = {4402, 5, const_cast<char*>("EXIT")};
             DWORD_PTR answer = 0;
             ::SendMessageTimeoutA(dialog, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                   SMTO_NORMAL, END_BOUND_MS, &answer);
         }},
        {"AClose", [](HWND dialog) { ::PostMessageA(dialog, WM_CLOSE, 0, 0); }},
        {"TheEndOfTheSession",
         [](HWND dialog) {
             DWORD_PTR answer = 0;
             ::SendMessageTimeoutA(dialog, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                   END_BOUND_MS, &answer);
             ::SendMessageTimeoutA(dialog, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                   END_BOUND_MS, &answer);
         }},
    };
}

std::vector<Hang> Hangs() {
    return {
        {"ThePollThreadsRequestHangs", {"fault", "hang", "set", "14"}, "set 14 ", [](HWND) {}},
        {"AStatusStoreHangs",
         {"fault", "hang", "set", "18"},
         "set 18 ",
         [](HWND dialog) { ::PostMessageA(dialog, WM_COMMAND, ID_SNAPONE_DELAY_COMMAND, 0); }},
        {"AStatusStoreIsSlow",
         {"fault", "slow", "set", "18", "1500"},
         "set 18 ",
         [](HWND dialog) { ::PostMessageA(dialog, WM_COMMAND, ID_SNAPONE_DELAY_COMMAND, 0); }},
    };
}

std::vector<ExitCase> ExitCases() {
    std::vector<ExitCase> cases;
    for (const ExitRoad& road : ExitRoads())
        for (const Hang& hang : Hangs())
            cases.push_back({road, hang});
    return cases;
}

class TrayExitTest : public TrayProcessTest {
protected:
    TrayExitTest() : TrayProcessTest({"exitroads", "exitroads.log", true, true}) {}

    // Starts the program, makes the camera hang on the request, and waits until the program
    // is inside it.
    void StartAndHang(const Hang& hang) {
        StartTray();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SimCam(hang.fault), 0);
        ClearRequestLog();
        hang.ask(Dialog());
        ASSERT_TRUE(WaitUntil(5000, [&] {
            return CountLinesStartingWith(SimCamLogLines(), hang.logged) >= 1;
        })) << hang.name;
    }

    // The process ends within the bound of the message, with its own exit code and without
    // its icon.
    void ExpectEndWithin(DWORD sentAt) {
        ASSERT_TRUE(m_tray.WaitForExit(END_BOUND_MS + 1000));
        const DWORD took = ::GetTickCount() - sentAt;
        EXPECT_LT(took, END_BOUND_MS);
        DWORD code = 0;
        ASSERT_TRUE(m_tray.ExitCode(code));
        EXPECT_EQ(code, DORMAK_END_CODE); // a crash ends with another code
        for (HWND window : TopLevelWindows(m_tray.Id()))
            EXPECT_FALSE(IconShown(window, ICON_PRESENT));
    }
};

class TrayExitRoadTest : public TrayExitTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(TrayExitRoadTest, EndsTheProcessAtOnceWhateverTheCameraDoes) {
    StartAndHang(GetParam().hang);
    ASSERT_FALSE(HasFatalFailure());
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    const DWORD sentAt = ::GetTickCount();
    GetParam().road.take(dialog);
    ExpectEndWithin(sentAt);
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, TrayExitRoadTest, ::testing::ValuesIn(ExitCases()),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                             return std::string(info.param.road.name) + "While" +
                                    info.param.hang.name;
                         });

// Behind a status store that never comes back, the icon's menu still opens and the window
// still answers at once.
TEST_F(TrayExitTest, AStatusStoreThatHangsLeavesTheMenuWorking) {
    StartAndHang(Hangs()[1]);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<HWND> icons;
    for (HWND window : TopLevelWindows(m_tray.Id()))
        if (IconShown(window, ICON_PRESENT))
            icons.push_back(window);
    ASSERT_EQ(icons.size(), 1u);
    ::PostMessageA(icons[0], ::RegisterWindowMessageA("TrayIcon notification"), ICON_PRESENT,
                   WM_RBUTTONUP);
    EXPECT_TRUE(WaitUntil(3000, [&] { return !ShownWindows(m_tray.Id(), "#32768").empty(); }));
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutA(Dialog(), WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer), 0);
    const DWORD sentAt = ::GetTickCount();
    SendExitRequest();
    ExpectEndWithin(sentAt);
}

// A filter whose only page cannot be created gets no frame (an empty one would never close);
// with pages that can be, the frame opens, and the command again brings it forward rather
// than opening a second.
TEST_F(TrayExitTest, PropertyPagesOpenOneFrameOnlyOfPagesThatExist) {
    StartTray();
    ASSERT_FALSE(HasFatalFailure());
    const DWORD processId = m_tray.Id();
    ASSERT_EQ(SimCam({"fault", "pages", "missing"}), 0);
    ::PostMessageA(Dialog(), WM_COMMAND, ID_VIDEO_CAPTURE_FILTER_COMMAND, 0);
    ::Sleep(2000);
    EXPECT_TRUE(ShownWindows(processId, "#32770").empty());

    ASSERT_EQ(SimCam({"fault", "pages", "mixed"}), 0);
    ::PostMessageA(Dialog(), WM_COMMAND, ID_VIDEO_CAPTURE_FILTER_COMMAND, 0);
    ASSERT_TRUE(
        WaitUntil(START_TIMEOUT_MS, [&] { return ShownWindows(processId, "#32770").size() == 1; }));
    ::PostMessageA(Dialog(), WM_COMMAND, ID_VIDEO_CAPTURE_FILTER_COMMAND, 0);
    ::Sleep(1500);
    EXPECT_EQ(ShownWindows(processId, "#32770").size(), 1u);
    const DWORD sentAt = ::GetTickCount();
    SendExitRequest();
    ExpectEndWithin(sentAt);
}

} // namespace
