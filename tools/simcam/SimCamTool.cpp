// simcam's commands over the registration, the shared state and the request log.
#include "SimCamTool.h"

#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamRegistration.h"
#include "tools/simcam/SimCamStore.h"

#include "framework/Handles.h"
#include "framework/System.h"

#include <dbt.h>
#include <objbase.h>
#include <windows.h>

#include <cstring>

namespace {

constexpr char USAGE[] =
    "usage: simcam register [--no-control | --capture-pin] | unregister | plug | unplug | press\n"
    "       simcam plug --no-control | unplug --no-control\n"
    "       simcam set capability N | set sensor WxH | set layout i420|bgr24|yuy2\n"
    "       simcam set formats yuy2|rgb24|i420|mjpg:WxH,...\n"
    "       simcam fault hang set|get ID | fault slow set|get ID MS\n"
    "       simcam fault pages missing|mixed|normal | fault clear\n"
    "       simcam fault frames none|normal | fault frames slow MS | fault frames unplug N\n"
    "       simcam fault mjpg bare|full\n"
    "       simcam status | log\n";

int Usage(FILE* err) {
    std::fputs(USAGE, err);
    return 2;
}

int Failed(FILE* err, const char* what, HRESULT hr) {
    std::fprintf(err, "simcam: %s failed (0x%08lx)\n", what, static_cast<unsigned long>(hr));
    return 1;
}

int NotRegistered(FILE* err) {
    std::fputs("simcam: the simulated camera is not registered (simcam register)\n", err);
    return 1;
}

// Every top-level window hears of it, as when a real device comes or goes; a window that hangs
// does not hold the command up.
void BroadcastDeviceChange() {
    DWORD_PTR answer = 0;
    // The 2000 ms limit applies to each window, so several slow ones add up. The outcome is
    // ignored because the listing has already changed by now.
    SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0,
                        SMTO_ABORTIFHUNG | SMTO_NORMAL, 2000, &answer);
}

// What "simcam register" registers.
enum class Registered { Camera, CameraWithCapturePin, PlainDevice };

int Register(Registered what, const std::string& dllPath, FILE* err) {
    if (!IsExistingFile(dllPath)) {
        std::fprintf(err, "simcam: the filter %s is not there\n", dllPath.c_str());
        return 1;
    }
    const HRESULT hr =
        what == Registered::PlainDevice
            ? RegisterPlainDevice(dllPath)
            : RegisterSimulatedCamera(dllPath, what == Registered::CameraWithCapturePin);
    return FAILED(hr) ? Failed(err, "register", hr) : 0;
}

int Plug(bool plugged, FILE* err) {
    const HRESULT hr = ListCameraDevice(plugged);
    // This one code gets its own message, since the user can cure it by registering.
    if (hr == REGDB_E_CLASSNOTREG)
        return NotRegistered(err);
    if (FAILED(hr))
        return Failed(err, plugged ? "plug" : "unplug", hr);
    // Sent only after the listing has changed, so that a program which looks again on hearing it
    // finds the new state.
    BroadcastDeviceChange();
    return 0;
}

// The plain device: the same for it, and a stream it sends ends.
int PlugPlainDevice(bool plugged, FILE* err) {
    const HRESULT hr = ListPlainDevice(plugged);
    if (hr == REGDB_E_CLASSNOTREG) {
        std::fputs("simcam: the plain device is not registered (simcam register --no-control)\n",
                   err);
        return 1;
    }
    if (FAILED(hr))
        return Failed(err, plugged ? "plug" : "unplug", hr);
    BroadcastDeviceChange();
    return 0;
}

int Press(FILE* err) {
    // Held from before the load until return: the save rewrites every field, so a change stored by
    // another process in between would be lost.
    CSimCamLock lock;
    if (!IsClassRegistered(CLSID_SimulatedCamera))
        return NotRegistered(err);
    SimCamSettings settings;
    LoadSimCamSettings(settings);
    settings.buttonPending = true;
    // The save reports only success or failure, so the access-denied code is a fixed choice and
    // not the actual cause.
    return SaveSimCamSettings(settings) ? 0 : Failed(err, "press", E_ACCESSDENIED);
}

bool AnyDeviceRegistered() {
    return IsClassRegistered(CLSID_SimulatedCamera) ||
           IsClassRegistered(CLSID_SimulatedPlainDevice);
}

// The plain device's formats, read by each filter made afterwards.
int SetFormats(const std::string& value, FILE* err) {
    CSimCamLock lock;
    if (!AnyDeviceRegistered())
        return NotRegistered(err);
    std::vector<StreamFormat> formats;
    std::string error;
    if (!ParseStreamFormats(value, formats, error)) {
        std::fprintf(err, "simcam: %s\n", error.c_str());
        return 2;
    }
    return SaveStreamFormats(formats) ? 0 : Failed(err, "set", E_ACCESSDENIED);
}

