// A simulated pin's category through IKsPropertySet, the same for every pin.
#include "PinCategory.h"

#include <cstring>

namespace {

// Property-set results as the kernel-streaming headers define them.
constexpr HRESULT PROPERTY_SET_UNSUPPORTED = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
constexpr HRESULT PROPERTY_ID_UNSUPPORTED = HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
constexpr DWORD PROPERTY_SUPPORT_GET = 1;
constexpr DWORD PIN_CATEGORY_PROPERTY = 0; // AMPROPERTY_PIN_CATEGORY

} // namespace

HRESULT SetPinProperty() {
    return PROPERTY_SET_UNSUPPORTED;
}

HRESULT GetPinCategory(const GUID& category, REFGUID set, DWORD id, void* data, DWORD dataBytes,
                       DWORD* returned) {
    if (!IsEqualGUID(set, AMPROPSETID_Pin))
        return PROPERTY_SET_UNSUPPORTED;
    if (id != PIN_CATEGORY_PROPERTY)
        return PROPERTY_ID_UNSUPPORTED;
    if (!data)
        return E_POINTER;
    if (dataBytes < sizeof(GUID))
        return E_UNEXPECTED;
    std::memcpy(data, &category, sizeof(GUID));
    if (returned)
        *returned = sizeof(GUID);
    return S_OK;
}

HRESULT QueryPinPropertySupport(REFGUID set, DWORD id, DWORD* support) {
    if (!IsEqualGUID(set, AMPROPSETID_Pin))
        return PROPERTY_SET_UNSUPPORTED;
    if (id != PIN_CATEGORY_PROPERTY)
        return PROPERTY_ID_UNSUPPORTED;
    if (support)
        *support = PROPERTY_SUPPORT_GET;
    return S_OK;
}
