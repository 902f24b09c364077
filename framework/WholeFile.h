// Files written whole or not at all.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to a new file beside `path` and only then puts it in the place of `path`
// (replacing a file there in one step), so that `path` holds either what it held before or all
// of the new bytes, and nothing is left behind on failure. A file replaced keeps its
// attributes; a read-only one is not replaced (ERROR_ACCESS_DENIED, as Windows refuses it).
// ERROR_SUCCESS or the system's error.
DWORD WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size);
