// Enumerating the one pin.
#include "PinEnumerator.h"

#include "tools/simcam/ModuleState.h"

#include <new>

namespace {
constexpr LONG PIN_COUNT = 1;
}

CPinEnumerator::CPinEnumerator(IBaseFilter& filter, IPin& pin, ULONG position)
    : m_filter(filter), m_pin(pin), m_nPosition(static_cast<LONG>(position)) {
    m_filter.AddRef();
    ModuleObjectCreated();
}

CPinEnumerator::~CPinEnumerator() {
    m_filter.Release();
    ModuleObjectDestroyed();
}

HRESULT STDMETHODCALLTYPE CPinEnumerator::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumPins)) {
        *object = static_cast<IEnumPins*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CPinEnumerator::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_nReferences));
}

ULONG STDMETHODCALLTYPE CPinEnumerator::Release() {
    const LONG left = InterlockedDecrement(&m_nReferences);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CPinEnumerator::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (!pins || (count > 1 && !fetched))
        return E_POINTER;
    ULONG done = 0;
    while (done < count && m_nPosition < PIN_COUNT) {
        pins[done++] = &m_pin;
        m_pin.AddRef();
        ++m_nPosition;
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CPinEnumerator::Skip(ULONG count) {
    const LONG target = m_nPosition + static_cast<LONG>(count);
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
