// The main frame's size for a picture: the picture plus the frame's furniture, within limits.
#pragma once

#include <cstdint>

constexpr uint16_t FRAME_MIN_PICTURE_WIDTH = 160;
constexpr uint16_t FRAME_MIN_PICTURE_HEIGHT = 120;
constexpr uint16_t FRAME_EXTRA_WIDTH = 13;
constexpr uint16_t FRAME_EXTRA_HEIGHT = 85;
constexpr uint16_t FRAME_MAX_WIDTH = 800;
constexpr uint16_t FRAME_MAX_HEIGHT = 600;

struct FrameSize {
    uint16_t width;
    uint16_t height;
};

// Compared as unsigned 16-bit values; 65535 + 13 does not wrap past the limit since the
// sum is taken in 32 bits before the limit applies.
constexpr FrameSize FrameSizeForPicture(uint16_t width, uint16_t height) {
    const uint32_t w = (width < FRAME_MIN_PICTURE_WIDTH ? FRAME_MIN_PICTURE_WIDTH : width) +
                       uint32_t{FRAME_EXTRA_WIDTH};
    const uint32_t h = (height < FRAME_MIN_PICTURE_HEIGHT ? FRAME_MIN_PICTURE_HEIGHT : height) +
                       uint32_t{FRAME_EXTRA_HEIGHT};
    return {static_cast<uint16_t>(w < FRAME_MAX_WIDTH ? w : FRAME_MAX_WIDTH),
            static_cast<uint16_t>(h < FRAME_MAX_HEIGHT ? h : FRAME_MAX_HEIGHT)};
}
