// Times each of the 21 effects done in software on a 1280 x 720 frame, beside a plain copy of
// the frame, where no benchmark library is at hand (the 32-bit build under Wine, and natively
// in the benchmark build): the median of several runs, in milliseconds, on one thread. 33 ms
// a frame is 30 frames a second. Each line ends with a checksum of the effect's picture, the
// same on every build. Not a test. Usage: effects_timing [runs]
#include "bench/timing/MedianTiming.h"
#include "tray/effects/SoftwareEffects.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int WIDTH = 1280, HEIGHT = 720;

// The effects' English names, by code - 1.
const char* const NAMES[21] = {
    "Normal",    "Black and White", "Sepia",  "Negative", "Emboss",       "Sketch",      "Solarize",
    "Posterize", "Mosaic",          "Blur",   "Sharpen",  "Mirror",       "Fisheye",     "Bulge",
    "Pinch",     "Swirl",           "Ripple", "Neon",     "Oil Painting", "Watercolour", "Cartoon"};

// A camera-like frame: gradients, a bright disc and a little noise.
std::vector<uint32_t> CameraLikeFrame() {
    std::vector<uint32_t> frame(static_cast<size_t>(WIDTH) * HEIGHT);
    uint32_t seed = 1;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            const int dx = x - WIDTH / 2, dy = y - HEIGHT / 2;
            const bool disc = dx * dx + dy * dy < 200 * 200;
            const uint32_t r = static_cast<uint32_t>(x * 239 / WIDTH + noise);
            const uint32_t g = static_cast<uint32_t>(y * 239 / HEIGHT + noise);
            const uint32_t b = disc ? 230u : static_cast<uint32_t>(64 + noise);
            frame[static_cast<size_t>(y) * WIDTH + x] = r << 16 | g << 8 | b;
        }
    return frame;
}

// FNV-1a over the picture's pixels.
uint32_t Checksum(const std::vector<uint32_t>& pixels) {
    uint32_t hash = 2166136261u;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i)
            hash = (hash ^ ((p >> (8 * i)) & 0xFF)) * 16777619u;
    return hash;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::vector<uint32_t> in = CameraLikeFrame(), out(in.size());
    const EffectPicture source{in.data(), WIDTH, HEIGHT, WIDTH};
    const EffectPicture destination{out.data(), WIDTH, HEIGHT, WIDTH};
    std::printf("%dx%d frame, median of %d runs, ms\n", WIDTH, HEIGHT, runs);
    const double copy = MedianMilliseconds(runs, [&] {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(uint32_t));
        volatile uint32_t sink = out[out.size() / 2];
        (void)sink;
    });
    std::printf("  %-16s %8.3f\n", "plain copy", copy);
    int failures = 0;
    double slowest = 0;
    for (int code = 1; code <= 21; ++code) {
        failures += !ApplySoftwareEffect(code, source, destination); // tables made once
        const double time = MedianMilliseconds(runs, [&] {
            ApplySoftwareEffect(code, source, destination);
            volatile uint32_t sink = out[out.size() / 2];
            (void)sink;
        });
        slowest = std::max(slowest, time);
        std::printf("  %2d %-13s %8.3f  (%5.1f copies)  %08x\n", code, NAMES[code - 1], time,
                    copy > 0 ? time / copy : 0.0, static_cast<unsigned>(Checksum(out)));
    }
    std::printf("slowest %.3f ms: %s 30 frames a second\n", slowest,
                slowest < 1000.0 / 30 ? "within" : "NOT within");
    if (failures)
        std::printf("%d effects missing\n", failures);
    return failures ? 1 : 0;
}
