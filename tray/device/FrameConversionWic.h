// A webcam frame in any format the sink takes as the preview's 32-bit RGB picture: Motion-JPEG
// through the imaging component, the rest through the portable conversion.
#pragma once

#include "tray/device/FrameConversion.h"
#include "tray/device/FrameSink.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// The frame's picture: pixels of 0x00RRGGBB, top row first, width pixels a row without padding
// (a FramePicture of stride width), and its size. A Motion-JPEG frame gets the size of the
// picture it holds (PictureFromJpegFrame; COM must be started on the calling thread), every
// other layout its format's (ConvertFrameToPicture). On failure pixels is empty and both sizes
// 0: E_INVALIDARG for a format that is not taken or a frame shorter than its format says,
// E_OUTOFMEMORY, or the imaging component's status. Nothing is thrown.
HRESULT PictureFromFrame(const WebcamFormat& format, const uint8_t* frame, uint64_t length,
                         std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);
// The same for a frame as the sink keeps it, its format read from its media type.
HRESULT PictureFromGrabbedFrame(const GrabbedFrame& frame, std::vector<uint32_t>& pixels,
                                uint32_t& width, uint32_t& height);
