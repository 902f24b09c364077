// The setup program in a fresh Wine prefix: what a silent install puts in place, the tray
// program started from its logon entry taking a snapshot that the installed viewer shows,
// the settings it keeps, reinstalling over a running tray program or in the other language,
// the optional component a reinstallation offers again, the language it asks for, and what
// the uninstaller removes and leaves.
#include "support/Artifacts.h"
#include "support/ChildProcess.h"
#include "support/RegisteredWindows.h"
#include "support/TestFiles.h"
#include "support/TrayOpenStates.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "framework/System.h"
#include "tools/simcam/SimCamStore.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char SETTINGS_KEY[] = "SOFTWARE\\Velmora\\KORVID96\\Current";
constexpr char UNINSTALL_KEY[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmoraPCCamera";
constexpr char RUN_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char SIMCAM_KEY[] = "SOFTWARE\\Simulated PC Camera";
constexpr char TRAY_TITLE[] = "Velmora System Tray";
constexpr char VIEWER_TITLE[] = "snap.dat - PHOVU";
constexpr WPARAM SNAPSHOT_640X480 = 32760 + 4;
constexpr UINT ICON_PRESENT = 130;
constexpr DWORD SETUP_TIMEOUT_MS = 120000;

std::string SetupPath() {
    return WindowsPath(COMPANION_SETUP_EXE);
}

std::string ShellFolder(int folder) {
    char path[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::string InstallDirectory() {
    return ShellFolder(CSIDL_PROGRAM_FILES) + "\\Velmora\\PC Camera";
}

std::string StartMenuFolder() {
    return ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Velmora PC Camera";
}

// The folder again, for shortcut names that the ANSI code page cannot spell.
std::wstring WideStartMenuFolder() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
    return std::wstring(path) + L"\\Velmora PC Camera";
}

// The names in the Start-menu folder, sorted.
std::vector<std::wstring> StartMenuEntries() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((WideStartMenuFolder() + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string SourceFile(const char* relative) {
    return ReadWholeFile(WindowsPath(COMPANION_SOURCE_DIR) + "\\" + relative);
}

// The camera's settings are the driver's, in its view (the 64-bit one on 64-bit Windows); the
// installer's own entries and the simulated camera's stay in the view of 32-bit programs.
REGSAM ViewOf(const char* path) {
    return _strnicmp(path, "SOFTWARE\\Velmora", 16) == 0 ? StatusKeyView() : 0;
}

bool KeyExists(const char* path) {
    return RegistryKeyExists(path, ViewOf(path));
}

bool ValueExists(const char* path, const char* name) {
    DWORD type = 0;
    std::string bytes;
    return ReadRegistryValue(path, name, type, bytes, ViewOf(path));
}

// A REG_SZ up to its first NUL; "<missing>" or "<not a string>" otherwise.
std::string ReadText(const char* path, const char* name) {
    DWORD type = 0;
    std::string bytes;
    if (!ReadRegistryValue(path, name, type, bytes, ViewOf(path)))
        return "<missing>";
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return "<not a string>";
    return bytes.substr(0, bytes.find('\0'));
}

// A REG_DWORD's value; -1 when missing or of another type.
long long ReadDword(const char* path, const char* name) {
    DWORD type = 0;
    std::string bytes;
    if (!ReadRegistryValue(path, name, type, bytes, ViewOf(path)) || type != REG_DWORD ||
        bytes.size() != 4)
        return -1;
    uint32_t value = 0;
    std::memcpy(&value, bytes.data(), 4);
    return value;
}

void WriteValue(const char* path, const char* name, DWORD type, const std::string& bytes) {
    UniqueRegKey key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0,
                                KEY_SET_VALUE | ViewOf(path), nullptr, key.Receive(), nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExA(key.Get(), name, 0, type,
                               reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

std::string DwordBytes(uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

struct Shortcut {
    std::string target;
    std::string arguments;
};

bool ReadShortcut(const std::wstring& path, Shortcut& shortcut) {
    CComRef<IShellLinkA> link;
    CComRef<IPersistFile> file;
    char target[MAX_PATH] = {};
    char arguments[MAX_PATH] = {};
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  link.ReceiveVoid())) ||
        FAILED(link.QueryInto(IID_IPersistFile, file)) ||
        FAILED(file->Load(path.c_str(), STGM_READ)) ||
        FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)) ||
        FAILED(link->GetArguments(arguments, MAX_PATH)))
        return false;
    shortcut.target = target;
    shortcut.arguments = arguments;
    return true;
}

// The text of a program's manifest resource; empty when it has none.
std::string ManifestOf(const std::string& program) {
    const HMODULE module = ::LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return std::string();
    std::string text;
    const HRSRC resource = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    if (resource) {
        const HGLOBAL loaded = ::LoadResource(module, resource);
        const char* bytes = static_cast<const char*>(::LockResource(loaded));
        if (bytes)
            text.assign(bytes, ::SizeofResource(module, resource));
    }
    ::FreeLibrary(module);
    return text;
}

// "1.0.0.1" from a program's fixed version information; empty when it has none.
std::string FileVersionOf(const std::string& program) {
    const DWORD size = ::GetFileVersionInfoSizeA(program.c_str(), nullptr);
    if (!size)
        return std::string();
    std::vector<char> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!::GetFileVersionInfoA(program.c_str(), 0, size, block.data()) ||
        !::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length))
        return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu",
                  static_cast<unsigned long>(HIWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned long>(LOWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned long>(HIWORD(fixed->dwFileVersionLS)),
                  static_cast<unsigned long>(LOWORD(fixed->dwFileVersionLS)));
    return text;
}

std::string ProcessImage(DWORD processId) {
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return std::string();
    char path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (!::QueryFullProcessImageNameA(process, 0, path, &length))
        length = 0;
    ::CloseHandle(process);
    return std::string(path, length);
}

// Runs the setup program (or any program) to its end; its exit code, or -1.
long long RunToEnd(const std::string& commandLine) {
    Process process;
    if (!process.Start(commandLine))
        return -1;
    DWORD code = 0;
    if (!process.WaitForExit(SETUP_TIMEOUT_MS) || !process.ExitCode(code))
        return -1;
    return code;
}

long long RunSetup(const std::string& arguments) {
    return RunToEnd("\"" + SetupPath() + "\" " + arguments);
}

bool IsInstalled() {
    return KeyExists(UNINSTALL_KEY);
}

// The uninstaller as the system's program list starts it quietly. It copies itself away and
// goes on from there, so the end of the uninstallation shows as its own entry going away.
::testing::AssertionResult UninstallQuietly() {
    const std::string command = ReadText(UNINSTALL_KEY, "QuietUninstallString");
    if (command.compare(0, 1, "\"") != 0)
        return ::testing::AssertionFailure() << "no quiet uninstall command: " << command;
    const long long code = RunToEnd(command);
    if (code != 0)
        return ::testing::AssertionFailure() << command << " exited with " << code;
    if (!WaitUntil(60000, [] { return !IsInstalled(); }))
        return ::testing::AssertionFailure() << "the uninstaller did not finish";
    // The copy it ran from is deleted on its way out; let it end.
    ::Sleep(500);
    return ::testing::AssertionSuccess();
}

HWND TrayDialogOf(const Process& tray) {
    HWND found = nullptr;
    WaitUntil(20000, [&] {
        for (HWND window = ::FindWindowA("#32770", TRAY_TITLE); window;
             window = ::FindWindowExA(nullptr, window, "#32770", TRAY_TITLE)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == tray.Id()) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::wstring WideText(HWND window) {
    std::wstring text(::GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(::GetWindowTextW(window, &text[0], static_cast<int>(text.size())));
    return text;
}

// A visible top-level window of `process` (of any process when 0) whose caption starts with
// `title` (the wizards add their page's subcaption), of the class when one is given.
HWND WaitForWideWindow(DWORD process, const wchar_t* className, const std::wstring& title,
                       DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(timeoutMs, [&] {
        for (HWND window = ::FindWindowExW(nullptr, nullptr, className, nullptr); window;
             window = ::FindWindowExW(nullptr, window, className, nullptr)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if ((process == 0 || owner == process) && ::IsWindowVisible(window) &&
                WideText(window).compare(0, title.size(), title) == 0) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

struct TextSearch {
    std::wstring start;
    HWND found;
};

BOOL CALLBACK MatchText(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<TextSearch*>(context);
    if (WideText(window).compare(0, search->start.size(), search->start) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The first window below `parent`, at any depth, whose text starts with `start`.
HWND FindChildWithText(HWND parent, const std::wstring& start) {
    TextSearch search = {start, nullptr};
    ::EnumChildWindows(parent, MatchText, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Presses a dialog's button the way a click does, without waiting for what it starts.
bool PressButton(HWND dialog, int id) {
    const HWND button = ::GetDlgItem(dialog, id);
    return button && ::PostMessageW(button, BM_CLICK, 0, 0);
}

// The wizard of a running setup program, driven through its Next button.
class SetupWizard {
public:
    explicit SetupWizard(HWND wizard) : m_wizard(wizard), m_next(::GetDlgItem(wizard, IDOK)) {}

    HWND Window() const { return m_wizard; }
    HWND Page() const { return ::FindWindowExW(m_wizard, nullptr, L"#32770", nullptr); }
    std::wstring NextText() const { return WideText(m_next); }

    // Waits for the button to read `text`, presses it and waits for the next page.
    ::testing::AssertionResult Advance(const wchar_t* text) const {
        if (!WaitUntil(20000,
                       [&] { return WideText(m_next) == text && ::IsWindowEnabled(m_next); }))
            return ::testing::AssertionFailure() << "the button reads something else";
        const HWND before = Page();
        PressButton(m_wizard, IDOK);
        if (!WaitUntil(20000, [&] { return Page() && Page() != before; }))
            return ::testing::AssertionFailure() << "the page did not change";
        return ::testing::AssertionSuccess();
    }

private:
    HWND m_wizard;
    HWND m_next;
};

// The wizard of a setup program started page by page in English; null when it did not show.
HWND StartEnglishWizard(Process& setup) {
    if (!setup.Start("\"" + SetupPath() + "\" /LANGUAGE=en"))
        return nullptr;
    return WaitForWideWindow(setup.Id(), L"#32770", L"Velmora PC Camera Setup", 20000);
}

// The last page's offer to start the tray program, once the installation has come to it; null
// when it did not within a minute.
HWND AwaitStartOffer(const SetupWizard& pages) {
    HWND start = nullptr;
    const bool shown = WaitUntil(60000, [&] {
        start = FindChildWithText(pages.Window(), L"Start Dormak now");
        return pages.NextText() == L"&Finish" && start && ::IsWindowVisible(start);
    });
    return shown ? start : nullptr;
}

// Presses Finish on the last page and waits for the setup program to end with its code.
::testing::AssertionResult PressFinish(const Process& setup, const SetupWizard& pages,
                                       DWORD& code) {
    if (!PressButton(pages.Window(), IDOK))
        return ::testing::AssertionFailure() << "Finish could not be pressed";
    if (!setup.WaitForExit(20000))
        return ::testing::AssertionFailure() << "the setup program did not end";
    if (!setup.ExitCode(code))
        return ::testing::AssertionFailure() << "no exit code";
    return ::testing::AssertionSuccess();
}

// Picks the item at `index` in the setup program's language chooser and confirms it.
::testing::AssertionResult ChooseLanguage(DWORD setup, int index) {
    const HWND chooser = WaitForWideWindow(setup, nullptr, L"Installer Language", 20000);
    if (!chooser)
        return ::testing::AssertionFailure() << "no language chooser";
    const HWND list = ::FindWindowExW(chooser, nullptr, L"ComboBox", nullptr);
    if (!list || ::SendMessageW(list, CB_SETCURSEL, index, 0) == CB_ERR ||
        !PressButton(chooser, IDOK))
        return ::testing::AssertionFailure() << "the chooser took no choice";
    if (!WaitUntil(20000, [&] { return !::IsWindow(chooser); }))
        return ::testing::AssertionFailure() << "the chooser stayed open";
    return ::testing::AssertionSuccess();
}

// The setup program's warning that the tray menu cannot show Traditional Chinese here.
constexpr wchar_t CODE_PAGE_WARNING[] =
    L"這部電腦的非 Unicode 程式語言不是繁體中文（字碼頁 950），Dormak 的系統匣選單會顯示成亂碼。";

HWND CodePageWarning(DWORD setup, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(timeoutMs, [&] {
        for (HWND window = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); window;
             window = ::FindWindowExW(nullptr, window, L"#32770", nullptr)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == setup && ::IsWindowVisible(window) &&
                FindChildWithText(window, CODE_PAGE_WARNING)) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

// The components page's list: the programs first, then the optional component.
HWND ComponentList(const SetupWizard& wizard) {
    HWND list = nullptr;
    WaitUntil(10000, [&] {
        list = ::FindWindowExW(wizard.Page(), nullptr, L"SysTreeView32", nullptr);
        return list && ::IsWindowVisible(list) && ::SendMessageW(list, TVM_GETCOUNT, 0, 0) == 2;
    });
    return list;
}

HTREEITEM OptionalComponent(HWND list) {
    const auto first =
        reinterpret_cast<LPARAM>(::SendMessageW(list, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    return reinterpret_cast<HTREEITEM>(::SendMessageW(list, TVM_GETNEXTITEM, TVGN_NEXT, first));
}

// An item's text, asked of the setup program's list through memory in that process.
std::wstring ItemTextOf(HWND list, HTREEITEM treeItem) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(list, &processId);
    const UniqueHandle process(
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (!process.IsValid())
        return L"<no process>";
    constexpr size_t TEXT_CHARS = 128;
    const SIZE_T size = sizeof(TVITEMW) + TEXT_CHARS * sizeof(wchar_t);
    auto* remote = static_cast<BYTE*>(
        ::VirtualAllocEx(process.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote)
        return L"<no memory>";
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = treeItem;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
    item.cchTextMax = TEXT_CHARS;
    wchar_t text[TEXT_CHARS] = {};
    if (::WriteProcessMemory(process.Get(), remote, &item, sizeof item, nullptr) &&
        ::SendMessageW(list, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)))
        ::ReadProcessMemory(process.Get(), remote + sizeof(TVITEMW), text,
                            sizeof text - sizeof(wchar_t), nullptr);
    ::VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
    return text;
}

// The check box the list draws beside an item, as the index of its state image.
enum class Tick { Unticked = 1, Ticked = 2 };

Tick TickOf(HWND list, HTREEITEM item) {
    const auto state = static_cast<UINT>(::SendMessageW(
        list, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK));
    return static_cast<Tick>(state >> 12);
}

// The space bar on the item, as a user ticks or unticks it from the keyboard.
void ToggleWithSpace(HWND list, HTREEITEM item) {
    ::SendMessageW(list, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    ::SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0x00390001);
    ::SendMessageW(list, WM_CHAR, L' ', 0x00390001);
    ::SendMessageW(list, WM_KEYUP, VK_SPACE, 0xC0390001);
}

void PrintTo(Tick tick, std::ostream* out) {
    *out << (tick == Tick::Ticked ? "ticked" : tick == Tick::Unticked ? "unticked" : "other");
}

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RunsOnTheRegisteredWindows());
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        Clean();
    }
    void TearDown() override {
        if (IsInstalled())
            UninstallQuietly();
        Clean();
    }

    // A machine that never had the software: no settings key, no language file, no
    // simulated camera.
    static void Clean() {
        DeleteStatusKey();
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, SIMCAM_KEY);
        ::DeleteFileA(LanguageFilePath().c_str());
    }

    // What every installation holds, in whichever language and with or without the tools.
    static void ExpectProgramsInstalled(const char* languageFile) {
        const std::string directory = InstallDirectory();
        EXPECT_EQ(ReadWholeFile(directory + "\\Dormak.exe"),
                  ReadWholeFile(WindowsPath(COMPANION_DORMAK_EXE)));
        EXPECT_EQ(ReadWholeFile(directory + "\\PHOVU.EXE"),
                  ReadWholeFile(WindowsPath(COMPANION_PHOVU_EXE)));
        EXPECT_TRUE(Exists(directory + "\\uninstall.exe"));
        EXPECT_EQ(ReadWholeFile(LanguageFilePath()), SourceFile(languageFile));

        EXPECT_EQ(ReadText(RUN_KEY, "Dormak"), "\"" + directory + "\\Dormak.exe\"");

        EXPECT_EQ(ReadText(UNINSTALL_KEY, "DisplayName"), "Velmora PC Camera");
        EXPECT_EQ(ReadText(UNINSTALL_KEY, "Publisher"), "Velmora");
        // Kilobytes, as the program list shows it: at least the two programs.
        const long long size = ReadDword(UNINSTALL_KEY, "EstimatedSize");
        EXPECT_GE(size * 1024,
                  static_cast<long long>(ReadWholeFile(directory + "\\Dormak.exe").size() +
                                         ReadWholeFile(directory + "\\PHOVU.EXE").size()));
        EXPECT_EQ(ReadText(UNINSTALL_KEY, "InstallLocation"), directory);
        EXPECT_EQ(ReadText(UNINSTALL_KEY, "UninstallString"),
                  "\"" + directory + "\\uninstall.exe\"");
        const std::string version = ReadText(UNINSTALL_KEY, "DisplayVersion");
        EXPECT_EQ(FileVersionOf(directory + "\\Dormak.exe"), version);
        EXPECT_EQ(FileVersionOf(directory + "\\PHOVU.EXE"), version);

        Shortcut shortcut;
        ASSERT_TRUE(ReadShortcut(WideStartMenuFolder() + L"\\Dormak.lnk", shortcut));
        EXPECT_STRCASEEQ(shortcut.target.c_str(), (directory + "\\Dormak.exe").c_str());
        // The viewer, which ends at once without a snapshot, has no entry of its own.
        EXPECT_FALSE(Exists(StartMenuFolder() + "\\PHOVU.lnk"));
    }

    // The settings of a machine where none were set: icon on, no diagnostics, no program.
    static void ExpectNewSettings() {
        EXPECT_EQ(ReadDword(SETTINGS_KEY, "Dormak"), 1);
        EXPECT_EQ(ReadDword(SETTINGS_KEY, "debug"), 0);
        EXPECT_EQ(ReadText(SETTINGS_KEY, "QuickLaunch"), "");
        ExpectPlacesOf64BitWindows();
    }

    // On 64-bit Windows a 32-bit setup program's folders and keys are the 32-bit ones, but the
    // driver's key is in the 64-bit view: the settings must be there, where the tray program
    // reads them, and no copy under Wow6432Node, which only 32-bit readers would see.
    static void ExpectPlacesOf64BitWindows() {
        if (!IsRunningOnWow64())
            return;
        char nativeFolder[MAX_PATH] = {};
        ASSERT_NE(::GetEnvironmentVariableA("ProgramW6432", nativeFolder, MAX_PATH), 0u);
        EXPECT_STRCASENE(ShellFolder(CSIDL_PROGRAM_FILES).c_str(), nativeFolder);
        EXPECT_TRUE(Exists(InstallDirectory() + "\\Dormak.exe"));
        EXPECT_FALSE(Exists(std::string(nativeFolder) + "\\Velmora"));

        // The system folder of 32-bit programs is syswow64, the tray program's language file too.
        char wow64Folder[MAX_PATH] = {};
        ASSERT_NE(::GetSystemWow64DirectoryA(wow64Folder, MAX_PATH), 0u);
        EXPECT_TRUE(Exists(std::string(wow64Folder) + "\\KVID96.ini"));
        void* redirection = nullptr;
        ASSERT_TRUE(::Wow64DisableWow64FsRedirection(&redirection));
        const bool inNativeSystemFolder = Exists(SystemDirectory() + "\\KVID96.ini");
        ::Wow64RevertWow64FsRedirection(redirection);
        EXPECT_FALSE(inNativeSystemFolder);

        EXPECT_TRUE(RegistryKeyExists(SETTINGS_KEY, KEY_WOW64_64KEY));
        EXPECT_FALSE(RegistryKeyExists("SOFTWARE\\Velmora", KEY_WOW64_32KEY));
    }

    static void ExpectUninstallShortcut(const wchar_t* name) {
        Shortcut shortcut;
        ASSERT_TRUE(ReadShortcut(WideStartMenuFolder() + L"\\" + name, shortcut));
        EXPECT_STRCASEEQ(shortcut.target.c_str(), (InstallDirectory() + "\\uninstall.exe").c_str());
    }

    // The simulated camera and the debug monitor, and their Start-menu entries.
    static void ExpectToolsInstalled(bool installed) {
        const std::string tools = InstallDirectory() + "\\Tools";
        EXPECT_EQ(Exists(tools + "\\simcam.exe"), installed);
        EXPECT_EQ(Exists(tools + "\\qltmon.exe"), installed);
        EXPECT_EQ(Exists(StartMenuFolder() + "\\Debug monitor.lnk"), installed);
        EXPECT_EQ(Exists(StartMenuFolder() + "\\Simulated camera - plug in.lnk"), installed);
        EXPECT_EQ(KeyExists(SIMCAM_KEY), installed);
        std::string status;
        ASSERT_EQ(RunProgram("\"" + SimCamExePath() + "\" status", status), 0);
        EXPECT_NE(status.find(installed ? "camera registered 1" : "camera registered 0"),
                  std::string::npos)
            << status;
        if (!installed) {
            EXPECT_FALSE(Exists(tools));
        }
    }

    // Nothing of the installation is left but what it found.
    // An option writing a machine-wide default of Dormak's, silently and on the components
    // page (below, beside their tests).
    static void ExpectMachineDefaultOption(const std::string& option, const char* value);
    static void ExpectMachineDefaultOffered(int index, const wchar_t* text, const char* value,
                                            const char* other, const char* screenshot);
    static void ExpectProgramsRemoved(bool languageFileWasThere = false) {
        EXPECT_FALSE(Exists(InstallDirectory()));
        EXPECT_FALSE(Exists(ShellFolder(CSIDL_PROGRAM_FILES) + "\\Velmora"));
        EXPECT_FALSE(Exists(StartMenuFolder()));
        if (!languageFileWasThere) {
            EXPECT_FALSE(Exists(LanguageFilePath()));
        }
        EXPECT_FALSE(ValueExists(RUN_KEY, "Dormak"));
        EXPECT_FALSE(IsInstalled());
    }

    ComApartment m_com;
};

TEST_F(InstallerTest, SilentInstallWithToolsRunsTheSnapshotRoadAndUninstallsCleanly) {
    // The driver's key is there already, with its status and a value of its own.
    WriteValue(SETTINGS_KEY, "CameraStatus", REG_DWORD, DwordBytes(0x100));
    WriteValue(SETTINGS_KEY, "DriverBuild", REG_SZ, std::string("2.1", 4));

    ASSERT_EQ(RunSetup("/S /LANGUAGE=zh-TW /TOOLS"), 0);

    ExpectProgramsInstalled("tray\\resources\\chinese-traditional\\KVID96.ini");
    ExpectUninstallShortcut(L"解除安裝 Velmora PC Camera.lnk");
    EXPECT_EQ(ReadText(UNINSTALL_KEY, "Language"), "1028");
    ExpectNewSettings();
    EXPECT_EQ(ReadText(SETTINGS_KEY, "DriverBuild"), "2.1");
    // Plugging the simulated camera in set the present bit; the driver's own bit stays.
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "CameraStatus"), 0x101);

    const std::string tools = InstallDirectory() + "\\Tools";
    EXPECT_EQ(ReadWholeFile(tools + "\\simcam.exe"), ReadWholeFile(SimCamExePath()));
    EXPECT_EQ(ReadWholeFile(tools + "\\simcam_filter.dll"), ReadWholeFile(SimCamDllPath()));
    EXPECT_EQ(ReadWholeFile(tools + "\\qltmon.exe"), ReadWholeFile(QltmonExePath()));
    Shortcut shortcut;
    ASSERT_TRUE(ReadShortcut(WideStartMenuFolder() + L"\\偵錯監視程式.lnk", shortcut));
    EXPECT_STRCASEEQ(shortcut.target.c_str(), (tools + "\\qltmon.exe").c_str());
    const std::pair<const wchar_t*, const char*> cameraShortcuts[] = {
        {L"模擬攝影機 - 按下快照按鈕.lnk", "press"},
        {L"模擬攝影機 - 插入.lnk", "plug"},
        {L"模擬攝影機 - 拔除.lnk", "unplug"}};
    for (const auto& entry : cameraShortcuts) {
        ASSERT_TRUE(ReadShortcut(WideStartMenuFolder() + L"\\" + entry.first, shortcut))
            << entry.second;
        EXPECT_STRCASEEQ(shortcut.target.c_str(), (tools + "\\simcam.exe").c_str());
        EXPECT_EQ(shortcut.arguments, entry.second);
    }
    std::string status;
    ASSERT_EQ(RunProgram("\"" + tools + "\\simcam.exe\" status", status), 0);
    EXPECT_NE(status.find("camera registered 1"), std::string::npos) << status;
    EXPECT_NE(status.find("plugged 1"), std::string::npos) << status;

    for (const char* program : {"Dormak.exe", "PHOVU.EXE"}) {
        const std::string manifest = ManifestOf(InstallDirectory() + "\\" + program);
        EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << program;
        EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
                  std::string::npos)
            << program;
    }

    // At logon: the entry's command, from the system directory as the shell starts it.
    Process tray;
    ASSERT_TRUE(tray.Start(ReadText(RUN_KEY, "Dormak"), SystemDirectory()));
    const HWND dialog = TrayDialogOf(tray);
    ASSERT_NE(dialog, nullptr);
    // The first status tick opens the camera; its button poll then reaches the driver.
    ASSERT_TRUE(WaitUntil(
        20000, [] { return CountLinesStartingWith(SimCamLogLines(), "set 14 0x4 ") > 0; }));
    // The icon of a present camera: the tray program found the icon switch that setup wrote,
    // and the present bit of the plugged-in camera, in the key it reads.
    EXPECT_TRUE(WaitUntil(10000, [&] {
        for (HWND window : TopLevelWindows(tray.Id()))
            if (IconShown(window, ICON_PRESENT))
                return true;
        return false;
    }));
    ASSERT_TRUE(::PostMessageA(dialog, WM_COMMAND, SNAPSHOT_640X480, 0));

    const HWND viewer = WaitForTopLevelWindow(VIEWER_TITLE, 0, 30000);
    ASSERT_NE(viewer, nullptr);
    DWORD viewerId = 0;
    ::GetWindowThreadProcessId(viewer, &viewerId);
    EXPECT_STRCASEEQ(ProcessImage(viewerId).c_str(), (InstallDirectory() + "\\PHOVU.EXE").c_str());
    // The simulated camera's colour bars (white at the left, black at the right, below the
    // toolbar), once the viewer has painted them.
    Screenshot picture;
    EXPECT_TRUE(WaitUntil(10000,
                          [&] {
                              picture = CaptureClient(viewer);
                              return picture.width >= 640 && picture.height >= 480 &&
                                     picture.At(10, picture.height / 2) !=
                                         picture.At(picture.width - 10, picture.height / 2);
                          }))
        << picture.width << "x" << picture.height;
    EXPECT_TRUE(WritePng(ArtifactPath("installed_viewer.png"), CaptureWindowOnScreen(viewer)));
    HANDLE viewerProcess = ::OpenProcess(SYNCHRONIZE, FALSE, viewerId);
    ::PostMessageA(viewer, WM_CLOSE, 0, 0);
    if (viewerProcess) {
        EXPECT_EQ(::WaitForSingleObject(viewerProcess, 10000), WAIT_OBJECT_0);
        ::CloseHandle(viewerProcess);
    }

    // The uninstaller asks the running tray program to quit before removing it.
    ASSERT_TRUE(UninstallQuietly());
    EXPECT_TRUE(tray.WaitForExit(1000));
    ExpectProgramsRemoved();
    EXPECT_FALSE(KeyExists(SIMCAM_KEY));
    EXPECT_FALSE(Exists(RequestLogPath()));
    ASSERT_EQ(RunProgram("\"" + SimCamExePath() + "\" status", status), 0);
    EXPECT_NE(status.find("camera registered 0"), std::string::npos) << status;
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, "Dormak"));
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, "debug"));
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, "QuickLaunch"));
    EXPECT_EQ(ReadText(SETTINGS_KEY, "DriverBuild"), "2.1");
    uint32_t cameraStatus = 0;
    ASSERT_TRUE(ReadStatusDword("CameraStatus", cameraStatus));
    EXPECT_EQ(cameraStatus & 0x100u, 0x100u);
}

TEST_F(InstallerTest, EnglishInstallWithoutToolsOnAMachineWithoutTheKeyRemovesAllOfIt) {
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en"), 0);

    ExpectProgramsInstalled("tray\\resources\\english\\KVID96.ini");
    ExpectUninstallShortcut(L"Uninstall Velmora PC Camera.lnk");
    EXPECT_EQ(ReadText(UNINSTALL_KEY, "Language"), "1033");
    ExpectNewSettings();
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, "CameraStatus"));
    EXPECT_FALSE(Exists(InstallDirectory() + "\\Tools"));
    EXPECT_FALSE(Exists(StartMenuFolder() + "\\Debug monitor.lnk"));
    EXPECT_FALSE(KeyExists(SIMCAM_KEY));

    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
    EXPECT_FALSE(KeyExists("SOFTWARE\\Velmora"));
}

TEST_F(InstallerTest, KeepsEverySettingItFindsAndRemovesOnlyWhatItAdded) {
    const std::string quickLaunch = "C:\\Camera Tools\\snap.exe";
    WriteValue(SETTINGS_KEY, "Dormak", REG_DWORD, DwordBytes(0));
    WriteValue(SETTINGS_KEY, "QuickLaunch", REG_SZ, quickLaunch);
    WriteValue(SETTINGS_KEY, "CameraStatus", REG_DWORD, DwordBytes(0x11));
    WriteValue(SETTINGS_KEY, "Foreign", REG_BINARY, std::string("\x01\x02\x03", 3));
    // A language file of the camera's own, edited by its user.
    const std::string ownTexts = "[Language]\r\nID_MENU_EXIT=Quit the camera\r\n";
    {
        FILE* file = std::fopen(LanguageFilePath().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(ownTexts.data(), 1, ownTexts.size(), file);
        std::fclose(file);
    }

    ASSERT_EQ(RunSetup("/S /LANGUAGE=en"), 0);
    EXPECT_EQ(ReadWholeFile(LanguageFilePath()),
              SourceFile("tray\\resources\\english\\KVID96.ini"));
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "Dormak"), 0);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "debug"), 0);
    EXPECT_EQ(ReadText(SETTINGS_KEY, "QuickLaunch"), quickLaunch);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "CameraStatus"), 0x11);

    // Installing again keeps the first file aside, not the installed one.
    ASSERT_EQ(RunSetup("/S /LANGUAGE=zh-TW"), 0);

    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved(true);
    EXPECT_EQ(ReadWholeFile(LanguageFilePath()), ownTexts);
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, "debug"));
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "Dormak"), 0);
    EXPECT_EQ(ReadText(SETTINGS_KEY, "QuickLaunch"), quickLaunch);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "CameraStatus"), 0x11);
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(ReadRegistryValue(SETTINGS_KEY, "Foreign", type, bytes, ViewOf(SETTINGS_KEY)));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(bytes, std::string("\x01\x02\x03", 3));
}

