// CSimOutputPin: the simulated filter's one output pin. It tells its category (still or
// capture) through IKsPropertySet, which is how a capture graph builder finds it. It lives
// inside its filter and shares the filter's lifetime.
#pragma once

#include <dshow.h>

// Joins the pin and property-set interfaces in one object that has no reference count of its own.
// A graph builder asks for IKsPropertySet, reads the category through Get, and can then list the
// media type through EnumMediaTypes. The connection methods report an unconnected pin, and no
// member changes after construction, so the methods share no changing state here.
class CSimOutputPin : public IPin, public IKsPropertySet {
public:
    // The name is kept as a pointer, not copied, so it must outlive the pin; a string literal
    // does. The category is copied.
    CSimOutputPin(IBaseFilter& owner, const GUID& category, const wchar_t* name);
    CSimOutputPin(const CSimOutputPin&) = delete;
    CSimOutputPin& operator=(const CSimOutputPin&) = delete;

    const GUID& Category() const { return m_category; }
    const wchar_t* Name() const { return m_pszName; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // Both counting calls go to the owner, so the pin must never be deleted through its own
    // Release.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IPin
    HRESULT STDMETHODCALLTYPE Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector,
                                                const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE Disconnect() override;
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override;
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override;
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* id) override;
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** pins, ULONG* count) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop,
                                         double rate) override;

    // IKsPropertySet
    HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes,
                                  void* data, DWORD dataBytes) override;
    HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes,
                                  void* data, DWORD dataBytes, DWORD* returned) override;
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

private:
    // Not counted, and valid as long as the pin because the filter contains it.
    IBaseFilter& m_owner;
    const GUID m_category;
    const wchar_t* m_pszName;
};
