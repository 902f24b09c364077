// The simulated camera's registry values, status and request log.
#include "SimCamStore.h"

#include "tray/device/CameraContract.h"

#include "framework/Handles.h"
#include "framework/System.h"

namespace {

constexpr char MUTEX_NAME[] = "SimulatedPcCameraState";
constexpr char LOG_FILE_NAME[] = "simcam-requests.log";
constexpr char SETTINGS_VALUE[] = "Settings";
constexpr char FAULTS_VALUE[] = "Faults";
constexpr char FORMATS_VALUE[] = "Formats";
constexpr char PLAIN_UNPLUGGED_VALUE[] = "PlainUnplugged";
constexpr char PICTURE_CONTROLS_VALUE[] = "PictureControls";
constexpr char CAPTURE_PIN_VALUE[] = "CameraCapturePin";
constexpr char CAMERA_STREAM_VALUE[] = "CameraStream";
constexpr char PLAIN_STREAM_VALUE[] = "PlainStream";
constexpr DWORD FAULTS_MAX_BYTES = 4096;

bool CreateKey(UniqueRegKey& key, const char* path, REGSAM rights) {
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, rights, nullptr, key.Receive(),
                           nullptr) == ERROR_SUCCESS;
}

bool WriteDword(HKEY key, const char* name, uint32_t value) {
    const DWORD data = value;
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

// The camera answers a button poll every second: both keys stay open for reading between
// requests, and are opened anew after a failed read (a key deleted and made again).
CRegistryQueryKey& SettingsQueryKey() {
    static CRegistryQueryKey key(HKEY_LOCAL_MACHINE, SIMCAM_SETTINGS_KEY, KEY_QUERY_VALUE);
    return key;
}

CRegistryQueryKey& StatusQueryKey() {
    static CRegistryQueryKey key(HKEY_LOCAL_MACHINE, STATUS_KEY_PATH,
                                 KEY_QUERY_VALUE | StatusKeyView(IsRunningOnWow64()));
    return key;
}

} // namespace

// One handle for the life of the process: opening the named mutex for every request would
// cost as much as the request.
static HANDLE s_hMutex = nullptr;
static HANDLE s_hLog = INVALID_HANDLE_VALUE;

static HANDLE SharedStateMutex() {
    HANDLE mutex =
        static_cast<HANDLE>(InterlockedCompareExchangePointer(&s_hMutex, nullptr, nullptr));
    if (mutex)
        return mutex;
    UniqueHandle created(CreateMutexA(nullptr, FALSE, MUTEX_NAME));
    if (!created.IsValid())
        return nullptr;
    HANDLE previous =
        static_cast<HANDLE>(InterlockedCompareExchangePointer(&s_hMutex, created.Get(), nullptr));
    // Another thread's came first: ours is closed.
    if (previous)
        return previous;
    return created.Detach();
}

