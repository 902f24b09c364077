// The tray program's installation for one test, and what the tests read back from it.
#include "TrayProcessFixture.h"

#include "support/RegisteredWindows.h"
#include "support/WindowCapture.h"

#include "framework/System.h"

#include <cstdio>

// The order matters: files, log and registry values are ready before the monitor starts, and
// m_tray is left to the test, which can still change values such as "Dormak" first.
void TrayProcessTest::SetUp() {
    ASSERT_TRUE(RunsOnTheRegisteredWindows());
    SimulatedCameraTest::SetUp();
    // A failed ASSERT in the base only returns from the base's own SetUp, so it has to be checked
    // here.
    if (HasFatalFailure())
        return;
    if (m_installation.languageFile) {
        ASSERT_TRUE(InstallEnglishLanguageFile());
    }
    // The installation: the tray program with the viewer beside it.
    m_installDirectory = WindowsTempPath(m_installation.folder);
    ::CreateDirectoryA(m_installDirectory.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_DORMAK_EXE).c_str(), TrayPath().c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_PHOVU_EXE).c_str(),
                            (m_installDirectory + "\\PHOVU.EXE").c_str(), FALSE));
    // A log left by an earlier run would satisfy waits with its old lines, so it is deleted before
    // the monitor starts.
    m_logPath = WindowsTempPath(m_installation.logName);
    ::DeleteFileA(m_logPath.c_str());
    WriteStatusDword("debug", 103);
    if (m_installation.iconSwitchOn)
        WriteStatusDword("Dormak", 1);
    ASSERT_TRUE(m_monitor.Start("\"" + QltmonExePath() + "\" \"" + m_logPath + "\""));
    ASSERT_NE(WaitForWindowTitled("QLTMsgBox", START_TIMEOUT_MS), nullptr);
}

// The processes end first because Windows does not delete the file of a running program, and the
// folder goes after its files because only an empty one can be removed.
void TrayProcessTest::TearDown() {
    m_tray.Stop();
    m_monitor.Stop();
    CloseViewers();
    if (m_installation.languageFile)
        ::DeleteFileA(LanguageFilePath().c_str());
    ::DeleteFileA(TrayPath().c_str());
    ::DeleteFileA((m_installDirectory + "\\PHOVU.EXE").c_str());
    ::RemoveDirectoryA(m_installDirectory.c_str());
    ::DeleteFileA(m_logPath.c_str());
    // On 64-bit Windows the whole key stays in the 64-bit view, where the driver keeps it: a
    // copy under Wow6432Node would be a read or store of the road in the 32-bit programs' view.
    if (IsRunningOnWow64()) {
        EXPECT_FALSE(RegistryKeyExists("SOFTWARE\\Velmora", KEY_WOW64_32KEY));
    }
    SimulatedCameraTest::TearDown();
}

void TrayProcessTest::StartTray(const std::string& firstTickText) {
    ASSERT_TRUE(m_tray.Start(TrayCommandLine(), m_installDirectory));
    ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return Dialog() != nullptr; }));
    ASSERT_TRUE(WaitForLine(firstTickText, START_TIMEOUT_MS)) << LogText();
}

HWND TrayProcessTest::DialogOf(const Process& tray) {
    const std::vector<HWND> dialogs = TopLevelWindows(tray.Id(), DIALOG_TITLE);
    return dialogs.empty() ? nullptr : dialogs.front();
}

namespace {

// The data stays on this stack frame, so the message is sent, not posted. The result is also 0
// when the send fails or times out.
LRESULT SendCopyDataTo(HWND dialog, ULONG_PTR dwData, const void* bytes, DWORD size) {
    COPYDATASTRUCT data = {dwData, size, const_cast<void*>(bytes)};
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(dialog, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                          5000, &answer);
    return static_cast<LRESULT>(answer);
}

} // namespace

LRESULT TrayProcessTest::SendCopyData(ULONG_PTR dwData, const void* bytes, DWORD size) const {
    return SendCopyDataTo(Dialog(), dwData, bytes, size);
}

