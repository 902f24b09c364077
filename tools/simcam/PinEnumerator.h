// CPinEnumerator: lists a simulated filter's one pin.
#pragma once

#include <dshow.h>

class CPinEnumerator final : public IEnumPins {
public:
    // Holds a reference on the filter while it exists.
    CPinEnumerator(IBaseFilter& filter, IPin& pin, ULONG position);
    CPinEnumerator(const CPinEnumerator&) = delete;
    CPinEnumerator& operator=(const CPinEnumerator&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins** copy) override;

private:
    ~CPinEnumerator();

    LONG m_nReferences = 1;
    IBaseFilter& m_filter;
    IPin& m_pin;
    LONG m_nPosition;
};
