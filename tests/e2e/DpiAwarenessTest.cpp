// The shipped programs and the screen's density: what Windows reads from each manifest (the
// way the system reads it, through an activation context made from the program file), and the
// viewer showing a snapshot pixel for pixel on a screen of any density (run at 96, 144, 192).
#include "framework/FrameworkIds.h"
#include "framework/Handles.h"
#include "support/Artifacts.h"
#include "support/TestFiles.h"
#include "support/WindowCapture.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t SETTINGS_2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr wchar_t SETTINGS_2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

std::wstring Wide(const char* text) {
    std::wstring wide;
    for (; *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

// The value of `name` in the namespace `settings` of the program's manifest; "<none>" when
// the manifest lacks it.
std::wstring ManifestSetting(const char* program, const wchar_t* settings, const wchar_t* name) {
    const std::wstring path = Wide(program);
    ACTCTXW context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path.c_str();
    context.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE handle = ::CreateActCtxW(&context);
    if (handle == INVALID_HANDLE_VALUE)
        return L"<no manifest>";
    wchar_t value[128] = {};
    SIZE_T written = 0;
    const BOOL found =
        ::QueryActCtxSettingsW(0, handle, settings, name, value, ARRAYSIZE(value), &written);
    ::ReleaseActCtx(handle);
    return found && value[0] ? std::wstring(value) : std::wstring(L"<none>");
}

class DpiAwarenessTest : public testing::TestWithParam<const char*> {};

// Windows before 10 reads dpiAware (system-aware); 10 from 1607 on reads dpiAwareness first and
// takes per-monitor v2 where it knows it, the system's density otherwise.
TEST_P(DpiAwarenessTest, TheManifestAsksForPerMonitorV2AndTheSystemsDensityBeforeIt) {
    EXPECT_EQ(ManifestSetting(GetParam(), SETTINGS_2005, L"dpiAware"), L"true");
    EXPECT_EQ(ManifestSetting(GetParam(), SETTINGS_2016, L"dpiAwareness"), L"PerMonitorV2, System");
    // Each only in its own namespace.
    EXPECT_EQ(ManifestSetting(GetParam(), SETTINGS_2016, L"dpiAware"), L"<none>");
}

INSTANTIATE_TEST_SUITE_P(Programs, DpiAwarenessTest,
                         testing::Values(COMPANION_PHOVU_EXE, COMPANION_DORMAK_EXE));

// A picture whose every pixel differs from its neighbours.
uint32_t DistinctColour(int x, int y) {
    return static_cast<uint32_t>((x * 7 + y * 13) & 0xFF) << 16 | (y & 0xFF) << 8 | (x & 0xFF);
}

TEST(DpiShippedViewerTest, ShowsTheSnapshotOnePicturePixelPerScreenPixel) {
    const uint16_t width = 320, height = 240;
    std::vector<uint8_t> payload;
    for (int storedRow = 0; storedRow < height; ++storedRow)
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = DistinctColour(x, height - 1 - storedRow);
            payload.push_back(static_cast<uint8_t>(colour));       // blue
            payload.push_back(static_cast<uint8_t>(colour >> 8));  // green
            payload.push_back(static_cast<uint8_t>(colour >> 16)); // red
        }
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string snapshot = std::string(windows) + "\\snap.dat";
    ASSERT_TRUE(WriteBytes(
        snapshot, SnapshotBytes(SNAP_FORMAT_BGR24, width, height, width, height, payload)));

    std::string commandLine = std::string("\"Z:") + COMPANION_PHOVU_EXE + "\"";
    for (char& c : commandLine)
        if (c == '/')
            c = '\\';
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &started));
    UniqueHandle process(started.hProcess);
    ::CloseHandle(started.hThread);
    HWND frame = WaitForTopLevelWindow("snap.dat - PHOVU", started.dwProcessId, 20000);
    EXPECT_NE(frame, nullptr);
    HWND view = frame ? ::GetDlgItem(frame, AFX_IDW_PANE_FIRST) : nullptr;
    if (view) {
        ::Sleep(300);
        ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // From the screen: another process's window gives its own context nothing to read.
        RECT client;
        ::GetClientRect(view, &client);
        ::MapWindowPoints(view, nullptr, reinterpret_cast<POINT*>(&client), 2);
        const Screenshot shot = CaptureScreenRect(client);
        const WindowDC screen(nullptr);
        const int dpi = ::GetDeviceCaps(screen.Get(), LOGPIXELSX);
        EXPECT_TRUE(WritePng(ArtifactPath("phovu-dpi" + std::to_string(dpi) + ".png"),
                             CaptureWindowOnScreen(frame)));
        ASSERT_GE(shot.width, width);
        ASSERT_GE(shot.height, height);
        int mismatches = 0;
        for (int y = 0; y < height && mismatches < 5; ++y)
            for (int x = 0; x < width && mismatches < 5; ++x)
                if (shot.At(x, y) != DistinctColour(x, y)) {
                    ADD_FAILURE() << "client (" << x << ", " << y << ") shows " << std::hex
                                  << shot.At(x, y) << ", expected " << DistinctColour(x, y);
                    ++mismatches;
                }
        EXPECT_FALSE(::GetWindowLongA(view, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
        ::PostMessageA(frame, WM_COMMAND, 57665, 0); // End(&X)
    }
    if (::WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0)
        ::TerminateProcess(process.Get(), 99);
    ::DeleteFileA(snapshot.c_str());
}

} // namespace
