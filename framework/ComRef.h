// An owning COM interface reference: released on every path, never thrown past.
#pragma once

#include <unknwn.h>

#include <type_traits>

template <class T> class CComRef {
public:
    CComRef() = default;
    // Takes over a reference the caller holds (one a call handed over): no AddRef.
    static CComRef Adopt(T* pointer) {
        CComRef adopted;
        adopted.m_pInterface = pointer;
        return adopted;
    }
    // Shares an object the caller does not give up: a reference of its own.
    static CComRef Share(T* pointer) {
        if (pointer)
            pointer->AddRef();
        return Adopt(pointer);
    }
    CComRef(const CComRef& other) : m_pInterface(other.m_pInterface) {
        if (m_pInterface)
            m_pInterface->AddRef();
    }
    CComRef(CComRef&& other) noexcept : m_pInterface(other.m_pInterface) {
        other.m_pInterface = nullptr;
    }
    // A reference to a derived interface serves where its base is asked for.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CComRef(const CComRef<U>& other) : m_pInterface(other.Get()) {
        if (m_pInterface)
            m_pInterface->AddRef();
    }
    CComRef& operator=(CComRef other) noexcept {
        T* previous = m_pInterface;
        m_pInterface = other.m_pInterface;
        other.m_pInterface = previous;
        return *this;
    }
    ~CComRef() { Reset(); }

    // Drops the reference held, if any.
    void Reset() {
        T* pointer = m_pInterface;
        m_pInterface = nullptr;
        if (pointer)
            pointer->Release();
    }

    // For the out-parameter of a call that hands over a reference; drops the one held first.
    T** Receive() {
        Reset();
        return &m_pInterface;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    // Gives up ownership without releasing.
    T* Detach() {
        T* pointer = m_pInterface;
        m_pInterface = nullptr;
        return pointer;
    }

    T* Get() const { return m_pInterface; }
    T* operator->() const { return m_pInterface; }
    bool IsValid() const { return m_pInterface != nullptr; }

    // Asks the held object for another interface.
    template <class U> HRESULT QueryInto(REFIID iid, CComRef<U>& result) const {
        if (!m_pInterface) {
            result.Reset();
            return E_POINTER;
        }
        return m_pInterface->QueryInterface(iid, result.ReceiveVoid());
    }

private:
    T* m_pInterface = nullptr;
};
