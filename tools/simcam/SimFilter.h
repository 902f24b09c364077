// CSimFilter: what the simulated camera's filter and the plain device's share as filters with
// one pin: the graph's clock, the graph they joined and their name in it, and their pin found
// and listed. Each filter keeps its own states and its own pin.
#pragma once

#include "tools/simcam/PinEnumerator.h"
#include "tools/simcam/SimComObject.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

#include <cstring>
#include <cwchar>
#include <new>

template <class... Interfaces> class CSimFilter : public CSimComObject<IBaseFilter, Interfaces...> {
public:
    // IMediaFilter
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override {
        CCriticalSectionLock lock(m_lock);
        m_clock = CComRef<IReferenceClock>::Share(clock);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override {
        if (!clock)
            return E_POINTER;
        CCriticalSectionLock lock(m_lock);
        // A reference of the caller's own.
        *clock = CComRef<IReferenceClock>(m_clock).Detach();
        return S_OK;
    }
    // IBaseFilter
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override {
        if (!pins)
            return E_POINTER;
        *pins = new (std::nothrow)
            CPinEnumerator(FilterPins{CComRef<IBaseFilter>::Share(this), &OnlyPin()}, 0);
        return *pins ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override {
        if (!id || !pin)
            return E_POINTER;
        if (wcscmp(id, OnlyPinName()) != 0) {
            *pin = nullptr;
            return VFW_E_NOT_FOUND;
        }
        *pin = &OnlyPin();
        (*pin)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override {
        if (!info)
            return E_POINTER;
        CCriticalSectionLock lock(m_lock);
        std::memcpy(info->achName, m_szName, sizeof m_szName);
        info->pGraph = m_pGraph;
        if (m_pGraph)
            m_pGraph->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override {
        CCriticalSectionLock lock(m_lock);
        m_pGraph = graph;
        std::memset(m_szName, 0, sizeof m_szName);
        if (name)
            wcsncpy(m_szName, name, MAX_FILTER_NAME - 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

protected:
    CSimFilter() = default;
    ~CSimFilter() override = default;

    // The filter's one pin and its name.
    virtual IPin& OnlyPin() = 0;
    virtual const wchar_t* OnlyPinName() const = 0;
    bool IsOurPin(const IPin* pin) { return pin == &OnlyPin(); }

    // Guards what the graph and its threads change: state, clock, graph, name (and what the
    // filter adds of its own).
    CCriticalSection m_lock;
    FILTER_STATE m_state = State_Stopped;
    CComRef<IReferenceClock> m_clock;
    IFilterGraph* m_pGraph = nullptr; // not counted: the graph holds the filter
    WCHAR m_szName[MAX_FILTER_NAME] = {};
};
