// CFrameSink: the end of a webcam's capture graph. It takes the camera's frames in the camera's
// own video format (nothing converts them on the way) and keeps the one it is asked for.
#pragma once

#include "tray/device/SinkFilter.h"

#include <cstdint>
#include <vector>

// Whether the sink takes frames of this type: video, described by a video header, in one of
// the layouts Dormak can turn into a snapshot.
bool IsGrabbableVideoType(const AM_MEDIA_TYPE& type);

// One frame as the camera sent it.
struct GrabbedFrame {
    CMediaTypeCopy type;
    std::vector<uint8_t> bytes;
    unsigned number = 0; // how many frames came before it since the graph ran
};

class CFrameSink final : public CSinkFilter {
public:
    // A sink with one reference, or none when memory or the event runs out.
    static CComRef<CFrameSink> Create();

    // Keeps the first frame after `skipFrames` frames, or the first one that comes
    // `settleMs` after the first, whichever is sooner; the event is set when it is kept.
    void Want(unsigned skipFrames, DWORD settleMs);
    HANDLE FrameKept() const { return m_frameKept.Get(); }
    // Moves the kept frame out; false when none is kept yet.
    bool TakeFrame(GrabbedFrame& frame);
    unsigned FramesSeen();

private:
    CFrameSink();
    ~CFrameSink() override = default;

    bool AcceptsType(const AM_MEDIA_TYPE& type) override { return IsGrabbableVideoType(type); }
    void OnSample(IMediaSample* sample, FILTER_STATE state) override;

    UniqueHandle m_frameKept;
    CCriticalSection m_lock; // all below
    bool m_bWanted = false;
    unsigned m_nSkip = 0;
    DWORD m_settleMs = 0;
    DWORD m_firstFrameTick = 0;
    unsigned m_nFramesSeen = 0;
    bool m_bKept = false;
    GrabbedFrame m_kept;
};
