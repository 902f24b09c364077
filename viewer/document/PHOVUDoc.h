// CPHOVUDoc: the viewer's one document; the picture, its reference copy, loading and the
// picture commands.
#pragma once

#include "framework/Document.h"
#include "viewer/document/PHOVUDocSaveAs.h"
#include "viewer/document/PictureTransforms.h"
#include "viewer/document/PixelBuffer.h"
#include "viewer/document/SnapshotPath.h"

#include <cstdint>
#include <string>

class CPHOVUDocHost;

class CPHOVUDoc : public CDocument {
public:
    CPHOVUDoc() = default;
    ~CPHOVUDoc() override;

    static const CRuntimeClass classCPHOVUDoc;
    const CRuntimeClass* GetRuntimeClass() const override;
    BOOL OnCmdMsg(UINT id, CCmdUI* pCmdUI) override;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* path) override;

    uint16_t GetImageWidth() const { return m_nWidth; }
    uint16_t GetImageHeight() const { return m_nHeight; }
    uint32_t GetImagePixel(uint16_t row, uint16_t column) const;
    // The picture's row, for copying a whole row at once; null without a picture.
    const uint32_t* GetImageRow(uint16_t row) const;
    // The picture itself, for a view that shares its pixels instead of copying them.
    const PixelBuffer& GetImage() const { return m_pImage; }

    // False when the load stopped with a message; the picture is then as it was.
    bool LoadImageFile(const char* path);
    void KeepReference();
    void RefreshViews();

    void OnRotate90();
    void OnRotate180();
    void OnRotate270();
    void OnRotateCancel();
    void OnImageMirror();
    void OnImageFlip();
    void OnImageSaveAs();
    void OnImageSendMail();
    void OnFileSave();

    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;
    PixelBuffer m_pImage;
    uint16_t m_nRefWidth = 0;
    uint16_t m_nRefHeight = 0;
    PixelBuffer m_pRefImage;

protected:
    // Loaders, into `picture`; false when the load stopped with a message.
    bool LoadSnapshot(const char* path, PixelBuffer& picture);
    // Any file the image library decodes, by its content.
    virtual bool LoadLibraryPicture(const char* path, PixelBuffer& picture);

private:
    enum class SaveAsOutcome { Saved, Cancelled, Failed };
    SaveAsOutcome SaveAs();
    // The dialog until a name is chosen that may be written; false when it is cancelled.
    bool ChooseSaveAsTarget(SaveAsTarget& target);
    // The folder of this run's last Save As; empty before the first.
    std::string m_strLastSaveFolder;
    void Turn(PictureTurn turn);
    // Mirror or flip in place; a message when the picture cannot get pixels of its own.
    void Reorder(bool (*reorder)(PixelBuffer&));
    // The document's first view, when it answers what the document asks of it.
    CPHOVUDocHost* Host();
    // The view lets go of the pixels it shares before a command writes new ones, so that the
    // old picture is not held beside the new one and the reference copy.
    void DiscardViewCache();
    // The main frame takes the picture's size (when there is a main frame).
    void FitFrame();
    void EmptyPicture();
};
