// The main frame's size for a picture: the picture plus the frame's furniture, within limits.
#pragma once

#include "framework/DpiScale.h"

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

// The rule's numbers on one screen. The picture is shown one picture pixel per screen pixel
// at every density, so its own size never scales; the frame's limits are lengths on the
// screen, and the extras are what the frame's borders, caption, menu bar, toolbar and the
// view's edge take there.
struct FrameMetrics {
    uint16_t minPictureWidth, minPictureHeight;
    uint16_t extraWidth, extraHeight;
    uint16_t maxWidth, maxHeight;
};

constexpr FrameMetrics FRAME_METRICS_96 = {FRAME_MIN_PICTURE_WIDTH, FRAME_MIN_PICTURE_HEIGHT,
                                           FRAME_EXTRA_WIDTH,       FRAME_EXTRA_HEIGHT,
                                           FRAME_MAX_WIDTH,         FRAME_MAX_HEIGHT};

// What the furniture takes across and down, in pixels of one screen.
struct FrameFurniture {
    int32_t width, height;
};

constexpr uint16_t ClampedFrameLength(int64_t length) {
    return static_cast<uint16_t>(length < 0 ? 0 : length > 65535 ? 65535 : length);
}

// At `dpi` the extras grow by what the furniture grew by since 96 dots per inch (the system's
// borders and bars do not grow in proportion), so the picture fits the client as it does there.
constexpr FrameMetrics FrameMetricsForDpi(uint32_t dpi, FrameFurniture atDpi, FrameFurniture at96) {
    return {ClampedFrameLength(ScaleForDpi(FRAME_MIN_PICTURE_WIDTH, dpi)),
            ClampedFrameLength(ScaleForDpi(FRAME_MIN_PICTURE_HEIGHT, dpi)),
            ClampedFrameLength(int64_t{FRAME_EXTRA_WIDTH} + atDpi.width - at96.width),
            ClampedFrameLength(int64_t{FRAME_EXTRA_HEIGHT} + atDpi.height - at96.height),
            ClampedFrameLength(ScaleForDpi(FRAME_MAX_WIDTH, dpi)),
            ClampedFrameLength(ScaleForDpi(FRAME_MAX_HEIGHT, dpi))};
}

// Compared as unsigned 16-bit values; 65535 + 13 does not wrap past the limit since the
// sum is taken in 32 bits before the limit applies. `least` is the frame that still shows
// its docked toolbar whole: a small picture gets a frame that wide (or high), and so does
// a large one where the toolbar is longer than the limit, since a button cut off by the
// frame's edge could not be reached at all.
constexpr FrameSize FrameSizeForPicture(uint16_t width, uint16_t height,
                                        const FrameMetrics& metrics = FRAME_METRICS_96,
                                        FrameSize least = {0, 0}) {
    const uint32_t w = (width < metrics.minPictureWidth ? metrics.minPictureWidth : width) +
                       uint32_t{metrics.extraWidth};
    const uint32_t h = (height < metrics.minPictureHeight ? metrics.minPictureHeight : height) +
                       uint32_t{metrics.extraHeight};
    const uint16_t limitedWidth =
        static_cast<uint16_t>(w < metrics.maxWidth ? w : metrics.maxWidth);
    const uint16_t limitedHeight =
        static_cast<uint16_t>(h < metrics.maxHeight ? h : metrics.maxHeight);
    return {limitedWidth < least.width ? least.width : limitedWidth,
            limitedHeight < least.height ? least.height : limitedHeight};
}
