// The path of the tray menu's language file in the system directory.
#pragma once

#include <cstddef>

constexpr size_t LANGUAGE_PATH_BUFFER = 260;

// "<system directory>\KVID96.ini" into path (size bytes). False, with an empty path, when the
// directory is empty or the path would not fit: the menu then shows empty texts, as for a
// missing file, rather than reading some other file or writing past the buffer.
bool FormatLanguagePath(const char* systemDirectory, char* path, size_t size);
