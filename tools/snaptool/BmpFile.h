// Plain BMP files for snaptool: 24-bit uncompressed out; 24- and 32-bit uncompressed in.
#pragma once

#include "viewer/document/PixelBuffer.h"

#include <cstddef>
#include <string>

// Rows bottom-up, each padded to four bytes. False when the file cannot be written or the
// picture is too large for a BMP file.
bool WriteBmp24(const char* path, const PixelBuffer& picture);

// Reads an uncompressed 24- or 32-bit BMP file (bottom-up or top-down); error says why not.
bool ReadBmp(const char* path, PixelBuffer& picture, std::string& error);
// The same from the file's bytes in memory; nothing outside the size bytes is read.
bool ReadBmpBytes(const uint8_t* bytes, size_t size, PixelBuffer& picture, std::string& error);
