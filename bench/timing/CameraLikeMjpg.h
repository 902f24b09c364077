// A camera-like Motion-JPEG frame for the timings under Wine: made by the imaging component's
// encoder, its Huffman tables taken out as a camera sends it.
#pragma once

#include "bench/WebcamFrameJobs.h"
#include "support/BgrJpeg.h"
#include "tools/simcam/FrameMaker.h"

#include <cstdint>
#include <vector>

// A camera-like picture (gradients and a little noise, 24-bit BGR, top row first) as the
// imaging component's JPEG, without its DHT segments.
inline std::vector<uint8_t> CameraLikeMjpgFrame(UINT w, UINT h) {
    std::vector<uint8_t> bgr = WebcamJobBytes(size_t{3} * w * h);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                uint8_t& b = bgr[3u * (y * w + x) + c];
                b = static_cast<uint8_t>((c == 0   ? x * 255 / w
                                          : c == 1 ? y * 255 / h
                                                   : 128) +
                                         b % 16);
            }
    std::vector<uint8_t> jpeg = EncodeBgrJpeg(bgr, w, h);
    if (jpeg.empty() || !StripJpegHuffmanTables(jpeg))
        return {};
    return jpeg;
}
