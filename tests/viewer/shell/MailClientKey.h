// The prefix's default Simple MAPI client, made one of the tests' own for the life of an object.
#pragma once

#include "framework/Handles.h"

#include <string>

// Registers `name` with the library `library` under HKLM\Software\Clients\Mail and makes it the
// default client; the earlier default comes back and the client's key goes with the object.
class DefaultMailClient {
public:
    DefaultMailClient(const char* name, const std::string& library);
    ~DefaultMailClient();
    DefaultMailClient(const DefaultMailClient&) = delete;
    DefaultMailClient& operator=(const DefaultMailClient&) = delete;

    bool Ready() const { return m_bReady; }

private:
    std::string m_strName;
    UniqueRegKey m_hMail;
    bool m_bHadDefault = false;
    std::string m_strSavedDefault;
    bool m_bReady = false;
};
