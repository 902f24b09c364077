// The plain video device's picture controls: ranges, values and their auto or manual flags,
// read from and written to the simulated camera's store.
#include "VideoProcAmp.h"

#include "tools/simcam/SimCamStore.h"

#include <iterator>

namespace {

constexpr long MANUAL = 2; // VideoProcAmp_Flags_Manual, CameraControl_Flags_Manual
constexpr long AUTO = 1;   // VideoProcAmp_Flags_Auto, CameraControl_Flags_Auto

} // namespace

const CSimPictureControls::Control CSimPictureControls::PROC_AMP_CONTROLS[3] = {
    {VideoProcAmp_Brightness, PICTURE_CONTROL_BRIGHTNESS},
    {VideoProcAmp_Contrast, PICTURE_CONTROL_CONTRAST},
    {VideoProcAmp_Saturation, PICTURE_CONTROL_SATURATION}};
const CSimPictureControls::Control CSimPictureControls::CAMERA_CONTROLS[1] = {
    {CameraControl_Exposure, PICTURE_CONTROL_EXPOSURE}};

CSimPictureControls::CSimPictureControls(IUnknown& owner)
    : m_owner(owner),
      m_procAmp(*this, IID_IAMVideoProcAmp, PROC_AMP_CONTROLS, std::size(PROC_AMP_CONTROLS)),
      m_cameraControl(*this, IID_IAMCameraControl, CAMERA_CONTROLS, std::size(CAMERA_CONTROLS)) {}

PictureControls CSimPictureControls::Current() {
    PictureControlSettings settings;
    LoadPictureControlSettings(settings);
    return EffectivePictureControls(settings);
}

const CSimPictureControls::Control* CSimPictureControls::Find(const Control* controls, size_t count,
                                                              long property) {
    for (size_t i = 0; i < count; ++i)
        if (controls[i].property == property)
            return &controls[i];
    return nullptr;
}

HRESULT CSimPictureControls::Range(const Control* controls, size_t count, long property,
                                   long* minimum, long* maximum, long* step, long* byDefault,
                                   long* flags) {
    if (!minimum || !maximum || !step || !byDefault || !flags)
        return E_POINTER;
    const Control* control = Find(controls, count, property);
    if (!control)
        return E_PROP_ID_UNSUPPORTED;
    const PictureControlRange& range = PictureControlRangeOf(control->index);
    *minimum = range.minimum;
    *maximum = range.maximum;
    *step = range.step;
    *byDefault = range.byDefault;
    *flags = AUTO | MANUAL;
    return S_OK;
}

HRESULT CSimPictureControls::Store(const Control* controls, size_t count, long property, long value,
                                   long flags) {
    if (flags != AUTO && flags != MANUAL)
        return E_INVALIDARG;
    const Control* control = Find(controls, count, property);
    if (!control)
        return E_PROP_ID_UNSUPPORTED;
    const PictureControlRange& range = PictureControlRangeOf(control->index);
    if (flags == MANUAL && (value < range.minimum || value > range.maximum))
        return E_INVALIDARG;
    CSimCamLock lock;
    PictureControlSettings settings;
    LoadPictureControlSettings(settings);
    if (flags == MANUAL)
        settings.value[control->index] = static_cast<int32_t>(value);
    settings.automatic[control->index] = flags == AUTO;
    return SavePictureControlSettings(settings) ? S_OK : E_FAIL;
}

HRESULT CSimPictureControls::Read(const Control* controls, size_t count, long property, long* value,
                                  long* flags) {
    if (!value || !flags)
        return E_POINTER;
    const Control* control = Find(controls, count, property);
    if (!control)
        return E_PROP_ID_UNSUPPORTED;
    PictureControlSettings settings;
    LoadPictureControlSettings(settings);
    // Left to the camera, a control reads as its default.
    *value = settings.automatic[control->index] ? PictureControlRangeOf(control->index).byDefault
                                                : settings.value[control->index];
    *flags = settings.automatic[control->index] ? AUTO : MANUAL;
    return S_OK;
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
    return Range(m_pList, m_nCount, property, minimum, maximum, step, byDefault, flags);
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CSimPictureControls::Part<Interface>::Set(long property, long value,
                                                                    long flags) {
    return Store(m_pList, m_nCount, property, value, flags);
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CSimPictureControls::Part<Interface>::Get(long property, long* value,
                                                                    long* flags) {
    return Read(m_pList, m_nCount, property, value, flags);
}

template class CSimPictureControls::Part<IAMVideoProcAmp>;
template class CSimPictureControls::Part<IAMCameraControl>;