TEST_F(InstallerTest, ReinstallingOverARunningTrayProgramStopsItAndStillUninstallsCleanly) {
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en"), 0);
    Process tray;
    ASSERT_TRUE(tray.Start(ReadText(RUN_KEY, "Dormak"), SystemDirectory()));
    ASSERT_NE(TrayDialogOf(tray), nullptr);

    // A second installation, now in the other language, over the first.
    ASSERT_EQ(RunSetup("/S /LANGUAGE=zh-TW"), 0);
    ASSERT_TRUE(tray.WaitForExit(1000)) << "the setup program left the tray program running";
    DWORD code = 0;
    ASSERT_TRUE(tray.ExitCode(code));
    EXPECT_NE(code, 99u) << "ended by force, not by its quit request";
    // It ran before, and no finish page offers to start it: the silent setup starts it again.
    EXPECT_TRUE(WaitUntil(20000, [] { return ::FindWindowA("#32770", TRAY_TITLE) != nullptr; }))
        << "the silent setup did not start the tray program again";
    ExpectProgramsInstalled("tray\\resources\\chinese-traditional\\KVID96.ini");
    EXPECT_EQ(ReadText(UNINSTALL_KEY, "Language"), "1028");

    // The uninstaller speaks the language of the installation. The settings the first
    // installation created are still known as its own.
    Process uninstaller;
    ASSERT_TRUE(uninstaller.Start(ReadText(UNINSTALL_KEY, "UninstallString")));
    const HWND wizard = WaitForWideWindow(0, L"#32770", L"Velmora PC Camera 解除安裝", 20000);
    ASSERT_NE(wizard, nullptr);
    const HWND next = ::GetDlgItem(wizard, IDOK);
    ASSERT_TRUE(WaitUntil(
        20000, [&] { return WideText(next) == L"解除安裝(&U)" && ::IsWindowEnabled(next); }));
    ASSERT_TRUE(PressButton(wizard, IDOK));
    // The page of its progress shows the button's last text before it starts (and may leave
    // the button enabled a moment): its end is the status "completed" beside an enabled Close.
    const auto statusText = [&] {
        const HWND page = ::FindWindowExW(wizard, nullptr, L"#32770", nullptr);
        return page ? WideText(::GetDlgItem(page, 1006)) : std::wstring();
    };
    ASSERT_TRUE(WaitUntil(60000, [&] {
        return statusText() == L"已完成" && WideText(next) == L"關閉(&C)" &&
               ::IsWindowEnabled(next);
    }));
    EXPECT_FALSE(IsInstalled());
    ASSERT_TRUE(PressButton(wizard, IDOK));
    EXPECT_TRUE(WaitUntil(20000, [&] { return !::IsWindow(wizard); }));
    ExpectProgramsRemoved();
    EXPECT_FALSE(KeyExists("SOFTWARE\\Velmora"));
}

