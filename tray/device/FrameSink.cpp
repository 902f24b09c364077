// The webcam graph's sink: the frame it is asked for, copied as the camera sent it.
#include "FrameSink.h"

#include <dvdmedia.h>

#include <new>
#include <utility>

namespace {

// The layouts a snapshot can be made of (FOURCC subtypes are their codes in the first field).
constexpr DWORD FourCC(char a, char b, char c, char d) {
    return static_cast<DWORD>(static_cast<uint8_t>(a)) |
           static_cast<DWORD>(static_cast<uint8_t>(b)) << 8 |
           static_cast<DWORD>(static_cast<uint8_t>(c)) << 16 |
           static_cast<DWORD>(static_cast<uint8_t>(d)) << 24;
}
GUID FourCCSubtype(DWORD code) {
    GUID subtype = MEDIASUBTYPE_YUY2; // the FOURCC base GUID
    subtype.Data1 = code;
    return subtype;
}

bool IsGrabbableSubtype(const GUID& subtype) {
    if (subtype == MEDIASUBTYPE_RGB24 || subtype == MEDIASUBTYPE_RGB32)
        return true;
    for (DWORD code :
         {FourCC('Y', 'U', 'Y', '2'), FourCC('I', '4', '2', '0'), FourCC('I', 'Y', 'U', 'V'),
          FourCC('Y', 'V', '1', '2'), FourCC('N', 'V', '1', '2'), FourCC('M', 'J', 'P', 'G')})
        if (subtype == FourCCSubtype(code))
            return true;
    return false;
}

} // namespace

bool IsGrabbableVideoType(const AM_MEDIA_TYPE& type) {
    if (type.majortype != MEDIATYPE_Video || !IsGrabbableSubtype(type.subtype) || !type.pbFormat)
        return false;
    return (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER)) ||
           (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2));
}

CComRef<CFrameSink> CFrameSink::Create() {
    CFrameSink* sink = new (std::nothrow) CFrameSink;
    if (!sink)
        return CComRef<CFrameSink>();
    CComRef<CFrameSink> owner = CComRef<CFrameSink>::Adopt(sink);
    if (!sink->IsComplete() || !sink->m_frameKept.IsValid())
        return CComRef<CFrameSink>();
    return owner;
}

CFrameSink::CFrameSink() : m_frameKept(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

void CFrameSink::Want(unsigned skipFrames, DWORD settleMs) {
    CCriticalSectionLock lock(m_lock);
    m_bWanted = true;
    m_nSkip = skipFrames;
    m_settleMs = settleMs;
    m_nFramesSeen = 0;
    m_bKept = false;
    m_kept = GrabbedFrame();
    ::ResetEvent(m_frameKept.Get());
}

bool CFrameSink::TakeFrame(GrabbedFrame& frame) {
    CCriticalSectionLock lock(m_lock);
    if (!m_bKept)
        return false;
    frame = std::move(m_kept);
    m_kept = GrabbedFrame();
    m_bKept = false;
    return true;
}

unsigned CFrameSink::FramesSeen() {
    CCriticalSectionLock lock(m_lock);
    return m_nFramesSeen;
}

void CFrameSink::OnSample(IMediaSample* sample, FILTER_STATE state) {
    BYTE* data = nullptr;
    const long length = sample->GetActualDataLength();
    if (state == State_Stopped || FAILED(sample->GetPointer(&data)) || !data || length <= 0)
        return;
    CCriticalSectionLock lock(m_lock);
    const unsigned number = m_nFramesSeen++;
    if (number == 0)
        m_firstFrameTick = ::GetTickCount();
    if (!m_bWanted || m_bKept)
        return;
    const bool settled = number >= m_nSkip || ::GetTickCount() - m_firstFrameTick >= m_settleMs;
    if (!settled)
        return;
    GrabbedFrame frame;
    frame.type = ConnectedType();
    if (!frame.type.IsValid())
        return;
    frame.bytes.assign(data, data + length);
    frame.number = number;
    m_kept = std::move(frame);
    m_bKept = true;
    m_bWanted = false;
    ::SetEvent(m_frameKept.Get());
}
