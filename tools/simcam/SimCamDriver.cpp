// The driver's side of the contract, kept in the registry so that every process sees it.
#include "SimCamDriver.h"

#include "tools/simcam/CameraRequests.h"
#include "tools/simcam/SimCamStore.h"
#include "tools/simcam/StillPicture.h"
#include "tray/device/CameraContract.h"

#include "framework/WholeFile.h"

#include <dshow.h>

#include <cstring>

namespace {

constexpr DWORD HANG_CHECK_MS = 20;

// A request that a fault holds up arrives in the log at once, and is then held: for its delay,
// or while the fault stays. It holds no lock meanwhile, as a driver waiting for its device
// would not keep other programs from the camera's state. True when it was held.
bool HoldUpRequest(bool store, ULONG id, const uint32_t words[4], ULONG length) {
    SimCamFaults faults;
    LoadSimCamFaults(faults);
    const uint32_t delay = SimCamRequestDelay(faults, store, id);
    if (delay == 0)
        return false;
    AppendRequestLog(FormatRequestLine(store, id, words, length));
    if (delay != SIMCAM_FAULT_HANG) {
        Sleep(delay);
        return true;
    }
    do {
        Sleep(HANG_CHECK_MS);
        LoadSimCamFaults(faults);
    } while (SimCamRequestDelay(faults, store, id) == SIMCAM_FAULT_HANG);
    return true;
}

// A request that changes nothing (the button poll every second, with no press waiting, and
// every question) is answered from one read of the settings, which are one registry value and
// so read whole, without the shared lock: a press that comes meanwhile is seen at the next
// poll, as it would be had it come just after. A request that changes something takes the
// lock and is done again from the state as it is then, its log line and effect as one step:
// the tray program sends from two threads, and the control program changes settings meanwhile.
HRESULT HandleRequest(bool store, ULONG id, void* data, ULONG length) {
    if (!data && length > 0)
        return E_POINTER;
    uint32_t words[4];
    CopyRequestWords(data, length, words);
    const bool logged = HoldUpRequest(store, id, words, length);
    const auto log = [&] {
        if (!logged)
            AppendRequestLog(FormatRequestLine(store, id, words, length));
    };
    SimCamState seen;
    LoadSimCamSettings(seen.settings);
    if (!seen.settings.plugged)
        return VFW_E_NOT_CONNECTED;
    if (!store) {
        log();
        if (!AnswerPropertyGet(seen, id, words))
            return E_INVALIDARG;
        // Never more than announced.
        std::memcpy(data, words, length < 16 ? length : 16);
        return S_OK;
    }
    const RequestOutcome foreseen = ApplyPropertySet(seen, id, words);
    if (!foreseen.settingsChanged && !foreseen.statusChanged) {
        log();
        return S_OK;
    }

    CSimCamLock lock;
    if (!lock.IsHeld())
        return E_FAIL;
    SimCamState state;
    LoadSimCamSettings(state.settings);
    if (!state.settings.plugged)
        return VFW_E_NOT_CONNECTED;
    log();
    state.cameraStatus = ReadDriverStatus();
    const RequestOutcome outcome = ApplyPropertySet(state, id, words);
    if (outcome.settingsChanged && !SaveSimCamSettings(state.settings))
        return E_FAIL;
    if (outcome.statusChanged && !WriteDriverStatus(state.cameraStatus))
        return E_FAIL;
    return S_OK;
}

} // namespace

HRESULT DriverSetProperty(ULONG id, void* data, ULONG length) {
    return HandleRequest(true, id, data, length);
}

HRESULT DriverGetProperty(ULONG id, void* data, ULONG length) {
    return HandleRequest(false, id, data, length);
}

HRESULT DriverTakeStill() {
    CSimCamLock lock;
    if (!lock.IsHeld())
        return E_FAIL;
    SimCamSettings settings;
    LoadSimCamSettings(settings);
    if (!settings.plugged)
        return VFW_E_NOT_CONNECTED;
    StillFile file;
    if (!BuildStillFile(settings, file))
        return E_OUTOFMEMORY;
    // Whole or not at all: no reader sees half of it.
    if (WriteWholeFile(WindowsDirectory() + "\\snap.dat", file.bytes.get(), file.size) !=
        ERROR_SUCCESS)
        return E_FAIL;
    // The bit only once the file is whole: the tray program starts the viewer on it.
    if (!WriteDriverStatus(ReadDriverStatus() | STATUS_SNAPSHOT_READY))
        return E_FAIL;
    return S_OK;
}
