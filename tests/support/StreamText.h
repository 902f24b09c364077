// The whole text a test's program wrote into a temporary stream.
#pragma once

#include <cstdio>
#include <string>

inline std::string ReadWholeStream(FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return text;
}
