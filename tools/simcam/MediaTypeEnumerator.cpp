// Enumerating the one media type.
#include "MediaTypeEnumerator.h"

#include "tools/simcam/VideoMediaType.h"

#include "framework/Handles.h"

bool PinMediaTypes::Make(ULONG, AM_MEDIA_TYPE*& item) const {
    UniqueTaskMemory<AM_MEDIA_TYPE> type(
        static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE))));
    if (!type.IsValid() || !FillVideoMediaType(*type.Get(), width, height))
        return false;
    item = type.Detach();
    return true;
}
