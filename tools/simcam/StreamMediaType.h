// The plain video device's formats as DirectShow media types and stream capabilities.
#pragma once

#include "tools/simcam/StreamFormats.h"

#include <dshow.h>

#include <vector>

// 30 frames a second, in 100 ns units.
constexpr REFERENCE_TIME STREAM_FRAME_TIME = 333333;

// Fills a media type whose format block comes from CoTaskMemAlloc; false when out of memory.
bool FillStreamMediaType(AM_MEDIA_TYPE& type, const StreamFormat& format);
// A copy whose format block is the copy's own; false when out of memory.
bool CopyStreamMediaType(AM_MEDIA_TYPE& copy, const AM_MEDIA_TYPE& type);
// The format of `offered` that a complete type names (video, its subtype, a video info header of
// that size); false when none.
bool FindStreamFormat(const AM_MEDIA_TYPE& type, const std::vector<StreamFormat>& offered,
                      StreamFormat& found);
// Whether a type that may leave things open (no major type, no subtype, no format) allows the
// format.
bool MediaTypeAllows(const AM_MEDIA_TYPE& type, const StreamFormat& format);
void FillStreamCaps(VIDEO_STREAM_CONFIG_CAPS& caps, const StreamFormat& format);
