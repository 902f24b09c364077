// Dormak.exe as its own process: a copy installed beside the viewer in a folder of the test's
// own, the debug monitor logging every text it sends, and the windows it makes.
#pragma once

#include "support/ChildProcess.h"
#include "tray/SimulatedCameraFixture.h"

#include <windows.h>

#include <string>
#include <vector>

constexpr DWORD START_TIMEOUT_MS = 20000;
constexpr char DIALOG_TITLE[] = "Velmora System Tray";
constexpr char VIEWER_TITLE[] = "snap.dat - PHOVU";

// Where a test's copy of the tray program runs from, and what it finds set up there.
struct TrayInstallation {
    const char* folder;  // in the test program's temporary directory
    const char* logName; // the monitor's log, beside it
    bool languageFile;   // the English menu texts in the system directory
    bool iconSwitchOn;   // "Dormak" = 1; without it the value is left out
};

class TrayProcessTest : public SimulatedCameraTest {
protected:
    explicit TrayProcessTest(const TrayInstallation& installation) : m_installation(installation) {}

    void SetUp() override;
    void TearDown() override;

    std::string TrayPath() const { return m_installDirectory + "\\Dormak.exe"; }
    std::string TrayCommandLine() const { return "\"" + TrayPath() + "\""; }

    // Starts m_tray and waits for its first status tick to find the camera.
    void StartTray(const std::string& firstTickText = "100\tplug in and play!");

    // The hidden dialog of a tray program; null while it has none.
    static HWND DialogOf(const Process& tray);
    HWND Dialog() const { return DialogOf(m_tray); }

    // WM_COPYDATA to m_tray's dialog, handled when this returns; the dialog's answer.
    LRESULT SendCopyData(ULONG_PTR dwData, const void* bytes, DWORD size) const;
    // The quit request that the camera's software sends, with its terminator.
    static void SendExitRequest(const Process& tray);
    void SendExitRequest() const { SendExitRequest(m_tray); }

    // Ends every viewer that a snapshot opened.
    static void CloseViewers();

    std::string LogText() const { return ReadWholeFile(m_logPath); }
    // The monitor's whole lines so far: a line is whole only with its newline.
    std::vector<std::string> LogLines() const;
    // The line at or after m_nLogCursor; the cursor moves past it.
    bool WaitForLine(const std::string& line, DWORD timeoutMs);

    std::string m_installDirectory;
    std::string m_logPath;
    size_t m_nLogCursor = 0;
    Process m_monitor;
    Process m_tray;

private:
    TrayInstallation m_installation;
};

// Processor time of the Unix processes whose command line holds `marker` (a folder of the
// test's own), in nanoseconds, from each thread's /proc schedstat: exact where the clock ticks
// of /proc stat are samples; only processes of this run's Wine prefix count. -1 when /proc
// cannot be read.
long long HostCpuNanoseconds(const std::string& marker);
// The threads of the same processes; -1 when /proc cannot be read.
int HostThreadCount(const std::string& marker);