// Something setup waits for that does not come, as a lock held by another process: a tray
// program that does not end (its single-instance lock, held as by a process that lost its
// window; its files would stay behind, or be replaced under it), or another setup that runs
// (two would each write a part of the installation). The setup program and the uninstaller
// then say so and stop before they change anything, each with its exit code.
struct HeldLockCase {
    const char* name;
    const char* lock;
    long long exitCode;
    // The tray program's window is there too, on a thread that never answers: each request to
    // end waits in vain, and all of them together stay within the same bound.
    bool windowThatDoesNotAnswer = false;
};

// A window of the tray program's class and caption whose thread handles no message while it
// lives, as a tray program hung in a call would have.
class HungTrayWindow {
public:
    HungTrayWindow() {
        m_thread = std::thread([this] {
            const HWND window =
                ::CreateWindowExA(0, "#32770", TRAY_TITLE, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
            ::SetEvent(m_made.Get());
            ::WaitForSingleObject(m_end.Get(), INFINITE);
            ::DestroyWindow(window);
        });
        ::WaitForSingleObject(m_made.Get(), 10000);
    }
    ~HungTrayWindow() {
        ::SetEvent(m_end.Get());
        m_thread.join();
    }
    HungTrayWindow(const HungTrayWindow&) = delete;
    HungTrayWindow& operator=(const HungTrayWindow&) = delete;

private:
    UniqueHandle m_made{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle m_end{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::thread m_thread;
};

// The setup program gives up on a tray program after about ten seconds in all: four times
// that, for a loaded machine, and far less than a wait of its own for every try.
constexpr DWORD HELD_LOCK_BOUND_MS = 40000;

void PrintTo(const HeldLockCase& c, std::ostream* out) {
    *out << c.name;
}

class InstallerHeldLockTest : public InstallerTest,
                              public ::testing::WithParamInterface<HeldLockCase> {};

TEST_P(InstallerHeldLockTest, StopsSetupAndUninstallerBeforeAnyChange) {
    const HeldLockCase& c = GetParam();
    {
        const UniqueHandle held(::CreateMutexA(nullptr, TRUE, c.lock));
        ASSERT_TRUE(held.IsValid());
        std::unique_ptr<HungTrayWindow> hung;
        if (c.windowThatDoesNotAnswer)
            hung = std::make_unique<HungTrayWindow>();
        const DWORD start = ::GetTickCount();
        EXPECT_EQ(RunSetup("/S /LANGUAGE=en"), c.exitCode);
        EXPECT_LT(::GetTickCount() - start, HELD_LOCK_BOUND_MS) << "the wait has no bound";
        EXPECT_FALSE(IsInstalled());
        EXPECT_FALSE(Exists(InstallDirectory() + "\\Dormak.exe"));
        EXPECT_FALSE(Exists(LanguageFilePath()));
    }
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en"), 0);
    {
        const UniqueHandle held(::CreateMutexA(nullptr, TRUE, c.lock));
        ASSERT_TRUE(held.IsValid());
        std::unique_ptr<HungTrayWindow> hung;
        if (c.windowThatDoesNotAnswer)
            hung = std::make_unique<HungTrayWindow>();
        // In place (_?=), so that the exit code is the uninstaller's own.
        const std::string directory = InstallDirectory();
        const DWORD start = ::GetTickCount();
        EXPECT_EQ(RunToEnd("\"" + directory + "\\uninstall.exe\" /S _?=" + directory), c.exitCode);
        EXPECT_LT(::GetTickCount() - start, HELD_LOCK_BOUND_MS) << "the wait has no bound";
        EXPECT_TRUE(IsInstalled());
        ExpectProgramsInstalled("tray\\resources\\english\\KVID96.ini");
    }
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
}

INSTANTIATE_TEST_SUITE_P(
    Locks, InstallerHeldLockTest,
    ::testing::Values(
        HeldLockCase{"ATrayProgramThatDoesNotEnd", "Local\\Velmora.Dormak.TrayMonitor", 3},
        HeldLockCase{"ATrayWindowThatDoesNotAnswer", "Local\\Velmora.Dormak.TrayMonitor", 3, true},
        HeldLockCase{"AnotherSetupRunning", "Global\\VelmoraPCCameraSetup", 5}),
    [](const ::testing::TestParamInfo<HeldLockCase>& info) {
        return std::string(info.param.name);
    });

// The setup program and the uninstaller end the tray program in every state a user can leave
// it in, and wait for the process itself, not its window: a process that lived on would keep
// the single-instance lock (a new start would end at once, leaving no icon until the next
// logon) and its files. A silent setup starts it again; an uninstallation leaves none of it.
struct RunningTrayRoad {
    const char* name;
    bool uninstall;
};

class InstallerOverAnOpenTrayTest
    : public InstallerTest,
      public ::testing::WithParamInterface<std::tuple<TrayOpenState, RunningTrayRoad>> {};

TEST_P(InstallerOverAnOpenTrayTest, EndsTheTrayProcessWhateverIsOpen) {
    const TrayOpenState& state = std::get<0>(GetParam());
    const RunningTrayRoad& road = std::get<1>(GetParam());
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en /TOOLS"), 0);
    Process tray;
    ASSERT_TRUE(tray.Start(ReadText(RUN_KEY, "Dormak"), SystemDirectory()));
    const HWND dialog = TrayDialogOf(tray);
    ASSERT_NE(dialog, nullptr);
    // The camera is open (its button poll reaches the driver): the property frame and the
    // countdown need it.
    ASSERT_TRUE(WaitUntil(
        20000, [] { return CountLinesStartingWith(SimCamLogLines(), "set 14 0x4 ") > 0; }));
    ASSERT_NE(OpenTrayState(state, dialog, 20000), nullptr) << state.name << " did not open";

    if (road.uninstall) {
        ASSERT_TRUE(UninstallQuietly());
    } else {
        ASSERT_EQ(RunSetup("/S /LANGUAGE=en /TOOLS"), 0);
    }
    ASSERT_TRUE(tray.WaitForExit(1000)) << "the tray program outlived " << road.name;
    DWORD code = 0;
    ASSERT_TRUE(tray.ExitCode(code));
    EXPECT_NE(code, 99u) << "ended by force, not by its quit request";

    if (road.uninstall) {
        ExpectProgramsRemoved();
        EXPECT_EQ(::FindWindowA("#32770", TRAY_TITLE), nullptr);
        return;
    }
    // The new one runs, with the lock the old one held.
    HWND again = nullptr;
    EXPECT_TRUE(WaitUntil(20000, [&] {
        again = ::FindWindowA("#32770", TRAY_TITLE);
        return again != nullptr;
    })) << "the silent setup did not start the tray program again";
    DWORD againId = 0;
    ::GetWindowThreadProcessId(again, &againId);
    EXPECT_NE(againId, tray.Id());
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
}

INSTANTIATE_TEST_SUITE_P(
    EveryState, InstallerOverAnOpenTrayTest,
    ::testing::Combine(::testing::ValuesIn(TrayOpenStates()),
                       ::testing::Values(RunningTrayRoad{"ASilentSetup", false},
                                         RunningTrayRoad{"ASilentUninstallation", true})),
    [](const ::testing::TestParamInfo<std::tuple<TrayOpenState, RunningTrayRoad>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A tray program started while the uninstallation runs (after it stopped the one that ran)
// is stopped too before the programs are removed: none is left running, and no file stays.
// The simulated camera's command, which the uninstaller runs midway, starts it here.
TEST_F(InstallerTest, ATrayProgramStartedDuringTheUninstallationIsStoppedToo) {
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en /TOOLS"), 0);
    const std::string tools = InstallDirectory() + "\\Tools";
    ASSERT_EQ(SimCam({"unplug"}), 0);
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_TRAY_STARTER_EXE).c_str(),
                            (tools + "\\simcam.exe").c_str(), FALSE));
    ASSERT_EQ(::FindWindowA("#32770", TRAY_TITLE), nullptr);
    ASSERT_TRUE(UninstallQuietly());
    EXPECT_EQ(::FindWindowA("#32770", TRAY_TITLE), nullptr) << "a tray program outlived it";
    const HANDLE lock = ::OpenMutexA(SYNCHRONIZE, FALSE, "Local\\Velmora.Dormak.TrayMonitor");
    EXPECT_EQ(lock, nullptr) << "a tray program outlived it";
    if (lock)
        ::CloseHandle(lock);
    ExpectProgramsRemoved();
    // The camera the stand-in did not unregister.
    SimCam({"unregister"});
}

// An English installation with its tray program running (as at logon) and its viewer open on
// a snapshot: the picture shown may exist nowhere else.
void InstallAndOpenTheViewer(Process& tray, Process& viewer, HWND& viewerWindow) {
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en"), 0);
    ASSERT_TRUE(tray.Start(ReadText(RUN_KEY, "Dormak"), SystemDirectory()));
    ASSERT_NE(TrayDialogOf(tray), nullptr);
    const std::vector<uint8_t> picture(4 * 3 * 3, 0x80);
    ASSERT_TRUE(WriteBytes(SnapshotPath(), SnapshotBytes(SNAP_FORMAT_BGR24, 4, 3, 4, 3, picture)));
    ASSERT_TRUE(viewer.Start("\"" + InstallDirectory() + "\\PHOVU.EXE\""));
    viewerWindow = WaitForTopLevelWindow(VIEWER_TITLE, viewer.Id(), 30000);
    ASSERT_NE(viewerWindow, nullptr);
}

// An open viewer may show the only copy of a picture: the setup program never closes it, and
// while it is open a silent setup changes nothing (exit code 4), not even the running tray
// program; once it is closed the same setup goes through.
TEST_F(InstallerTest, AnOpenViewerStopsASilentSetupBeforeAnyChange) {
    Process tray, viewer;
    HWND viewerWindow = nullptr;
    ASSERT_NO_FATAL_FAILURE(InstallAndOpenTheViewer(tray, viewer, viewerWindow));

    EXPECT_EQ(RunSetup("/S /LANGUAGE=zh-TW"), 4);
    EXPECT_FALSE(viewer.WaitForExit(0)) << "the setup program closed the viewer";
    EXPECT_FALSE(tray.WaitForExit(0)) << "the setup program stopped the tray program";
    EXPECT_EQ(ReadWholeFile(LanguageFilePath()),
              SourceFile("tray\\resources\\english\\KVID96.ini"));

    ::PostMessageA(viewerWindow, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.WaitForExit(10000));
    EXPECT_EQ(RunSetup("/S /LANGUAGE=zh-TW"), 0);
    EXPECT_TRUE(tray.WaitForExit(1000));
    ExpectProgramsInstalled("tray\\resources\\chinese-traditional\\KVID96.ini");
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
}

// The folder given with /D=, as the documentation writes it (last, unquoted) and as people
// quote a path with spaces everywhere else: both install there, and the uninstaller removes it.
TEST_F(InstallerTest, InstallsIntoTheFolderGivenLastWithOrWithoutQuotationMarks) {
    const std::string folder = ShellFolder(CSIDL_PROGRAM_FILES) + "\\Other Camera Dir";
    for (const std::string& option : {"/D=" + folder, "/D=\"" + folder + "\""}) {
        ASSERT_EQ(RunSetup("/S /LANGUAGE=en " + option), 0) << option;
        EXPECT_TRUE(Exists(folder + "\\Dormak.exe")) << option;
        EXPECT_FALSE(Exists(InstallDirectory())) << option;
        EXPECT_EQ(ReadText(RUN_KEY, "Dormak"), "\"" + folder + "\\Dormak.exe\"") << option;
        ASSERT_TRUE(UninstallQuietly()) << option;
        EXPECT_FALSE(Exists(folder)) << option;
    }
}

// Page by page, an open viewer is a question before any change: Retry asks again while it is
// still open, Cancel ends the setup (exit code 4) with the tray program and the viewer as they
// were; closed, Retry goes on with the installation.
TEST_F(InstallerTest, PageByPageAnOpenViewerIsAskedAboutUntilItIsClosed) {
    Process tray, viewer;
    HWND viewerWindow = nullptr;
    ASSERT_NO_FATAL_FAILURE(InstallAndOpenTheViewer(tray, viewer, viewerWindow));

    // The setup's question: a box of its process other than the wizard, with its text.
    const auto question = [](const Process& setup, HWND wizard, HWND other) {
        HWND found = nullptr;
        WaitUntil(20000, [&] {
            for (HWND window : TopLevelWindows(setup.Id()))
                if (window != wizard && window != other && ::IsWindowVisible(window) &&
                    WideText(::GetDlgItem(window, 0xFFFF)).compare(0, 14, L"PHOVU is open.") == 0)
                    found = window;
            return found != nullptr;
        });
        return found;
    };
    const auto startAndInstall = [](Process& setup) -> HWND {
        const HWND wizard = StartEnglishWizard(setup);
        if (!wizard)
            return nullptr;
        const SetupWizard pages(wizard);
        if (!pages.Advance(L"&Next >") || !pages.Advance(L"&Next >"))
            return nullptr;
        PressButton(wizard, IDOK); // Install, on the folder's page
        return wizard;
    };

    {
        Process setup;
        const HWND wizard = startAndInstall(setup);
        ASSERT_NE(wizard, nullptr);
        const HWND first = question(setup, wizard, nullptr);
        ASSERT_NE(first, nullptr) << "no question about the open viewer";
        EXPECT_FALSE(tray.WaitForExit(0)) << "the tray program was stopped before the question";
        ::PostMessageA(first, WM_COMMAND, IDRETRY, 0);
        ASSERT_TRUE(WaitUntil(10000, [&] { return !::IsWindow(first); }));
        const HWND again = question(setup, wizard, first);
        ASSERT_NE(again, nullptr) << "Retry with the viewer still open did not ask again";
        ::PostMessageA(again, WM_COMMAND, IDCANCEL, 0);
        // The installation stops ("Installation Aborted"): nothing goes on, Cancel closes it.
        ASSERT_TRUE(WaitUntil(30000, [&] {
            return !::IsWindowEnabled(::GetDlgItem(wizard, IDOK)) &&
                   ::IsWindowEnabled(::GetDlgItem(wizard, IDCANCEL));
        }));
        EXPECT_NE(FindChildWithText(wizard, L"Installation Aborted"), nullptr);
        ASSERT_TRUE(PressButton(wizard, IDCANCEL));
        ASSERT_TRUE(setup.WaitForExit(20000));
        DWORD code = 0;
        ASSERT_TRUE(setup.ExitCode(code));
        EXPECT_EQ(code, 4u);
        EXPECT_FALSE(viewer.WaitForExit(0)) << "the setup program closed the viewer";
        EXPECT_FALSE(tray.WaitForExit(0)) << "the setup program stopped the tray program";
    }
    {
        Process setup;
        const HWND wizard = startAndInstall(setup);
        ASSERT_NE(wizard, nullptr);
        const HWND asked = question(setup, wizard, nullptr);
        ASSERT_NE(asked, nullptr);
        ::PostMessageA(viewerWindow, WM_CLOSE, 0, 0);
        ASSERT_TRUE(viewer.WaitForExit(10000));
        ::PostMessageA(asked, WM_COMMAND, IDRETRY, 0);
        const SetupWizard pages(wizard);
        ASSERT_TRUE(WaitUntil(60000, [&] { return pages.NextText() == L"&Finish"; }));
        EXPECT_TRUE(tray.WaitForExit(1000)) << "the installation did not stop the tray program";
        DWORD code = 1;
        ASSERT_TRUE(PressFinish(setup, pages, code));
        EXPECT_EQ(code, 0u);
    }
    ExpectProgramsInstalled("tray\\resources\\english\\KVID96.ini");
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
}

// Options are whole words: one that only starts like /TOOLS adds no tools.
TEST_F(InstallerTest, AnOptionThatOnlyStartsLikeToolsAddsNoTools) {
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en /TOOLSX"), 0);
    EXPECT_FALSE(Exists(InstallDirectory() + "\\Tools\\simcam.exe"));
    EXPECT_FALSE(ValueExists(UNINSTALL_KEY, "Tools"));
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
}

// A machine-wide default of Dormak's written by an option of setup: /OPTION writes `value` = 1
// into the settings key (each user's own value overrides it); a silent installation over one
// that has it keeps it, and the uninstaller takes away what setup wrote. A value setup found
// there is the administrator's and stays.
void InstallerTest::ExpectMachineDefaultOption(const std::string& option, const char* value) {
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en " + option + "X"), 0); // whole words only
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, value));
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en " + option), 0);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, value), 1);
    ASSERT_EQ(RunSetup("/S /LANGUAGE=zh-TW"), 0);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, value), 1);
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
    EXPECT_FALSE(KeyExists("SOFTWARE\\Velmora"));

    WriteValue(SETTINGS_KEY, value, REG_DWORD, DwordBytes(0));
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en " + option), 0);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, value), 0);
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
    EXPECT_EQ(ReadDword(SETTINGS_KEY, value), 0);
}

