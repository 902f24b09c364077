// The snapshot submenu from a webcam's formats: one size per entry, each in its best format.
#include "WebcamDeviceFormats.h"

#include <algorithm>
#include <cstdio>

uint64_t WebcamFrameStride(const WebcamFormat& format) {
    if (format.nStride != 0)
        return format.nStride;
    const uint64_t width = format.nWidth;
    switch (format.subtype) {
    case WebcamSubtype::Yuy2:
        return 2 * width;
    case WebcamSubtype::Rgb24:
        return (3 * width + 3) / 4 * 4;
    case WebcamSubtype::Rgb32:
        return 4 * width;
    case WebcamSubtype::I420:
    case WebcamSubtype::Yv12:
    case WebcamSubtype::Nv12:
        return width;
    default:
        return 0;
    }
}

namespace {

// The bytes of one row's pixels (of the luma plane for the planar layouts).
uint64_t RowBytes(const WebcamFormat& format) {
    const uint64_t width = format.nWidth;
    switch (format.subtype) {
    case WebcamSubtype::Yuy2:
        return 2 * width;
    case WebcamSubtype::Rgb24:
        return 3 * width;
    case WebcamSubtype::Rgb32:
        return 4 * width;
    default:
        return width;
    }
}

} // namespace

bool WebcamFormatUsable(const WebcamFormat& format) {
    if (format.nWidth == 0 || format.nHeight == 0 || format.nWidth > 0xFFFF ||
        format.nHeight > 0xFFFF)
        return false;
    const bool evenWidth = format.nWidth % 2 == 0;
    const bool evenHeight = format.nHeight % 2 == 0;
    switch (format.subtype) {
    case WebcamSubtype::Mjpg:
        return true;
    case WebcamSubtype::Yuy2:
        if (!evenWidth)
            return false;
        break;
    case WebcamSubtype::Rgb24:
    case WebcamSubtype::Rgb32:
        break;
    case WebcamSubtype::I420:
    case WebcamSubtype::Yv12:
    case WebcamSubtype::Nv12:
        if (!evenWidth || !evenHeight)
            return false;
        break;
    default:
        return false;
    }
    return WebcamFrameStride(format) >= RowBytes(format);
}

int WebcamSubtypeRank(WebcamSubtype subtype) {
    // YUY2 first: it is what a USB camera sends without compression, so it carries the
    // sensor's pixels as they are (an RGB format of such a camera is the driver's conversion
    // of it), with full luma and in two thirds of the bytes of BGR24. RGB next, lossless and
    // copied as it stands. Then the 4:2:0 layouts, which halve the chroma rows as well, and
    // MJPG last: compressed with loss, and decoded at a cost before it can be written.
    switch (subtype) {
    case WebcamSubtype::Yuy2:
        return 0;
    case WebcamSubtype::Rgb24:
        return 1;
    case WebcamSubtype::Rgb32:
        return 2;
    case WebcamSubtype::Nv12:
        return 3;
    case WebcamSubtype::I420:
        return 4;
    case WebcamSubtype::Yv12:
        return 5;
    case WebcamSubtype::Mjpg:
        return 6;
    default:
        return 7;
    }
}

std::string WebcamSizeName(uint32_t width, uint32_t height) {
    char text[32];
    std::snprintf(text, sizeof text, "%ux%u", static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    return text;
}

std::vector<WebcamMenuEntry> ListWebcamMenuEntries(const std::vector<WebcamFormat>& formats) {
    // The best format of each size, by its index in the camera's list.
    std::vector<size_t> best;
    for (size_t i = 0; i < formats.size(); ++i) {
        const WebcamFormat& format = formats[i];
        if (!WebcamFormatUsable(format))
            continue;
        const auto same = std::find_if(best.begin(), best.end(), [&](size_t j) {
            return formats[j].nWidth == format.nWidth && formats[j].nHeight == format.nHeight;
        });
        if (same == best.end())
            best.push_back(i);
        else if (WebcamSubtypeRank(format.subtype) < WebcamSubtypeRank(formats[*same].subtype))
            *same = i;
    }
    std::sort(best.begin(), best.end(), [&](size_t a, size_t b) {
        const uint64_t pixelsA = uint64_t{formats[a].nWidth} * formats[a].nHeight;
        const uint64_t pixelsB = uint64_t{formats[b].nWidth} * formats[b].nHeight;
        if (pixelsA != pixelsB)
            return pixelsA < pixelsB;
        return formats[a].nWidth < formats[b].nWidth;
    });
    if (best.size() > WEBCAM_MENU_ENTRIES_MAX)
        best.erase(best.begin(), best.end() - WEBCAM_MENU_ENTRIES_MAX);
    std::vector<WebcamMenuEntry> entries;
    for (size_t index : best)
        entries.push_back({WebcamSizeName(formats[index].nWidth, formats[index].nHeight), index});
    return entries;
}

const char* WebcamSubtypeName(WebcamSubtype subtype) {
    switch (subtype) {
    case WebcamSubtype::Yuy2:
        return "YUY2";
    case WebcamSubtype::Rgb24:
        return "RGB24";
    case WebcamSubtype::Rgb32:
        return "RGB32";
    case WebcamSubtype::I420:
        return "I420";
    case WebcamSubtype::Yv12:
        return "YV12";
    case WebcamSubtype::Nv12:
        return "NV12";
    case WebcamSubtype::Mjpg:
        return "MJPG";
    default:
        return "other";
    }
}
