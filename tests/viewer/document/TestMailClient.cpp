// A Simple MAPI client for the tests: it writes down every mail handed to it and answers with
// the code the test asks for. Registered as the prefix's mail client only while a test runs.
#include <windows.h>

#include <mapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The test names the log file and the answer through the environment of its own process,
// which is the process this library is loaded into.
bool Setting(const char* name, char* value, DWORD capacity) {
    const DWORD length = ::GetEnvironmentVariableA(name, value, capacity);
    return length > 0 && length < capacity;
}

} // namespace

extern "C" ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message,
                                     FLAGS flags, ULONG reserved) {
    char logPath[MAX_PATH] = {};
    if (Setting("COMPANION_TEST_MAIL_LOG", logPath, sizeof logPath)) {
        if (FILE* log = std::fopen(logPath, "ab")) {
            std::fprintf(log, "session %lu\nwindow %lu\nflags %lu\nreserved %lu\n",
                         static_cast<unsigned long>(session), static_cast<unsigned long>(uiParam),
                         static_cast<unsigned long>(flags), static_cast<unsigned long>(reserved));
            const ULONG files = message ? message->nFileCount : 0;
            std::fprintf(log, "files %lu\n", static_cast<unsigned long>(files));
            for (ULONG i = 0; i < files && message->lpFiles; ++i) {
                const MapiFileDesc& file = message->lpFiles[i];
                std::fprintf(log, "path %s\nname %s\nposition %ld\n",
                             file.lpszPathName ? file.lpszPathName : "(none)",
                             file.lpszFileName ? file.lpszFileName : "(none)",
                             static_cast<long>(file.nPosition));
            }
            std::fprintf(log, "end\n");
            std::fclose(log);
        }
    }
    char answer[32] = {};
    if (Setting("COMPANION_TEST_MAIL_RESULT", answer, sizeof answer))
        return std::strtoul(answer, nullptr, 10);
    return SUCCESS_SUCCESS;
}
