// Stands in for a program the uninstaller runs midway (the simulated camera's commands): it
// starts the tray program of the installation it lies in, as a user might at that moment, and
// ends once that program runs. Exit code 0 when it ran, 1 when it did not start or end up
// running within ten seconds.
#include <windows.h>

#include <string>

int main() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    std::string directory(path, length);
    directory.resize(directory.find_last_of('\\'));          // ...\Tools
    directory.resize(directory.find_last_of('\\'));          // the installation
    std::string command = "\"" + directory + "\\Dormak.exe\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                          directory.c_str(), &startup, &process))
        return 1;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // Running: its single-instance lock is there.
    for (int tries = 0; tries < 100; ++tries) {
        const HANDLE lock = ::OpenMutexA(SYNCHRONIZE, FALSE, "Local\\Velmora.Dormak.TrayMonitor");
        if (lock) {
            ::CloseHandle(lock);
            return 0;
        }
        ::Sleep(100);
    }
    return 1;
}
