// The build tree's paths as Windows sees them, whole files, and programs run to their end.
#pragma once

#include <windows.h>

#include <string>

// A path of the build tree as Windows sees it (the build runs on the Unix side of Wine).
std::string WindowsPath(const char* buildPath);
inline std::string WindowsPath(const std::string& buildPath) {
    return WindowsPath(buildPath.c_str());
}
std::string SystemDirectory();
bool Exists(const std::string& path);
// The whole file, empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Runs a program and collects its output; the exit code, or -1 when it did not start.
int RunProgram(const std::string& commandLine, std::string& output, DWORD timeoutMs = 30000);
