// The test renderer of capture graphs: the frames it keeps and what it was connected with.
#include "CaptureSink.h"

#include <utility>

// Keeps copies of the latest frames a capture graph delivers and lets a test wait for them. Each
// sample is copied, stored and counted under the lock, and then the event is signalled;
// WaitForFrames sleeps on that event and checks the count again. Readers get copies made under the
// same lock, so they can be used while frames keep coming.
CComRef<CCaptureSink> CCaptureSink::Create(AcceptRule accept, size_t kept) {
    return CComRef<CCaptureSink>::Adopt(new CCaptureSink(std::move(accept), kept));
}

// A request to keep 0 frames becomes 1. The event resets itself after waking one waiter.
CCaptureSink::CCaptureSink(AcceptRule accept, size_t kept)
    : m_accept(std::move(accept)), m_nKept(kept ? kept : 1),
      m_frameEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

// The format block is checked before the test's rule runs, so a rule may read pbFormat as a
// VIDEOINFOHEADER.
bool CCaptureSink::AcceptsType(const AM_MEDIA_TYPE& type) {
    const bool videoInfo = IsEqualGUID(type.majortype, MEDIATYPE_Video) &&
                           IsEqualGUID(type.formattype, FORMAT_VideoInfo) && type.pbFormat &&
                           type.cbFormat >= sizeof(VIDEOINFOHEADER);
    return videoInfo && (!m_accept || m_accept(type));
}

void CCaptureSink::OnSample(IMediaSample* sample, FILTER_STATE) {
    CapturedFrame frame;
    BYTE* data = nullptr;
    const long length = sample->GetActualDataLength();
    if (SUCCEEDED(sample->GetPointer(&data)) && data && length > 0)
        frame.bytes.assign(data, data + length);
    // Only S_OK means both times are set; a sample with a start but no stop time returns another
    // success code and stays untimed.
    frame.timed = sample->GetTime(&frame.start, &frame.stop) == S_OK;
    CCriticalSectionLock lock(m_lock);
    // With 8 kept, the ninth frame pushes out the first: 8 remain while the count says 9. A sample
    // without data is stored and counted too, with empty bytes.
    if (m_frames.size() >= m_nKept && !m_frames.empty())
        m_frames.erase(m_frames.begin());
    m_frames.push_back(std::move(frame));
    ++m_nCount;
    SetEvent(m_frameEvent.Get());
}

void CCaptureSink::OnEndOfStream() {
    CCriticalSectionLock lock(m_lock);
    m_bEndOfStream = true;
    SetEvent(m_frameEvent.Get());
}

size_t CCaptureSink::FrameCount() {
    CCriticalSectionLock lock(m_lock);
    return m_nCount;
}

std::vector<CapturedFrame> CCaptureSink::Frames() {
    CCriticalSectionLock lock(m_lock);
    return m_frames;
}

bool CCaptureSink::WaitForFrames(size_t count, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (FrameCount() >= count)
            return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return false;
        // Several frames may merge into one signal and the end of the stream signals as well, so
        // waking proves nothing and the loop checks the count again.
        WaitForSingleObject(m_frameEvent.Get(), timeoutMs - elapsed);
    }
}

bool CCaptureSink::EndOfStreamSeen() {
    CCriticalSectionLock lock(m_lock);
    return m_bEndOfStream;
}

GUID CCaptureSink::Subtype() {
    const CMediaTypeCopy type = ConnectedType();
    return type.IsValid() ? type.Get().subtype : GUID_NULL;
}

BITMAPINFOHEADER CCaptureSink::Header() {
    const CMediaTypeCopy type = ConnectedType();
    const BITMAPINFOHEADER* header = type.VideoHeader();
    return header ? *header : BITMAPINFOHEADER{};
}
