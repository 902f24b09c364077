// CCaptureSink: a renderer for tests of capture graphs. Its one input pin takes a video type
// that a test's rule accepts and copies every frame it receives, with its time stamps.
#pragma once

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

#include <cstdint>
#include <functional>
#include <vector>

struct CapturedFrame {
    std::vector<uint8_t> bytes;
    bool timed = false;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
};

class CCaptureSink final : public IBaseFilter {
public:
    using AcceptRule = std::function<bool(const AM_MEDIA_TYPE&)>;
    // Any video type with a video info header when no rule is given. At most `kept` frames are
    // kept (the latest); all are counted.
    static CComRef<CCaptureSink> Create(AcceptRule accept = nullptr, size_t kept = 8);

    IPin* InputPin();
    size_t FrameCount();
    std::vector<CapturedFrame> Frames();
    // Waits until `count` frames in all have come; false after the time.
    bool WaitForFrames(size_t count, DWORD timeoutMs);
    bool EndOfStreamSeen();
    // The connection's subtype and bitmap header (zeros when not connected).
    GUID Subtype();
    BITMAPINFOHEADER Header();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE* state) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override;
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* info) override;

private:
    class CInputPin;
    class CPinList;
    CCaptureSink(AcceptRule accept, size_t kept);
    ~CCaptureSink();

    LONG m_nReferences = 1;
    AcceptRule m_accept;
    size_t m_nKept;
    CInputPin* m_pPin;
    CCriticalSection m_lock;
    UniqueHandle m_frameEvent;
    FILTER_STATE m_state = State_Stopped;
    CComRef<IReferenceClock> m_clock;
    IFilterGraph* m_pGraph = nullptr;
    std::vector<CapturedFrame> m_frames;
    size_t m_nCount = 0;
    bool m_bEndOfStream = false;
    bool m_bConnected = false;
    GUID m_subtype = {};
    BITMAPINFOHEADER m_header = {};
    CComRef<IPin> m_connected;
};
