// CSingleDocTemplate: makes the one document, its frame and the frame's view from their
// class records, and reuses them for every file opened later.
#pragma once

#include "CmdTarget.h"
#include "DocTemplateString.h"
#include "String.h"

class CDocument;
class CFrameWnd;
class CSingleDocTemplate;
class CView;

// What a frame needs to make its view.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CSingleDocTemplate* m_pNewDocTemplate = nullptr;
};

class CSingleDocTemplate : public CCmdTarget {
public:
    CSingleDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    BOOL GetDocString(CString& text, DocStringIndex index) const;
    // A null path makes a new (empty) document; otherwise the file is opened into the
    // document. Null when that fails.
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);
    void RemoveDocument(CDocument* document);
    CDocument* GetOnlyDocument() const { return m_pOnlyDoc; }
    UINT GetResourceId() const { return m_nIDResource; }

private:
    CDocument* CreateNewDocument();
    CFrameWnd* CreateNewFrame(CDocument* document);
    void SetDefaultTitle(CDocument* document);

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    CDocument* m_pOnlyDoc = nullptr;
};