int SetSetting(const std::string& name, const std::string& value, FILE* err) {
    if (name == "formats")
        return SetFormats(value, err);
    CSimCamLock lock;
    if (!IsClassRegistered(CLSID_SimulatedCamera))
        return NotRegistered(err);
    SimCamSettings settings;
    LoadSimCamSettings(settings);
    if (name == "capability") {
        if (!ParseNumber(value, settings.capability)) {
            std::fprintf(err, "simcam: capability must be a number, not \"%s\"\n", value.c_str());
            return 2;
        }
    } else if (name == "sensor") {
        std::string error;
        if (!ParseSensorSize(value, settings.sensorWidth, settings.sensorHeight, error)) {
            std::fprintf(err, "simcam: %s\n", error.c_str());
            return 2;
        }
    } else if (name == "layout") {
        if (!ParseLayoutName(value, settings.layout)) {
            std::fprintf(err, "simcam: layout must be i420, bgr24 or yuy2, not \"%s\"\n",
                         value.c_str());
            return 2;
        }
    } else {
        return Usage(err);
    }
    return SaveSimCamSettings(settings) ? 0 : Failed(err, "set", E_ACCESSDENIED);
}

// A request that hangs stays held until its fault is taken away (clear, or slow instead).
int SetFault(const std::vector<std::string>& words, FILE* err) {
    CSimCamLock lock;
    if (!AnyDeviceRegistered())
        return NotRegistered(err);
    SimCamFaults faults;
    if (words.size() == 1 && words[0] == "clear") {
        // nothing: no faults
    } else {
        LoadSimCamFaults(faults);
        std::string error;
        if (!AddSimCamFault(words, faults, error)) {
            std::fprintf(err, "simcam: %s\n", error.c_str());
            return 2;
        }
    }
    return SaveSimCamFaults(faults) ? 0 : Failed(err, "fault", E_ACCESSDENIED);
}

int Status(FILE* out) {
    SimCamSettings settings;
    SimCamFaults faults;
    std::vector<StreamFormat> formats;
    uint32_t status = 0;
    bool camera = false;
    bool plain = false;
    bool plainUnplugged = false;
    bool capturePin = false;
    LiveStreamReport cameraStream;
    LiveStreamReport plainStream;
    {
        CSimCamLock lock;
        LoadSimCamSettings(settings);
        LoadSimCamFaults(faults);
        formats = LoadStreamFormats();
        status = ReadDriverStatus();
        camera = IsClassRegistered(CLSID_SimulatedCamera);
        plain = IsClassRegistered(CLSID_SimulatedPlainDevice);
        plainUnplugged = IsPlainDeviceUnplugged();
        capturePin = IsCameraCapturePinOn();
        LoadLiveStreamReport(StreamSource::Camera, cameraStream);
        LoadLiveStreamReport(StreamSource::PlainDevice, plainStream);
    }
    std::fputs(DescribeSimCam(settings, status, "\n").c_str(), out);
    std::fprintf(out, "camera registered %d\n", camera ? 1 : 0);
    std::fprintf(out, "plain device registered %d\n", plain ? 1 : 0);
    std::fprintf(out, "plain device plugged %d\n", plain && !plainUnplugged ? 1 : 0);
    std::fprintf(out, "camera capture pin %d\n", camera && capturePin ? 1 : 0);
    std::fprintf(out, "formats %s\n", FormatStreamFormats(formats).c_str());
    std::fputs(DescribeLiveStreamReport(StreamSource::Camera, cameraStream).c_str(), out);
    std::fputs(DescribeLiveStreamReport(StreamSource::PlainDevice, plainStream).c_str(), out);
    const std::string faultLines = FormatSimCamFaults(faults);
    for (size_t start = 0; start < faultLines.size();) {
        const size_t end = faultLines.find('\n', start);
        std::fprintf(out, "fault %s\n", faultLines.substr(start, end - start).c_str());
        start = end + 1;
    }
    return 0;
}

int Log(FILE* out) {
    // A missing or empty log prints nothing and still counts as success.
    for (const std::string& line : ReadRequestLogLines()) {
        std::fputs(line.c_str(), out);
        std::fputc('\n', out);
    }
    return 0;
}

} // namespace

int RunSimCam(int argc, const char* const* argv, const std::string& filterDllPath, FILE* out,
              FILE* err) {
    if (argc < 2)
        return Usage(err);
    const std::string command = argv[1];
    ComApartment com;
    if (command == "register" && argc == 2)
        return Register(Registered::Camera, filterDllPath, err);
    if (command == "register" && argc == 3 && std::strcmp(argv[2], "--no-control") == 0)
        return Register(Registered::PlainDevice, filterDllPath, err);
    if (command == "register" && argc == 3 && std::strcmp(argv[2], "--capture-pin") == 0)
        return Register(Registered::CameraWithCapturePin, filterDllPath, err);
    if (command == "unregister" && argc == 2) {
        const HRESULT hr = UnregisterSimulatedDevices();
        return FAILED(hr) ? Failed(err, "unregister", hr) : 0;
    }
    if (command == "plug" && argc == 2)
        return Plug(true, err);
    if (command == "unplug" && argc == 2)
        return Plug(false, err);
    if ((command == "plug" || command == "unplug") && argc == 3 &&
        std::strcmp(argv[2], "--no-control") == 0)
        return PlugPlainDevice(command == "plug", err);
    if (command == "press" && argc == 2)
        return Press(err);
    if (command == "set" && argc == 4)
        return SetSetting(argv[2], argv[3], err);
    if (command == "fault" && argc >= 3)
        return SetFault(std::vector<std::string>(argv + 2, argv + argc), err);
    if (command == "status" && argc == 2)
        return Status(out);
    if (command == "log" && argc == 2)
        return Log(out);
    return Usage(err);
}
