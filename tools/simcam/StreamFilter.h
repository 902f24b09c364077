// CSimStreamFilter: the simulated plain video device, a live push source. It offers a capture
// pin that streams its formats, video control (no modes), picture controls and no pages, and
// no camera interface.
#pragma once

#include "tools/simcam/LiveStream.h"
#include "tools/simcam/SimFilter.h"
#include "tools/simcam/VideoProcAmp.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

class CSimStreamFilter final : public CSimFilter<IAMVideoControl, ISpecifyPropertyPages> {
public:
    // Starts with one reference.
    CSimStreamFilter();
    CSimStreamFilter(const CSimStreamFilter&) = delete;
    CSimStreamFilter& operator=(const CSimStreamFilter&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

    // IPersist
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    // IMediaFilter
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE* state) override;

    // IAMVideoControl: no trigger, no modes.
    HRESULT STDMETHODCALLTYPE GetCaps(IPin* pin, LONG* flags) override;
    HRESULT STDMETHODCALLTYPE SetMode(IPin* pin, LONG mode) override;
    HRESULT STDMETHODCALLTYPE GetMode(IPin* pin, LONG* mode) override;
    HRESULT STDMETHODCALLTYPE GetCurrentActualFrameRate(IPin* pin, LONGLONG* rate) override;
    HRESULT STDMETHODCALLTYPE GetMaxAvailableFrameRate(IPin* pin, LONG index, SIZE dimensions,
                                                       LONGLONG* rate) override;
    HRESULT STDMETHODCALLTYPE GetFrameRateList(IPin* pin, LONG index, SIZE dimensions, LONG* count,
                                               LONGLONG** rates) override;

    // ISpecifyPropertyPages: none.
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;

private:
    ~CSimStreamFilter() override;
    const QITAB* InterfaceTable() const override;

    CSimPictureControls m_controls;
    CSimLiveStream m_stream;

    ULONG PinCount() const override { return 1; }
    IPin* PinAt(ULONG index) override { return index == 0 ? &m_stream.Pin() : nullptr; }
    const wchar_t* PinNameAt(ULONG) const override { return L"Capture"; }
};
