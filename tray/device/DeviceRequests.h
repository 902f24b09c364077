// CDeviceRequests: the user-interface thread's requests to the camera, carried out in order on
// a thread of their own, so that a driver that is slow or never answers does not stop the
// window; theDeviceRequests is its one instance, over theCaptureDevice.
#pragma once

#include "tray/device/CaptureDevice.h"

#include "framework/Handles.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>

// How long the user-interface thread waits for one request: a driver that answers does so
// well within it; one that takes longer is left to finish on its own.
constexpr DWORD DEVICE_REQUEST_WAIT_MS = 500;

class CDeviceRequests {
public:
    explicit CDeviceRequests(CCaptureDevice& device);
    // Ends the thread when it is free within a short time; one still inside the driver is left
    // to the end of the process.
    ~CDeviceRequests();
    CDeviceRequests(const CDeviceRequests&) = delete;
    CDeviceRequests& operator=(const CDeviceRequests&) = delete;

    // As the device's own, carried out on the request thread after every request handed over
    // before. The caller waits for the answer at most DEVICE_REQUEST_WAIT_MS, and not at all
    // while an earlier request is overdue or a CNoWaiting lives: then a request that
    // changes something is still carried out later (it returns 0), and a question is not
    // asked (-1, no answer).
    int GetProperty(uint32_t id, CameraRequest& request);
    int SetProperty(uint32_t id, CameraRequest& request);
    void SetEffect(int code);
    int TriggerStill();
    // Any job on the request thread, in the same order, waited for as the requests are.
    // True when it has run.
    bool Run(std::function<void()> job);

    // While one lives, requests are handed over without waiting for them: an end of the
    // program is under way, which gives them their time in Finish.
    class CNoWaiting {
    public:
        explicit CNoWaiting(CDeviceRequests& requests);
        ~CNoWaiting();
        CNoWaiting(const CNoWaiting&) = delete;
        CNoWaiting& operator=(const CNoWaiting&) = delete;

    private:
        CDeviceRequests& m_requests;
    };
    // Waits at most timeoutMs for every request handed over to be done, not at all when one
    // is overdue; true when all are done.
    bool Finish(DWORD timeoutMs);
    // A request has been inside the driver longer than the wait: the driver is not answering.
    bool Overdue();

private:
    struct Job {
        std::function<void()> work;
        UniqueHandle done; // set once the work has run; none when nobody waits
    };
    // Shared with the thread, which may outlive this object inside a driver that never
    // answers.
    struct State {
        CCaptureDevice& device;
        CCriticalSection lock;
        std::deque<std::shared_ptr<Job>> queue;
        // The job being carried out and since when; none while the thread waits.
        std::shared_ptr<Job> running;
        DWORD runningSince = 0;
        int noWaiting = 0; // CNoWaiting objects alive
        bool stopping = false;
        UniqueHandle work; // set while jobs are queued or the thread is to end
        UniqueHandle idle; // set while nothing is queued or running
        UniqueHandle thread;
        explicit State(CCaptureDevice& owner) : device(owner) {}
        bool OverdueLocked() const;
    };
    static unsigned __stdcall ThreadMain(void* state);
    // Hands the work over; waits for it when `wait`. True when it has run.
    bool Submit(std::function<void()> work, bool wait);

    std::shared_ptr<State> m_state;
};

extern CDeviceRequests theDeviceRequests;
