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

// The request, its log line and its effect as one step under the shared lock: the tray
// program sends from two threads, and the control program changes settings meanwhile.
HRESULT HandleRequest(bool store, ULONG id, void* data, ULONG length) {
    if (!data && length > 0)
        return E_POINTER;
    CSimCamLock lock;
    if (!lock.IsHeld())
        return E_FAIL;
    SimCamState state;
    LoadSimCamSettings(state.settings);
    if (!state.settings.plugged)
        return VFW_E_NOT_CONNECTED;
    uint32_t words[4];
    CopyRequestWords(data, length, words);
    AppendRequestLog(FormatRequestLine(store, id, words, length));
    state.cameraStatus = ReadDriverStatus();
    if (!store) {
        if (!AnswerPropertyGet(state, id, words))
            return E_INVALIDARG;
        // Never more than announced.
        std::memcpy(data, words, length < 16 ? length : 16);
        return S_OK;
    }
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
