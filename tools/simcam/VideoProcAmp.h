// CSimPictureControls: the plain video device's picture controls, answered through
// IAMVideoProcAmp (brightness, contrast, saturation) and IAMCameraControl (exposure, a value
// the picture does not show). Both interfaces live inside the filter and share its count.
#pragma once

#include "tools/simcam/FrameMaker.h"

#include "framework/Handles.h"

#include <dshow.h>

class CSimPictureControls {
public:
    explicit CSimPictureControls(IUnknown& owner);
    CSimPictureControls(const CSimPictureControls&) = delete;
    CSimPictureControls& operator=(const CSimPictureControls&) = delete;

    IAMVideoProcAmp* ProcAmp() { return &m_procAmp; }
    IAMCameraControl* CameraControl() { return &m_cameraControl; }
    // What the picture is made with now; from any thread.
    PictureControls Current();

private:
    struct Control {
        long property;
        long minimum, maximum, step, byDefault;
        long value;
        long flags;
    };
    HRESULT Range(Control* controls, size_t count, long property, long* minimum, long* maximum,
                  long* step, long* byDefault, long* flags);
    HRESULT Store(Control* controls, size_t count, long property, long value, long flags);
    HRESULT Read(Control* controls, size_t count, long property, long* value, long* flags);

    template <class Interface> class Part : public Interface {
    public:
        Part(CSimPictureControls& controls, REFIID iid, Control* list, size_t count)
            : m_controls(controls), m_iid(iid), m_pList(list), m_nCount(count) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return m_controls.m_owner.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_controls.m_owner.Release(); }
        HRESULT STDMETHODCALLTYPE GetRange(long property, long* minimum, long* maximum, long* step,
                                           long* byDefault, long* flags) override;
        HRESULT STDMETHODCALLTYPE Set(long property, long value, long flags) override;
        HRESULT STDMETHODCALLTYPE Get(long property, long* value, long* flags) override;

    private:
        CSimPictureControls& m_controls;
        const IID& m_iid;
        Control* m_pList;
        size_t m_nCount;
    };

    IUnknown& m_owner;
    CCriticalSection m_lock;
    Control m_procAmpControls[3];
    Control m_cameraControls[1];
    Part<IAMVideoProcAmp> m_procAmp;
    Part<IAMCameraControl> m_cameraControl;
};
