// A webcam frame as a snapshot file: rows reordered and unpadded, planes put in I420 order.
#include "WebcamDeviceSnapshot.h"

#include <cstring>
#include <new>

namespace {

// The low byte goes first whatever the processor's own order, and byte by byte, so `offset` need
// not be aligned.
void PutWord(uint8_t* bytes, uint32_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Low word first, so all four bytes run from lowest to highest: 460800 (0x00070800) is stored as
// 00 08 07 00.
void PutLong(uint8_t* bytes, uint32_t offset, uint32_t value) {
    PutWord(bytes, offset, static_cast<uint16_t>(value));
    PutWord(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// The size without any row padding, as the copy routines below write it. I420 at 640x480 takes
// 307200 + 2 * (320 * 240) = 460800 bytes. A layout not listed gives 0, which AllocateSnapFile
// takes as a refusal. The arguments are 64-bit so that the products cannot wrap for sizes of up to
// 65535 each way.
uint64_t PayloadBytes(uint16_t layout, uint64_t width, uint64_t height) {
    switch (layout) {
    case SNAP_LAYOUT_I420:
        return width * height + 2 * ((width / 2) * (height / 2));
    case SNAP_LAYOUT_BGR24:
        return 3 * width * height;
    case SNAP_LAYOUT_YUY2:
        return 2 * width * height;
    default:
        return 0;
    }
}

// One plane: rowCount rows of rowBytes bytes, stride apart in the source, copied packed;
// bottomUp takes the source's rows last first.
void CopyPlane(const uint8_t* source, uint64_t stride, uint64_t rowBytes, uint32_t rowCount,
               bool bottomUp, uint8_t* target) {
    // Only rowBytes are read from each source row, so the last row may end without its padding, as
    // WebcamFrameBytesNeeded allows. With bottomUp and 480 rows, target row 0 comes from source
    // row 479.
    for (uint32_t row = 0; row < rowCount; ++row) {
        const uint32_t from = bottomUp ? rowCount - 1 - row : row;
        std::memcpy(target + row * rowBytes, source + from * stride, static_cast<size_t>(rowBytes));
    }
}

// The frame's rows are put bottom first, the BGR24 order: a top-down frame is turned.
void CopyBgr(const WebcamFormat& format, const uint8_t* frame, uint8_t* target) {
    const uint64_t stride = WebcamFrameStride(format);
    const uint64_t rowBytes = 3ull * format.nWidth;
    // The opposite of what CopyPlanar and the YUY2 case pass: a bottom-up frame already has the
    // order BGR24 is stored in, and only a top-down one is turned.
    const bool turn = !format.bBottomUp;
    if (format.subtype == WebcamSubtype::Rgb24) {
        CopyPlane(frame, stride, rowBytes, format.nHeight, turn, target);
        return;
    }
    // RGB32 cannot go through CopyPlane because the pixel size changes: the source moves on by 4
    // bytes and the target by 3, so pixel 2 is read at offset 8 and written at offset 6.
    for (uint32_t row = 0; row < format.nHeight; ++row) {
        const uint32_t from = turn ? format.nHeight - 1 - row : row;
        const uint8_t* source = frame + from * stride;
        uint8_t* out = target + row * rowBytes;
        for (uint32_t x = 0; x < format.nWidth; ++x, source += 4, out += 3) {
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
        }
    }
}

// Y, then Cb and Cr as planes of their own; the rows put top first.
void CopyPlanar(const WebcamFormat& format, const uint8_t* frame, uint8_t* target) {
    const uint64_t stride = WebcamFrameStride(format);
    const uint32_t width = format.nWidth, height = format.nHeight;
    const uint64_t chromaWidth = width / 2;
    const uint32_t chromaHeight = height / 2;
    const bool turn = format.bBottomUp;
    // The chroma follows `height` whole strides, padding included, while the target planes follow
    // packed rows. For 640x480 with a stride of 704 the source chroma starts at 704 * 480 =
    // 337920, but cb is at 307200 and cr at 384000.
    const uint8_t* chroma = frame + stride * height;
    uint8_t* cb = target + uint64_t{width} * height;
    uint8_t* cr = cb + chromaWidth * chromaHeight;
    CopyPlane(frame, stride, width, height, turn, target);
    if (format.subtype == WebcamSubtype::Nv12) {
        // An NV12 chroma row holds one U and V pair for every two pixels, so it is as long as a
        // luma row and uses the full stride. Its pairs are split here into the two planes.
        for (uint32_t row = 0; row < chromaHeight; ++row) {
            const uint32_t from = turn ? chromaHeight - 1 - row : row;
            const uint8_t* pairs = chroma + from * stride;
            for (uint64_t x = 0; x < chromaWidth; ++x) {
                cb[row * chromaWidth + x] = pairs[2 * x];
                cr[row * chromaWidth + x] = pairs[2 * x + 1];
            }
        }
        return;
    }
    // With planes of their own, each chroma row takes half the luma stride: 352 for a stride of
    // 704, which puts the second plane 352 * 240 = 84480 bytes after the first at a height of 480.
    const uint64_t chromaStride = stride / 2;
    const uint8_t* second = chroma + chromaStride * chromaHeight;
    const bool swapped = format.subtype == WebcamSubtype::Yv12; // V before U
    CopyPlane(chroma, chromaStride, chromaWidth, chromaHeight, turn, swapped ? cr : cb);
    CopyPlane(second, chromaStride, chromaWidth, chromaHeight, turn, swapped ? cb : cr);
}

} // namespace

uint16_t SnapLayoutFor(WebcamSubtype subtype) {
    switch (subtype) {
    case WebcamSubtype::Yuy2:
        return SNAP_LAYOUT_YUY2;
    case WebcamSubtype::I420:
    case WebcamSubtype::Yv12:
    case WebcamSubtype::Nv12:
        return SNAP_LAYOUT_I420;
    default:
        return SNAP_LAYOUT_BGR24;
    }
}

// Padding after the last row is not counted, since a frame may end without it: RGB24 of 5x2 has a
// stride of 16 and needs 16 + 15 = 31 bytes, not 32. The usable check also keeps `height - 1` and
// `height / 2 - 1` from wrapping, because a planar height is then at least 2.
uint64_t WebcamFrameBytesNeeded(const WebcamFormat& format) {
    if (format.subtype == WebcamSubtype::Mjpg || !WebcamFormatUsable(format))
        return 0;
    const uint64_t stride = WebcamFrameStride(format);
    const uint64_t width = format.nWidth, height = format.nHeight;
    switch (format.subtype) {
    case WebcamSubtype::Yuy2:
        return stride * (height - 1) + 2 * width;
    case WebcamSubtype::Rgb24:
        return stride * (height - 1) + 3 * width;
    case WebcamSubtype::Rgb32:
        return stride * (height - 1) + 4 * width;
    case WebcamSubtype::Nv12:
        return stride * height + stride * (height / 2 - 1) + width;
    default: // I420, YV12: the second chroma plane's last row
        return stride * height + (stride / 2) * (height / 2) + (stride / 2) * (height / 2 - 1) +
               width / 2;
    }
}

SnapFrameResult AllocateSnapFile(uint16_t layout, uint32_t width, uint32_t height,
                                 SnapFileBytes& file) {
    // Emptied before any check, so every failure leaves the caller with no bytes, not those of an
    // earlier picture.
    file = SnapFileBytes();
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
        return SnapFrameResult::BadPicture;
    const uint64_t payload = PayloadBytes(layout, width, height);
    if (payload == 0)
        return SnapFrameResult::BadPicture;
    const uint64_t length = SNAP_FILE_HEADER_BYTES + payload;
    // The data size field has 32 bits, and sizes that pass the check above can still exceed it:
    // BGR24 at 65535x65535 needs 12884508675 bytes. The second test matters where size_t is
    // 32-bit, as the cast below would cut the length.
    if (payload > 0xFFFFFFFFull || length > SIZE_MAX)
        return SnapFrameResult::TooLarge;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(length)]);
    if (!bytes)
        return SnapFrameResult::OutOfMemory;
    // The new array is not initialised, so header fields that are not set below would otherwise
    // hold leftover memory.
    std::memset(bytes.get(), 0, SNAP_FILE_HEADER_BYTES);
    PutLong(bytes.get(), SNAP_FIELD_DATA_SIZE, static_cast<uint32_t>(payload));
    PutWord(bytes.get(), SNAP_FIELD_FORMAT, layout);
    PutWord(bytes.get(), SNAP_FIELD_STORED_WIDTH, static_cast<uint16_t>(width));
    PutWord(bytes.get(), SNAP_FIELD_STORED_HEIGHT, static_cast<uint16_t>(height));
    PutWord(bytes.get(), SNAP_FIELD_WIDTH, static_cast<uint16_t>(width));
    PutWord(bytes.get(), SNAP_FIELD_HEIGHT, static_cast<uint16_t>(height));
    file.pBytes = std::move(bytes);
    file.nLength = length;
    return SnapFrameResult::Ok;
}

void ReverseRows(uint8_t* rows, uint64_t rowBytes, uint32_t rowCount) {
    // `bottom` is one past the row to swap, so the count may be 0 without wrapping. Five rows swap
    // 0 with 4 and 1 with 3, and the middle one stays.
    for (uint32_t top = 0, bottom = rowCount; top + 1 < bottom; ++top, --bottom) {
        uint8_t* a = rows + top * rowBytes;
        uint8_t* b = rows + (bottom - 1) * rowBytes;
        for (uint64_t i = 0; i < rowBytes; ++i) {
            const uint8_t t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}

SnapFrameResult SnapFileFromFrame(const WebcamFormat& format, const uint8_t* frame,
                                  uint64_t frameLength, SnapFileBytes& file) {
    file = SnapFileBytes();
    if (format.subtype == WebcamSubtype::Mjpg || !WebcamFormatUsable(format))
        return SnapFrameResult::Unusable;
    // This must come after the usable check: WebcamFrameBytesNeeded gives 0 for a refused format,
    // and then any length would pass.
    if (!frame || frameLength < WebcamFrameBytesNeeded(format))
        return SnapFrameResult::ShortFrame;
    // Every source offset lies within frameLength, so it fits the address space.
    const uint16_t layout = SnapLayoutFor(format.subtype);
    const SnapFrameResult allocated = AllocateSnapFile(layout, format.nWidth, format.nHeight, file);
    if (allocated != SnapFrameResult::Ok)
        return allocated;
    // Only the three planar subtypes reach the default case, as MJPG and Other were turned away
    // above.
    switch (format.subtype) {
    case WebcamSubtype::Rgb24:
    case WebcamSubtype::Rgb32:
        CopyBgr(format, frame, file.Payload());
        break;
    case WebcamSubtype::Yuy2:
        CopyPlane(frame, WebcamFrameStride(format), 2ull * format.nWidth, format.nHeight,
                  format.bBottomUp, file.Payload());
        break;
    default:
        CopyPlanar(format, frame, file.Payload());
        break;
    }
    return SnapFrameResult::Ok;
}
