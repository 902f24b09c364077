// A program for the button road: writes the arguments it received, one a line in brackets,
// to "<its own path>.args", and first the moment its process was made, in 100 ns since 1601,
// to "<its own path>.started", which tells in what order two recorders were started.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Whole or not at all for whoever waits for the file.
bool WriteWhole(const std::string& path, const std::string& text) {
    FILE* file = std::fopen((path + ".part").c_str(), "wb");
    if (!file)
        return false;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return MoveFileExA((path + ".part").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

} // namespace

int main(int argc, char** argv) {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self(path, length < MAX_PATH ? length : 0);
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    char moment[32];
    std::snprintf(moment, sizeof moment, "%llu\n",
                  (static_cast<unsigned long long>(created.dwHighDateTime) << 32) |
                      created.dwLowDateTime);
    if (!WriteWhole(self + ".started", moment))
        return 1;
    std::string arguments = std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i)
        arguments += std::string("[") + argv[i] + "]\n";
    return WriteWhole(self + ".args", arguments) ? 0 : 1;
}
