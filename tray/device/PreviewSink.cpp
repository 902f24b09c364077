// The live preview's sink: the latest frame kept, its window told once per frame taken.
#include "PreviewSink.h"

#include <new>
#include <utility>

CComRef<CPreviewSink> CPreviewSink::Create(HWND window, UINT message) {
    CPreviewSink* sink = new (std::nothrow) CPreviewSink(window, message);
    if (!sink)
        return CComRef<CPreviewSink>();
    CComRef<CPreviewSink> owner = CComRef<CPreviewSink>::Adopt(sink);
    if (!sink->IsComplete())
        return CComRef<CPreviewSink>();
    return owner;
}

CPreviewSink::CPreviewSink(HWND window, UINT message) : m_window(window), m_message(message) {}

bool CPreviewSink::TakeFrame(GrabbedFrame& frame) {
    CCriticalSectionLock lock(m_lock);
    m_bTold = false;
    if (!m_bHasFrame)
        return false;
    // The caller's old buffer comes back as the spare, so steady streaming allocates nothing.
    std::swap(frame, m_latest);
    m_spare = std::move(m_latest.bytes);
    m_latest = GrabbedFrame();
    m_bHasFrame = false;
    return true;
}

unsigned CPreviewSink::FramesSeen() {
    CCriticalSectionLock lock(m_lock);
    return m_nFramesSeen;
}

void CPreviewSink::StopTelling() {
    CCriticalSectionLock lock(m_lock);
    m_window = nullptr;
}

void CPreviewSink::OnSample(IMediaSample* sample, FILTER_STATE state) {
    BYTE* data = nullptr;
    const long length = sample->GetActualDataLength();
    if (state == State_Stopped || FAILED(sample->GetPointer(&data)) || !data || length <= 0)
        return;
    CMediaTypeCopy type = ConnectedType();
    if (!type.IsValid())
        return;
    std::vector<uint8_t> bytes;
    {
        CCriticalSectionLock lock(m_lock);
        bytes = std::move(m_spare);
    }
    // Copied outside the lock: the window may be taking the frame before meanwhile.
    bytes.assign(data, data + length);
    HWND tell = nullptr;
    {
        CCriticalSectionLock lock(m_lock);
        m_latest.type = type;
        m_latest.bytes = std::move(bytes);
        m_latest.number = m_nFramesSeen++;
        m_bHasFrame = true;
        if (!m_bTold && m_window) {
            m_bTold = true;
            tell = m_window;
        }
    }
    if (tell && !::PostMessageA(tell, m_message, 0, 0)) {
        CCriticalSectionLock lock(m_lock);
        m_bTold = false;
    }
}
