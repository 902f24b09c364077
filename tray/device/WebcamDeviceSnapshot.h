// One webcam frame turned into the whole bytes of a snapshot file, in a layout the viewer reads.
#pragma once

#include "CameraContract.h"
#include "WebcamDeviceFormats.h"

#include <cstdint>
#include <memory>

// A snapshot file's bytes: the 48-byte header followed by the payload.
struct SnapFileBytes {
    std::unique_ptr<uint8_t[]> pBytes;
    uint64_t nLength = 0;

    uint8_t* Payload() const { return pBytes.get() + SNAP_FILE_HEADER_BYTES; }
    uint64_t PayloadLength() const { return nLength - SNAP_FILE_HEADER_BYTES; }
};

enum class SnapFrameResult {
    Ok,
    Unusable,    // a format that WebcamFormatUsable refuses, or MJPG (JpegFrame.h decodes it)
    ShortFrame,  // fewer bytes than the format's rows reach
    TooLarge,    // a payload past what the file's 32-bit length (or the address space) holds
    OutOfMemory, // the file's bytes cannot be obtained
    BadPicture,  // a decoded picture that the file cannot hold (JpegFrame.h)
};

// The payload layout a frame of this subtype is written in; SNAP_LAYOUT_BGR24 for MJPG, whose
// frames are decoded to it.
uint16_t SnapLayoutFor(WebcamSubtype subtype);

// The bytes a frame of this format must hold: up to the last byte of its last row (of its
// last plane). 0 for MJPG and for formats that are not usable.
uint64_t WebcamFrameBytesNeeded(const WebcamFormat& format);

// Obtains a file for a width x height picture in this layout, with its header written (stored
// and produced size both the picture's) and the payload not yet filled. The sizes are checked
// in 64-bit arithmetic before anything is obtained; nothing is thrown.
SnapFrameResult AllocateSnapFile(uint16_t layout, uint32_t width, uint32_t height,
                                 SnapFileBytes& file);

// Reverses the order of `rows` rows of rowBytes bytes each, in place.
void ReverseRows(uint8_t* rows, uint64_t rowBytes, uint32_t rowCount);

// A frame of frameLength bytes in this format as a snapshot file: RGB24 and RGB32 as BGR24
// (rows' padding and RGB32's fourth byte dropped, rows put bottom first), YUY2 as YUY2 and the
// planar layouts as I420 (rows put top first, padding dropped, planes in the order Y, Cb, Cr).
// On anything but Ok `file` is left empty.
SnapFrameResult SnapFileFromFrame(const WebcamFormat& format, const uint8_t* frame,
                                  uint64_t frameLength, SnapFileBytes& file);
