// CCaptureSink: a renderer for tests of capture graphs. Its one input pin takes a video type
// that a test's rule accepts and copies every frame it receives, with its time stamps.
#pragma once

#include "tray/device/SinkFilter.h"

#include <cstdint>
#include <functional>
#include <vector>

struct CapturedFrame {
    std::vector<uint8_t> bytes;
    bool timed = false;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
};

class CCaptureSink final : public CSinkFilter {
public:
    using AcceptRule = std::function<bool(const AM_MEDIA_TYPE&)>;
    // Any video type with a video info header when no rule is given. At most `kept` frames are
    // kept (the latest); all are counted.
    static CComRef<CCaptureSink> Create(AcceptRule accept = nullptr, size_t kept = 8);

    size_t FrameCount();
    std::vector<CapturedFrame> Frames();
    // Waits until `count` frames in all have come; false after the time.
    bool WaitForFrames(size_t count, DWORD timeoutMs);
    bool EndOfStreamSeen();
    // The connection's subtype and bitmap header (zeros when not connected).
    GUID Subtype();
    BITMAPINFOHEADER Header();

private:
    CCaptureSink(AcceptRule accept, size_t kept);
    ~CCaptureSink() override = default;

    bool AcceptsType(const AM_MEDIA_TYPE& type) override;
    // Every sample, whatever the filter's state: a test sees what the source sends.
    void OnSample(IMediaSample* sample, FILTER_STATE state) override;
    void OnEndOfStream() override;

    AcceptRule m_accept;
    size_t m_nKept;
    UniqueHandle m_frameEvent;
    CCriticalSection m_lock; // all below
    std::vector<CapturedFrame> m_frames;
    size_t m_nCount = 0;
    bool m_bEndOfStream = false;
};
