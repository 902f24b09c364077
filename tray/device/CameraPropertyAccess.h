// The driver contract's COM side: the camera's own interface, implemented by its capture
// filter, through which the numbered properties of CameraContract.h travel.
#pragma once

#include "tray/device/CameraContract.h"

#include <unknwn.h>

// {3DC2E820-4713-11D2-BA41-00A0C90D2B05}
constexpr GUID IID_ICameraPropertyAccess = {
    0x3DC2E820, 0x4713, 0x11D2, {0xBA, 0x41, 0x00, 0xA0, 0xC9, 0x0D, 0x2B, 0x05}};

// After the three IUnknown slots: Set, then Get. The length is 16 in every call.
struct ICameraPropertyAccess : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Set(ULONG id, void* data, ULONG length) = 0;
    virtual HRESULT STDMETHODCALLTYPE Get(ULONG id, void* data, ULONG length) = 0;
};
