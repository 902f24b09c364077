// A new file beside the target, flushed, then renamed over it.
#include "WholeFile.h"

#include "Handles.h"

#include <cstdio>

namespace {

std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : path.substr(0, separator);
}

// A file of our own in the target's folder, so that the rename never crosses a volume.
DWORD CreateTemporaryBeside(const std::string& path, std::string& temporary, UniqueHandle& file) {
    const std::string folder = FolderOf(path);
    const DWORD seed = ::GetCurrentProcessId() * 7919u + ::GetTickCount();
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "\\~PHV%08lX.tmp",
                      static_cast<unsigned long>(seed + attempt));
        temporary = folder + name;
        file.Reset(::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Valid())
            return ERROR_SUCCESS;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return error;
    }
    return ERROR_FILE_EXISTS;
}

DWORD WriteAll(HANDLE file, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, bytes, chunk, &written, nullptr))
            return ::GetLastError();
        // A write that takes less than it was given has run out of room.
        if (written == 0)
            return ERROR_DISK_FULL;
        bytes += written;
        size -= written;
    }
    return ::FlushFileBuffers(file) ? ERROR_SUCCESS : ::GetLastError();
}

} // namespace

DWORD WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size) {
    // Windows refuses to put a file in the place of a read-only one; Wine's rename does it
    // and drops the attribute. Refused here for both, before anything is written.
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (replacing && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    if (replacing && (attributes & FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;
    std::string temporary;
    UniqueHandle file;
    DWORD error = CreateTemporaryBeside(path, temporary, file);
    if (error != ERROR_SUCCESS)
        return error;
    error = WriteAll(file.Get(), bytes, size);
    // Closed before the rename: an open file cannot take the target's place.
    file.Reset();
    if (error == ERROR_SUCCESS &&
        !::MoveFileExA(temporary.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != ERROR_SUCCESS) {
        ::DeleteFileA(temporary.c_str());
        return error;
    }
    // The replaced file's own attributes (hidden, archive...) stay with the name, as the
    // system's own replacement keeps them.
    if (replacing)
        ::SetFileAttributesA(path.c_str(), attributes);
    return ERROR_SUCCESS;
}
