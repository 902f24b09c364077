// The single-document template: one document, one frame, one view.
#include "DocTemplate.h"

#include "Document.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "View.h"
#include "WinApp.h"

// Makes a document, its frame and its view from class records and holds the single document for
// reuse. OpenDocumentFile takes the held document or creates one, finds its frame through its
// first view or creates one, then empties or loads the document and has the frame update. Template
// and document point at each other, and whichever is destroyed first clears the other's pointer.
CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                                       const CRuntimeClass* frameClass,
                                       const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(documentClass), m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {
    m_strDocStrings.LoadString(resourceId);
}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc) {
        CDocument* document = m_pOnlyDoc;
        // Both links are cut before the delete, so the document's destructor does not call
        // RemoveDocument on a template that is itself being destroyed.
        m_pOnlyDoc = nullptr;
        document->m_pDocTemplate = nullptr;
        delete document;
    }
}

BOOL CSingleDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
    text = DocStringField(m_strDocStrings.Str(), index).c_str();
    return !text.IsEmpty();
}

void CSingleDocTemplate::RemoveDocument(CDocument* document) {
    if (m_pOnlyDoc == document)
        m_pOnlyDoc = nullptr;
    document->m_pDocTemplate = nullptr;
}

CDocument* CSingleDocTemplate::CreateNewDocument() {
    CDocument* document = dynamic_cast<CDocument*>(m_pDocClass->CreateObject());
    if (!document)
        return nullptr;
    document->m_pDocTemplate = this;
    m_pOnlyDoc = document;
    return document;
}

CFrameWnd* CSingleDocTemplate::CreateNewFrame(CDocument* document) {
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = document;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    // The uncast pointer is kept because a failed cast gives null, and the object of the wrong
    // class must still be deleted.
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // The frame makes its view inside this call, from the context handed through window creation,
    // so the context only has to live until LoadFrame returns.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // A frame whose window was never made cannot delete itself.
        if (!CWnd::LastCreationReachedWindow())
            delete frame;
        return nullptr;
    }
    return frame;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* document) {
    CString title;
    if (!GetDocString(title, DocStringIndex::docName) || title.IsEmpty())
        if (!title.LoadString(AFX_IDS_UNTITLED))
            title = "Untitled";
    document->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
    CDocument* document = m_pOnlyDoc;
    bool createdDocument = false;
    if (!document) {
        document = CreateNewDocument();
        if (!document) {
            AfxMessageBox("fail to allocate resource!", MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        createdDocument = true;
    }

    CFrameWnd* frame = nullptr;
    // A new document has no views: the position is null, GetNextView returns null, and a frame is
    // created below.
    POSITION position = document->GetFirstViewPosition();
    if (CView* view = document->GetNextView(position))
        frame = dynamic_cast<CFrameWnd*>(view->GetParentFrame());
    bool createdFrame = false;
    if (!frame) {
        frame = CreateNewFrame(document);
        if (!frame) {
            // The frame's view may already have taken the document down with it.
            if (createdDocument && m_pOnlyDoc == document) {
                // The pointers still being equal shows that the document is alive, since its
                // destructor makes the template forget it through RemoveDocument.
                m_pOnlyDoc = nullptr;
                document->m_pDocTemplate = nullptr;
                delete document;
            }
            return nullptr;
        }
        createdFrame = true;
    }

    if (!path) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            if (createdFrame)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        if (!document->OnOpenDocument(path)) {
            if (createdFrame)
                frame->DestroyWindow();
            return nullptr;
        }
        // This also sets the title from the file name, so only the branch for a new document needs
        // SetDefaultTitle.
        document->SetPathName(path);
    }

    // The main window must be known before InitialUpdateFrame, because ActivateFrame uses the
    // start-up show command for the main window alone.
    CWinApp* app = AfxGetApp();
    if (createdFrame && app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    frame->InitialUpdateFrame(document, makeVisible);
    return document;
}
