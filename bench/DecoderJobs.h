// The three typical snapshots that both decoder benchmarks time (the host one with Google
// Benchmark and libyuv, the 32-bit one under Wine), and their payload.
#pragma once

#include "viewer/snapshot/SnapshotDecoder.h"

#include <cstdint>
#include <vector>

struct DecoderJob {
    const char* name;
    uint16_t format, ws, hs, w, h;
};

inline constexpr DecoderJob DECODER_JOBS[] = {
    {"I420 1280x960 -> 2560x1600", SNAP_FORMAT_I420, 1280, 960, 2560, 1600},
    {"YUY2 640x480 -> 1600x1200", SNAP_FORMAT_YUY2, 640, 480, 1600, 1200},
    {"BGR24 640x480 -> 320x240", SNAP_FORMAT_BGR24, 640, 480, 320, 240},
};

inline SnapHeader DecoderJobHeader(const DecoderJob& job) {
    SnapHeader header{};
    header.wFormat = job.format;
    header.wStoredWidth = job.ws;
    header.wStoredHeight = job.hs;
    header.wWidth = job.w;
    header.wHeight = job.h;
    header.dwDataSize = static_cast<uint32_t>(SnapPayloadBytesNeeded(header));
    return header;
}

// Mid-range bytes from a fixed sequence: little clamping, the same on every run.
inline std::vector<uint8_t> DecoderJobPayload(const SnapHeader& header) {
    std::vector<uint8_t> payload(header.dwDataSize);
    uint32_t state = 12345;
    for (uint8_t& b : payload) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(64 + ((state >> 16) & 0x7F));
    }
    return payload;
}
