// Questions to the system that several programs ask: files, the process's bitness, error texts.
#pragma once

#include "framework/Handles.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

// True for a file that is there, false for a folder or nothing.
bool IsExistingFile(const std::string& path);

// True for a 32-bit process on 64-bit Windows, whose registry view of HKLM\SOFTWARE is not the
// one 64-bit programs and drivers use.
bool IsRunningOnWow64();

// A registry value of type REG_DWORD and exactly four bytes; false for anything else.
bool ReadRegistryDword(HKEY key, const char* name, uint32_t& value);

// A registry key kept open for queries by a program that reads it again and again (once a
// second, say): an open and a close are two registry requests more than the query itself,
// each a server round trip under Wine. A handle to a key that was deleted fails every query,
// even once the key is made again, and a key missing at first has no handle to keep: so a
// failed query closes the handle, opens the key anew and asks once more. Any thread may ask.
class CRegistryQueryKey {
public:
    CRegistryQueryKey(HKEY root, const char* path, REGSAM rights)
        : m_root(root), m_path(path), m_rights(rights) {}
    CRegistryQueryKey(const CRegistryQueryKey&) = delete;
    CRegistryQueryKey& operator=(const CRegistryQueryKey&) = delete;

    // RegQueryValueExA's result on the key (ERROR_FILE_NOT_FOUND when the key cannot be
    // opened); type, data and size as for it, the buffer cleared again before the second try.
    LONG Query(const char* name, DWORD& type, void* data, DWORD& size);
    // A REG_DWORD of exactly four bytes; false for anything else, as ReadRegistryDword.
    bool QueryDword(const char* name, uint32_t& value);
    // Gives the handle back (a DLL unloaded while its process lives on); the next query opens
    // the key again.
    void Close();

private:
    LONG QueryOnce(const char* name, DWORD& type, void* data, DWORD& size, DWORD capacity);

    const HKEY m_root;
    const char* const m_path;
    const REGSAM m_rights;
    CCriticalSection m_lock;
    UniqueRegKey m_key;
};

// Tells a program that reads a registry key once a second whether the key may have changed
// since it last asked, without a request to the system while nothing changes. A change notice
// armed on a tree that holds the key (values set or deleted, keys made or deleted anywhere in
// it) raises a flag from the system's wait thread. The tree is watched, not the key alone: a
// key's own notice is not raised when the key is deleted (so under Wine 8), and a notice on a
// deleted key never comes again. The notice is armed again before a "yes" is given, so a
// change after that answer is told at the next question; the caller reads the key after each
// "yes", so it reads it after any change it was not told of. A tree that cannot be watched
// answers "yes" every time and is tried again at each question. One thread asks; the notice
// is armed from it, so that thread must live as long as the watch.
class CRegistryChangeWatch {
public:
    // path: the tree watched, one that is never deleted; rights: KEY_NOTIFY, and the view.
    CRegistryChangeWatch(HKEY root, const char* path, REGSAM rights)
        : m_root(root), m_path(path), m_rights(rights) {}
    ~CRegistryChangeWatch();
    CRegistryChangeWatch(const CRegistryChangeWatch&) = delete;
    CRegistryChangeWatch& operator=(const CRegistryChangeWatch&) = delete;

    // True on the first question, after a change, and whenever the key is not watched.
    bool TakeChange();
    // Whether a notice is armed on the tree now.
    bool Watching() const { return m_armed; }

private:
    static void CALLBACK Signalled(void* context, BOOLEAN timedOut);
    bool Arm();

    const HKEY m_root;
    const char* const m_path;
    const REGSAM m_rights;
    UniqueRegKey m_key;
    UniqueHandle m_event;
    HANDLE m_wait = nullptr;
    bool m_armed = false;
    std::atomic<bool> m_changed{false};
};

// The system's text for an error code or status, without its line end.
std::string SystemErrorText(DWORD error);
