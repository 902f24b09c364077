// Where the simulated camera keeps its state between processes: its settings under a key of
// its own, CameraStatus where the tray program reads it, and the log of requests received.
#pragma once

#include "tools/simcam/LiveStreamReport.h"
#include "tools/simcam/SimCamFaults.h"
#include "tools/simcam/SimCamSettings.h"
#include "tools/simcam/StreamFormats.h"
#include "tools/simcam/VideoProcAmpValues.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Under HKEY_LOCAL_MACHINE.
constexpr char SIMCAM_SETTINGS_KEY[] = "SOFTWARE\\Simulated PC Camera";

// Serialises every read-modify-write of the state among the threads and processes that
// drive the camera: the filter in the tray program, the control program, tests.
class CSimCamLock {
public:
    CSimCamLock();
    ~CSimCamLock();
    CSimCamLock(const CSimCamLock&) = delete;
    CSimCamLock& operator=(const CSimCamLock&) = delete;

    bool IsHeld() const { return m_bHeld; }

private:
    HANDLE m_hMutex = nullptr;
    bool m_bHeld = false;
};

// Missing values keep their defaults.
void LoadSimCamSettings(SimCamSettings& settings);
bool SaveSimCamSettings(const SimCamSettings& settings);
bool DeleteSimCamSettings();

// The faults, a value of their own beside the settings; none when it is missing.
void LoadSimCamFaults(SimCamFaults& faults);
// No faults at all removes the value.
bool SaveSimCamFaults(const SimCamFaults& faults);

// The plain device's formats, a value of their own beside the settings; the default list when
// it is missing or unreadable.
std::vector<StreamFormat> LoadStreamFormats();
bool SaveStreamFormats(const std::vector<StreamFormat>& formats);

// The plain device's picture controls, a value of their own; the defaults when it is missing
// or unreadable.
void LoadPictureControlSettings(PictureControlSettings& settings);
bool SavePictureControlSettings(const PictureControlSettings& settings);

// Whether the plain device was unplugged (simcam unplug --no-control, or its stream's fault);
// a stream running then ends as a lost device's does.
bool IsPlainDeviceUnplugged();
bool SavePlainDeviceUnplugged(bool unplugged);
// Whether that device is unplugged now: the camera's settings say so, or the plain device's
// value above.
bool IsStreamSourceUnplugged(StreamSource source);

// Whether the Velmora camera's filter offers a capture pin beside its still pin
// (simcam register --capture-pin), read by each filter made afterwards.
bool IsCameraCapturePinOn();
bool SaveCameraCapturePin(bool on);

// Each device's stream report, a value of its own beside the settings, written by the stream
// whole (no lock needed). Not written when the settings key is gone (nothing registered).
bool SaveLiveStreamReport(StreamSource source, const LiveStreamReport& report);
// False (report at its defaults) when there is none. A report that says running whose process
// has ended is read as not running.
bool LoadLiveStreamReport(StreamSource source, LiveStreamReport& report);

// CameraStatus in the tray program's view of the shared key; 0 when missing.
uint32_t ReadDriverStatus();
// Creates the key when needed.
bool WriteDriverStatus(uint32_t status);

// Closes the handles kept for the life of the process, for a DLL that is being unloaded while
// the process goes on.
void ReleaseSimCamStoreHandles();

std::string RequestLogPath();
// One line, written whole; from any thread.
bool AppendRequestLog(const std::string& line);
// The whole log; empty when there is none.
std::string ReadRequestLog();
// The same, a request a line, without the line ends.
std::vector<std::string> ReadRequestLogLines();
void ClearRequestLog();

// The Windows directory, where the still goes.
std::string WindowsDirectory();
