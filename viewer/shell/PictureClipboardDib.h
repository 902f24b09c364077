// The picture as the clipboard's device-independent bitmap (CF_DIB): a 40-byte bitmap info
// header, then 24-bit rows (blue, green, red) from the bottom row up, each padded to 4 bytes.
#pragma once

#include <cstdint>

constexpr uint32_t PACKED_DIB_HEADER_SIZE = 40;

// The bytes the packed bitmap of a width x height picture takes, in 64 bits so that no size
// wraps on the 32-bit build.
uint64_t PackedDibSize(uint16_t width, uint16_t height);
// Writes it into `target` (PackedDibSize bytes) from `pixels`, width x height 0x00BBGGRR with
// row 0 at the top, as the picture is shown at 100 %.
void WritePackedDib(const uint32_t* pixels, uint16_t width, uint16_t height, uint8_t* target);
