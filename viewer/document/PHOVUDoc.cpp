// The document: snapshots decoded into the picture, the reference copy kept at each load,
// and the turns, mirror and flip worked on them.
#include "PHOVUDoc.h"

#include "framework/WinApp.h"
#include "viewer/resources/resource.h"
#include "viewer/shell/MainFrame.h"
#include "viewer/shell/PHOVUView.h"
#include "viewer/snapshot/SnapshotDecoder.h"
#include "viewer/snapshot/SnapshotFile.h"

namespace {

const char MESSAGE_INVALID_FILE[] = "Invalidate Image file!";
const char MESSAGE_NO_MEMORY[] = "fail to allocate resource!";

} // namespace

const CRuntimeClass CPHOVUDoc::classCPHOVUDoc = {"CPHOVUDoc", CreateObjectOf<CPHOVUDoc>};

const CRuntimeClass* CPHOVUDoc::GetRuntimeClass() const {
    return &classCPHOVUDoc;
}

CPHOVUDoc::~CPHOVUDoc() = default;

BOOL CPHOVUDoc::OnCmdMsg(UINT id, CCmdUI* pCmdUI) {
    switch (id) {
    case ID_IMAGE_SAVE_AS:
        return Handle(pCmdUI, [this] { OnImageSaveAs(); });
    case ID_IMAGE_SEND_MAIL:
        return Handle(pCmdUI, [this] { OnImageSendMail(); });
    case ID_ROTATE_90:
        return Handle(pCmdUI, [this] { OnRotate90(); });
    case ID_ROTATE_270:
        return Handle(pCmdUI, [this] { OnRotate270(); });
    case ID_ROTATE_180:
        return Handle(pCmdUI, [this] { OnRotate180(); });
    case ID_IMAGE_FLIP:
        return Handle(pCmdUI, [this] { OnImageFlip(); });
    case ID_IMAGE_MIRROR:
        return Handle(pCmdUI, [this] { OnImageMirror(); });
    case ID_ROTATE_CANCEL:
        return Handle(pCmdUI, [this] { OnRotateCancel(); });
    case ID_FILE_SAVE:
        return Handle(pCmdUI, [this] { OnFileSave(); });
    default:
        return CDocument::OnCmdMsg(id, pCmdUI);
    }
}

BOOL CPHOVUDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

BOOL CPHOVUDoc::OnOpenDocument(const char* path) {
    if (!CDocument::OnOpenDocument(path))
        return FALSE;
    LoadImageFile(path);
    return TRUE;
}

uint32_t CPHOVUDoc::GetImagePixel(uint16_t row, uint16_t column) const {
    // Outside the picture there is nothing to read: black.
    if (!m_pImage.HasPixels() || row >= m_pImage.Height() || column >= m_pImage.Width())
        return 0;
    return m_pImage.Data()[static_cast<size_t>(row) * m_nWidth + column];
}

const uint32_t* CPHOVUDoc::GetImageRow(uint16_t row) const {
    if (!m_pImage.HasPixels() || row >= m_pImage.Height())
        return nullptr;
    return m_pImage.Row(row);
}

void CPHOVUDoc::EmptyPicture() {
    m_pImage.Release();
    m_nWidth = 0;
    m_nHeight = 0;
}

bool CPHOVUDoc::LoadSnapshot(const char* path) {
    SnapFile snapshot;
    switch (ReadSnapFile(path, snapshot)) {
    case SnapReadResult::Ok:
        break;
    case SnapReadResult::OutOfMemory:
        AfxMessageBox(MESSAGE_NO_MEMORY, MB_OK);
        EmptyPicture();
        return false;
    case SnapReadResult::OpenFailed:
    case SnapReadResult::Invalid:
    default:
        AfxMessageBox(MESSAGE_INVALID_FILE, MB_OK);
        EmptyPicture();
        return false;
    }
    m_nWidth = snapshot.header.wWidth;
    m_nHeight = snapshot.header.wHeight;
    if (!m_pImage.Allocate(m_nWidth, m_nHeight)) {
        snapshot.payload.reset();
        AfxMessageBox(MESSAGE_NO_MEMORY, MB_OK);
        EmptyPicture();
        return false;
    }
    DecodeSnapshot(snapshot.header, snapshot.payload.get(), m_pImage.Data());
    snapshot.payload.reset();
    return true;
}

