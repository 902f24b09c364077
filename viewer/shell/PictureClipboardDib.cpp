// The packed bitmap of a picture, written byte by byte in the platform's little-endian layout.
#include "PictureClipboardDib.h"

#include <cstring>

namespace {

uint64_t RowBytes(uint16_t width) {
    return (static_cast<uint64_t>(width) * 3 + 3) / 4 * 4;
}

void Put16(uint8_t*& out, uint32_t value) {
    *out++ = static_cast<uint8_t>(value);
    *out++ = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t*& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

uint64_t PackedDibSize(uint16_t width, uint16_t height) {
    return PACKED_DIB_HEADER_SIZE + RowBytes(width) * height;
}

void WritePackedDib(const uint32_t* pixels, uint16_t width, uint16_t height, uint8_t* target) {
    const uint64_t rowBytes = RowBytes(width);
    uint8_t* out = target;
    Put32(out, PACKED_DIB_HEADER_SIZE);
    Put32(out, width);
    Put32(out, height); // positive: the bottom row first
    Put16(out, 1);      // planes
    Put16(out, 24);     // bits per pixel
    Put32(out, 0);      // BI_RGB
    Put32(out, static_cast<uint32_t>(rowBytes * height));
    Put32(out, 3780); // 96 dots per inch, in dots per metre
    Put32(out, 3780);
    Put32(out, 0); // no colour table
    Put32(out, 0);
    for (uint32_t stored = 0; stored < height; ++stored) {
        const uint32_t* row = pixels + static_cast<size_t>(height - 1 - stored) * width;
        uint8_t* rowOut = out + static_cast<size_t>(stored * rowBytes);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            *rowOut++ = static_cast<uint8_t>(pixel >> 16); // blue
            *rowOut++ = static_cast<uint8_t>(pixel >> 8);  // green
            *rowOut++ = static_cast<uint8_t>(pixel);       // red
        }
        std::memset(rowOut, 0, static_cast<size_t>(rowBytes - static_cast<uint64_t>(width) * 3));
    }
}
