// Writing screenshots as PNG files (uncompressed deflate blocks: no library needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels 0x00RRGGBB, row-major, top row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool WritePng(const std::string& path, const Screenshot& shot);
// The bytes of the PNG file, for tests of the writer itself.
std::vector<uint8_t> EncodePng(const Screenshot& shot);
