// Shared helpers of the tray side's Windows tests.
#include "WineTestSupport.h"

#include "framework/String.h"
#include "framework/System.h"
#include "support/StreamText.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamStore.h"
#include "tools/simcam/SimCamTool.h"
#include "tray/device/CameraContract.h"

#include <dshow.h>

#include <cstdio>
#include <cstring>
#include <thread>

// Prepares and reads back what the tray side's tests depend on: the status key of the machine, the
// user's settings, the simulated camera's command line and property page, and the paths of built
// programs and system files. The status helpers take their registry view from StatusKeyView, so
// that what one writes another reads. The registry writers and deleters report no failure; a test
// learns of one only by reading back. The camera tool runs inside the test process, with its
// output caught in temporary files.
std::string SimCamDllPath() {
    return WindowsPath(SIMCAM_FILTER_DLL_PATH);
}
std::string SimCamExePath() {
    return WindowsPath(SIMCAM_EXE_PATH);
}
std::string QltmonExePath() {
    return WindowsPath(QLTMON_EXE_PATH);
}

// The process id keeps test programs running at the same time apart. GetTempPathA ends its path
// with a backslash, so none is added.
std::string WindowsTempPath(const std::string& name) {
    char directory[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, directory);
    return std::string(directory) + "tray_tests_" + std::to_string(GetCurrentProcessId()) + "_" +
           name;
}

REGSAM StatusKeyView() {
    // Calls the overload that takes the kind of Windows, not itself.
    return StatusKeyView(IsRunningOnWow64());
}

void DeleteStatusKey() {
    // From both views: a key left in the other one by an earlier run would otherwise stay, and
    // on 32-bit Windows both are the one key. The view is chosen when a path is opened from
    // the root: the tree is emptied through a key of that view, then the key itself goes.
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        UniqueRegKey top;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora", 0, KEY_ALL_ACCESS | view,
                          top.Receive()) != ERROR_SUCCESS)
            continue;
        RegDeleteTreeA(top.Get(), nullptr);
        // A deleted key lasts until its last handle is closed, so this one is closed first.
        top.Reset();
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora", view, 0);
    }
    // The user's settings go too, so a test starts from neither.
    DeleteUserSettings();
}

void DeleteUserSettings() {
    // The second call takes the key itself if the first has left it. Both results are ignored,
    // since a missing key is what is wanted.
    RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Velmora");
    RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Velmora");
}

// Type and bytes are stored as given, so a test can also store a value of the wrong type or a text
// without its terminating zero.
void WriteUserQuickLaunchBytes(DWORD type, const void* data, DWORD size) {
    UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, 0, type, static_cast<const BYTE*>(data),
                   size);
}

bool ReadUserQuickLaunchRaw(DWORD& type, std::string& bytes) {
    UniqueRegKey key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, KEY_QUERY_VALUE,
                        key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // The first query gives only type and size, the second the data. The bytes are the raw value,
    // so a stored terminating zero is part of them: "abc" written with its zero gives 4 bytes.
    if (::RegQueryValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, nullptr, &type, nullptr,
                           &size) != ERROR_SUCCESS)
        return false;
    bytes.assign(size, '\0');
    const bool found =
        ::RegQueryValueExA(key.Get(), STATUS_VALUE_QUICK_LAUNCH, nullptr, &type,
                           reinterpret_cast<BYTE*>(size ? &bytes[0] : nullptr), &size) ==
        ERROR_SUCCESS;
    bytes.resize(size);
    return found;
}

void WriteStatusBytes(const char* name, DWORD type, const void* data, DWORD size) {
    UniqueRegKey key;
    // Creates the key when it is missing, in the view that ReadStatusRaw reads.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, STATUS_KEY_PATH, 0, nullptr, 0,
                        KEY_SET_VALUE | StatusKeyView(), nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size);
}

void WriteStatusDword(const char* name, uint32_t value) {
    const DWORD data = value;
    WriteStatusBytes(name, REG_DWORD, &data, sizeof data);
}

bool ReadRegistryValue(const char* path, const char* name, DWORD& type, std::string& bytes,
                       REGSAM view) {
    UniqueRegKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | view, key.Receive()) !=
        ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool found =
        ::RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    // The type may already be set when the second query fails, so the outputs count only when the
    // result is true.
    if (found) {
        bytes.assign(size, '\0');
        found = ::RegQueryValueExA(key.Get(), name, nullptr, &type,
                                   reinterpret_cast<BYTE*>(&bytes[0]), &size) == ERROR_SUCCESS;
        bytes.resize(size);
    }
    return found;
}

bool RegistryKeyExists(const char* path, REGSAM view) {
    UniqueRegKey key;
    return ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | view, key.Receive()) ==
           ERROR_SUCCESS;
}

bool ReadStatusRaw(const char* name, DWORD& type, std::string& bytes) {
    return ReadRegistryValue(STATUS_KEY_PATH, name, type, bytes, StatusKeyView());
}

bool ReadStatusDword(const char* name, uint32_t& value) {
    DWORD type = 0;
    std::string bytes;
    // The value is written only for a REG_DWORD of exactly 4 bytes; in any other case the caller's
    // variable keeps what it had.
    if (!ReadStatusRaw(name, type, bytes) || type != REG_DWORD || bytes.size() != 4)
        return false;
    std::memcpy(&value, bytes.data(), 4);
    return true;
}

