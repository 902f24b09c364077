// Decode of the three typical snapshots: the reference, the shipped decoder on each vector
// unit on one thread and on every core, and libyuv (one thread).
#include "bench/DecoderJobs.h"
#include "viewer/snapshot/SnapshotDecoder.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

template <class Decode> void RunDecoder(benchmark::State& state, const Decode& decode) {
    const DecoderJob& job = DECODER_JOBS[state.range(0)];
    const SnapHeader header = DecoderJobHeader(job);
    const std::vector<uint8_t> payload = DecoderJobPayload(header);
    std::vector<uint32_t> picture(static_cast<size_t>(job.w) * job.h);
    for (auto _ : state) {
        decode(header, payload.data(), picture.data());
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * job.w * job.h);
}

void BM_Reference(benchmark::State& state) { RunDecoder(state, DecodeSnapshotReference); }
void BM_Shipped(benchmark::State& state) { RunDecoder(state, DecodeSnapshot); }

// Arguments: job, vector unit (0 SSE2, 1 SSSE3, 2 AVX2), threads (0: one per core, forced even
// where the decoder would keep to one; BM_Shipped shows its own choice).
void BM_Simd(benchmark::State& state) {
    SnapDecodeOptions options;
    options.simd = static_cast<SnapSimd>(state.range(1));
    options.threads = state.range(2) != 0 ? static_cast<unsigned>(state.range(2))
                                          : std::max(1u, std::thread::hardware_concurrency());
    if (!SnapSimdAvailable(options.simd)) {
        state.SkipWithError("vector unit not available");
        return;
    }
    RunDecoder(state, [&](const SnapHeader& header, const uint8_t* payload, uint32_t* picture) {
        DecodeSnapshotWith(options, header, payload, picture);
    });
}

// The same job with libyuv: convert the stored frame to ARGB, then bilinear scale.
void BM_Libyuv(benchmark::State& state) {
    const DecoderJob& job = DECODER_JOBS[state.range(0)];
    const SnapHeader header = DecoderJobHeader(job);
    const std::vector<uint8_t> payload = DecoderJobPayload(header);
    std::vector<uint8_t> argb(static_cast<size_t>(job.ws) * job.hs * 4);
    std::vector<uint8_t> scaled(static_cast<size_t>(job.w) * job.h * 4);
    const int ws = job.ws, hs = job.hs;
    for (auto _ : state) {
        const uint8_t* p = payload.data();
        switch (job.format) {
        case SNAP_FORMAT_I420: {
            const size_t n = static_cast<size_t>(ws) * hs;
            libyuv::I420ToARGB(p, ws, p + n, ws / 2, p + n + n / 4, ws / 2, argb.data(), ws * 4,
                               ws, hs);
            break;
        }
        case SNAP_FORMAT_YUY2:
            libyuv::YUY2ToARGB(p, ws * 2, argb.data(), ws * 4, ws, hs);
            break;
        default:
            // Bottom-up rows: a negative height flips while converting.
            libyuv::RGB24ToARGB(p, ws * 3, argb.data(), ws * 4, ws, -hs);
            break;
        }
        libyuv::ARGBScale(argb.data(), ws * 4, ws, hs, scaled.data(), job.w * 4, job.w, job.h,
                          libyuv::kFilterBilinear);
        benchmark::DoNotOptimize(scaled.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * job.w * job.h);
}

void Jobs(benchmark::internal::Benchmark* b) {
    b->ArgName("job")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Reference)->Apply(Jobs);
BENCHMARK(BM_Shipped)->Apply(Jobs);
BENCHMARK(BM_Simd)
    ->ArgNames({"job", "simd", "threads"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}, {1, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Libyuv)->Apply(Jobs);

} // namespace

BENCHMARK_MAIN();
