// CWebcamDevice: a capture device that is not the Velmora camera (any webcam Windows lists),
// bound to its filter while the user allows any webcam; theWebcamDevice is its one instance.
// Nothing of the Velmora camera's protocol (properties, status, still pin) goes to it.
#pragma once

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

#include "tray/device/WebcamDeviceFormats.h"

#include <string>
#include <vector>

class CWebcamDevice {
public:
    CWebcamDevice() = default;
    virtual ~CWebcamDevice();
    CWebcamDevice(const CWebcamDevice&) = delete;
    CWebcamDevice& operator=(const CWebcamDevice&) = delete;

    // Binds the listed device whose display name is exactly this one and keeps its names;
    // whatever was open goes first. VFW_E_NOT_FOUND when no listed device has the name (then
    // nothing is open).
    HRESULT Open(const std::string& displayName, const std::string& friendlyName);
    // Lets go of the filter and empties both names.
    void Close();
    bool IsOpen();
    // Whether the device open is the one with this display name.
    bool IsOpenAs(const std::string& displayName);

    // The bound filter, with a reference of the caller's own; none while closed.
    CComRef<IBaseFilter> Filter();

    // The snapshot submenu's sizes ("WxH"), read from the camera's formats when it was opened.
    std::vector<std::string> SnapshotSizes();
    // The size of entry `index` of that list; false past its end.
    bool SnapshotSize(size_t index, uint32_t& width, uint32_t& height);

    std::string m_strDisplayName;
    std::string m_strFriendlyName;

private:
    CComRef<IBaseFilter> m_pFilter;
    std::vector<WebcamFormat> m_formats;
    std::vector<WebcamMenuEntry> m_sizes;
    // Held only while the reference is taken or changed, never through the filter's code.
    CCriticalSection m_lock;
};

extern CWebcamDevice theWebcamDevice;
