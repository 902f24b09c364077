// What PHOVU.EXE brings into its process on the way to the snapshot on screen: the libraries of
// the commands that nobody has chosen yet (file and print dialogs, picture files) wait for them.
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/WindowCapture.h"
#include "support/WindowsFiles.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

const DWORD START_TIMEOUT_MS = 20000;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file names of the modules loaded in the process, in lower case; empty when they cannot be
// listed.
std::set<std::string> LoadedModules(DWORD processId) {
    std::set<std::string> names;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    MODULEENTRY32 module = {};
    module.dwSize = sizeof module;
    for (BOOL more = ::Module32First(snapshot, &module); more;
         more = ::Module32Next(snapshot, &module))
        names.insert(Lower(module.szModule));
    ::CloseHandle(snapshot);
    return names;
}

std::string WindowsSnapshotPath() {
    char directory[MAX_PATH] = {};
    ::GetWindowsDirectoryA(directory, MAX_PATH);
    return std::string(directory) + "\\snap.dat";
}

TEST(ViewerStartUpTest, ShowsTheSnapshotWithoutTheLibrariesOfDialogsAndPictureFiles) {
    std::vector<uint8_t> payload(64 * 48 * 3, 0x80);
    ASSERT_TRUE(WriteBytes(WindowsSnapshotPath(),
                           SnapshotBytes(SNAP_FORMAT_BGR24, 64, 48, 64, 48, payload)));
    Process viewer;
    ASSERT_TRUE(viewer.Start("\"" + WindowsPath(COMPANION_PHOVU_EXE) + "\""));
    HWND frame = WaitForTopLevelWindow("snap.dat - PHOVU", viewer.Id(), START_TIMEOUT_MS);
    ASSERT_NE(frame, nullptr);

    const std::set<std::string> modules = LoadedModules(viewer.Id());
    // The listing itself works: the program and the libraries every window needs are there.
    ASSERT_TRUE(modules.count("phovu.exe"));
    ASSERT_TRUE(modules.count("user32.dll"));
    ASSERT_TRUE(modules.count("comctl32.dll"));
    // Loaded at the first file or print dialog, picture file or mail, and not before.
    for (const char* later : {"comdlg32.dll", "shell32.dll", "winspool.drv", "oleaut32.dll",
                              "windowscodecs.dll", "mapi32.dll"})
        EXPECT_FALSE(modules.count(later)) << later;

    ::PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(viewer.WaitForExit(10000));
    ::DeleteFileA(WindowsSnapshotPath().c_str());
}

} // namespace
