// CSimCaptureFilter: the simulated camera's capture filter: the camera property interface, a
// still pin, video control and one property page (the plain video device is CSimStreamFilter).
#pragma once

#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "tools/simcam/OutputPin.h"
#include "tools/simcam/SimComObject.h"
#include "tray/device/CameraPropertyAccess.h"

#include <dshow.h>

class CSimCaptureFilter final : public CSimComObject<IBaseFilter, IAMVideoControl,
                                                     ISpecifyPropertyPages, ICameraPropertyAccess> {
public:
    // Starts with one reference.
    CSimCaptureFilter();
    CSimCaptureFilter(const CSimCaptureFilter&) = delete;
    CSimCaptureFilter& operator=(const CSimCaptureFilter&) = delete;

    // IPersist
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    // IMediaFilter
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE* state) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* info) override;

    // IAMVideoControl
    HRESULT STDMETHODCALLTYPE GetCaps(IPin* pin, LONG* flags) override;
    HRESULT STDMETHODCALLTYPE SetMode(IPin* pin, LONG mode) override;
    HRESULT STDMETHODCALLTYPE GetMode(IPin* pin, LONG* mode) override;
    HRESULT STDMETHODCALLTYPE GetCurrentActualFrameRate(IPin* pin, LONGLONG* rate) override;
    HRESULT STDMETHODCALLTYPE GetMaxAvailableFrameRate(IPin* pin, LONG index, SIZE dimensions,
                                                       LONGLONG* rate) override;
    HRESULT STDMETHODCALLTYPE GetFrameRateList(IPin* pin, LONG index, SIZE dimensions, LONG* count,
                                               LONGLONG** rates) override;

    // ISpecifyPropertyPages
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;

    // ICameraPropertyAccess
    HRESULT STDMETHODCALLTYPE Set(ULONG id, void* data, ULONG length) override;
    HRESULT STDMETHODCALLTYPE Get(ULONG id, void* data, ULONG length) override;

private:
    ~CSimCaptureFilter();
    const QITAB* InterfaceTable() const override;
    bool IsOurPin(const IPin* pin) const { return pin == static_cast<const IPin*>(&m_pin); }

    CSimOutputPin m_pin;

    // Guards what the graph and its threads change: state, clock, graph, name, mode.
    CCriticalSection m_lock;
    FILTER_STATE m_state = State_Stopped;
    CComRef<IReferenceClock> m_clock;
    IFilterGraph* m_pGraph = nullptr; // not counted: the graph holds the filter
    WCHAR m_szName[MAX_FILTER_NAME] = {};
    LONG m_nMode = 0;
};
