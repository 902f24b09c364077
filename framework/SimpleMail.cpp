// Simple MAPI's MAPISendMail, looked up in mapi32.dll at the moment of sending.
#include "SimpleMail.h"

#include "DynamicCalls.h"
#include "Handles.h"
#include "WinApp.h"

namespace {

// Some clients show modeless windows of their own; the owner must not take commands (a second
// Send Mail, a close) until the client has returned.
class DisabledOwner {
public:
    explicit DisabledOwner(HWND owner)
        : m_hWnd(owner && ::IsWindow(owner) && ::IsWindowEnabled(owner) ? owner : nullptr) {
        if (m_hWnd)
            ::EnableWindow(m_hWnd, FALSE);
    }
    ~DisabledOwner() {
        if (m_hWnd) {
            ::EnableWindow(m_hWnd, TRUE);
            ::SetActiveWindow(m_hWnd);
        }
    }
    DisabledOwner(const DisabledOwner&) = delete;
    DisabledOwner& operator=(const DisabledOwner&) = delete;

private:
    HWND m_hWnd;
};

} // namespace

MailOutcome SendFileByMail(HWND parent, const char* path, const char* attachmentName) {
    // Freed on every way out.
    const LoadedLibrary mapi(::LoadLibraryA("MAPI32.DLL"));
    if (!mapi.IsValid())
        return {MailResult::NoMailSystem, 0};
    const Mapi32Calls calls(mapi.Get());
    const auto sendMail = calls.MAPISendMail;
    if (!sendMail)
        return {MailResult::NoMailSystem, 0};

    MapiFileDesc attachment = {};
    // Not placed inside the (empty) text: the client lists it as an attachment.
    attachment.nPosition = static_cast<ULONG>(-1);
    attachment.lpszPathName = const_cast<LPSTR>(path);
    attachment.lpszFileName = const_cast<LPSTR>(attachmentName);
    MapiMessage message = {};
    message.nFileCount = 1;
    message.lpFiles = &attachment;

    ULONG code;
    {
        // The client's dialogs, and the boxes of a client that fails, are modal moments.
        CModalMoment moment;
        DisabledOwner owner(parent);
        code = sendMail(0, reinterpret_cast<ULONG_PTR>(parent), &message,
                        MAPI_DIALOG | MAPI_LOGON_UI, 0);
    }
    if (code == SUCCESS_SUCCESS)
        return {MailResult::Sent, code};
    if (code == MAPI_USER_ABORT)
        return {MailResult::Cancelled, code};
    return {MailResult::Failed, code};
}
