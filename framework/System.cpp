// Files, WOW64 and error texts, asked of the system in one place.
#include "System.h"

#include "DynamicCalls.h"

#include <cstdio>
#include <cstring>

bool IsExistingFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

bool AskWhetherRunningOnWow64() {
    // Looked up, not linked: older Windows has no IsWow64Process.
    const auto isWow64Process = Kernel32().IsWow64Process;
    if (!isWow64Process)
        return false;
    BOOL flag = FALSE;
    if (!isWow64Process(::GetCurrentProcess(), &flag))
        return false;
    return flag == 1;
}

} // namespace

bool IsRunningOnWow64() {
    // A process keeps its bitness for life, and every open of the status key asks (the
    // simulated driver's twice for each button poll): the look-up is made once.
    static const bool answer = AskWhetherRunningOnWow64();
    return answer;
}

bool ReadRegistryDword(HKEY key, const char* name, uint32_t& value) {
    DWORD data = 0;
    DWORD type = 0;
    DWORD size = sizeof data;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    value = data;
    return true;
}

LONG CRegistryQueryKey::Query(const char* name, DWORD& type, void* data, DWORD& size) {
    CCriticalSectionLock held(m_lock);
    const DWORD capacity = size;
    if (m_key.IsValid()) {
        const LONG result = QueryOnce(name, type, data, size, capacity);
        // ERROR_MORE_DATA: the value is there, only larger than asked for.
        if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA)
            return result;
        m_key.Reset();
        if (data)
            std::memset(data, 0, capacity);
    }
    if (::RegOpenKeyExA(m_root, m_path, 0, m_rights, m_key.Receive()) != ERROR_SUCCESS) {
        m_key.Reset();
        return ERROR_FILE_NOT_FOUND;
    }
    return QueryOnce(name, type, data, size, capacity);
}

bool CRegistryQueryKey::QueryDword(const char* name, uint32_t& value) {
    DWORD data = 0;
    DWORD type = 0;
    DWORD size = sizeof data;
    if (Query(name, type, &data, size) != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data)
        return false;
    value = data;
    return true;
}

void CRegistryQueryKey::Close() {
    CCriticalSectionLock held(m_lock);
    m_key.Reset();
}

LONG CRegistryQueryKey::QueryOnce(const char* name, DWORD& type, void* data, DWORD& size,
                                  DWORD capacity) {
    type = 0;
    size = capacity;
    return ::RegQueryValueExA(m_key.Get(), name, nullptr, &type, static_cast<BYTE*>(data), &size);
}

CRegistryChangeWatch::~CRegistryChangeWatch() {
    // Waits for a callback that may be running: it touches this object.
    if (m_wait)
        ::UnregisterWaitEx(m_wait, INVALID_HANDLE_VALUE);
}

void CALLBACK CRegistryChangeWatch::Signalled(void* context, BOOLEAN) {
    static_cast<CRegistryChangeWatch*>(context)->m_changed.store(true);
}

bool CRegistryChangeWatch::TakeChange() {
    if (m_armed && !m_changed.exchange(false))
        return false;
    m_armed = Arm();
    return true;
}

bool CRegistryChangeWatch::Arm() {
    if (!m_event.IsValid()) {
        // Auto-reset: the wait thread's wake-up takes the signal.
        m_event.Reset(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
        if (!m_event.IsValid())
            return false;
    }
    if (!m_wait && !::RegisterWaitForSingleObject(&m_wait, m_event.Get(), Signalled, this, INFINITE,
                                                  WT_EXECUTEINWAITTHREAD)) {
        m_wait = nullptr;
        return false;
    }
    const DWORD filter =
        REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
    if (!m_key.IsValid() &&
        ::RegOpenKeyExA(m_root, m_path, 0, m_rights, m_key.Receive()) != ERROR_SUCCESS) {
        m_key.Reset();
        return false;
    }
    if (::RegNotifyChangeKeyValue(m_key.Get(), TRUE, filter, m_event.Get(), TRUE) == ERROR_SUCCESS)
        return true;
    m_key.Reset();
    return false;
}

std::string SystemErrorText(DWORD error) {
    char text[512] = {};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                         0, text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() &&
           (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    if (reason.empty()) {
        char code[32];
        std::snprintf(code, sizeof code, "error %lu", static_cast<unsigned long>(error));
        reason = code;
    }
    return reason;
}
