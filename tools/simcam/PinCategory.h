// The one property a simulated pin answers through IKsPropertySet: its category (capture or
// still), as the graph builder asks a pin it is to find by category.
#pragma once

#include <dshow.h>

HRESULT SetPinProperty();
HRESULT GetPinCategory(const GUID& category, REFGUID set, DWORD id, void* data, DWORD dataBytes,
                       DWORD* returned);
HRESULT QueryPinPropertySupport(REFGUID set, DWORD id, DWORD* support);
