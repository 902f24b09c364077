// Programs started by the end-to-end tests, each one ended with its test, and waiting for
// what they do.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

// Polls for conditions and ties a child process to the lifetime of a test's object. A successful
// Start leaves the process handle with the object, the queries then ask Windows about that handle,
// and Stop, which the destructor also runs, ends the process and closes it. While the handle is
// null, before Start or after Stop, Running, WaitForExit and ExitCode answer false.
inline bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& done) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. The condition is asked first, so a timeout of 0 still checks it once.
        if (::GetTickCount() - start >= timeoutMs)
            return false;
        ::Sleep(50);
    }
    return true;
}

// A started program that never outlives its test.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { Stop(); }

    bool Start(const std::string& commandLine, const std::string& directory = std::string()) {
        std::string line = commandLine;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                              directory.empty() ? nullptr : directory.c_str(), &startup, &process))
            return false;
        ::CloseHandle(process.hThread);
        m_hProcess = process.hProcess;
        m_nId = process.dwProcessId;
        return true;
    }
    bool Running() const {
        return m_hProcess && ::WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT;
    }
    bool WaitForExit(DWORD timeoutMs) const {
        return m_hProcess && ::WaitForSingleObject(m_hProcess, timeoutMs) == WAIT_OBJECT_0;
    }
    void Stop() {
        if (!m_hProcess)
            return;
        // A program that has already ended keeps its own exit code and only has its handle closed.
        // TerminateProcess returns before the process is gone, hence the bounded wait.
        if (Running()) {
            ::TerminateProcess(m_hProcess, 99);
            ::WaitForSingleObject(m_hProcess, 5000);
        }
        ::CloseHandle(m_hProcess);
        m_hProcess = nullptr;
    }
    DWORD Id() const { return m_nId; }
    // The exit code once the program has ended.
    bool ExitCode(DWORD& code) const {
        return m_hProcess && !Running() && ::GetExitCodeProcess(m_hProcess, &code);
    }

    // User and kernel time so far, in milliseconds.
    double CpuMilliseconds() const {
        FILETIME created, ended, kernel, user;
        if (!::GetProcessTimes(m_hProcess, &created, &ended, &kernel, &user))
            return -1;
        // FILETIME counts units of 100 ns, 10000 to the millisecond: 156250 units are 15.625 ms.
        const auto ms = [](const FILETIME& t) {
            return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
        };
        return ms(kernel) + ms(user);
    }

private:
    HANDLE m_hProcess = nullptr;
    DWORD m_nId = 0;
};
