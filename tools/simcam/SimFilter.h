// CSimFilter: what the simulated camera's filter and the plain device's share as filters: the
// graph's clock, the graph they joined and their name in it, and their pins found and listed.
// Each filter keeps its own states and its own pins.
#pragma once

#include "tools/simcam/PinEnumerator.h"
#include "tools/simcam/SimComObject.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

#include <cstring>
#include <cwchar>
#include <new>

// What the graph and its threads change, guarded by `lock`: state, clock, graph, name (and
// what the filter adds of its own). Apart from the filter's interfaces, so that a part of the
// filter (its stream) can share it.
struct CSimFilterState {
    CCriticalSection m_lock;
    FILTER_STATE m_state = State_Stopped;
    CComRef<IReferenceClock> m_clock;
    IFilterGraph* m_pGraph = nullptr; // not counted: the graph holds the filter
    WCHAR m_szName[MAX_FILTER_NAME] = {};

    // Tells the graph's event sink of an event that `filter` raises; nothing without a graph.
    void NotifyGraph(IBaseFilter* filter, long code) {
        CComRef<IMediaEventSink> events;
        {
            CCriticalSectionLock lock(m_lock);
            if (m_pGraph)
                m_pGraph->QueryInterface(IID_IMediaEventSink, events.ReceiveVoid());
        }
        if (events.IsValid())
            events->Notify(code, reinterpret_cast<LONG_PTR>(filter), 0);
    }
};

template <class... Interfaces>
class CSimFilter : public CSimComObject<IBaseFilter, Interfaces...>, protected CSimFilterState {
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
        FilterPins listed{CComRef<IBaseFilter>::Share(this), {}, PinCount()};
        for (ULONG i = 0; i < listed.count; ++i)
            listed.pins[i] = PinAt(i);
        *pins = new (std::nothrow) CPinEnumerator(listed, 0);
        return *pins ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override {
        if (!id || !pin)
            return E_POINTER;
        for (ULONG i = 0; i < PinCount(); ++i)
            if (wcscmp(id, PinNameAt(i)) == 0) {
                *pin = PinAt(i);
                (*pin)->AddRef();
                return S_OK;
            }
        *pin = nullptr;
        return VFW_E_NOT_FOUND;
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

    // The filter's pins in the order they are listed (at most FILTER_PINS_MAX), and their
    // names.
    virtual ULONG PinCount() const = 0;
    virtual IPin* PinAt(ULONG index) = 0;
    virtual const wchar_t* PinNameAt(ULONG index) const = 0;
    bool IsOurPin(const IPin* pin) {
        for (ULONG i = 0; i < PinCount(); ++i)
            if (pin == PinAt(i))
                return true;
        return false;
    }
};