CSimCamLock::CSimCamLock() {
    m_hMutex = SharedStateMutex();
    if (!m_hMutex)
        return;
    const DWORD waited = WaitForSingleObject(m_hMutex, 10000);
    // An owner that died leaves the state as it was at its last whole store.
    m_bHeld = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CSimCamLock::~CSimCamLock() {
    if (m_bHeld)
        ReleaseMutex(m_hMutex);
}

void LoadSimCamSettings(SimCamSettings& settings) {
    settings = SimCamSettings();
    uint8_t bytes[SIMCAM_SETTINGS_BYTES + 4] = {};
    DWORD type = 0;
    DWORD size = sizeof bytes;
    if (SettingsQueryKey().Query(SETTINGS_VALUE, type, bytes, size) == ERROR_SUCCESS &&
        type == REG_BINARY)
        ParseSimCamSettings(bytes, size, settings);
}

bool SaveSimCamSettings(const SimCamSettings& settings) {
    UniqueRegKey key;
    if (!CreateKey(key, SIMCAM_SETTINGS_KEY, KEY_SET_VALUE))
        return false;
    uint8_t bytes[SIMCAM_SETTINGS_BYTES];
    SerializeSimCamSettings(settings, bytes);
    return RegSetValueExA(key.Get(), SETTINGS_VALUE, 0, REG_BINARY, bytes, sizeof bytes) ==
           ERROR_SUCCESS;
}

void LoadSimCamFaults(SimCamFaults& faults) {
    faults = SimCamFaults();
    char text[FAULTS_MAX_BYTES + 1] = {};
    DWORD type = 0;
    DWORD size = FAULTS_MAX_BYTES;
    if (SettingsQueryKey().Query(FAULTS_VALUE, type, text, size) == ERROR_SUCCESS &&
        type == REG_SZ && size <= FAULTS_MAX_BYTES)
        ParseSimCamFaults(std::string(text), faults);
}

bool SaveSimCamFaults(const SimCamFaults& faults) {
    UniqueRegKey key;
    if (!CreateKey(key, SIMCAM_SETTINGS_KEY, KEY_SET_VALUE))
        return false;
    const std::string text = FormatSimCamFaults(faults);
    if (text.empty()) {
        const LONG result = RegDeleteValueA(key.Get(), FAULTS_VALUE);
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }
    if (text.size() >= FAULTS_MAX_BYTES)
        return false;
    return RegSetValueExA(key.Get(), FAULTS_VALUE, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

std::vector<StreamFormat> LoadStreamFormats() {
    std::vector<StreamFormat> formats = DefaultStreamFormats();
    char text[FAULTS_MAX_BYTES + 1] = {};
    DWORD type = 0;
    DWORD size = FAULTS_MAX_BYTES;
    std::string unused;
    if (SettingsQueryKey().Query(FORMATS_VALUE, type, text, size) == ERROR_SUCCESS &&
        type == REG_SZ && size <= FAULTS_MAX_BYTES)
        ParseStreamFormats(std::string(text), formats, unused);
    return formats;
}

bool SaveStreamFormats(const std::vector<StreamFormat>& formats) {
    UniqueRegKey key;
    if (!CreateKey(key, SIMCAM_SETTINGS_KEY, KEY_SET_VALUE))
        return false;
    const std::string text = FormatStreamFormats(formats);
    return text.size() < FAULTS_MAX_BYTES &&
           RegSetValueExA(key.Get(), FORMATS_VALUE, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

void LoadPictureControlSettings(PictureControlSettings& settings) {
    settings = PictureControlSettings();
    char text[FAULTS_MAX_BYTES + 1] = {};
    DWORD type = 0;
    DWORD size = FAULTS_MAX_BYTES;
    if (SettingsQueryKey().Query(PICTURE_CONTROLS_VALUE, type, text, size) == ERROR_SUCCESS &&
        type == REG_SZ && size <= FAULTS_MAX_BYTES)
        ParsePictureControlSettings(std::string(text), settings);
}

bool SavePictureControlSettings(const PictureControlSettings& settings) {
    UniqueRegKey key;
    const std::string text = FormatPictureControlSettings(settings);
    return CreateKey(key, SIMCAM_SETTINGS_KEY, KEY_SET_VALUE) &&
           RegSetValueExA(key.Get(), PICTURE_CONTROLS_VALUE, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool IsPlainDeviceUnplugged() {
    uint32_t unplugged = 0;
    return SettingsQueryKey().QueryDword(PLAIN_UNPLUGGED_VALUE, unplugged) && unplugged != 0;
}

bool SavePlainDeviceUnplugged(bool unplugged) {
    UniqueRegKey key;
    return CreateKey(key, SIMCAM_SETTINGS_KEY, KEY_SET_VALUE) &&
           WriteDword(key.Get(), PLAIN_UNPLUGGED_VALUE, unplugged ? 1 : 0);
}

bool IsStreamSourceUnplugged(StreamSource source) {
    if (source == StreamSource::PlainDevice)
        return IsPlainDeviceUnplugged();
    SimCamSettings settings;
    LoadSimCamSettings(settings);
    return !settings.plugged;
}

bool IsCameraCapturePinOn() {
    uint32_t on = 0;
    return SettingsQueryKey().QueryDword(CAPTURE_PIN_VALUE, on) && on != 0;
}

bool SaveCameraCapturePin(bool on) {
    UniqueRegKey key;
    return CreateKey(key, SIMCAM_SETTINGS_KEY, KEY_SET_VALUE) &&
           WriteDword(key.Get(), CAPTURE_PIN_VALUE, on ? 1 : 0);
}

namespace {

const char* StreamValueName(StreamSource source) {
    return source == StreamSource::Camera ? CAMERA_STREAM_VALUE : PLAIN_STREAM_VALUE;
}

bool IsProcessAlive(uint32_t processId) {
    UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    return process.IsValid() && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

} // namespace

bool SaveLiveStreamReport(StreamSource source, const LiveStreamReport& report) {
    UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SIMCAM_SETTINGS_KEY, 0, KEY_SET_VALUE, key.Receive()) !=
        ERROR_SUCCESS)
        return false;
    uint8_t bytes[LIVE_STREAM_REPORT_BYTES];
    SerializeLiveStreamReport(report, bytes);
    return RegSetValueExA(key.Get(), StreamValueName(source), 0, REG_BINARY, bytes, sizeof bytes) ==
           ERROR_SUCCESS;
}

bool LoadLiveStreamReport(StreamSource source, LiveStreamReport& report) {
    report = LiveStreamReport();
    uint8_t bytes[LIVE_STREAM_REPORT_BYTES + 4] = {};
    DWORD type = 0;
    DWORD size = sizeof bytes;
    if (SettingsQueryKey().Query(StreamValueName(source), type, bytes, size) != ERROR_SUCCESS ||
        type != REG_BINARY || !ParseLiveStreamReport(bytes, size, report))
        return false;
    if (report.running && !IsProcessAlive(report.processId))
        report.running = false;
    return true;
}

bool DeleteSimCamSettings() {
    const LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, SIMCAM_SETTINGS_KEY);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

uint32_t ReadDriverStatus() {
    uint32_t status = 0;
    StatusQueryKey().QueryDword(STATUS_VALUE_CAMERA_STATUS, status);
    return status;
}

bool WriteDriverStatus(uint32_t status) {
    UniqueRegKey key;
    if (!CreateKey(key, STATUS_KEY_PATH, KEY_SET_VALUE | StatusKeyView(IsRunningOnWow64())))
        return false;
    return WriteDword(key.Get(), STATUS_VALUE_CAMERA_STATUS, status);
}

std::string WindowsDirectory() {
    char directory[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
    if (length == 0 || length > MAX_PATH)
        return "C:\\Windows";
    return std::string(directory, length);
}

std::string RequestLogPath() {
    return WindowsDirectory() + "\\" + LOG_FILE_NAME;
}

// The appending handle stays open for the life of the process: opening the file for every
// request would cost more than the request. Appends go to the end as it is at each write, so
// a log emptied meanwhile by another process is continued at its new end, and lines written
// by several threads at once each stay whole.
static HANDLE RequestLogHandle() {
    HANDLE log = static_cast<HANDLE>(InterlockedCompareExchangePointer(&s_hLog, nullptr, nullptr));
    if (log != INVALID_HANDLE_VALUE)
        return log;
    UniqueHandle opened(CreateFileA(RequestLogPath().c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.IsValid())
        return INVALID_HANDLE_VALUE;
    HANDLE previous = static_cast<HANDLE>(
        InterlockedCompareExchangePointer(&s_hLog, opened.Get(), INVALID_HANDLE_VALUE));
    // Another thread's came first: ours is closed.
    if (previous != INVALID_HANDLE_VALUE)
        return previous;
    return opened.Detach();
}

bool AppendRequestLog(const std::string& line) {
    const HANDLE log = RequestLogHandle();
    if (log == INVALID_HANDLE_VALUE)
        return false;
    const std::string text = line + "\r\n";
    // Two threads appending through one handle at the same moment can write to the same end
    // under Wine, one line over the other: the process's appends go one at a time.
    static CCriticalSection appending;
    CCriticalSectionLock held(appending);
    DWORD written = 0;
    return WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

std::string ReadRequestLog() {
    UniqueHandle file(CreateFileA(RequestLogPath().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string text;
    if (!file.IsValid())
        return text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

std::vector<std::string> ReadRequestLogLines() {
    std::vector<std::string> lines;
    const std::string text = ReadRequestLog();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void ReleaseSimCamStoreHandles() {
    SettingsQueryKey().Close();
    StatusQueryKey().Close();
    UniqueHandle(std::exchange(s_hLog, INVALID_HANDLE_VALUE)).Reset();
    UniqueHandle(std::exchange(s_hMutex, nullptr)).Reset();
}

void ClearRequestLog() {
    // Emptied, not deleted: a process that appends keeps its handle on this file.
    UniqueHandle file(CreateFileA(RequestLogPath().c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.IsValid())
        SetEndOfFile(file.Get());
}
