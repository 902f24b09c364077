// The controller's snap button poll: the thread that asks the camera once a second, and its
// stop, which never waits on a request the driver holds.
#include "DormakDlg.h"

#include "tray/controller/DebugPrint.h"
#include "tray/device/CameraContract.h"
#include "tray/device/CaptureDevice.h"

namespace {

constexpr DWORD BUTTON_POLL_PERIOD_MS = 1000;
constexpr DWORD NO_DEVICE_WAIT_MS = 5000;
// Long enough for a request that the driver or the debug monitor answers; a thread held
// longer than this is not waited for.
constexpr DWORD POLL_THREAD_STOP_WAIT_MS = 3000;

// The poll thread's side of its state: false when it is to end instead of making the request
// (or of going on after it).
bool EnterPollRequest(CDormakDlg::PollThreadState* state) {
    if (!state)
        return true;
    CCriticalSectionLock lock(state->lock);
    if (state->stopping)
        return false;
    state->inRequest = true;
    return true;
}

bool LeavePollRequest(CDormakDlg::PollThreadState* state) {
    if (!state)
        return true;
    CCriticalSectionLock lock(state->lock);
    state->inRequest = false;
    return !state->stopping;
}

} // namespace

unsigned __stdcall CDormakDlg::SnapButtonPollThread(void* context) {
    const PollThreadContext poll = *static_cast<const PollThreadContext*>(context);
    DebugPrint(DBG_THREAD, "Thread Start");
    DWORD wait = 0;
    while (::WaitForSingleObject(poll.stop, wait) == WAIT_TIMEOUT) {
        if (*poll.deviceConnected == 1) {
            DebugPrint(DBG_DETAIL, "Check snap button");
            if (!EnterPollRequest(poll.state.get()))
                break;
            CameraRequest request = MakeCameraRequest(CAMERA_BUTTON_POLL_CODE);
            theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, request);
            // Stopped meanwhile: whoever stopped it did not wait, and may have gone.
            if (!LeavePollRequest(poll.state.get()))
                break;
            wait = BUTTON_POLL_PERIOD_MS;
        } else {
            wait = NO_DEVICE_WAIT_MS;
        }
    }
    return 0;
}

bool CDormakDlg::StopPollThread() {
    if (!m_hPollThread.IsValid())
        return true;
    bool inRequest = false;
    if (PollThreadState* state = m_pollContext.state.get()) {
        CCriticalSectionLock lock(state->lock);
        state->stopping = true;
        inRequest = state->inRequest;
    }
    ::SetEvent(m_hPollStop.Get());
    if (inRequest)
        return false;
    if (::WaitForSingleObject(m_hPollThread.Get(), POLL_THREAD_STOP_WAIT_MS) != WAIT_OBJECT_0)
        return false;
    m_hPollThread.Reset();
    return true;
}
