// CPinEnumerator: lists a simulated filter's pins.
#pragma once

#include "tools/simcam/ItemEnumerator.h"

#include "framework/ComRef.h"

#include <dshow.h>

// The filter's pins, each handed out with a reference; the list holds the filter meanwhile.
constexpr ULONG FILTER_PINS_MAX = 2;
struct FilterPins {
    using Item = IPin*;
    static const IID& Iid() { return IID_IEnumPins; }
    ULONG Count() const { return count; }
    bool Make(ULONG index, IPin*& item) const;

    CComRef<IBaseFilter> filter;
    IPin* pins[FILTER_PINS_MAX]; // inside the filter
    ULONG count;
};

using CPinEnumerator = CItemEnumerator<IEnumPins, FilterPins>;
