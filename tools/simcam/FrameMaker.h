// The pictures the plain video device streams: moving colour bars changed by the picture
// controls, the frame number as a bar code of blocks along the top, and each frame's bytes in
// the uncompressed formats.
#pragma once

#include "tools/simcam/StreamFormats.h"
#include "viewer/document/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Brightness -100..100 (added to every channel), contrast 0..200 and saturation 0..200
// (percent of the pattern's own).
struct PictureControls {
    int32_t brightness = 0;
    int32_t contrast = 100;
    int32_t saturation = 100;
};
constexpr int32_t PICTURE_BRIGHTNESS_MIN = -100;
constexpr int32_t PICTURE_BRIGHTNESS_MAX = 100;
constexpr int32_t PICTURE_PERCENT_MAX = 200;

// One pixel through the controls.
uint32_t ApplyPictureControls(uint32_t pixel, const PictureControls& controls);

// The frame counter: FRAME_COUNTER_BITS blocks from the left edge at the top, most significant
// bit first, white (luma 235) for a one and black (luma 16) for a zero, each block
// FrameCounterBlock pixels square: a multiple of 8 (so JPEG's blocks keep it), at most 32.
constexpr int FRAME_COUNTER_BITS = 16;
int FrameCounterBlock(uint16_t width);
// The number a counter shows: the frame number modulo 2^16.
uint32_t FrameCounterValue(uint32_t frameNumber);
// Reads the counter back through the luma at a pixel (x from the left, y from the top), by
// each block's middle; false when a block's middle is neither clearly light nor dark.
bool ReadFrameCounter(uint16_t width, const std::function<int(int x, int y)>& lumaAt,
                      uint32_t& value);
// The same from a frame of an uncompressed format as the device sends it.
bool ReadFrameCounterFromFrame(const StreamFormat& format, const uint8_t* frame, size_t bytes,
                               uint32_t& value);

// Where the bars start: they move left by 8 pixels a frame.
int PatternBarShift(uint16_t width, uint32_t frameNumber);
// False when the pixels cannot be obtained.
bool RenderStreamPicture(uint16_t width, uint16_t height, uint32_t frameNumber,
                         const PictureControls& controls, PixelBuffer& picture);
// The counter of that frame over a picture of the stream's (again, over marks drawn since).
void DrawFrameCounter(PixelBuffer& picture, uint32_t frameNumber);

// BT.601 studio-range luma of a pixel.
int PixelLuma(uint32_t pixel);

// The picture as one frame of YUY2, RGB24 (bottom-up, rows padded to four bytes) or I420,
// into `bytes` of at least StreamFrameBytes; false for MJPG or a buffer too small.
bool WriteStreamFrame(const StreamFormat& format, const PixelBuffer& picture, uint8_t* out,
                      size_t bytes);
// The picture as top-down BGR rows of `stride` bytes (for an image encoder).
void WriteBgrRows(const PixelBuffer& picture, uint8_t* out, size_t stride);

// Takes the Huffman table segments (DHT) out of a JPEG stream, as many webcams send their
// frames; false (stream untouched) when it is not a JPEG stream up to its scan.
bool StripJpegHuffmanTables(std::vector<uint8_t>& jpeg);
// Whether a JPEG stream has a DHT segment before its scan.
bool JpegHasHuffmanTables(const uint8_t* jpeg, size_t bytes);
