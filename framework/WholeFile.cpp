// A new file beside the target, flushed, then renamed over it.
#include "WholeFile.h"

#include "Handles.h"
#include "String.h"

#include <cstdio>
#include <cwchar>

namespace {

// The long form of a path ("\\?\C:\..."), which the system takes beyond MAX_PATH: the
// temporary file's name may be longer than the target's, whose path may just fit.
std::wstring LongForm(const std::string& path) {
    const std::wstring wide = WideFromAnsi(path.c_str());
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed)
        return wide;
    full.resize(length);
    if (full.compare(0, 4, L"\\\\?\\") == 0)
        return full;
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Our own temporary name, exactly as it is written: "~PHV", eight upper-case hexadecimal
// digits, ".tmp".
bool IsOurTemporaryName(const wchar_t* name) {
    if (std::wcslen(name) != 16 || std::wcsncmp(name, L"~PHV", 4) != 0 ||
        std::wcscmp(name + 12, L".tmp") != 0)
        return false;
    for (int i = 4; i < 12; ++i)
        if (!((name[i] >= L'0' && name[i] <= L'9') || (name[i] >= L'A' && name[i] <= L'F')))
            return false;
    return true;
}

// A save that was ended halfway (the program killed, the machine off) leaves its temporary
// file. One of ours that nobody has open and that has not changed for a while is such a
// leftover: a save under way holds its file open without sharing, and writes it at once.
void RemoveLeftTemporaries(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const UniqueFindHandle search(::FindFirstFileW((folder + L"\\~PHV*.tmp").c_str(), &found));
    if (!search.IsValid())
        return;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const ULONGLONG nowTicks =
        (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr ULONGLONG TEN_MINUTES = 10ull * 60 * 10000000;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !IsOurTemporaryName(found.cFileName))
            continue;
        const ULONGLONG written =
            (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
            found.ftLastWriteTime.dwLowDateTime;
        if (written + TEN_MINUTES > nowTicks)
            continue;
        ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (::FindNextFileW(search.Get(), &found));
}

// A file of our own in the target's folder, so that the rename never crosses a volume.
DWORD CreateTemporaryBeside(const std::string& path, std::wstring& temporary, UniqueHandle& file) {
    const std::wstring target = LongForm(path);
    const std::wstring folder = target.substr(0, target.find_last_of(L"\\/"));
    RemoveLeftTemporaries(folder);
    const DWORD seed = ::GetCurrentProcessId() * 7919u + ::GetTickCount();
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[32];
        std::swprintf(name, 32, L"\\~PHV%08lX.tmp", static_cast<unsigned long>(seed + attempt));
        temporary = folder + name;
        file.Reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.IsValid())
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
    std::wstring temporary;
    UniqueHandle file;
    DWORD error = CreateTemporaryBeside(path, temporary, file);
    if (error != ERROR_SUCCESS)
        return error;
    error = WriteAll(file.Get(), bytes, size);
    // Closed before the rename: an open file cannot take the target's place.
    file.Reset();
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(temporary.c_str(), LongForm(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != ERROR_SUCCESS) {
        ::DeleteFileW(temporary.c_str());
        return error;
    }
    // The replaced file's own attributes (hidden, archive...) stay with the name, as the
    // system's own replacement keeps them.
    if (replacing)
        ::SetFileAttributesA(path.c_str(), attributes);
    return ERROR_SUCCESS;
}
