// CPinEnumerator: lists a simulated filter's one pin.
#pragma once

#include "tools/simcam/SimComObject.h"

#include <dshow.h>

class CPinEnumerator final : public CSimComObject<IEnumPins> {
public:
    // Holds a reference on the filter while it exists.
    CPinEnumerator(IBaseFilter& filter, IPin& pin, ULONG position);
    CPinEnumerator(const CPinEnumerator&) = delete;
    CPinEnumerator& operator=(const CPinEnumerator&) = delete;

    HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins** copy) override;

private:
    ~CPinEnumerator();
    const InterfaceEntry* InterfaceTable() const override;

    IBaseFilter& m_filter;
    IPin& m_pin;
    LONG m_nPosition;
};
