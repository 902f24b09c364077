// CPinEnumerator: lists a simulated filter's one pin.
#pragma once

#include "tools/simcam/ItemEnumerator.h"

#include "framework/ComRef.h"

#include <dshow.h>

// The filter's pins, each handed out with a reference; the list holds the filter meanwhile.
struct FilterPins {
    using Item = IPin*;
    static const IID& Iid() { return IID_IEnumPins; }
    ULONG Count() const { return 1; }
    bool Make(ULONG index, IPin*& item) const;

    CComRef<IBaseFilter> filter;
    IPin* pin; // inside the filter
};

using CPinEnumerator = CItemEnumerator<IEnumPins, FilterPins>;
