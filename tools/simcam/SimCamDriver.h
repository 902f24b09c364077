// The simulated camera driver behind the filter: property requests and the still, on the
// shared state.
#pragma once

#include <windows.h>

// Both log the request and act on it; while the camera is unplugged nothing reaches it.
HRESULT DriverSetProperty(ULONG id, void* data, ULONG length);
HRESULT DriverGetProperty(ULONG id, void* data, ULONG length);

// Writes snap.dat into the Windows directory and then sets the snapshot-ready bit.
HRESULT DriverTakeStill();
