// The picture put on the clipboard as a device-independent bitmap, which every program that
// takes pictures can paste.
#pragma once

#include "viewer/document/PixelBuffer.h"

#include <windows.h>

enum class ClipboardCopy { Copied, Busy, NoMemory };

// The clipboard's contents replaced by `picture` (CF_DIB) on behalf of `owner`. Busy when
// another program holds the clipboard open; NoMemory when the bitmap cannot be obtained.
ClipboardCopy CopyPictureToClipboard(HWND owner, const PixelBuffer& picture);
