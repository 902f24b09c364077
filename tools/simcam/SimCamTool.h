// The control program's commands, callable in process: register, unregister, plug, unplug,
// press, set, status and log.
#pragma once

#include <cstdio>
#include <string>

// 0 on success; otherwise a message on err and a non-zero code (2 for a usage error).
int RunSimCam(int argc, const char* const* argv, const std::string& filterDllPath, FILE* out,
              FILE* err);
