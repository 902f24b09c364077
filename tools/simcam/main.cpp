// simcam: installs and drives the simulated camera (see "simcam" without arguments).
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamTool.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The filter DLL lives beside the control program.
std::string FilterDllPath() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length < MAX_PATH ? length : 0);
    const size_t slash = directory.find_last_of("\\/");
    directory = slash == std::string::npos ? std::string(".") : directory.substr(0, slash);
    return directory + "\\" + SIMCAM_FILTER_DLL;
}

} // namespace

int main(int argc, char** argv) {
    return RunSimCam(argc, argv, FilterDllPath(), stdout, stderr);
}
