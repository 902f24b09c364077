// The tray program's start-up on a thread whose component model is already set up otherwise:
// the one message box of the program, and nothing else started.
#include "support/WindowCapture.h"

#include "framework/WinApp.h"
#include "tray/controller/DormakApp.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>

namespace {

// The dialog that the start-up runs when it goes on.
constexpr char TRAY_DIALOG_TITLE[] = "Velmora System Tray";

struct ComAlreadySetUp {
    const char* name;
    DWORD apartment; // how the thread was set up before the start-up
    HRESULT startUpGets;
};

void PrintTo(const ComAlreadySetUp& c, std::ostream* os) {
    *os << c.name;
}

// What one start-up did, as its thread saw it.
struct StartUpSeen {
    ComAlreadySetUp setUp{};
    HRESULT secondCall = S_OK;
    BOOL result = -1;
    std::string appName;
    bool boxSeen = false;
    std::string boxText;
    std::string boxCaption;
    int boxButtons = 0;
    size_t trayDialogsWhileShown = 0;
};

std::string WindowText(HWND window) {
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

DWORD WINAPI StartUpOnPreparedThread(void* context) {
    StartUpSeen& seen = *static_cast<StartUpSeen*>(context);
    if (FAILED(::CoInitializeEx(nullptr, seen.setUp.apartment)))
        return 1;
    // What the start-up's own call is going to get, asked once here and given back.
    seen.secondCall = ::CoInitialize(nullptr);
    if (SUCCEEDED(seen.secondCall))
        ::CoUninitialize();
    {
        CDormakApp app;
        seen.appName = app.m_pszAppName ? app.m_pszAppName : "";
        WindowScript answer("#32770", nullptr, [&](HWND box) {
            seen.boxSeen = true;
            seen.boxText = WindowText(::GetDlgItem(box, 0xFFFF));
            seen.boxCaption = WindowText(box);
            for (HWND child = ::GetWindow(box, GW_CHILD); child;
                 child = ::GetWindow(child, GW_HWNDNEXT)) {
                char className[32] = {};
                ::GetClassNameA(child, className, sizeof className);
                if (std::string(className) == "Button")
                    ++seen.boxButtons;
            }
            seen.trayDialogsWhileShown =
                TopLevelWindows(::GetCurrentProcessId(), TRAY_DIALOG_TITLE).size();
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        seen.result = app.InitInstance();
    }
    ::CoUninitialize();
    return 0;
}

class StartUpWithComSetUp : public testing::TestWithParam<ComAlreadySetUp> {};

TEST_P(StartUpWithComSetUp, ShowsCoInitializeFailAndStartsNothing) {
    StartUpSeen seen;
    seen.setUp = GetParam();
    HANDLE thread = ::CreateThread(nullptr, 0, StartUpOnPreparedThread, &seen, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const bool ended = ::WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0;
    if (!ended)
        ::TerminateThread(thread, 2);
    DWORD code = 0;
    ::GetExitCodeThread(thread, &code);
    ::CloseHandle(thread);
    ASSERT_TRUE(ended) << "the start-up went on and did not return";
    ASSERT_EQ(code, 0u) << "the thread could not be set up";
    ASSERT_EQ(seen.secondCall, seen.setUp.startUpGets);

    EXPECT_TRUE(seen.boxSeen) << "no message box";
    EXPECT_EQ(seen.boxText, COINITIALIZE_FAILED_TEXT);
    EXPECT_EQ(seen.boxCaption, seen.appName); // the application's title
    EXPECT_EQ(seen.boxButtons, 1);            // OK alone
    EXPECT_EQ(seen.trayDialogsWhileShown, 0u);
    EXPECT_EQ(seen.result, FALSE);
    EXPECT_TRUE(TopLevelWindows(::GetCurrentProcessId(), TRAY_DIALOG_TITLE).empty());
}

// Anything but S_OK ends the start-up: a thread of another apartment's kind, and a thread set
// up already in the same kind (S_FALSE, a success code all the same).
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpWithComSetUp,
    testing::Values(ComAlreadySetUp{"MultithreadedApartment", COINIT_MULTITHREADED,
                                    RPC_E_CHANGED_MODE},
                    ComAlreadySetUp{"SingleThreadedApartment", COINIT_APARTMENTTHREADED, S_FALSE}),
    [](const testing::TestParamInfo<ComAlreadySetUp>& info) { return info.param.name; });

} // namespace
