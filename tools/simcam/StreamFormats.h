// The formats the plain video device streams: their list as "simcam set formats" takes it,
// and each format's frame size and row layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class StreamKind : uint8_t { Yuy2, Rgb24, I420, Mjpg };

struct StreamFormat {
    StreamKind kind = StreamKind::Yuy2;
    uint16_t width = 0;
    uint16_t height = 0;
    bool operator==(const StreamFormat& other) const {
        return kind == other.kind && width == other.width && height == other.height;
    }
};

// At most this many formats in a list.
constexpr size_t STREAM_FORMATS_MAX = 16;
// Smallest picture: the frame counter's blocks must fit across it.
constexpr uint16_t STREAM_MIN_WIDTH = 128;
constexpr uint16_t STREAM_MIN_HEIGHT = 96;
constexpr uint16_t STREAM_MAX_SIDE = 1920;

// What the device offers before anyone sets another list.
std::vector<StreamFormat> DefaultStreamFormats();

// "yuy2", "rgb24", "i420", "mjpg".
const char* StreamKindName(StreamKind kind);
// "yuy2:640x480,rgb24:320x240": kinds as above, even sides within the limits, no repeats.
// False with an error text (formats untouched).
bool ParseStreamFormats(const std::string& text, std::vector<StreamFormat>& formats,
                        std::string& error);
std::string FormatStreamFormats(const std::vector<StreamFormat>& formats);

// Bytes in one row of the frame's first plane: RGB24 rows padded to four bytes as DIBs are.
uint32_t StreamRowBytes(const StreamFormat& format);
// Bytes of one uncompressed frame; for MJPG the most a frame may take (its sample size).
uint32_t StreamFrameBytes(const StreamFormat& format);
// Bits a pixel as the bitmap header gives them (12 for I420, 16 for YUY2, 24 otherwise).
uint16_t StreamBitCount(const StreamFormat& format);
// The bitmap header's compression: the four characters' code, or 0 (BI_RGB) for RGB24.
uint32_t StreamCompression(const StreamFormat& format);
