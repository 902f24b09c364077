// CMediaTypeEnumerator: lists a pin's one media type.
#pragma once

#include "tools/simcam/ItemEnumerator.h"

#include "framework/ComRef.h"

#include <dshow.h>

// A pin's media types, each a new one from the task allocator; the list holds the pin (and so
// its filter) meanwhile.
struct PinMediaTypes {
    using Item = AM_MEDIA_TYPE*;
    static const IID& Iid() { return IID_IEnumMediaTypes; }
    ULONG Count() const { return 1; }
    bool Make(ULONG index, AM_MEDIA_TYPE*& item) const;

    CComRef<IPin> pin;
    LONG width;
    LONG height;
};

using CMediaTypeEnumerator = CItemEnumerator<IEnumMediaTypes, PinMediaTypes>;
