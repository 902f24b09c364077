// CSimStreamPin: a simulated device's capture pin (the plain video device's, the Velmora
// camera's when it has one). It connects to an input pin in one of
// the device's formats (the one set through IAMStreamConfig, else the first the receiver
// takes), agrees on an allocator, and is where the stream thread takes its buffers from. It
// lives inside its filter and shares the filter's lifetime.
#pragma once

#include "tools/simcam/StreamFormats.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

#include <functional>
#include <vector>

class CSimStreamPin : public IPin, public IKsPropertySet, public IAMStreamConfig {
public:
    // `stopped` tells whether the filter is stopped (connections change only then).
    CSimStreamPin(IBaseFilter& owner, std::function<bool()> stopped);
    ~CSimStreamPin();
    CSimStreamPin(const CSimStreamPin&) = delete;
    CSimStreamPin& operator=(const CSimStreamPin&) = delete;

    const wchar_t* Name() const { return L"Capture"; }
    // What a run needs; false when the pin is not connected.
    bool Connection(CComRef<IPin>& receivePin, CComRef<IMemInputPin>& input,
                    CComRef<IMemAllocator>& allocator, StreamFormat& format);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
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

    // IKsPropertySet: the pin's category, capture.
    HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes,
                                  void* data, DWORD dataBytes) override;
    HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes,
                                  void* data, DWORD dataBytes, DWORD* returned) override;
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

    // IAMStreamConfig
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE* type) override;
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

private:
    // The formats to offer a receiver: the one set, or all.
    std::vector<StreamFormat> Candidates();
    HRESULT TryConnection(IPin* receivePin, const StreamFormat& format);
    HRESULT DecideAllocator(IMemInputPin& input, const StreamFormat& format,
                            CComRef<IMemAllocator>& allocator);

    IBaseFilter& m_owner;
    const std::function<bool()> m_stopped;
    const std::vector<StreamFormat> m_formats;

    CCriticalSection m_lock;
    bool m_bFormatSet = false;
    StreamFormat m_setFormat;
    CComRef<IPin> m_connected;
    CComRef<IMemInputPin> m_input;
    CComRef<IMemAllocator> m_allocator;
    StreamFormat m_connectedFormat;
};