void TrayProcessTest::SendExitRequest(const Process& tray) {
    // The size 5 is the four letters plus the closing zero.
    SendCopyDataTo(DialogOf(tray), 4402, "EXIT", 5);
}

void TrayProcessTest::CloseViewers() {
    // Searches by title in every process. Waiting for each end keeps the next search from finding
    // the same window, and a process that cannot be opened ends the loop, which would otherwise
    // never finish.
    while (HWND viewer = ::FindWindowA(nullptr, VIEWER_TITLE)) {
        DWORD id = 0;
        ::GetWindowThreadProcessId(viewer, &id);
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (!process)
            break;
        ::TerminateProcess(process, 99);
        ::WaitForSingleObject(process, 5000);
        ::CloseHandle(process);
    }
}

std::vector<std::string> TrayProcessTest::LogLines() const {
    std::vector<std::string> lines;
    const std::string text = LogText();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // A tail still being written is left out: "a\nb" gives only "a".
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Lines passed over are used up too: with the cursor at 3 and a match at index 5 it moves to 6, so
// waits must follow the log's order. A timeout leaves the cursor where it was.
bool TrayProcessTest::WaitForLine(const std::string& line, DWORD timeoutMs) {
    return WaitUntil(timeoutMs, [&] {
        const std::vector<std::string> lines = LogLines();
        for (size_t i = m_nLogCursor; i < lines.size(); ++i)
            if (lines[i] == line) {
                m_nLogCursor = i + 1;
                return true;
            }
        return false;
    });
}

namespace {

// Calls `each` with the /proc folder of each thread of the processes whose command line holds
// `marker` and whose environment names this run's prefix; false when /proc cannot be read.
template <class Each> bool ForEachHostThread(const std::string& marker, Each each) {
    char prefix[MAX_PATH] = {};
    const DWORD prefixLength = ::GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
    const std::string ownPrefix = prefixLength > 0 && prefixLength < sizeof prefix
                                      ? std::string("WINEPREFIX=") + prefix + '\0'
                                      : std::string();
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (found.cFileName[0] < '0' || found.cFileName[0] > '9')
            continue;
        const std::string directory = std::string("Z:\\proc\\") + found.cFileName;
        std::string commandLine = ReadWholeFile(directory + "\\cmdline");
        for (char& c : commandLine)
            if (c == '\0')
                c = ' ';
        if (commandLine.find(marker) == std::string::npos)
            continue;
        if (!ownPrefix.empty() && (std::string(1, '\0') + ReadWholeFile(directory + "\\environ"))
                                          .find('\0' + ownPrefix) == std::string::npos)
            continue;
        WIN32_FIND_DATAA task;
        HANDLE tasks = ::FindFirstFileA((directory + "\\task\\*").c_str(), &task);
        if (tasks == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (task.cFileName[0] < '0' || task.cFileName[0] > '9')
                continue;
            each(directory + "\\task\\" + task.cFileName);
        } while (::FindNextFileA(tasks, &task));
        ::FindClose(tasks);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return true;
}

} // namespace

// Processor time of the Unix processes whose command line holds `marker`, in nanoseconds: the
// first field of each thread's /proc schedstat, the time it ran, exact where the clock ticks of
// /proc stat (1/100 s, charged to whoever runs when a tick comes) are samples. Read from the
// host's /proc as Wine shows it: Wine reports no times of another Windows process. Only
// processes of this Wine prefix count: another prefix on the machine may run the same test,
// with a program of the same name in a folder of the same name. -1 when /proc cannot be read.
long long HostCpuNanoseconds(const std::string& marker) {
    long long nanoseconds = 0;
    const bool read = ForEachHostThread(marker, [&](const std::string& thread) {
        long long ran = 0;
        if (std::sscanf(ReadWholeFile(thread + "\\schedstat").c_str(), "%lld", &ran) == 1)
            nanoseconds += ran;
    });
    return read ? nanoseconds : -1;
}

int HostThreadCount(const std::string& marker) {
    int threads = 0;
    const bool read = ForEachHostThread(marker, [&](const std::string&) { ++threads; });
    return read ? threads : -1;
}