// Page by page the option stands on the components page, `index` places after the tools,
// unticked on a machine that never had it; ticked there, it writes the default and nothing
// else of the options.
void InstallerTest::ExpectMachineDefaultOffered(int index, const wchar_t* text, const char* value,
                                                const char* other, const char* screenshot) {
    Process setup;
    const HWND wizard = StartEnglishWizard(setup);
    ASSERT_NE(wizard, nullptr);
    const SetupWizard pages(wizard);
    ASSERT_TRUE(pages.Advance(L"&Next >")); // welcome
    const HWND list = ComponentList(pages);
    ASSERT_NE(list, nullptr);
    HTREEITEM option = OptionalComponent(list);
    for (int i = 0; i < index && option; ++i)
        option = reinterpret_cast<HTREEITEM>(
            ::SendMessageW(list, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(option)));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(ItemTextOf(list, option), text);
    EXPECT_EQ(TickOf(list, option), Tick::Unticked);
    ToggleWithSpace(list, option);
    ASSERT_TRUE(WaitUntil(10000, [&] { return TickOf(list, option) == Tick::Ticked; }));
    EXPECT_TRUE(WritePng(ArtifactPath(screenshot), CaptureWindowOnScreen(wizard)));
    ASSERT_TRUE(pages.Advance(L"&Next >"));  // components
    ASSERT_TRUE(pages.Advance(L"&Install")); // folder
    const HWND start = AwaitStartOffer(pages);
    ASSERT_NE(start, nullptr);
    ::SendMessageW(start, BM_SETCHECK, BST_UNCHECKED, 0);
    DWORD code = 1;
    ASSERT_TRUE(PressFinish(setup, pages, code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, value), 1);
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, other));
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, value));
}

