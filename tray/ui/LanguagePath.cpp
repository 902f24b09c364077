// The language file's path, checked against its buffer.
#include "LanguagePath.h"

#include "TrayTables.h"

#include <cstring>

// Joins directory, backslash and file name once the whole text is known to fit; a failure leaves
// an empty string if there is a buffer.
bool FormatLanguagePath(const char* systemDirectory, char* path, size_t size) {
    if (!path || size == 0)
        return false;
    path[0] = '\0';
    if (!systemDirectory || !*systemDirectory)
        return false;
    const size_t directoryLength = std::strlen(systemDirectory);
    const size_t nameLength = std::strlen(TRAY_LANGUAGE_FILE);
    // The two ones count the backslash and the terminating null.
    if (directoryLength + 1 + nameLength + 1 > size)
        return false;
    std::memcpy(path, systemDirectory, directoryLength);
    path[directoryLength] = '\\';
    std::memcpy(path + directoryLength + 1, TRAY_LANGUAGE_FILE, nameLength + 1);
    return true;
}
