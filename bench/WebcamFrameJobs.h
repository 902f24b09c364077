// The webcam frames the benchmarks turn into snap.dat: 1280 x 720 in YUY2 and bottom-up RGB24,
// and the shape of a Motion-JPEG frame (its segments, then an entropy-coded scan) of that size.
#pragma once

#include "tray/device/WebcamDeviceFormats.h"

#include <cstdint>
#include <vector>

constexpr uint32_t WEBCAM_JOB_WIDTH = 1280;
constexpr uint32_t WEBCAM_JOB_HEIGHT = 720;

inline WebcamFormat WebcamJobFormat(WebcamSubtype subtype) {
    WebcamFormat format;
    format.subtype = subtype;
    format.nWidth = WEBCAM_JOB_WIDTH;
    format.nHeight = WEBCAM_JOB_HEIGHT;
    format.bBottomUp = subtype == WebcamSubtype::Rgb24;
    return format;
}

// Deterministic bytes, none of them 0xFF (so that a scan holds no marker).
inline std::vector<uint8_t> WebcamJobBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 2463534242u;
    for (uint8_t& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state % 255);
    }
    return bytes;
}

// A Motion-JPEG frame without Huffman tables, as a camera sends it: start of image, the AVI1
// application segment, quantisation tables, frame header, scan header, `scanBytes` of scan.
inline std::vector<uint8_t> WebcamJobMjpgFrame(size_t scanBytes) {
    std::vector<uint8_t> frame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x0A, 'A',
                                  'V',  'I',  '1',  0,    0,    0,    0};
    frame.insert(frame.end(), {0xFF, 0xDB, 0x00, 0x84});
    frame.insert(frame.end(), 0x82, 0x10);
    frame.insert(frame.end(), {0xFF, 0xC0, 0x00, 0x11, 8, 0x02, 0xD0, 0x05, 0x00, 3, 1, 0x21, 0, 2,
                               0x11, 1, 3, 0x11, 1});
    frame.insert(frame.end(), {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 0x3F, 0});
    const std::vector<uint8_t> scan = WebcamJobBytes(scanBytes);
    frame.insert(frame.end(), scan.begin(), scan.end());
    frame.insert(frame.end(), {0xFF, 0xD9});
    return frame;
}
