// The one media type the simulated pins offer: uncompressed 24-bit video at the sensor size.
#pragma once

#include <dshow.h>

// Fills a media type whose format block comes from CoTaskMemAlloc; false when out of memory.
bool FillVideoMediaType(AM_MEDIA_TYPE& type, LONG width, LONG height);
// Frees what the type points to (not the type itself).
void FreeMediaTypeContents(AM_MEDIA_TYPE& type);
// The same major type, subtype and format kind as ours.
bool IsOurVideoMediaType(const AM_MEDIA_TYPE& type);
