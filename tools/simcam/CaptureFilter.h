// CSimCaptureFilter: the simulated camera's capture filter: the camera property interface, a
// still pin, video control and one property page (the plain video device is CSimStreamFilter).
// Registered with its capture pin (simcam register --capture-pin), it also streams as the
// plain device does, through a capture pin listed after the still pin.
#pragma once

#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "tools/simcam/LiveStream.h"
#include "tools/simcam/OutputPin.h"
#include "tools/simcam/SimFilter.h"
#include "tray/device/CameraPropertyAccess.h"

#include <dshow.h>

#include <memory>

class CSimCaptureFilter final
    : public CSimFilter<IAMVideoControl, ISpecifyPropertyPages, ICameraPropertyAccess> {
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

    // The still pin's video control; the capture pin takes no modes.
    bool IsStillPin(const IPin* pin) const { return pin == &m_pin; }

    CSimOutputPin m_pin;
    // Only with the capture pin; made with the filter, as the registration says then.
    std::unique_ptr<CSimLiveStream> m_stream;

    ULONG PinCount() const override { return m_stream ? 2 : 1; }
    IPin* PinAt(ULONG index) override;
    const wchar_t* PinNameAt(ULONG index) const override;

    // Under the lock.
    LONG m_nMode = 0;
};
