// Times a 1280 x 720 webcam frame turned into snap.dat's bytes where no benchmark library is at
// hand (the 32-bit build under Wine): YUY2 and bottom-up RGB24 converted, and a Motion-JPEG
// frame (made by the imaging component's encoder, its Huffman tables taken out as a camera
// sends it) decoded to BGR24, each beside a plain copy of the frame's bytes; the median of
// several runs, in milliseconds. Not a test. Usage: webcam_frame_timing [runs]
#include "bench/WebcamFrameJobs.h"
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

template <class Work> double MedianMilliseconds(int runs, const Work& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double CopyMilliseconds(int runs, const std::vector<uint8_t>& frame) {
    return MedianMilliseconds(runs, [&] {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
        std::memcpy(copy.get(), frame.data(), frame.size());
        volatile uint8_t sink = copy[frame.size() / 2];
        (void)sink;
    });
}

// A camera-like picture (gradients and a little noise, 24-bit BGR, top row first) as the
// imaging component's JPEG, without its DHT segments.
std::vector<uint8_t> CameraLikeMjpgFrame() {
    const UINT w = WEBCAM_JOB_WIDTH, h = WEBCAM_JOB_HEIGHT;
    std::vector<uint8_t> bgr = WebcamJobBytes(size_t{3} * w * h);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                uint8_t& b = bgr[3u * (y * w + x) + c];
                b = static_cast<uint8_t>((c == 0   ? x * 255 / w
                                          : c == 1 ? y * 255 / h
                                                   : 128) +
                                         b % 16);
            }
    CComRef<IWICImagingFactory> factory;
    CComRef<IWICBitmap> bitmap;
    CComRef<IStream> memory;
    CComRef<IWICBitmapEncoder> encoder;
    CComRef<IWICBitmapFrameEncode> frame;
    CComRef<IPropertyBag2> options;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.ReceiveVoid())) ||
        FAILED(factory->CreateBitmapFromMemory(w, h, GUID_WICPixelFormat24bppBGR, 3 * w,
                                               static_cast<UINT>(bgr.size()), bgr.data(),
                                               bitmap.Receive())) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Receive())) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Receive())) ||
        FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Receive(), options.Receive())) ||
        FAILED(frame->Initialize(options.Get())) || FAILED(frame->SetSize(w, h)) ||
        FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(frame->WriteSource(bitmap.Get(), nullptr)) || FAILED(frame->Commit()) ||
        FAILED(encoder->Commit()))
        return {};
    HGLOBAL global = nullptr;
    STATSTG stat = {};
    if (FAILED(GetHGlobalFromStream(memory.Get(), &global)) ||
        FAILED(memory->Stat(&stat, STATFLAG_NONAME)))
        return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(global));
    const std::vector<uint8_t> jpeg(bytes, bytes + stat.cbSize.QuadPart);
    GlobalUnlock(global);
    // Every segment but DHT, up to the scan; then the scan as it is.
    std::vector<uint8_t> bare(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (jpeg[at + 1] != 0xC4)
            bare.insert(bare.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
        at += 2 + length;
    }
    bare.insert(bare.end(), jpeg.begin() + at, jpeg.end());
    return bare;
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
    const std::vector<uint8_t> mjpg = CameraLikeMjpgFrame();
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
