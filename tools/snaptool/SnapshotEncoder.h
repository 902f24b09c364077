// Making snapshot files from pictures, for driver writers and tests.
#pragma once

#include "viewer/document/PixelBuffer.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <string>
#include <vector>

// Bilinear resampling (pixel centres aligned) to a new size.
bool ResamplePicture(const PixelBuffer& source, uint16_t width, uint16_t height,
                     PixelBuffer& result);

// BT.601 video range, rounded to the nearest level.
struct YCbCrBytes {
    uint8_t y, cb, cr;
};
YCbCrBytes RgbToYCbCr(uint8_t red, uint8_t green, uint8_t blue);

// Payload of the stored frame (picture already at the stored size) in a layout. I420 needs
// an even width and height, YUY2 an even width.
bool EncodePayload(const PixelBuffer& stored, uint16_t format, std::vector<uint8_t>& payload,
                   std::string& error);

// Header and payload as one file.
bool WriteSnapFile(const char* path, const SnapHeader& header, const std::vector<uint8_t>& payload);
