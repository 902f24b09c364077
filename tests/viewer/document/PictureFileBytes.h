// BMP and TIFF files written byte by byte, so that a test knows exactly which layout,
// compression and pixels the decoder meets.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A pixel 0x00BBGGRR with its alpha (0..255) in bits 24 to 31, of column x and row y (row 0
// at the top of the picture).
using PixelSource = std::function<uint32_t(uint32_t x, uint32_t y)>;

// Uncompressed BMP: 24 bits per pixel (rows padded to four bytes), or 32 bits with an alpha
// channel (a version 5 header with bit-field masks). Rows bottom-up unless `topDown`.
std::vector<uint8_t> BmpBytes(uint32_t width, uint32_t height, int bitsPerPixel, bool topDown,
                              const PixelSource& pixel);

enum class TiffLayout { Rgb, Grey, Palette };
enum class TiffCompression { None, Lzw, PackBits };

// One strip, little-endian. Grey takes the red channel; Palette takes the index of the pixel
// in TiffPaletteColour (pixels outside the palette become index 0). LZW is written only for
// pictures of at most 400 bytes of samples (its codes then all stay 9 bits wide); larger
// pictures give an empty vector.
std::vector<uint8_t> TiffBytes(uint32_t width, uint32_t height, TiffLayout layout,
                               TiffCompression compression, const PixelSource& pixel);

// The 256 colours of the palette pictures.
uint32_t TiffPaletteColour(uint8_t index);
