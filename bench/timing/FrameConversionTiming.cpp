// Times webcam frames turned into the preview's 32-bit RGB picture where no benchmark library is
// at hand (the 32-bit build under Wine): every layout at 640 x 480 and 1280 x 720 on the plain
// and the SSE2 path, Motion-JPEG through the imaging component, each beside a plain copy of the
// picture's bytes; the median of several runs, in milliseconds a frame. Not a test.
// Usage: frame_conversion_timing [runs]
#include "bench/timing/MedianTiming.h"
#include "bench/WebcamFrameJobs.h"
#include "bench/timing/CameraLikeMjpg.h"
#include "framework/Handles.h"
#include "tray/device/FrameConversion.h"
#include "tray/device/FrameConversionWic.h"
#include "tray/device/JpegFrame.h"
#include "tray/device/WebcamDeviceSnapshot.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    ComApartment com;
    std::printf("frame -> preview picture (32-bit RGB), median of %d runs, ms a frame\n", runs);
    struct Size {
        uint32_t w, h;
    };
    int failures = 0;
    for (const Size& size : {Size{640, 480}, Size{1280, 720}}) {
        std::vector<uint32_t> pixels(size_t{size.w} * size.h), copy(pixels.size());
        FramePicture picture;
        picture.pPixels = pixels.data();
        picture.nWidth = picture.nStride = static_cast<int>(size.w);
        picture.nHeight = static_cast<int>(size.h);
        const double copied = MedianMilliseconds(runs, [&] {
            std::memcpy(copy.data(), pixels.data(), pixels.size() * sizeof(uint32_t));
            volatile uint32_t sink = copy[copy.size() / 2];
            (void)sink;
        });
        std::printf("%ux%u  (copy of the picture's bytes %.3f)\n", size.w, size.h, copied);
        for (WebcamSubtype subtype :
             {WebcamSubtype::Yuy2, WebcamSubtype::I420, WebcamSubtype::Yv12, WebcamSubtype::Nv12,
              WebcamSubtype::Rgb24, WebcamSubtype::Rgb32}) {
            WebcamFormat format;
            format.subtype = subtype;
            format.nWidth = size.w;
            format.nHeight = size.h;
            format.bBottomUp = subtype == WebcamSubtype::Rgb24 || subtype == WebcamSubtype::Rgb32;
            const std::vector<uint8_t> frame =
                WebcamJobBytes(static_cast<size_t>(WebcamFrameBytesNeeded(format)));
            double times[2] = {0, 0};
            const FrameConversionPath paths[2] = {FrameConversionPath::Scalar,
                                                  FrameConversionPath::Sse2};
            for (int p = 0; p < 2; ++p)
                times[p] = MedianMilliseconds(runs, [&] {
                    if (!ConvertFrameToPictureWith(paths[p], format, frame.data(), frame.size(),
                                                   picture))
                        ++failures;
                });
            std::printf("  %-6s plain %7.3f  SSE2 %7.3f\n", WebcamSubtypeName(subtype), times[0], times[1]);
        }
        const std::vector<uint8_t> mjpg = CameraLikeMjpgFrame(size.w, size.h);
        if (mjpg.empty()) {
            std::printf("  MJPG: the imaging component could not make a frame\n");
            ++failures;
            continue;
        }
        WebcamFormat format;
        format.subtype = WebcamSubtype::Mjpg;
        format.nWidth = size.w;
        format.nHeight = size.h;
        const double decoded = MedianMilliseconds(runs, [&] {
            std::vector<uint32_t> out;
            uint32_t w = 0, h = 0;
            if (FAILED(PictureFromFrame(format, mjpg.data(), mjpg.size(), out, w, h)))
                ++failures;
        });
        const double snapshot = MedianMilliseconds(runs, [&] {
            SnapFileBytes file;
            if (FAILED(SnapFileFromJpegFrame(mjpg.data(), mjpg.size(), file)))
                ++failures;
        });
        std::printf("  %-6s %zu bytes: picture %7.3f  (snapshot file %7.3f)\n", "MJPG", mjpg.size(),
                    decoded, snapshot);
    }
    if (failures)
        std::printf("%d conversions failed\n", failures);
    return failures ? 1 : 0;
}
