// Enumerating the one media type.
#include "MediaTypeEnumerator.h"

#include "tools/simcam/VideoMediaType.h"

#include "framework/Handles.h"

#include <new>

namespace {
// Hands out a single video media type through the COM enumerator pattern. The frame size is fixed
// when the enumerator is made, and a position of 0 or 1 tells whether the type has been given out.
// Next builds a new type for each caller, while Clone starts a second enumerator at the same
// position.
constexpr LONG TYPE_COUNT = 1;
}

CMediaTypeEnumerator::CMediaTypeEnumerator(IPin& pin, LONG width, LONG height, ULONG position)
    : m_pin(pin), m_nWidth(width), m_nHeight(height), m_nPosition(static_cast<LONG>(position)) {
    m_pin.AddRef();
}

CMediaTypeEnumerator::~CMediaTypeEnumerator() {
    m_pin.Release();
}

const InterfaceEntry* CMediaTypeEnumerator::InterfaceTable() const {
    static const InterfaceEntry table[] = {Row<IEnumMediaTypes>(IID_IEnumMediaTypes), {nullptr, 0}};
    return table;
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::Next(ULONG count, AM_MEDIA_TYPE** types,
                                                     ULONG* fetched) {
    // A caller asking for one type may leave out fetched, since the result code alone tells it
    // whether one came.
    if (!types || (count > 1 && !fetched))
        return E_POINTER;
    ULONG done = 0;
    while (done < count && m_nPosition < TYPE_COUNT) {
        UniqueTaskMemory<AM_MEDIA_TYPE> type(
            static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE))));
        // If the block can't be allocated or filled, the loop ends before the position moves, so
        // the caller gets S_FALSE and can ask again.
        if (!type.Get() || !FillVideoMediaType(*type.Get(), m_nWidth, m_nHeight))
            break;
        // From here the caller owns the block.
        types[done++] = type.Release();
        ++m_nPosition;
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::Skip(ULONG count) {
    const LONG target = m_nPosition + static_cast<LONG>(count);
    m_nPosition = target > TYPE_COUNT ? TYPE_COUNT : target;
    return target <= TYPE_COUNT ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::Reset() {
    m_nPosition = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::Clone(IEnumMediaTypes** copy) {
    if (!copy)
        return E_POINTER;
    *copy = new (std::nothrow)
        CMediaTypeEnumerator(m_pin, m_nWidth, m_nHeight, static_cast<ULONG>(m_nPosition));
    return *copy ? S_OK : E_OUTOFMEMORY;
}
