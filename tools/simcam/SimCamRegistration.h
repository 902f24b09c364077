// Installing the simulated devices: COM classes, and their listing among the video input
// devices through the filter mapper. COM must be initialised by the caller.
#pragma once

#include <windows.h>

#include <string>

// The camera (with its page), listed when it is plugged; the state starts afresh. With
// `capturePin` its filter streams through a capture pin beside its still pin.
HRESULT RegisterSimulatedCamera(const std::string& dllPath, bool capturePin = false);
// The plain video device, beside whatever else is registered.
HRESULT RegisterPlainDevice(const std::string& dllPath);
// Everything of both, and the camera's settings.
HRESULT UnregisterSimulatedDevices();

// The camera enters or leaves the video input devices; its class stays registered, so that an
// object already made goes on existing (and answers nothing while unplugged).
HRESULT ListCameraDevice(bool listed);

// The plain device enters or leaves the video input devices in the same way; a stream it is
// sending ends when it leaves.
HRESULT ListPlainDevice(bool listed);

bool IsClassRegistered(REFCLSID clsid);
bool IsListedAsVideoInput(REFCLSID clsid);
