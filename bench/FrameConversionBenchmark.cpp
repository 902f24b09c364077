// Webcam frames turned into the preview's 32-bit RGB picture: every layout at 640 x 480 and
// 1280 x 720 on the plain and the SSE2 path, beside a plain copy of the picture's bytes.
// Motion-JPEG takes the Windows imaging component: the 32-bit build's frame_conversion_timing
// times it under Wine.
#include "bench/WebcamFrameJobs.h"
#include "tray/device/FrameConversion.h"
#include "tray/device/WebcamDeviceSnapshot.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void Convert(benchmark::State& state, WebcamSubtype subtype, FrameConversionPath path) {
    WebcamFormat format;
    format.subtype = subtype;
    format.nWidth = static_cast<uint32_t>(state.range(0));
    format.nHeight = static_cast<uint32_t>(state.range(1));
    format.bBottomUp = subtype == WebcamSubtype::Rgb24 || subtype == WebcamSubtype::Rgb32;
    const std::vector<uint8_t> frame =
        WebcamJobBytes(static_cast<size_t>(WebcamFrameBytesNeeded(format)));
    std::vector<uint32_t> pixels(size_t{format.nWidth} * format.nHeight);
    FramePicture picture;
    picture.pPixels = pixels.data();
    picture.nWidth = picture.nStride = static_cast<int>(format.nWidth);
    picture.nHeight = static_cast<int>(format.nHeight);
    for (auto _ : state) {
        if (!ConvertFrameToPictureWith(path, format, frame.data(), frame.size(), picture)) {
            state.SkipWithError("conversion refused");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void Copy(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0) * state.range(1));
    const std::vector<uint32_t> pixels(count, 0x123456);
    std::vector<uint32_t> copy(count);
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.data(), count * sizeof(uint32_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

#define FRAME_CONVERSION_BENCHMARK(name, subtype)                                                  \
    void BM_##name##Plain(benchmark::State& state) {                                               \
        Convert(state, subtype, FrameConversionPath::Scalar);                                      \
    }                                                                                              \
    void BM_##name##Sse2(benchmark::State& state) {                                                \
        if (!FrameConversionPathAvailable(FrameConversionPath::Sse2)) {                            \
            state.SkipWithError("no SSE2 in this build");                                          \
            return;                                                                                \
        }                                                                                          \
        Convert(state, subtype, FrameConversionPath::Sse2);                                        \
    }                                                                                              \
    BENCHMARK(BM_##name##Plain)                                                                    \
        ->Args({640, 480})                                                                         \
        ->Args({1280, 720})                                                                        \
        ->Unit(benchmark::kMicrosecond);                                                           \
    BENCHMARK(BM_##name##Sse2)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond)

FRAME_CONVERSION_BENCHMARK(Yuy2, WebcamSubtype::Yuy2);
FRAME_CONVERSION_BENCHMARK(I420, WebcamSubtype::I420);
FRAME_CONVERSION_BENCHMARK(Yv12, WebcamSubtype::Yv12);
FRAME_CONVERSION_BENCHMARK(Nv12, WebcamSubtype::Nv12);
FRAME_CONVERSION_BENCHMARK(Rgb24, WebcamSubtype::Rgb24);
FRAME_CONVERSION_BENCHMARK(Rgb32, WebcamSubtype::Rgb32);
BENCHMARK(Copy)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
