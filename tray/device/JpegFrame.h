// One Motion-JPEG frame decoded by the Windows imaging component into a BGR24 snapshot file.
#pragma once

#include "WebcamDeviceSnapshot.h"

#include <windows.h>

// Decodes the frame (the standard Huffman tables added first when it has none) and writes it
// as a BGR24 snapshot of its own size. COM must be started on the calling thread. On failure
// `file` is empty and the result says why: the imaging component's status, E_OUTOFMEMORY, or
// E_INVALIDARG for an empty frame or a picture too large for the file.
HRESULT SnapFileFromJpegFrame(const uint8_t* frame, uint64_t length, SnapFileBytes& file);
