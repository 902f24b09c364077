// CSimPictureControls: the plain video device's picture controls, answered through
// IAMVideoProcAmp (brightness, contrast, saturation) and IAMCameraControl (exposure, a value
// the picture does not show). As a camera keeps them in the device, they are kept in the
// simulated camera's store: every filter of the device, in any process, shows the same, and a
// running stream follows a change at its next frame. Both interfaces live inside the filter
// and share its count.
#pragma once

#include "tools/simcam/VideoProcAmpValues.h"

#include <dshow.h>

class CSimPictureControls {
public:
    explicit CSimPictureControls(IUnknown& owner);
    CSimPictureControls(const CSimPictureControls&) = delete;
    CSimPictureControls& operator=(const CSimPictureControls&) = delete;

    IAMVideoProcAmp* ProcAmp() { return &m_procAmp; }
    IAMCameraControl* CameraControl() { return &m_cameraControl; }
    // What the picture is made with now; from any thread.
    static PictureControls Current();

private:
    // A property of an interface and the setting it stands for.
    struct Control {
        long property;
        int index;
    };
    static const Control* Find(const Control* controls, size_t count, long property);
    static HRESULT Range(const Control* controls, size_t count, long property, long* minimum,
                         long* maximum, long* step, long* byDefault, long* flags);
    static HRESULT Store(const Control* controls, size_t count, long property, long value,
                         long flags);
    static HRESULT Read(const Control* controls, size_t count, long property, long* value,
                        long* flags);
    static const Control PROC_AMP_CONTROLS[3];
    static const Control CAMERA_CONTROLS[1];

    template <class Interface> class Part : public Interface {
    public:
        Part(CSimPictureControls& controls, REFIID iid, const Control* list, size_t count)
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
        const Control* m_pList;
        size_t m_nCount;
    };

    IUnknown& m_owner;
    Part<IAMVideoProcAmp> m_procAmp;
    Part<IAMCameraControl> m_cameraControl;
};
