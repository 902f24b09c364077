// A 1280 x 720 webcam frame turned into snap.dat's bytes (YUY2 as YUY2, bottom-up RGB24 as
// BGR24, and the standard Huffman tables added to a Motion-JPEG frame), each beside a plain
// copy of the frame's bytes. Decoding Motion-JPEG takes the Windows imaging component: the
// 32-bit build's webcam_frame_timing times it under Wine.
#include "bench/WebcamFrameJobs.h"
#include "tray/device/JpegFrameTables.h"
#include "tray/device/WebcamDeviceSnapshot.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void Convert(benchmark::State& state, WebcamSubtype subtype) {
    const WebcamFormat format = WebcamJobFormat(subtype);
    const std::vector<uint8_t> frame =
        WebcamJobBytes(static_cast<size_t>(WebcamFrameBytesNeeded(format)));
    for (auto _ : state) {
        SnapFileBytes file;
        if (SnapFileFromFrame(format, frame.data(), frame.size(), file) != SnapFrameResult::Ok) {
            state.SkipWithError("conversion refused");
            return;
        }
        benchmark::DoNotOptimize(file.pBytes.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

// The frame's bytes into a new buffer of their size, as the least a snapshot could cost.
void Copy(benchmark::State& state, size_t bytes) {
    const std::vector<uint8_t> frame = WebcamJobBytes(bytes);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
        std::memcpy(copy.get(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

constexpr size_t MJPG_SCAN_BYTES = 160 * 1024; // about what a camera sends for 1280 x 720

void BM_Yuy2ToSnapFile(benchmark::State& state) {
    Convert(state, WebcamSubtype::Yuy2);
}
void BM_Rgb24ToSnapFile(benchmark::State& state) {
    Convert(state, WebcamSubtype::Rgb24);
}
void BM_CopyYuy2Frame(benchmark::State& state) {
    Copy(state, size_t{2} * WEBCAM_JOB_WIDTH * WEBCAM_JOB_HEIGHT);
}
void BM_CopyRgb24Frame(benchmark::State& state) {
    Copy(state, size_t{3} * WEBCAM_JOB_WIDTH * WEBCAM_JOB_HEIGHT);
}

void BM_MjpgAddTables(benchmark::State& state) {
    const std::vector<uint8_t> frame = WebcamJobMjpgFrame(MJPG_SCAN_BYTES);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out;
        uint64_t length = 0;
        if (AddStandardHuffmanTables(frame.data(), frame.size(), out, length) !=
            JpegTablesResult::Added) {
            state.SkipWithError("no tables added");
            return;
        }
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
void BM_CopyMjpgFrame(benchmark::State& state) {
    Copy(state, WebcamJobMjpgFrame(MJPG_SCAN_BYTES).size());
}

} // namespace

BENCHMARK(BM_Yuy2ToSnapFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyYuy2Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rgb24ToSnapFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyRgb24Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MjpgAddTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyMjpgFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
