// CDocument: the data a template's views show, its path and title, and its list of views.
#pragma once

#include "CmdTarget.h"
#include "String.h"

#include <vector>

class CView;
class CSingleDocTemplate;

// A place in the document's list of views.
typedef struct ViewPositionTag* POSITION;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;

    virtual BOOL OnNewDocument();
    // Opens the file for reading and reports a file it cannot open (FALSE then).
    virtual BOOL OnOpenDocument(const char* path);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char* path, BOOL addToRecentFiles = TRUE);
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // Mails the document's file as it stands on disk, through the system's mail client with
    // its own dialog; a file that is missing or a client that fails is reported.
    virtual void OnFileSendMail();
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& position) const;
    // Every view but the sender is told; the framework's default makes it repaint.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    // The frames of the views show the document's title.
    void UpdateFrameCounts();

    CSingleDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bAutoDelete = TRUE;

protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;

private:
    std::vector<CView*> m_viewList;
    bool m_bClosing = false;
};
