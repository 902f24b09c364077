// CWebcamSnapshot: one snapshot from a generic webcam, taken on a thread of its own so that the
// tray program keeps answering: a frame in the format of the size asked for, turned into
// snap.dat and written whole, then a message to the window that asked.
#pragma once

#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "tray/device/FrameGrab.h"
#include "tray/device/WebcamDeviceSnapshot.h"
#include "tray/device/WebcamDeviceFormats.h"

#include <dshow.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Something done to a picture in place (an effect or a frame drawn on it): 0x00RRGGBB pixels,
// rows top first, no padding; false when it could not be done.
using PictureLook = std::function<bool(std::vector<uint32_t>& pixels, int width, int height)>;

enum class WebcamSnapshotResult : WPARAM {
    Written,    // snap.dat holds the new picture
    NoFormat,   // the camera lists no format of that size any more
    NoFrame,    // no frame came within the time (or the graph could not be built)
    DeviceLost, // the camera went away meanwhile
    Cancelled,  // ended from outside (the program is ending)
    BadFrame,   // a frame that cannot become a picture
    NotWritten, // the file could not be written
};

// The camera's formats as the snapshot rules see them, in the camera's order.
std::vector<WebcamFormat> DescribeCaptureFormats(const std::vector<CMediaTypeCopy>& types);
WebcamFormat DescribeCaptureFormat(const CMediaTypeCopy& type);

// The format the camera lists for a width x height snapshot (the snapshot submenu's choice for
// that size); false when it lists none.
bool FindSnapshotFormat(IBaseFilter* camera, uint32_t width, uint32_t height,
                        CMediaTypeCopy& format);

// A frame as a snapshot file: as the camera sent it, or, with a look, its picture with the
// look done on it as BGR24. Written when `file` holds it (nothing is written to disk here),
// or BadFrame for a frame that cannot become a picture.
WebcamSnapshotResult SnapFileOfFrame(const GrabbedFrame& frame, const PictureLook& look,
                                     SnapFileBytes& file);

class CWebcamSnapshot {
public:
    CWebcamSnapshot() = default;
    // Cancels a snapshot being taken, without waiting for its thread.
    ~CWebcamSnapshot();
    CWebcamSnapshot(const CWebcamSnapshot&) = delete;
    CWebcamSnapshot& operator=(const CWebcamSnapshot&) = delete;

    // Starts taking a width x height snapshot from `camera` (a filter in no graph, whose
    // objects may be called from any thread, as capture filters are) into `path`; when it is
    // done, `message` is posted to `window` with a WebcamSnapshotResult as its wParam. False
    // when one is being taken already (the command is not queued) or the thread cannot start.
    // With a look, the picture gets it before it is written (SnapFileOfFrame).
    bool Start(const CComRef<IBaseFilter>& camera, uint32_t width, uint32_t height,
               const std::string& path, HWND window, UINT message,
               const PictureLook& look = PictureLook());
    // Whether a snapshot is being taken (its message not yet posted).
    bool IsBusy();
    // Ends a snapshot being taken without its message; true when its thread has ended within
    // `waitMs`. The thread ends by itself soon after, if not within the time.
    bool Cancel(DWORD waitMs);

    GrabLimits m_limits;

private:
    struct Job;
    static unsigned __stdcall Run(void* job);

    UniqueHandle m_thread;
    UniqueHandle m_cancel;
    // True from the start of a snapshot until its thread has said how it went (or has seen
    // its cancel): the thread may still be letting go of COM afterwards.
    std::shared_ptr<std::atomic<bool>> m_pBusy;
    Job* m_pJob = nullptr; // owned by its thread once it has started
};
