// The request thread: the user-interface thread's camera requests, in order, each waited for a
// bounded time.
#include "DeviceRequests.h"

#include <process.h>

#include <new>
#include <utility>

namespace {

// Beyond this many requests waiting behind one that is overdue, new ones are dropped: a
// driver that never answers would otherwise collect a request a second for ever.
constexpr size_t MAX_QUEUED_WHILE_OVERDUE = 64;
// How long the end of the program gives a thread that is free to end.
constexpr DWORD THREAD_END_WAIT_MS = 1000;

} // namespace

bool CDeviceRequests::State::OverdueLocked() const {
    return running && ::GetTickCount() - runningSince > DEVICE_REQUEST_WAIT_MS;
}

CDeviceRequests::CDeviceRequests(CCaptureDevice& device)
    : m_state(std::make_shared<State>(device)) {
    m_state->work.Reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    m_state->idle.Reset(::CreateEventA(nullptr, TRUE, TRUE, nullptr));
}

CDeviceRequests::~CDeviceRequests() {
    HANDLE thread = nullptr;
    {
        CCriticalSectionLock lock(m_state->lock);
        m_state->stopping = true;
        m_state->queue.clear();
        thread = m_state->thread.Get();
    }
    if (!thread)
        return;
    ::SetEvent(m_state->work.Get());
    ::WaitForSingleObject(thread, THREAD_END_WAIT_MS);
}

unsigned __stdcall CDeviceRequests::ThreadMain(void* context) {
    // The thread's own reference: the state stays while the thread is inside a request.
    std::shared_ptr<State> state(std::move(*static_cast<std::shared_ptr<State>*>(context)));
    delete static_cast<std::shared_ptr<State>*>(context);
    for (;;) {
        ::WaitForSingleObject(state->work.Get(), INFINITE);
        std::shared_ptr<Job> job;
        {
            CCriticalSectionLock lock(state->lock);
            if (state->stopping)
                return 0;
            if (state->queue.empty()) {
                ::ResetEvent(state->work.Get());
                ::SetEvent(state->idle.Get());
                continue;
            }
            job = state->queue.front();
            state->queue.pop_front();
            state->running = job;
            state->runningSince = ::GetTickCount();
        }
        job->work();
        CCriticalSectionLock lock(state->lock);
        state->running.reset();
        if (job->done.IsValid())
            ::SetEvent(job->done.Get());
        if (state->queue.empty())
            ::SetEvent(state->idle.Get());
    }
}

bool CDeviceRequests::Submit(std::function<void()> work, bool wait) {
    std::shared_ptr<Job> job;
    {
        CCriticalSectionLock lock(m_state->lock);
        if (m_state->stopping)
            return false;
        if (!m_state->thread.IsValid() && m_state->work.IsValid() && m_state->idle.IsValid()) {
            auto* context = new (std::nothrow) std::shared_ptr<State>(m_state);
            if (context) {
                m_state->thread.Reset(reinterpret_cast<HANDLE>(
                    _beginthreadex(nullptr, 0, ThreadMain, context, 0, nullptr)));
                if (!m_state->thread.IsValid())
                    delete context;
            }
        }
        if (m_state->thread.IsValid()) {
            const bool overdue = m_state->OverdueLocked();
            if (overdue && m_state->queue.size() >= MAX_QUEUED_WHILE_OVERDUE)
                return false;
            job = std::make_shared<Job>();
            job->work = std::move(work);
            if (wait && !overdue && m_state->noWaiting == 0)
                job->done.Reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
            m_state->queue.push_back(job);
            ::ResetEvent(m_state->idle.Get());
            ::SetEvent(m_state->work.Get());
        }
    }
    if (!job) {
        // No thread could be made: the request is made here, as it would be without one.
        work();
        return true;
    }
    return job->done.IsValid() &&
           ::WaitForSingleObject(job->done.Get(), DEVICE_REQUEST_WAIT_MS) == WAIT_OBJECT_0;
}

bool CDeviceRequests::Run(std::function<void()> job) {
    return Submit(std::move(job), true);
}

namespace {

struct Answer {
    CameraRequest request;
    int result = -1;
};

} // namespace

int CDeviceRequests::GetProperty(uint32_t id, CameraRequest& request) {
    // The answer has a home of its own: a question given up on may still be answered later.
    const auto answer = std::make_shared<Answer>();
    answer->request = request;
    CCaptureDevice& device = m_state->device;
    if (!Submit([answer, &device, id] { answer->result = device.GetProperty(id, answer->request); },
                true))
        return -1;
    request = answer->request;
    return answer->result;
}

int CDeviceRequests::SetProperty(uint32_t id, CameraRequest& request) {
    // Not waited for to the end, a store still goes to the driver in its turn: it counts as
    // sent whenever a device is open.
    const auto answer = std::make_shared<Answer>();
    answer->request = request;
    CCaptureDevice& device = m_state->device;
    if (!Submit([answer, &device, id] { answer->result = device.SetProperty(id, answer->request); },
                true))
        return device.HasFilter() ? 0 : -1;
    request = answer->request;
    return answer->result;
}

void CDeviceRequests::SetEffect(int code) {
    CCaptureDevice& device = m_state->device;
    Submit([&device, code] { device.SetEffect(code); }, true);
}

int CDeviceRequests::TriggerStill() {
    const auto result = std::make_shared<int>(0);
    CCaptureDevice& device = m_state->device;
    if (!Submit([result, &device] { *result = device.TriggerStill(); }, true))
        return device.HasFilter() ? 0 : -1;
    return *result;
}

CDeviceRequests::CNoWaiting::CNoWaiting(CDeviceRequests& requests) : m_requests(requests) {
    CCriticalSectionLock lock(m_requests.m_state->lock);
    ++m_requests.m_state->noWaiting;
}

CDeviceRequests::CNoWaiting::~CNoWaiting() {
    CCriticalSectionLock lock(m_requests.m_state->lock);
    --m_requests.m_state->noWaiting;
}

bool CDeviceRequests::Overdue() {
    CCriticalSectionLock lock(m_state->lock);
    return m_state->OverdueLocked();
}

bool CDeviceRequests::Finish(DWORD timeoutMs) {
    {
        CCriticalSectionLock lock(m_state->lock);
        if (!m_state->thread.IsValid())
            return true;
        if (m_state->OverdueLocked())
            return false;
    }
    return ::WaitForSingleObject(m_state->idle.Get(), timeoutMs) == WAIT_OBJECT_0;
}
