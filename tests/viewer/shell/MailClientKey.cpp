// The prefix's default Simple MAPI client, made one of the tests' own for the life of an object.
#include "viewer/shell/MailClientKey.h"

#include <windows.h>

namespace {

// Writes a key for a mail client with its DLLPath under HKLM, then points the Mail key's default
// value at it; destruction puts back the default read beforehand, or deletes the value, and then
// removes the client's key.
constexpr const char* MAIL_KEY = "Software\\Clients\\Mail";

// A null `name` writes the key's default value. The size passed is one more than the string's,
// since REG_SZ data counts its terminating zero.
bool SetString(HKEY key, const char* name, const std::string& value) {
    return ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

} // namespace

DefaultMailClient::DefaultMailClient(const char* name, const std::string& library)
    : m_strName(name) {
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, MAIL_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          m_hMail.Receive(), nullptr) != ERROR_SUCCESS)
        return;
    char saved[512] = {};
    // One byte less than the buffer, so the last zero stays even if the stored string has no
    // terminator.
    DWORD size = sizeof saved - 1;
    DWORD type = 0;
    m_bHadDefault = ::RegQueryValueExA(m_hMail.Get(), nullptr, nullptr, &type,
                                       reinterpret_cast<BYTE*>(saved), &size) == ERROR_SUCCESS &&
                    type == REG_SZ;
    m_strSavedDefault = saved;
    UniqueRegKey client;
    if (::RegCreateKeyExA(m_hMail.Get(), name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          client.Receive(), nullptr) != ERROR_SUCCESS)
        return;
    const bool pathSet = SetString(client.Get(), "DLLPath", library);
    client.Reset();
    m_bReady = pathSet && SetString(m_hMail.Get(), nullptr, m_strName);
}

DefaultMailClient::~DefaultMailClient() {
    // An invalid handle means the constructor changed nothing.
    if (!m_hMail.IsValid())
        return;
    if (m_bHadDefault)
        SetString(m_hMail.Get(), nullptr, m_strSavedDefault);
    else
        ::RegDeleteValueA(m_hMail.Get(), nullptr);
    ::RegDeleteKeyA(m_hMail.Get(), m_strName.c_str());
}
