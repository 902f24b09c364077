// Times the snapshot decoders on the three typical snapshots where no benchmark library is at
// hand (the 32-bit build under Wine): the median of several decodes, in milliseconds, of the
// reference and of the shipped decoder on each vector unit, on one thread, four and one per
// processor. Each shipped picture is compared with the reference's as well. Not a test.
// Usage: decoder_timing [runs]
#include "bench/DecoderJobs.h"
#include "viewer/snapshot/SnapshotDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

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
    for (const DecoderJob& job : DECODER_JOBS) {
        const SnapHeader header = DecoderJobHeader(job);
        const std::vector<uint8_t> payload = DecoderJobPayload(header);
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
