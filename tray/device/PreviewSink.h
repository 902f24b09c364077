// CPreviewSink: the end of a live preview's capture graph. It keeps the camera's latest frame,
// as the camera sent it, and tells a window that one is there; a frame the window has not yet
// taken is replaced by a newer one, so a slow window sees fewer frames, never old ones.
#pragma once

#include "tray/device/FrameSink.h"

#include <windows.h>

class CPreviewSink final : public CSinkFilter {
public:
    // A sink with one reference that posts `message` to `window` (wParam 0, lParam 0) when a
    // frame arrives and the last one told of has been taken; none when memory runs out.
    static CComRef<CPreviewSink> Create(HWND window, UINT message);

    // Moves the latest frame out; false when none came since the last one taken.
    bool TakeFrame(GrabbedFrame& frame);
    // How many frames arrived since the graph was made.
    unsigned FramesSeen();
    // No more messages from now on (the window is going); frames are still kept.
    void StopTelling();

private:
    CPreviewSink(HWND window, UINT message);
    ~CPreviewSink() override = default;

    bool AcceptsType(const AM_MEDIA_TYPE& type) override { return IsGrabbableVideoType(type); }
    void OnSample(IMediaSample* sample, FILTER_STATE state) override;

    CCriticalSection m_lock; // all below
    HWND m_window;
    UINT m_message;
    bool m_bTold = false; // a message is on its way, for a frame not yet taken
    bool m_bHasFrame = false;
    unsigned m_nFramesSeen = 0;
    GrabbedFrame m_latest;
    // The buffer of the frame taken last, used again for the next one.
    std::vector<uint8_t> m_spare;
};
