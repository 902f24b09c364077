// Times a 1280 x 720 webcam frame turned into snap.dat's bytes where no benchmark library is at
// hand (the 32-bit build under Wine): YUY2 and bottom-up RGB24 converted, and a Motion-JPEG
// frame (made by the imaging component's encoder, its Huffman tables taken out as a camera
// sends it) decoded to BGR24, each beside a plain copy of the frame's bytes; the median of
// several runs, in milliseconds. Not a test. Usage: webcam_frame_timing [runs]
#include "bench/timing/MedianTiming.h"
#include "bench/WebcamFrameJobs.h"
#include "bench/timing/CameraLikeMjpg.h"
#include "framework/ComRef.h"
#include "framework/Handles.h"
#include "tray/device/JpegFrame.h"

#include <wincodec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double CopyMilliseconds(int runs, const std::vector<uint8_t>& frame) {
    return MedianMilliseconds(runs, [&] {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
        std::memcpy(copy.get(), frame.data(), frame.size());
        volatile uint8_t sink = copy[frame.size() / 2];
        (void)sink;
    });
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    ComApartment com;
    std::printf("1280x720 frame -> snap.dat, median of %d runs, ms\n", runs);
    int failures = 0;
    for (WebcamSubtype subtype : {WebcamSubtype::Yuy2, WebcamSubtype::Rgb24}) {
        const WebcamFormat format = WebcamJobFormat(subtype);
        const std::vector<uint8_t> frame =
            WebcamJobBytes(static_cast<size_t>(WebcamFrameBytesNeeded(format)));
        const double convert = MedianMilliseconds(runs, [&] {
            SnapFileBytes file;
            if (SnapFileFromFrame(format, frame.data(), frame.size(), file) != SnapFrameResult::Ok)
                ++failures;
        });
        std::printf("  %-6s %7zu bytes  convert %8.3f  copy %8.3f\n",
                    subtype == WebcamSubtype::Yuy2 ? "YUY2" : "RGB24", frame.size(), convert,
                    CopyMilliseconds(runs, frame));
    }
    const std::vector<uint8_t> mjpg = CameraLikeMjpgFrame(WEBCAM_JOB_WIDTH, WEBCAM_JOB_HEIGHT);
    if (mjpg.empty()) {
        std::printf("  MJPG: the imaging component could not make a frame\n");
        return 1;
    }
    const double decode = MedianMilliseconds(runs, [&] {
        SnapFileBytes file;
        if (FAILED(SnapFileFromJpegFrame(mjpg.data(), mjpg.size(), file)))
            ++failures;
    });
    std::printf("  %-6s %7zu bytes  decode  %8.3f  copy %8.3f\n", "MJPG", mjpg.size(), decode,
                CopyMilliseconds(runs, mjpg));
    if (failures)
        std::printf("%d conversions failed\n", failures);
    return failures ? 1 : 0;
}
