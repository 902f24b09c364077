// CMediaTypeEnumerator: lists a pin's one media type.
#pragma once

#include "tools/simcam/SimComObject.h"

#include <dshow.h>

class CMediaTypeEnumerator final : public CSimComObject<IEnumMediaTypes> {
public:
    // Holds a reference on the pin (and so on its filter) while it exists.
    CMediaTypeEnumerator(IPin& pin, LONG width, LONG height, ULONG position);
    CMediaTypeEnumerator(const CMediaTypeEnumerator&) = delete;
    CMediaTypeEnumerator& operator=(const CMediaTypeEnumerator&) = delete;

    HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes** copy) override;

private:
    ~CMediaTypeEnumerator();
    const InterfaceEntry* InterfaceTable() const override;

    IPin& m_pin;
    const LONG m_nWidth;
    const LONG m_nHeight;
    LONG m_nPosition;
};
