// The document: snapshots and picture files loaded into the picture, the reference
// copy kept at each load, the turns, mirror and flip worked on them, and the picture saved as
// BMP or JPEG and mailed.
#include "PHOVUDoc.h"

#include "framework/DynamicCalls.h"
#include "framework/FileDialog.h"
#include "framework/System.h"
#include "framework/View.h"
#include "framework/WholeFile.h"
#include "framework/WinApp.h"
#include "viewer/document/ImageLibrary.h"
#include "viewer/document/PHOVUDocHost.h"
#include "viewer/document/PHOVUDocSaveAs.h"
#include "viewer/document/SnapshotReadAhead.h"
#include "viewer/resources/resource.h"

#include <shlobj.h>
#include <wincodec.h>

#include <memory>
#include <string>

namespace {

const char MESSAGE_INVALID_FILE[] = "Invalidate Image file!";
const char MESSAGE_NO_MEMORY[] = "fail to allocate resource!";

// The picture's sizes are 16-bit throughout the viewer.
constexpr uint32_t LARGEST_PICTURE_SIDE = 0xFFFF;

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
    // A file that was not read does not become the document's: the caption keeps its name.
    return LoadImageFile(path) ? TRUE : FALSE;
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

bool CPHOVUDoc::LoadSnapshot(const char* path, PixelBuffer& picture) {
    // Start-up may have read and decoded this very file while it built the window.
    SnapshotLoad load = SnapshotLoad::Invalid;
    if (!CSnapshotReadAhead::Take(path, load, picture))
        load = ReadSnapshotPicture(path, picture);
    switch (load) {
    case SnapshotLoad::Loaded:
        return true;
    case SnapshotLoad::NoMemory:
        AfxMessageBox(MESSAGE_NO_MEMORY, MB_OK);
        return false;
    case SnapshotLoad::Invalid:
    default:
        AfxMessageBox(MESSAGE_INVALID_FILE, MB_OK);
        return false;
    }
}

namespace {

// Why a picture file gave no picture, in the user's language.
std::wstring ReasonForDecodeStatus(HRESULT status) {
    if (HRESULT_FACILITY(status) == FACILITY_WIN32)
        return WideFromAnsi(SystemErrorText(HRESULT_CODE(status)).c_str());
    switch (status) {
    case WINCODEC_ERR_COMPONENTNOTFOUND:
        return LoadWideString(IDS_PICTURE_UNKNOWN_FORMAT);
    default:
        return LoadWideString(IDS_PICTURE_DAMAGED);
    }
}

void ReportUnopenedPicture(const char* path, const std::wstring& reason) {
    AfxMessageBox(FormatWideString(AFX_IDP_FAILED_TO_OPEN_DOC, {WideFromAnsi(path), reason}),
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

bool CPHOVUDoc::LoadLibraryPicture(const char* path, PixelBuffer& picture) {
    // Whatever the file is called: its bytes say which decoder reads it.
    const CxImage image(path);
    if (!image.IsValid() && image.GetDecodeStatus() == E_OUTOFMEMORY) {
        AfxMessageBox(MESSAGE_NO_MEMORY, MB_OK);
        return false;
    }
    // A file the library cannot decode would show nothing in place of the picture on screen:
    // the user is told which file it was and why.
    if (!image.IsValid()) {
        ReportUnopenedPicture(path, ReasonForDecodeStatus(image.GetDecodeStatus()));
        return false;
    }
    if (image.GetWidth() == 0 || image.GetHeight() == 0) {
        ReportUnopenedPicture(path, LoadWideString(IDS_PICTURE_DAMAGED));
        return false;
    }
    // Cutting a larger side to 16 bits would show a strip of the picture as if it were all.
    if (image.GetWidth() > LARGEST_PICTURE_SIDE || image.GetHeight() > LARGEST_PICTURE_SIDE) {
        ReportUnopenedPicture(path, LoadWideString(IDS_PICTURE_TOO_LARGE));
        return false;
    }
    const uint16_t width = static_cast<uint16_t>(image.GetWidth());
    const uint16_t height = static_cast<uint16_t>(image.GetHeight());
    if (!picture.Allocate(width, height)) {
        AfxMessageBox(MESSAGE_NO_MEMORY, MB_OK);
        return false;
    }
    for (uint16_t row = 0; row < height; ++row) {
        uint32_t* target = picture.Row(row);
        // The library counts its rows from the bottom of the picture.
        const long libraryRow = static_cast<long>(height) - 1 - row;
        for (uint16_t column = 0; column < width; ++column) {
            const RGBQUAD colour = image.GetPixelColor(column, libraryRow, true);
            target[column] = MakePixel(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
        }
    }
    return true;
}

bool CPHOVUDoc::LoadImageFile(const char* path) {
    UpdateAllViews(nullptr, 0, nullptr);
    // Read aside: a file that cannot be read must not cost the picture on screen, which may be
    // a snapshot whose file is gone. Every name but a snapshot's goes to the image library,
    // ".jpeg", ".tiff" and ".png" as much as ".jpg".
    PixelBuffer picture;
    const bool loaded =
        IsSnapshotPath(path) ? LoadSnapshot(path, picture) : LoadLibraryPicture(path, picture);
    if (!loaded)
        return false;
    m_pImage = std::move(picture);
    m_nWidth = m_pImage.Width();
    m_nHeight = m_pImage.Height();
    FitFrame();
    RefreshViews();
    KeepReference();
    return true;
}

void CPHOVUDoc::KeepReference() {
    // The reference is the picture's own pixels until a command writes the picture, which
    // then takes a copy of its own (PixelBuffer): a loaded picture is held once.
    m_pRefImage.ShareFrom(m_pImage);
    m_nRefWidth = m_nWidth;
    m_nRefHeight = m_nHeight;
}

CPHOVUDocHost* CPHOVUDoc::Host() {
    POSITION position = GetFirstViewPosition();
    return dynamic_cast<CPHOVUDocHost*>(GetNextView(position));
}

void CPHOVUDoc::DiscardViewCache() {
    if (CPHOVUDocHost* host = Host())
        host->DiscardPictureCache();
}

void CPHOVUDoc::RefreshViews() {
    DiscardViewCache();
    UpdateAllViews(nullptr, 0, nullptr);
}

void CPHOVUDoc::FitFrame() {
    if (CPHOVUDocHost* host = Host())
        host->FitFrameToPicture(m_nWidth, m_nHeight);
}

void CPHOVUDoc::Turn(PictureTurn turn) {
    // The turns are written from the reference copy alone, whatever the picture holds now.
    DiscardViewCache();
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

void CPHOVUDoc::Reorder(bool (*reorder)(PixelBuffer&)) {
    DiscardViewCache();
    // The first change after a load needs the picture's own copy of the reference's pixels:
    // without it the picture stays as it was.
    if (!reorder(m_pImage))
        AfxMessageBox(MESSAGE_NO_MEMORY, MB_OK);
    FitFrame();
    RefreshViews();
}

void CPHOVUDoc::OnImageMirror() {
    Reorder(MirrorPicture);
}

void CPHOVUDoc::OnImageFlip() {
    Reorder(FlipPicture);
}

void CPHOVUDoc::OnImageSaveAs() {
    SaveAs();
}

CPHOVUDoc::SaveAsOutcome CPHOVUDoc::SaveAs() {
    SaveAsTarget target;
    if (!ChooseSaveAsTarget(target))
        return SaveAsOutcome::Cancelled;
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    HRESULT encoded;
    {
        CxImage image(m_nWidth, m_nHeight, 24, CXIMAGE_FORMAT_UNKNOWN);
        for (uint16_t row = 0; row < m_nHeight; ++row) {
            // Library rows count from the bottom.
            const uint16_t pictureRow = static_cast<uint16_t>(m_nHeight - 1 - row);
            for (uint16_t column = 0; column < m_nWidth; ++column)
                image.SetPixelColor(column, row, GetImagePixel(pictureRow, column));
        }
        encoded = image.Encode(static_cast<uint32_t>(target.formatCode), bytes, size);
    }
    // The old file stays as it was until the new one is complete, and the picture stays on
    // screen whatever happens: it may exist nowhere else.
    const DWORD error = SUCCEEDED(encoded) ? WriteWholeFile(target.path, bytes.get(), size)
                                           : static_cast<DWORD>(encoded);
    bytes.reset();
    if (error != ERROR_SUCCESS) {
        AfxMessageBox(SaveFailedMessage(target.path, SystemErrorText(error)).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return SaveAsOutcome::Failed;
    }
    OnOpenDocument(target.path.c_str());
    SetPathName(target.path.c_str(), FALSE);
    return SaveAsOutcome::Saved;
}

namespace {

// Where the first Save As of a run opens: the user's Pictures. The viewer runs in the folder
// of whoever started it (the tray program's, the system's), where pictures do not belong.
std::string PicturesFolder() {
    // The shell's library is loaded here, at the first Save As, not at every start.
    const auto folderPath = Shell32().SHGetFolderPathA;
    char pictures[MAX_PATH] = {};
    if (folderPath && SUCCEEDED(folderPath(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr,
                                           SHGFP_TYPE_CURRENT, pictures)))
        return pictures;
    return std::string();
}

// Whether the program was asked to end while a box was up: a close that the moment kept for
// afterwards, or a quit message that the box's loop left for the loop outside.
bool EndRequested() {
    MSG quit;
    return CModalMoment::ClosePending() ||
           ::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

} // namespace

bool CPHOVUDoc::ChooseSaveAsTarget(SaveAsTarget& target) {
    // A name refused below brings the dialog back as the user left it, unless the program
    // was asked to end meanwhile: the command ends then, and the request is carried out.
    CModalMoment moment;
    std::string folder = m_strLastSaveFolder.empty() ? PicturesFolder() : m_strLastSaveFolder;
    std::string name;
    DWORD type = 1;
    for (;;) {
        CFileDialog dialog(FALSE, nullptr, name.empty() ? nullptr : name.c_str(), 0, SAVE_AS_FILTER,
                           AfxGetMainWnd());
        dialog.m_ofn.nFilterIndex = type;
        if (!folder.empty())
            dialog.m_ofn.lpstrInitialDir = folder.c_str();
        if (dialog.DoModal() != IDOK)
            return false;
        const std::string chosen = dialog.GetPathName().Str();
        type = dialog.m_ofn.nFilterIndex;
        const size_t separator = chosen.find_last_of("\\/");
        folder = separator == std::string::npos ? std::string() : chosen.substr(0, separator + 1);
        name = separator == std::string::npos ? chosen : chosen.substr(separator + 1);
        target = SaveAsTargetFor(chosen, static_cast<int>(type));
        // The system would take such a name for its device and report a file that is not there.
        if (IsDeviceName(target.path)) {
            AfxMessageBox(DeviceNameMessage(target.path).c_str(), MB_OK | MB_ICONEXCLAMATION);
            if (EndRequested())
                return false;
            continue;
        }
        // The dialog asks nothing, and the extension rule may point at another file than the
        // one chosen: the user's file is replaced only when the user says so, and only an
        // explicit No goes back to the dialog.
        if (IsExistingFile(target.path)) {
            const int answer =
                AfxMessageBox(ReplaceQuestion(target.path).c_str(), MB_YESNO | MB_ICONEXCLAMATION);
            if (answer == IDYES) {
                m_strLastSaveFolder = folder;
                return true;
            }
            if (answer != IDNO || EndRequested())
                return false;
            continue;
        }
        m_strLastSaveFolder = folder;
        return true;
    }
}

void CPHOVUDoc::OnImageSendMail() {
    // After a failed save the document's file is not the picture: nothing is sent in its
    // place. After a cancelled dialog the document's file as it then stands is sent.
    if (SaveAs() == SaveAsOutcome::Failed)
        return;
    OnFileSendMail();
}

void CPHOVUDoc::OnFileSave() {
    // The serialization writes nothing, so a plain save would leave an empty file where the
    // picture's was: it saves the picture as Save As does instead.
    OnImageSaveAs();
}
