// CFrameSink: the end of a webcam's capture graph. It takes the camera's frames in the camera's
// own video format (nothing converts them on the way) and keeps the one it is asked for.
#pragma once

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

#include <cstdint>
#include <vector>

// A media type with its format block, copied and freed as one value.
class CMediaTypeCopy {
public:
    CMediaTypeCopy() = default;
    ~CMediaTypeCopy() { Reset(); }
    CMediaTypeCopy(const CMediaTypeCopy& other) { Assign(other.m_type); }
    CMediaTypeCopy& operator=(const CMediaTypeCopy& other) {
        if (this != &other)
            Assign(other.m_type);
        return *this;
    }

    // False when the format block cannot be copied (the copy is then empty).
    bool Assign(const AM_MEDIA_TYPE& type);
    void Reset();
    // Hands the type over with its format block, which the receiver frees; the copy is empty.
    AM_MEDIA_TYPE Detach();
    bool IsValid() const { return m_type.majortype != GUID_NULL; }
    const AM_MEDIA_TYPE& Get() const { return m_type; }
    // The video header of a VIDEOINFOHEADER or VIDEOINFOHEADER2 format; null for others.
    const BITMAPINFOHEADER* VideoHeader() const;

private:
    AM_MEDIA_TYPE m_type = {};
};

// Whether the sink takes frames of this type: video, described by a video header, in one of
// the layouts Dormak can turn into a snapshot.
bool IsGrabbableVideoType(const AM_MEDIA_TYPE& type);

// One frame as the camera sent it.
struct GrabbedFrame {
    CMediaTypeCopy type;
    std::vector<uint8_t> bytes;
    unsigned number = 0; // how many frames came before it since the graph ran
};

class CFrameSink final : public IBaseFilter {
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

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IPersist
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    // IMediaFilter
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE* state) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* info) override;

private:
    class CInputPin;
    friend class CInputPin;

    CFrameSink();
    ~CFrameSink();
    CFrameSink(const CFrameSink&) = delete;
    CFrameSink& operator=(const CFrameSink&) = delete;

    // The input pin's side: a frame arrived on the streaming thread.
    void FrameArrived(IMediaSample* sample);

    LONG m_nReferences = 1;
    CInputPin* m_pPin = nullptr;
    UniqueHandle m_frameKept;

    CCriticalSection m_lock; // all below; never held across a call into another object
    FILTER_STATE m_state = State_Stopped;
    IFilterGraph* m_pGraph = nullptr; // not counted: the graph holds the sink
    CComRef<IReferenceClock> m_clock;
    wchar_t m_name[MAX_FILTER_NAME] = {};
    CMediaTypeCopy m_connected;
    bool m_bWanted = false;
    unsigned m_nSkip = 0;
    DWORD m_settleMs = 0;
    DWORD m_firstFrameTick = 0;
    unsigned m_nFramesSeen = 0;
    bool m_bKept = false;
    GrabbedFrame m_kept;
};
