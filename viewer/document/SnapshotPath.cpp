// A snapshot's name: the path's last three characters.
#include "SnapshotPath.h"

#include <cstring>

bool IsSnapshotPath(const char* path) {
    if (!path)
        return false;
    const size_t length = std::strlen(path);
    // With a shorter path, `tail` would point before the string's start.
    if (length < 3)
        return false;
    const char* tail = path + length - 3;
    for (int i = 0; i < 3; ++i) {
        char c = tail[i];
        // Folds ASCII capitals only, whatever the locale: the tail of "SNAP.DAT" compares as
        // "dat".
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != "dat"[i])
            return false;
    }
    return true;
}