int SimCam(std::vector<std::string> args, std::string* out, std::string* err) {
    // The tool expects its own name as the first argument, as from a command line.
    args.insert(args.begin(), "simcam");
    std::vector<const char*> argv;
    // The pointers are taken after the insert, which may move the strings, and stay good because
    // args is not changed again.
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    FILE* outFile = std::tmpfile();
    FILE* errFile = std::tmpfile();
    // Without a temporary file the tool writes to the real stream, and the caller's string is left
    // as it was.
    const int code = RunSimCam(static_cast<int>(argv.size()), argv.data(), SimCamDllPath(),
                               outFile ? outFile : stdout, errFile ? errFile : stderr);
    if (outFile) {
        if (out)
            *out = ReadWholeStream(outFile);
        std::fclose(outFile);
    }
    if (errFile) {
        if (err)
            *err = ReadWholeStream(errFile);
        std::fclose(errFile);
    }
    return code;
}

std::vector<std::string> SimCamLogLines() {
    return ReadRequestLogLines();
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                           const std::string& start) {
    std::vector<std::string> found;
    // The comparison is cut to the line's length, so a line shorter than the start does not match,
    // while an empty start matches every line.
    for (const std::string& line : lines)
        if (line.compare(0, start.size(), start) == 0)
            found.push_back(line);
    return found;
}

size_t CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    return LinesStartingWith(lines, start).size();
}

std::string LanguageFilePath() {
    return SystemDirectory() + "\\KVID96.ini";
}

bool InstallEnglishLanguageFile() {
    // The last argument, FALSE, lets the copy replace a language file left by an earlier run.
    return CopyFileA(WindowsPath(COMPANION_SOURCE_DIR "/tray/resources/english/KVID96.ini").c_str(),
                     LanguageFilePath().c_str(), FALSE) != FALSE;
}

std::string VideoInputDisplayName(REFCLSID clsid) {
    // A GUID as text is 38 characters and a terminating zero, so 64 is enough.
    wchar_t category[64] = {};
    wchar_t device[64] = {};
    StringFromGUID2(CLSID_VideoInputDeviceCategory, category, 64);
    StringFromGUID2(clsid, device, 64);
    return "@device:sw:" + AnsiFromWide(category) + "\\" + AnsiFromWide(device);
}

std::string SnapshotPath() {
    return WindowsDirectory() + "\\snap.dat";
}

namespace {

// EnumChildWindows also visits the children of children, so the page is found however deep it lies
// in its frame. FALSE ends the search.
BOOL CALLBACK FindPageChild(HWND window, LPARAM context) {
    char className[128] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, SIMCAM_PAGE_WINDOW_CLASS) == 0) {
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindPageFrame(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // Only this process's windows are searched, so a page shown by another program is not taken
    // for ours.
    if (process == GetCurrentProcessId())
        EnumChildWindows(window, FindPageChild, context);
    // Goes on while no page is found; the null that FindSimulatedCameraPage starts with is what
    // makes this test work.
    return *reinterpret_cast<HWND*>(context) == nullptr;
}

HWND FindSimulatedCameraPage() {
    HWND page = nullptr;
    EnumWindows(FindPageFrame, reinterpret_cast<LPARAM>(&page));
    return page;
}

} // namespace

HRESULT SimCamFilterCanUnloadNow() {
    // GetModuleHandleA neither loads the library nor adds a reference, so asking does not change
    // the answer. E_FAIL means that it is not loaded or lacks the function.
    const HMODULE filterDll = GetModuleHandleA(SIMCAM_FILTER_DLL);
    if (!filterDll)
        return E_FAIL;
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    const auto canUnload = reinterpret_cast<CanUnload>(
        reinterpret_cast<void*>(GetProcAddress(filterDll, "DllCanUnloadNow")));
    return canUnload ? canUnload() : E_FAIL;
}

bool ReadCameraPageWhileShown(const std::function<void()>& showModal, std::string& pageText,
                              std::string* frameCaption) {
    bool found = false;
    // The modal call holds the calling thread, so a second thread looks for the page, reads it and
    // closes its frame. The strings it writes may be read only after the join.
    std::thread closer([&] {
        const DWORD start = GetTickCount();
        // If no page appears within 20 seconds the thread ends without closing anything, and
        // showModal has to return by itself.
        while (GetTickCount() - start < 20000) {
            const HWND page = FindSimulatedCameraPage();
            if (page) {
                char text[1024] = {};
                GetDlgItemTextA(page, SIMCAM_PAGE_TEXT_ID, text, sizeof text);
                pageText = text;
                const HWND frame = GetAncestor(page, GA_ROOT);
                if (frameCaption) {
                    char caption[256] = {};
                    GetWindowTextA(frame, caption, sizeof caption);
                    *frameCaption = caption;
                }
                found = true;
                // Posted last, once the texts are read: the frame then cancels in its own thread,
                // which lets showModal return.
                PostMessageA(frame, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            Sleep(50);
        }
    });
    showModal();
    closer.join();
    return found;
}

// Finds hidden windows too and any process's, and looks at least once even with a timeout of 0.
// Unlike WaitForTopLevelWindow it pumps no messages, so a window that needs the calling thread's
// message loop to appear will not show up here.
HWND WaitForWindowTitled(const char* title, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        const HWND window = FindWindowA(nullptr, title);
        if (window || GetTickCount() - start > timeoutMs)
            return window;
        Sleep(20);
    }
}
