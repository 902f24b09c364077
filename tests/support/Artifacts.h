// Where the end-to-end tests keep what they saw: screenshots under the build tree.
#pragma once

#include <windows.h>

#include <string>

// COMPANION_ARTIFACT_DIR is the build tree's folder, as the Unix side of Wine names it.
inline std::string ArtifactPath(const std::string& name) {
    std::string directory = std::string("Z:") + COMPANION_ARTIFACT_DIR;
    for (char& c : directory)
        if (c == '/')
            c = '\\';
    ::CreateDirectoryA(directory.c_str(), nullptr);
    return directory + "\\" + name;
}
