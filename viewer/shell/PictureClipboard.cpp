// The clipboard's bitmap: made in movable global memory, handed to the clipboard, which then
// owns it.
#include "PictureClipboard.h"

#include "framework/Handles.h"
#include "viewer/shell/PictureClipboardDib.h"

#include <cstdint>

namespace {

// Another program may hold the clipboard for a moment (one that watches it reads each
// change): a few short tries, then the copy gives up.
bool OpenClipboardSoon(HWND owner) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::OpenClipboard(owner))
            return true;
        ::Sleep(10);
    }
    return false;
}

} // namespace

ClipboardCopy CopyPictureToClipboard(HWND owner, const PixelBuffer& picture) {
    const uint64_t size = PackedDibSize(picture.Width(), picture.Height());
    if (!picture.HasPixels() || size > SIZE_MAX / 2)
        return ClipboardCopy::NoMemory;
    UniqueGlobalMemory memory(::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size)));
    if (!memory.IsValid())
        return ClipboardCopy::NoMemory;
    void* bytes = ::GlobalLock(memory.Get());
    if (!bytes)
        return ClipboardCopy::NoMemory;
    WritePackedDib(picture.Data(), picture.Width(), picture.Height(), static_cast<uint8_t*>(bytes));
    ::GlobalUnlock(memory.Get());
    if (!OpenClipboardSoon(owner))
        return ClipboardCopy::Busy;
    ::EmptyClipboard();
    // Once taken, the memory is the clipboard's.
    const bool taken = ::SetClipboardData(CF_DIB, memory.Get()) != nullptr;
    if (taken)
        memory.Detach();
    ::CloseClipboard();
    return taken ? ClipboardCopy::Copied : ClipboardCopy::Busy;
}
