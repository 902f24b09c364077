// BT.601 video-range colour, shared by the tray's frame conversion and the viewer's decoder.
#pragma once

// R = G (Y - 16) + 1.596 Cr, G = G (Y - 16) - 0.391 Cb - 0.813 Cr, B = G (Y - 16) + 2.018 Cb,
// with G = 1.164, Cb and Cr taken 128 off, each channel then held within 0..255.
constexpr double BT601_LUMA_OFFSET = 16;
constexpr double BT601_CHROMA_OFFSET = 128;
constexpr double BT601_LUMA_GAIN = 1.164;
constexpr double BT601_CR_TO_RED = 1.596;
constexpr double BT601_CB_TO_GREEN = 0.391;
constexpr double BT601_CR_TO_GREEN = 0.813;
constexpr double BT601_CB_TO_BLUE = 2.018;
constexpr double BT601_CHANNEL_LOW = 0;
constexpr double BT601_CHANNEL_HIGH = 255;
