// Where the Windows tests keep what they saw: screenshots under the build tree.
#pragma once

#include "support/WindowsFiles.h"

#include <windows.h>

#include <string>

// COMPANION_ARTIFACT_DIR is the build tree's folder, as the Unix side of Wine names it. A run
// of the test command gives each entry a folder of its own there, named after the entry
// (COMPANION_TEST_NAME), so that entries running at once never write the same file.
inline std::string ArtifactDirectory() {
    std::string directory = WindowsPath(COMPANION_ARTIFACT_DIR);
    ::CreateDirectoryA(directory.c_str(), nullptr);
    char entry[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableA("COMPANION_TEST_NAME", entry, sizeof entry);
    if (length > 0 && length < sizeof entry) {
        directory += std::string("\\") + entry;
        ::CreateDirectoryA(directory.c_str(), nullptr);
    }
    return directory;
}

inline std::string ArtifactPath(const std::string& name) {
    return ArtifactDirectory() + "\\" + name;
}
