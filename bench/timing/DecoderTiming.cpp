// Times the snapshot decoders on the three typical snapshots where no benchmark library is at
// hand (the 32-bit build under Wine): the median of several decodes, in milliseconds, of the
// reference and of the shipped decoder on each vector unit, on one thread, four and one per
// processor. Each shipped picture is compared with the reference's as well. Not a test.
// Usage: decoder_timing [runs]
#include "viewer/snapshot/SnapshotDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Job {
    const char* name;
    uint16_t format, ws, hs, w, h;
};

const Job JOBS[] = {
    {"I420 1280x960 -> 2560x1600", SNAP_FORMAT_I420, 1280, 960, 2560, 1600},
    {"YUY2 640x480 -> 1600x1200", SNAP_FORMAT_YUY2, 640, 480, 1600, 1200},
    {"BGR24 640x480 -> 320x240", SNAP_FORMAT_BGR24, 640, 480, 320, 240},
};

// The same mid-range bytes as the host benchmark's.
std::vector<uint8_t> Payload(const SnapHeader& header) {
    std::vector<uint8_t> payload(header.dwDataSize);
    uint32_t state = 12345;
    for (uint8_t& b : payload) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(64 + ((state >> 16) & 0x7F));
    }
    return payload;
}

template <class Decode> double MedianMilliseconds(int runs, const Decode& decode) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        decode();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("median of %d decodes, ms; %u processors\n", runs, cores);
    struct Unit {
        const char* name;
        SnapSimd simd;
    };
    const Unit units[] = {
        {"SSE2", SnapSimd::Sse2}, {"SSSE3", SnapSimd::Ssse3}, {"AVX2", SnapSimd::Avx2}};
    int mismatches = 0;
    for (const Job& job : JOBS) {
        SnapHeader header{};
        header.wFormat = job.format;
        header.wStoredWidth = job.ws;
        header.wStoredHeight = job.hs;
        header.wWidth = job.w;
        header.wHeight = job.h;
        header.dwDataSize = static_cast<uint32_t>(SnapPayloadBytesNeeded(header));
        const std::vector<uint8_t> payload = Payload(header);
        const size_t pixels = static_cast<size_t>(job.w) * job.h;
        std::vector<uint32_t> reference(pixels), picture(pixels);
        std::printf("%s\n", job.name);
        const double slow = MedianMilliseconds(std::max(1, runs / 4), [&] {
            DecodeSnapshotReference(header, payload.data(), reference.data());
        });
        std::printf("  %-10s %10.2f\n", "reference", slow);
        for (const Unit& unit : units) {
            if (!SnapSimdAvailable(unit.simd)) {
                std::printf("  %-10s not on this processor\n", unit.name);
                continue;
            }
            for (unsigned threads : {1u, 4u, cores}) {
                if (threads == 4 && cores <= 4)
                    continue;
                SnapDecodeOptions options;
                options.simd = unit.simd;
                options.threads = threads;
                const double fast = MedianMilliseconds(runs, [&] {
                    DecodeSnapshotWith(options, header, payload.data(), picture.data());
                });
                const bool same = picture == reference;
                mismatches += same ? 0 : 1;
                std::printf("  %-10s %2u thread%s %7.2f  (%.1fx faster)%s\n", unit.name, threads,
                            threads == 1 ? " " : "s", fast, slow / fast,
                            same ? "" : "  DIFFERS FROM THE REFERENCE");
            }
        }
    }
    return mismatches == 0 ? 0 : 1;
}