bool CPHOVUDoc::LoadLibraryPicture(const char*, ImageFileKind) {
    // BMP, JPEG and TIFF files need the image library; until then they are refused as a
    // file of no known kind is.
    AfxMessageBox(MESSAGE_INVALID_FILE, MB_OK);
    EmptyPicture();
    return false;
}

void CPHOVUDoc::LoadImageFile(const char* path) {
    UpdateAllViews(nullptr, 0, nullptr);
    const ImageFileKind kind = ImageFileKindFromPath(path);
    bool loaded = false;
    switch (kind) {
    case ImageFileKind::Snapshot:
        loaded = LoadSnapshot(path);
        break;
    case ImageFileKind::Jpeg:
    case ImageFileKind::Bmp:
    case ImageFileKind::Tiff:
        loaded = LoadLibraryPicture(path, kind);
        break;
    case ImageFileKind::Unknown:
    default:
        AfxMessageBox(MESSAGE_INVALID_FILE, MB_OK);
        EmptyPicture();
        break;
    }
    if (!loaded)
        return;
    FitFrame();
    RefreshViews();
    KeepReference();
}

void CPHOVUDoc::KeepReference() {
    m_pRefImage.Release();
    if (m_pImage.HasPixels() && !m_pRefImage.CopyFrom(m_pImage)) {
        // Without a reference the turns have nothing to work from; the picture stays.
        AfxMessageBox(MESSAGE_NO_MEMORY, MB_OK);
    }
    m_nRefWidth = m_nWidth;
    m_nRefHeight = m_nHeight;
}

void CPHOVUDoc::RefreshViews() {
    POSITION position = GetFirstViewPosition();
    if (CPHOVUView* view = dynamic_cast<CPHOVUView*>(GetNextView(position)))
        view->DiscardCache();
    UpdateAllViews(nullptr, 0, nullptr);
}

void CPHOVUDoc::FitFrame() {
    if (CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->FitToPicture(m_nWidth, m_nHeight);
}

void CPHOVUDoc::Turn(PictureTurn turn) {
    // The turns are written from the reference copy alone, whatever the picture holds now.
    if (!TurnPicture(m_pRefImage, turn, m_pImage)) {
        AfxMessageBox(MESSAGE_NO_MEMORY, MB_OK);
        EmptyPicture();
    } else {
        m_nWidth = m_pImage.Width();
        m_nHeight = m_pImage.Height();
    }
    FitFrame();
    RefreshViews();
}

void CPHOVUDoc::OnRotate90() {
    Turn(PictureTurn::Rotate90);
}
void CPHOVUDoc::OnRotate180() {
    Turn(PictureTurn::Rotate180);
}
void CPHOVUDoc::OnRotate270() {
    Turn(PictureTurn::Rotate270);
}
void CPHOVUDoc::OnRotateCancel() {
    Turn(PictureTurn::Cancel);
}

void CPHOVUDoc::OnImageMirror() {
    MirrorPicture(m_pImage);
    FitFrame();
    RefreshViews();
}

void CPHOVUDoc::OnImageFlip() {
    FlipPicture(m_pImage);
    FitFrame();
    RefreshViews();
}

void CPHOVUDoc::OnImageSaveAs() {
    // Writing files goes through the image library, which the viewer does not have yet.
}

void CPHOVUDoc::OnImageSendMail() {
    // Mail sends the file Save As writes, so it waits for Save As.
}

void CPHOVUDoc::OnFileSave() {
    // Deliberately nothing: the document's serialization writes nothing, and a plain save
    // must never replace the picture's file by an empty one.
}