TEST_F(InstallerTest, TheAnyWebcamOptionWritesTheMachineWideDefaultAndUninstallingRemovesIt) {
    ExpectMachineDefaultOption("/ANYWEBCAM", "AnyWebcam");
}

TEST_F(InstallerTest, TheAnyWebcamOptionIsOfferedUntickedOnTheComponentsPage) {
    ExpectMachineDefaultOffered(1, L"Use any webcam", "AnyWebcam", "LivePreview",
                                "setup_components_any_webcam_en.png");
}

// The live preview's default, written and kept as the default of any webcam is, and
// independent of it.
TEST_F(InstallerTest, TheLivePreviewOptionWritesTheMachineWideDefaultAndUninstallingRemovesIt) {
    ExpectMachineDefaultOption("/LIVEPREVIEW", "LivePreview");
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, "AnyWebcam"));
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en /ANYWEBCAM /LIVEPREVIEW"), 0);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "AnyWebcam"), 1);
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "LivePreview"), 0); // the administrator's, kept
    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
    EXPECT_FALSE(ValueExists(SETTINGS_KEY, "AnyWebcam"));
    EXPECT_EQ(ReadDword(SETTINGS_KEY, "LivePreview"), 0);
}

TEST_F(InstallerTest, TheLivePreviewOptionIsOfferedUntickedOnTheComponentsPage) {
    ExpectMachineDefaultOffered(2, L"Live preview of the Velmora camera", "LivePreview",
                                "AnyWebcam", "setup_components_live_preview_en.png");
}

