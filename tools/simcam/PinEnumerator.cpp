// Enumerating the one pin.
#include "PinEnumerator.h"

#include <new>

namespace {
// Hands out the filter's single pin through the COM enumerator pattern, with a position of 0
// before the pin is given and 1 after.
constexpr LONG PIN_COUNT = 1;
}

CPinEnumerator::CPinEnumerator(IBaseFilter& filter, IPin& pin, ULONG position)
    : m_filter(filter), m_pin(pin), m_nPosition(static_cast<LONG>(position)) {
    // This also keeps the pin valid, as it lives inside the filter.
    m_filter.AddRef();
}

CPinEnumerator::~CPinEnumerator() {
    m_filter.Release();
}

const InterfaceEntry* CPinEnumerator::InterfaceTable() const {
    static const InterfaceEntry table[] = {Row<IEnumPins>(IID_IEnumPins), {nullptr, 0}};
    return table;
}

HRESULT STDMETHODCALLTYPE CPinEnumerator::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (!pins || (count > 1 && !fetched))
        return E_POINTER;
    ULONG done = 0;
    while (done < count && m_nPosition < PIN_COUNT) {
        pins[done++] = &m_pin;
        // The caller owns this reference and must release it.
        m_pin.AddRef();
        ++m_nPosition;
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CPinEnumerator::Skip(ULONG count) {
    const LONG target = m_nPosition + static_cast<LONG>(count);
    // From position 0, Skip(1) lands on 1 and returns S_OK, while Skip(2) is cut back to 1 and
    // returns S_FALSE.
    m_nPosition = target > PIN_COUNT ? PIN_COUNT : target;
    return target <= PIN_COUNT ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CPinEnumerator::Reset() {
    m_nPosition = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CPinEnumerator::Clone(IEnumPins** copy) {
    if (!copy)
        return E_POINTER;
    *copy = new (std::nothrow) CPinEnumerator(m_filter, m_pin, static_cast<ULONG>(m_nPosition));
    return *copy ? S_OK : E_OUTOFMEMORY;
}
