// Status arithmetic, QuickLaunch data and the key's rights, free of the platform.
#include "StatusRegisterRules.h"

#include <cstring>

bool ParseQuickLaunchData(const char* data, size_t length, std::string& text) {
    text.clear();
    if (!data)
        return length == 0;
    const void* terminator = std::memchr(data, '\0', length);
    if (terminator)
        length = static_cast<size_t>(static_cast<const char*>(terminator) - data);
    if (length > QUICK_LAUNCH_MAX_CHARS)
        return false;
    text.assign(data, length);
    return true;
}

uint32_t StatusKeyAccess(StatusKeyUse use, bool runningOnWow64) {
    const uint32_t rights = use == StatusKeyUse::Query ? REGISTRY_QUERY_VALUE : REGISTRY_NOTIFY;
    return rights | StatusKeyView(runningOnWow64);
}