struct LanguageChange {
    const char* first;
    const char* second;
    std::vector<std::wstring> entries; // the second language's, sorted
};

void PrintTo(const LanguageChange& change, std::ostream* out) {
    *out << change.first << " then " << change.second;
}

class ReinstallInOtherLanguageTest : public InstallerTest,
                                     public ::testing::WithParamInterface<LanguageChange> {};

TEST_P(ReinstallInOtherLanguageTest, LeavesOnlyTheStartMenuEntriesOfTheNewLanguage) {
    const LanguageChange& change = GetParam();
    ASSERT_EQ(RunSetup(std::string("/S /TOOLS /LANGUAGE=") + change.first), 0);
    ASSERT_EQ(RunSetup(std::string("/S /TOOLS /LANGUAGE=") + change.second), 0);

    EXPECT_EQ(StartMenuEntries(), change.entries);

    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
}

INSTANTIATE_TEST_SUITE_P(
    BothWays, ReinstallInOtherLanguageTest,
    ::testing::Values(LanguageChange{"en",
                                     "zh-TW",
                                     {L"Dormak.lnk", L"偵錯監視程式.lnk", L"模擬攝影機 - 拔除.lnk",
                                      L"模擬攝影機 - 按下快照按鈕.lnk", L"模擬攝影機 - 插入.lnk",
                                      L"解除安裝 Velmora PC Camera.lnk"}},
                      LanguageChange{
                          "zh-TW",
                          "en",
                          {L"Debug monitor.lnk", L"Dormak.lnk", L"Simulated camera - plug in.lnk",
                           L"Simulated camera - press the snapshot button.lnk",
                           L"Simulated camera - unplug.lnk", L"Uninstall Velmora PC Camera.lnk"}}),
    [](const ::testing::TestParamInfo<LanguageChange>& info) {
        std::string name = std::string(info.param.first) + "Then" + info.param.second;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST_F(InstallerTest, RefusesAnUnknownLanguageAndInstallsNothing) {
    EXPECT_EQ(RunSetup("/S /LANGUAGE=fr"), 2);
    EXPECT_FALSE(IsInstalled());
    EXPECT_FALSE(Exists(InstallDirectory()));
    EXPECT_FALSE(KeyExists("SOFTWARE\\Velmora"));
    EXPECT_FALSE(Exists(LanguageFilePath()));
}

TEST_F(InstallerTest, AsksForTheLanguageAndShowsItsPagesInTheChosenOne) {
    Process setup;
    ASSERT_TRUE(setup.Start("\"" + SetupPath() + "\""));
    const HWND chooser = WaitForWideWindow(setup.Id(), nullptr, L"Installer Language", 20000);
    ASSERT_NE(chooser, nullptr);
    const HWND list = ::FindWindowExW(chooser, nullptr, L"ComboBox", nullptr);
    ASSERT_NE(list, nullptr);
    std::vector<std::wstring> languages;
    const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT item = 0; item < count; ++item) {
        wchar_t name[128] = {};
        if (::SendMessageW(list, CB_GETLBTEXTLEN, item, 0) < 128)
            ::SendMessageW(list, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(name));
        languages.push_back(name);
    }
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[0], L"English");
    EXPECT_EQ(languages[1], L"中文(繁體)");
    ASSERT_NE(::SendMessageW(list, CB_SETCURSEL, 1, 0), CB_ERR);
    ASSERT_TRUE(PressButton(chooser, IDOK));
    // This prefix's code page for non-Unicode programs is not Big5: the warning comes first.
    const HWND warning = CodePageWarning(setup.Id(), 20000);
    ASSERT_NE(warning, nullptr);
    ASSERT_TRUE(PressButton(warning, IDYES));
    ASSERT_TRUE(WaitUntil(20000, [&] { return !::IsWindow(warning); }));

    // The welcome page, in the language chosen.
    const HWND wizard = WaitForWideWindow(setup.Id(), L"#32770", L"Velmora PC Camera 安裝", 20000);
    ASSERT_NE(wizard, nullptr);
    HWND next = ::GetDlgItem(wizard, IDOK);
    ASSERT_TRUE(WaitUntil(10000, [&] { return WideText(next) == L"下一步(&N) >"; }))
        << "the Next button reads something else";
    EXPECT_EQ(WideText(::GetDlgItem(wizard, IDCANCEL)), L"取消");
    HWND welcome = nullptr;
    EXPECT_TRUE(WaitUntil(10000, [&] {
        welcome = FindChildWithText(wizard, L"歡迎使用 Velmora PC Camera 安裝精靈");
        return welcome && ::IsWindowVisible(welcome);
    }));
    ::RedrawWindow(wizard, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(WritePng(ArtifactPath("setup_welcome_zh-TW.png"), CaptureWindowOnScreen(wizard)));

    // Cancel, and yes to the question whether to quit: nothing is installed.
    ASSERT_TRUE(PressButton(wizard, IDCANCEL));
    HWND question = nullptr;
    ASSERT_TRUE(WaitUntil(10000, [&] {
        question = WaitForWideWindow(setup.Id(), L"#32770", L"Velmora PC Camera 安裝", 0);
        return question && question != wizard;
    }));
    ASSERT_TRUE(PressButton(question, IDYES));
    ASSERT_TRUE(setup.WaitForExit(20000));
    EXPECT_FALSE(IsInstalled());
    EXPECT_FALSE(Exists(InstallDirectory()));
    EXPECT_FALSE(Exists(LanguageFilePath()));
}

TEST_F(InstallerTest, InstallsPageByPageAndStartsTheTrayProgramFromTheLastPage) {
    Process setup;
    const HWND wizard = StartEnglishWizard(setup);
    ASSERT_NE(wizard, nullptr);
    const SetupWizard pages(wizard);
    ASSERT_TRUE(pages.Advance(L"&Next >")); // welcome
    // On a machine that never had it, the optional component is not ticked.
    const HWND list = ComponentList(pages);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TickOf(list, OptionalComponent(list)), Tick::Unticked);
    ASSERT_TRUE(pages.Advance(L"&Next >"));  // components, as they come
    ASSERT_TRUE(pages.Advance(L"&Install")); // folder

    // The last page offers to start the tray program, ticked.
    const HWND start = AwaitStartOffer(pages);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(::SendMessageW(start, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(WritePng(ArtifactPath("setup_finish_en.png"), CaptureWindowOnScreen(wizard)));
    DWORD code = 1;
    ASSERT_TRUE(PressFinish(setup, pages, code));
    EXPECT_EQ(code, 0u);
    ExpectProgramsInstalled("tray\\resources\\english\\KVID96.ini");

    HWND tray = nullptr;
    ASSERT_TRUE(WaitUntil(20000, [&] { return (tray = ::FindWindowA("#32770", TRAY_TITLE)); }));
    DWORD trayId = 0;
    ::GetWindowThreadProcessId(tray, &trayId);
    EXPECT_STRCASEEQ(ProcessImage(trayId).c_str(), (InstallDirectory() + "\\Dormak.exe").c_str());
    const HANDLE trayProcess = ::OpenProcess(SYNCHRONIZE, FALSE, trayId);
    ASSERT_NE(trayProcess, nullptr);
    ASSERT_TRUE(UninstallQuietly());
    EXPECT_EQ(::WaitForSingleObject(trayProcess, 1000), WAIT_OBJECT_0);
    ::CloseHandle(trayProcess);
    ExpectProgramsRemoved();
}

struct PageByPageLanguage {
    const char* name;
    int chooserItem;
    bool big5; // its tray menu needs the code page 950 for non-Unicode programs
    const wchar_t* caption;
    const wchar_t* next;
    const wchar_t* install;
    const wchar_t* finish;
    const char* languageFile;
};

void PrintTo(const PageByPageLanguage& language, std::ostream* out) {
    *out << language.name;
}

class CodePageWarningTest : public InstallerTest,
                            public ::testing::WithParamInterface<PageByPageLanguage> {};

TEST_P(CodePageWarningTest, WarnsOfTraditionalChineseWithoutBig5AndLetsTheUserGoOn) {
    const PageByPageLanguage& language = GetParam();
    // The run in a Big5 locale says so: a locale that could not be made fails here instead of
    // passing as a second run of the other cases.
    if (const char* codePage = std::getenv("COMPANION_EXPECT_ACP")) {
        ASSERT_EQ(::GetACP(), std::strtoul(codePage, nullptr, 10));
    }
    const bool warns = language.big5 && ::GetACP() != 950;
    Process setup;
    ASSERT_TRUE(setup.Start("\"" + SetupPath() + "\""));
    ASSERT_TRUE(ChooseLanguage(setup.Id(), language.chooserItem));
    if (warns) {
        // No: back to the chooser, and the same choice warns again. Yes: on to the pages.
        HWND warning = CodePageWarning(setup.Id(), 20000);
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(WideText(warning), L"Velmora PC Camera 安裝");
        EXPECT_NE(
            WideText(FindChildWithText(warning, CODE_PAGE_WARNING)).find(L"仍要以繁體中文安裝嗎？"),
            std::wstring::npos);
        EXPECT_TRUE(
            WritePng(ArtifactPath("setup_code_page_warning.png"), CaptureWindowOnScreen(warning)));
        ASSERT_TRUE(PressButton(warning, IDNO));
        ASSERT_TRUE(ChooseLanguage(setup.Id(), language.chooserItem));
        warning = CodePageWarning(setup.Id(), 20000);
        ASSERT_NE(warning, nullptr);
        ASSERT_TRUE(PressButton(warning, IDYES));
        ASSERT_TRUE(WaitUntil(20000, [&] { return !::IsWindow(warning); }));
    }

    const HWND wizard = WaitForWideWindow(setup.Id(), L"#32770", language.caption, 20000);
    ASSERT_NE(wizard, nullptr);
    const SetupWizard pages(wizard);
    ASSERT_TRUE(pages.Advance(language.next)); // welcome
    ASSERT_TRUE(pages.Advance(language.next)); // components
    ASSERT_TRUE(pages.Advance(language.install));
    ASSERT_TRUE(WaitUntil(60000, [&] { return pages.NextText() == language.finish; }));
    if (!warns) {
        EXPECT_EQ(CodePageWarning(setup.Id(), 0), nullptr);
    }
    DWORD code = 1;
    ASSERT_TRUE(PressFinish(setup, pages, code));
    EXPECT_EQ(code, 0u);
    ExpectProgramsInstalled(language.languageFile);
    ASSERT_TRUE(UninstallQuietly());
}

INSTANTIATE_TEST_SUITE_P(
    ChosenLanguage, CodePageWarningTest,
    ::testing::Values(PageByPageLanguage{"English", 0, false, L"Velmora PC Camera Setup",
                                         L"&Next >", L"&Install", L"&Finish",
                                         "tray\\resources\\english\\KVID96.ini"},
                      PageByPageLanguage{"TraditionalChinese", 1, true, L"Velmora PC Camera 安裝",
                                         L"下一步(&N) >", L"安裝(&I)", L"完成(&F)",
                                         "tray\\resources\\chinese-traditional\\KVID96.ini"}),
    [](const ::testing::TestParamInfo<PageByPageLanguage>& info) {
        return std::string(info.param.name);
    });

TEST_F(InstallerTest, AReinstallationKeepsTheToolsItHasUnlessTheyAreUnticked) {
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en /TOOLS"), 0);
    // Silent, the command line can add the component but not take it away.
    ASSERT_EQ(RunSetup("/S /LANGUAGE=en"), 0);
    ExpectToolsInstalled(true);

    // Page by page, the components page shows it ticked; unticked there, it goes.
    Process setup;
    const HWND wizard = StartEnglishWizard(setup);
    ASSERT_NE(wizard, nullptr);
    const SetupWizard pages(wizard);
    ASSERT_TRUE(pages.Advance(L"&Next >")); // welcome
    const HWND list = ComponentList(pages);
    ASSERT_NE(list, nullptr);
    const HTREEITEM tools = OptionalComponent(list);
    EXPECT_EQ(TickOf(list, tools), Tick::Ticked);
    EXPECT_TRUE(
        WritePng(ArtifactPath("setup_components_again_en.png"), CaptureWindowOnScreen(wizard)));
    ToggleWithSpace(list, tools);
    ASSERT_TRUE(WaitUntil(10000, [&] { return TickOf(list, tools) == Tick::Unticked; }))
        << static_cast<int>(TickOf(list, tools));
    ASSERT_TRUE(pages.Advance(L"&Next >"));  // components
    ASSERT_TRUE(pages.Advance(L"&Install")); // folder
    const HWND start = AwaitStartOffer(pages);
    ASSERT_NE(start, nullptr);
    ::SendMessageW(start, BM_SETCHECK, BST_UNCHECKED, 0);
    DWORD code = 1;
    ASSERT_TRUE(PressFinish(setup, pages, code));
    EXPECT_EQ(code, 0u);
    ExpectProgramsInstalled("tray\\resources\\english\\KVID96.ini");
    ExpectToolsInstalled(false);

    ASSERT_TRUE(UninstallQuietly());
    ExpectProgramsRemoved();
}

} // namespace
