// The plain video device's picture controls: ranges, values and their auto or manual flags.
#include "VideoProcAmp.h"

#include <iterator>

namespace {

constexpr long MANUAL = 2; // VideoProcAmp_Flags_Manual, CameraControl_Flags_Manual
constexpr long AUTO = 1;   // VideoProcAmp_Flags_Auto, CameraControl_Flags_Auto

} // namespace

CSimPictureControls::CSimPictureControls(IUnknown& owner)
    : m_owner(owner),
      m_procAmpControls{{VideoProcAmp_Brightness, PICTURE_BRIGHTNESS_MIN, PICTURE_BRIGHTNESS_MAX, 1,
                         0, 0, MANUAL},
                        {VideoProcAmp_Contrast, 0, PICTURE_PERCENT_MAX, 1, 100, 100, MANUAL},
                        {VideoProcAmp_Saturation, 0, PICTURE_PERCENT_MAX, 1, 100, 100, MANUAL}},
      m_cameraControls{{CameraControl_Exposure, -8, 0, 1, -5, -5, AUTO}},
      m_procAmp(*this, IID_IAMVideoProcAmp, m_procAmpControls, std::size(m_procAmpControls)),
      m_cameraControl(*this, IID_IAMCameraControl, m_cameraControls, std::size(m_cameraControls)) {}

PictureControls CSimPictureControls::Current() {
    CCriticalSectionLock lock(m_lock);
    // A control left to the camera (auto) takes its default.
    const auto value = [](const Control& control) {
        return (control.flags & AUTO) ? control.byDefault : control.value;
    };
    PictureControls controls;
    controls.brightness = value(m_procAmpControls[0]);
    controls.contrast = value(m_procAmpControls[1]);
    controls.saturation = value(m_procAmpControls[2]);
    return controls;
}

HRESULT CSimPictureControls::Range(Control* controls, size_t count, long property, long* minimum,
                                   long* maximum, long* step, long* byDefault, long* flags) {
    if (!minimum || !maximum || !step || !byDefault || !flags)
        return E_POINTER;
    for (size_t i = 0; i < count; ++i) {
        if (controls[i].property != property)
            continue;
        *minimum = controls[i].minimum;
        *maximum = controls[i].maximum;
        *step = controls[i].step;
        *byDefault = controls[i].byDefault;
        *flags = AUTO | MANUAL;
        return S_OK;
    }
    return E_PROP_ID_UNSUPPORTED;
}

HRESULT CSimPictureControls::Store(Control* controls, size_t count, long property, long value,
                                   long flags) {
    if (flags != AUTO && flags != MANUAL)
        return E_INVALIDARG;
    CCriticalSectionLock lock(m_lock);
    for (size_t i = 0; i < count; ++i) {
        if (controls[i].property != property)
            continue;
        if (flags == MANUAL && (value < controls[i].minimum || value > controls[i].maximum))
            return E_INVALIDARG;
        if (flags == MANUAL)
            controls[i].value = value;
        controls[i].flags = flags;
        return S_OK;
    }
    return E_PROP_ID_UNSUPPORTED;
}

HRESULT CSimPictureControls::Read(Control* controls, size_t count, long property, long* value,
                                  long* flags) {
    if (!value || !flags)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    for (size_t i = 0; i < count; ++i) {
        if (controls[i].property != property)
            continue;
        *value = (controls[i].flags & AUTO) ? controls[i].byDefault : controls[i].value;
        *flags = controls[i].flags;
        return S_OK;
    }
    return E_PROP_ID_UNSUPPORTED;
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CSimPictureControls::Part<Interface>::QueryInterface(REFIID iid,
                                                                               void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, m_iid)) {
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    return m_controls.m_owner.QueryInterface(iid, object);
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CSimPictureControls::Part<Interface>::GetRange(
    long property, long* minimum, long* maximum, long* step, long* byDefault, long* flags) {
    return m_controls.Range(m_pList, m_nCount, property, minimum, maximum, step, byDefault, flags);
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CSimPictureControls::Part<Interface>::Set(long property, long value,
                                                                    long flags) {
    return m_controls.Store(m_pList, m_nCount, property, value, flags);
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CSimPictureControls::Part<Interface>::Get(long property, long* value,
                                                                    long* flags) {
    return m_controls.Read(m_pList, m_nCount, property, value, flags);
}

template class CSimPictureControls::Part<IAMVideoProcAmp>;
template class CSimPictureControls::Part<IAMCameraControl>;
