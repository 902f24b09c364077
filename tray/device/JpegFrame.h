// One Motion-JPEG frame decoded by the Windows imaging component: into a BGR24 snapshot file,
// or into the preview's 32-bit RGB picture.
#pragma once

#include "WebcamDeviceSnapshot.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// Decodes the frame (the standard Huffman tables added first when it has none) and writes it
// as a BGR24 snapshot of its own size. COM must be started on the calling thread. On failure
// `file` is empty and the result says why: the imaging component's status, E_OUTOFMEMORY, or
// E_INVALIDARG for an empty frame or a picture too large for the file.
HRESULT SnapFileFromJpegFrame(const uint8_t* frame, uint64_t length, SnapFileBytes& file);

// Decodes the frame the same way into pixels of 0x00RRGGBB (blue, green, red, 0 in memory: a
// 32-bit top-down DIB), top row first, width pixels a row without padding, and gives its size.
// The same conditions; on failure pixels is empty and both sizes 0. A picture is taken up to
// 65535 pixels each way whose pixels' bytes fit 32 bits, as the imaging component copies them.
HRESULT PictureFromJpegFrame(const uint8_t* frame, uint64_t length, std::vector<uint32_t>& pixels,
                             uint32_t& width, uint32_t& height);
