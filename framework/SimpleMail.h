// Mail through the system's Simple MAPI client, whose library is loaded only while a mail is
// being handed over (most machines have no mail client, and the program must start anyway).
#pragma once

#include <windows.h>

enum class MailResult {
    Sent,         // the client took the mail (or the user sent it from its dialog)
    Cancelled,    // the user closed the client's dialog without sending
    NoMailSystem, // no Simple MAPI library or no MAPISendMail in it
    Failed,       // the client refused; `code` says why
};

struct MailOutcome {
    MailResult result;
    ULONG code; // the client's MAPI code; 0 unless the client was reached
};

// Hands one file to the mail client as the attachment of a new mail, showing the client's own
// dialog (and its log-on dialog when it needs one) owned by `parent`.
MailOutcome SendFileByMail(HWND parent, const char* path, const char* attachmentName);
