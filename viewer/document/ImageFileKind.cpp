// Loader choice by the path's last three characters.
#include "ImageFileKind.h"

#include <cstring>

namespace {

// The caller makes sure length is at least 3, since the tail starts three characters before the
// end. ending must be lower case, because only the path's letters are folded.
bool EndsWithNoCase(const char* path, size_t length, const char* ending) {
    const char* tail = path + length - 3;
    for (int i = 0; i < 3; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i])
            return false;
    }
    return true;
}

} // namespace

ImageFileKind ImageFileKindFromPath(const char* path) {
    if (!path)
        return ImageFileKind::Unknown;
    const size_t length = std::strlen(path);
    if (length < 3)
        return ImageFileKind::Unknown;
    struct Ending {
        const char* letters;
        ImageFileKind kind;
    };
    // No dot is asked for: both "photo.JPG" and "myjpg" give Jpeg, while "photo.jpeg" ends in
    // "peg" and "scan.tiff" in "iff", so both are Unknown.
    static const Ending endings[] = {{"dat", ImageFileKind::Snapshot},
                                     {"jpg", ImageFileKind::Jpeg},
                                     {"bmp", ImageFileKind::Bmp},
                                     {"tif", ImageFileKind::Tiff}};
    for (const Ending& ending : endings)
        if (EndsWithNoCase(path, length, ending.letters))
            return ending.kind;
    return ImageFileKind::Unknown;
}

int ImageFormatCode(ImageFileKind kind) {
    switch (kind) {
    case ImageFileKind::Bmp:
        return 1;
    case ImageFileKind::Jpeg:
        return 3;
    case ImageFileKind::Tiff:
        return 6;
    // Snapshot and Unknown end here; ContainerFor has no container for 0, so CxImage decodes
    // nothing for it.
    default:
        return 0;
    }
}
