// Documents: opening, titles, and their views.
#include "Document.h"

#include "DocTemplate.h"
#include "DocTemplateString.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "Handles.h"
#include "SimpleMail.h"
#include "System.h"
#include "View.h"
#include "WinApp.h"

#include <algorithm>

CDocument::~CDocument() {
    // Views outliving their document must not reach back into it.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

// The path is emptied but the title is left as it was; a title changes through SetTitle or
// SetPathName.
BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The file is opened only to prove that it can be read: nothing is loaded from it here, so a class
// with contents of its own has to read them in its override.
BOOL CDocument::OnOpenDocument(const char* path) {
    UniqueHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) {
        // Read at once, before the calls that build the message can overwrite the thread's last
        // error.
        const DWORD error = ::GetLastError();
        // The file's name, and the system's word for why, in the user's language.
        AfxMessageBox(
            FormatWideString(AFX_IDP_FAILED_TO_OPEN_DOC,
                             {WideFromAnsi(path), WideFromAnsi(SystemErrorText(error).c_str())}),
            MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Reached only once the file has opened, so a failed open leaves the old contents and modified
    // flag untouched.
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying a frame can lead back here through RemoveView; the flag turns that nested call
    // into nothing.
    if (m_bClosing)
        return;
    m_bClosing = true;
    // Destroying the last view's frame deletes the document (auto-delete).
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // The front view is fetched afresh each time because the list shrinks underneath. Each pass
    // has to take a view off it, through the frame's destruction or RemoveView, or the loop would
    // not end.
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        CFrameWnd* frame = dynamic_cast<CFrameWnd*>(view->GetParentFrame());
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        else
            RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // With auto-delete the object is gone when this returns, so callers must not touch it
    // afterwards. Without it the flag is cleared and the document can be used and closed again.
    if (m_bAutoDelete)
        delete this;
    else
        m_bClosing = false;
}

void CDocument::SetTitle(const char* title) {
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::SetPathName(const char* path, BOOL) {
    char fullPath[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameA(path, MAX_PATH, fullPath, nullptr);
    // GetFullPathNameA gives 0 on failure and the size it needs when the buffer is too small. In
    // both cases the path is kept as it was passed in.
    m_strPathName = (length > 0 && length < MAX_PATH) ? fullPath : path;
    SetTitle(FileTitleOfPath(m_strPathName.Str()).c_str());
}

void CDocument::AddView(CView* view) {
    // Adding a view twice keeps one entry, so UpdateAllViews tells it once.
    if (std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end())
        m_viewList.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    m_viewList.erase(std::remove(m_viewList.begin(), m_viewList.end(), view), m_viewList.end());
    view->m_pDocument = nullptr;
    // Losing the last view closes an auto-delete document, which deletes it: after RemoveView the
    // document may no longer exist. While closing, OnCloseDocument does the deleting itself.
    if (m_viewList.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

POSITION CDocument::GetFirstViewPosition() const {
    // Positions count from 1 so that the end of the list is null.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& position) const {
    const uintptr_t index = reinterpret_cast<uintptr_t>(position);
    // With two views, position 1 returns entry 0 and moves on to 2; position 2 returns entry 1 and
    // becomes null. A position past the end, as after views were removed, gives null.
    if (index == 0 || index > m_viewList.size()) {
        position = nullptr;
        return nullptr;
    }
    position = index < m_viewList.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return m_viewList[index - 1];
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    // A copy is walked, so that an OnUpdate which adds or removes views does not invalidate the
    // iteration.
    const std::vector<CView*> views = m_viewList;
    for (CView* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
}

void CDocument::UpdateFrameCounts() {
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(view->GetParentFrame()))
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::OnFileSendMail() {
    const std::string path = m_strPathName.Str();
    // Nothing is saved to a temporary file first: without the file there is nothing to send.
    if (path.empty() || !IsExistingFile(path)) {
        AfxMessageBox(AFX_IDP_FAILED_MAPI_SEND, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CWnd* main = AfxGetMainWnd();
    const std::string name = FileTitleOfPath(path);
    const MailOutcome outcome =
        SendFileByMail(main ? main->m_hWnd : nullptr, path.c_str(), name.c_str());
    switch (outcome.result) {
    case MailResult::NoMailSystem:
        AfxMessageBox(AFX_IDP_FAILED_MAPI_LOAD, MB_OK | MB_ICONEXCLAMATION);
        break;
    case MailResult::Failed:
        AfxMessageBox(AFX_IDP_FAILED_MAPI_SEND, MB_OK | MB_ICONEXCLAMATION);
        break;
    // Cancelling was the user's own choice, so it is as silent as success.
    case MailResult::Sent:
    case MailResult::Cancelled:
        break;
    }
}

BOOL CDocument::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    if (id == ID_FILE_SEND_MAIL)
        return Handle(pCmdUI, [this] { OnFileSendMail(); });
    return CCmdTarget::OnCmdMsg(id, pCmdUI);
}
