// The controller with the live preview open: what it shows, its Snapshot button, a snapshot
// taken from its stream, and the effect or frame kept for a generic webcam.
#include "DormakDlg.h"

#include "tray/controller/DebugPrint.h"
#include "tray/controller/LivePreviewWindow.h"
#include "tray/controller/WebcamSettings.h"
#include "tray/device/CameraContract.h"
#include "tray/device/CaptureDevice.h"
#include "tray/device/FrameGrab.h"
#include "tray/device/WebcamDevice.h"
#include "tray/effects/SoftwareEffects.h"
#include "tray/effects/SoftwareFrames.h"
#include "tray/ui/TrayTables.h"

#include "framework/WholeFile.h"

namespace {

// A still from the preview waits this long for its frame.
constexpr DWORD PREVIEW_STILL_TIMEOUT_MS = 5000;

// Whether software has this effect or frame code (Normal, which changes nothing, counts).
bool IsSoftwareLook(int code) {
    if (code == 0)
        return false;
    for (const EFFECT_ENTRY& entry : g_effectTable)
        if (entry.nCode == code)
            return FindSoftwareEffect(code) != nullptr || FindSoftwareFrame(code) != nullptr;
    return false;
}

std::string SnapshotPath() {
    char directory[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    return std::string(directory) + "\\" + SNAP_FILE_NAME;
}

} // namespace

int CDormakDlg::WebcamLook() {
    const int code = ReadWebcamSettings().webcamEffect;
    // Normal is no look: the picture goes as the camera sent it.
    return IsSoftwareLook(code) && code != g_effectTable[0].nCode ? code : 0;
}

PictureLook CDormakDlg::WebcamPictureLook() {
    const int code = WebcamLook();
    if (code == 0)
        return PictureLook();
    return [code](std::vector<uint32_t>& pixels, int width, int height) {
        std::vector<uint32_t> source(pixels);
        const EffectPicture in = {source.data(), width, height, width};
        const EffectPicture out = {pixels.data(), width, height, width};
        return ApplySoftwareEffect(code, in, out);
    };
}

void CDormakDlg::ChooseWebcamEffect(int code) {
    if (!IsSoftwareLook(code))
        return;
    if (!WriteWebcamEffect(code))
        DebugPrint(DBG_EVENT, "webcam effect %d: not stored", code);
    DebugPrint(DBG_EVENT, "webcam effect %d", code);
    if (m_pPreview && m_bWebcamConnected == 1)
        m_pPreview->SetLook(WebcamLook());
}

bool CDormakDlg::OffersLivePreview() {
    if (m_bWebcamConnected == 1)
        return true;
    // The Velmora camera's menus stay as they have always been unless the user asks for it.
    return m_bDeviceConnected == 1 && ReadWebcamSettings().livePreview &&
           HasCapturePin(theCaptureDevice.Filter().Get());
}

bool CDormakDlg::DescribePreviewSource(LivePreviewSource& source) {
    if (m_bWebcamConnected == 1) {
        source.filter = theWebcamDevice.Filter();
        const std::vector<std::string> sizes = theWebcamDevice.SnapshotSizes();
        if (!source.filter.IsValid() || sizes.empty())
            return false;
        // The size chosen last for snapshots, else the largest of at most 1280 x 720.
        if (m_nWebcamSizeIndex < 0 || static_cast<size_t>(m_nWebcamSizeIndex) >= sizes.size()) {
            m_nWebcamSizeIndex = 0;
            for (size_t k = 0; k < sizes.size(); ++k) {
                uint32_t width = 0, height = 0;
                if (theWebcamDevice.SnapshotSize(k, width, height) &&
                    uint64_t(width) * height <= 1280u * 720u)
                    m_nWebcamSizeIndex = static_cast<int>(k);
            }
        }
        uint32_t width = 0, height = 0;
        if (!theWebcamDevice.SnapshotSize(static_cast<size_t>(m_nWebcamSizeIndex), width,
                                          height) ||
            !FindSnapshotFormat(source.filter.Get(), width, height, source.format))
            return false;
        source.lookCode = WebcamLook();
        return true;
    }
    if (m_bDeviceConnected != 1)
        return false;
    // The Velmora camera applies its effects itself: its frames are shown as they come.
    source.filter = theCaptureDevice.Filter();
    source.inItsGraph = true;
    source.lookCode = 0;
    return source.filter.IsValid();
}

void CDormakDlg::OpenLivePreview() {
    if (m_pPreview) {
        m_pPreview->BringForward();
        return;
    }
    LivePreviewSource source;
    if (!OffersLivePreview() || !DescribePreviewSource(source))
        return;
    m_pPreview = CLivePreviewWindow::Open(*this, source);
}

void CDormakDlg::OnPreviewSnapshot() {
    int index = 0;
    if (m_bWebcamConnected == 1) {
        index = m_nWebcamSizeIndex;
    } else {
        // The resolution chosen last, else the camera's largest the menu offers.
        index = m_nVelmoraSnapshotIndex;
        if (index < 0) {
            const std::vector<std::string> names = ListResolutions(m_bPresent == 1, m_cameraAnswers);
            index = names.empty() ? 0 : static_cast<int>(names.size()) - 1;
        }
    }
    if (index < 0)
        return;
    OnTrayCommand(static_cast<UINT>(ID_SNAP_RESOLUTION_BASE + index));
}

bool CDormakDlg::TakeWebcamSnapshotFromPreview(uint32_t width, uint32_t height) {
    if (!m_pPreview)
        return false;
    if (m_bPreviewStillPending) {
        DebugPrint(DBG_EVENT, "webcam snapshot: one is being taken");
        return true;
    }
    // The preview shows the size of the snapshot from now on.
    LivePreviewSource source;
    if (!DescribePreviewSource(source))
        return false;
    m_pPreview->ChangeSource(source);
    if (!m_pPreview->WantStill(PREVIEW_STILL_TIMEOUT_MS))
        return false;
    m_bPreviewStillPending = true;
    DebugPrint(DBG_EVENT, "webcam snapshot %ux%u", width, height);
    return true;
}

void CDormakDlg::OnPreviewStill(const GrabbedFrame* frame) {
    if (!m_bPreviewStillPending)
        return;
    m_bPreviewStillPending = false;
    WebcamSnapshotResult result = WebcamSnapshotResult::NoFrame;
    if (frame) {
        SnapFileBytes file;
        result = SnapFileOfFrame(*frame, WebcamPictureLook(), file);
        const std::string path = SnapshotPath();
        if (result == WebcamSnapshotResult::Written &&
            (path.empty() || WriteWholeFile(path, file.pBytes.get(),
                                            static_cast<size_t>(file.nLength)) != ERROR_SUCCESS))
            result = WebcamSnapshotResult::NotWritten;
    }
    // Told as a snapshot's thread tells it, once this window's work is done.
    ::PostMessageA(m_hWnd, WM_WEBCAM_SNAPSHOT_DONE, static_cast<WPARAM>(result), 0);
}

void CDormakDlg::OnPreviewClosed() {
    m_pPreview = nullptr;
    // A still the window was waiting for ends with it, as a cancelled one: the user closed
    // the window (or the program is ending), so nothing is said.
    if (m_bPreviewStillPending) {
        m_bPreviewStillPending = false;
        ::PostMessageA(m_hWnd, WM_WEBCAM_SNAPSHOT_DONE,
                       static_cast<WPARAM>(WebcamSnapshotResult::Cancelled), 0);
    }
}

void CDormakDlg::CheckPreviewCamera() {
    if (!m_pPreview)
        return;
    // No camera in use any more: the preview says so at once. The same camera keeps
    // streaming; another one (or the same one back again) streams anew.
    LivePreviewSource source;
    if (!DescribePreviewSource(source)) {
        m_pPreview->CameraGone();
        return;
    }
    m_pPreview->ChangeSource(source);
}
