// CSinkFilter: what every renderer at the end of one of our capture graphs is: a filter with one
// input pin that takes the upstream pin's allocator and its video type, and hands each sample
// to the class built on it.
#pragma once

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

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

class CSinkFilter : public IBaseFilter {
public:
    CSinkFilter(const CSinkFilter&) = delete;
    CSinkFilter& operator=(const CSinkFilter&) = delete;

    // False when the filter's pin could not be made (then it must not join a graph).
    bool IsComplete() const { return m_pPin != nullptr; }
    IPin* InputPin();
    // The type the pin is connected with (empty while it is not).
    CMediaTypeCopy ConnectedType();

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

protected:
    // Starts with one reference.
    CSinkFilter();
    virtual ~CSinkFilter();

    // Whether the pin takes a connection, or a sample's new type, of this type.
    virtual bool AcceptsType(const AM_MEDIA_TYPE& type) = 0;
    // A sample arrived, on the streaming thread; `state` is the filter's at that moment. Called
    // with no lock of the base held: it must not block.
    virtual void OnSample(IMediaSample* sample, FILTER_STATE state) = 0;
    virtual void OnEndOfStream() {}

private:
    class CInputPin;
    friend class CInputPin;
    // The pin's side: the sample's new type taken, then OnSample.
    void SampleArrived(IMediaSample* sample);

    LONG m_nReferences = 1;
    CInputPin* m_pPin = nullptr;
    CCriticalSection m_lock; // all below; never held across a call into another object
    FILTER_STATE m_state = State_Stopped;
    IFilterGraph* m_pGraph = nullptr; // not counted: the graph holds the filter
    CComRef<IReferenceClock> m_clock;
    wchar_t m_name[MAX_FILTER_NAME] = {};
    CMediaTypeCopy m_connected;
};
