// Stands in for a program the uninstaller runs midway (the simulated camera's commands): for
// "unplug", the first of them, it starts the tray program of the installation it lies in, as a
// user might at that moment, and ends once that program holds its lock (its window may come a
// moment later). Exit code 0 when it ran, 1 when it did not start or take its lock within ten
// seconds. Any other command does nothing: a second start would still be on its way while the
// uninstaller stops the first.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "unplug")
        return 0;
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
    // Running: its single-instance lock is there, taken before its window is made.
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
