// The plain video device's format list and the frame sizes of each format.
#include "StreamFormats.h"

#include "tools/simcam/SimCamSettings.h"

namespace {

constexpr uint32_t FourCc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr StreamKind KINDS[] = {StreamKind::Yuy2, StreamKind::Rgb24, StreamKind::I420,
                                StreamKind::Mjpg};

bool ParseKind(const std::string& text, StreamKind& kind) {
    for (StreamKind candidate : KINDS)
        if (text == StreamKindName(candidate)) {
            kind = candidate;
            return true;
        }
    return false;
}

} // namespace

std::vector<StreamFormat> DefaultStreamFormats() {
    return {{StreamKind::Yuy2, 640, 480},  {StreamKind::Yuy2, 320, 240},
            {StreamKind::Rgb24, 640, 480}, {StreamKind::Rgb24, 320, 240},
            {StreamKind::I420, 640, 480},  {StreamKind::Mjpg, 640, 480},
            {StreamKind::Mjpg, 1280, 720}};
}

const char* StreamKindName(StreamKind kind) {
    switch (kind) {
    case StreamKind::Yuy2:
        return "yuy2";
    case StreamKind::Rgb24:
        return "rgb24";
    case StreamKind::I420:
        return "i420";
    case StreamKind::Mjpg:
        return "mjpg";
    }
    return "unknown";
}

bool ParseStreamFormats(const std::string& text, std::vector<StreamFormat>& formats,
                        std::string& error) {
    std::vector<StreamFormat> parsed;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        StreamFormat format;
        if (colon == std::string::npos || !ParseKind(item.substr(0, colon), format.kind)) {
            error = "a format is yuy2|rgb24|i420|mjpg:WxH, not \"" + item + "\"";
            return false;
        }
        if (!ParseSensorSize(item.substr(colon + 1), format.width, format.height, error))
            return false;
        if (format.width < STREAM_MIN_WIDTH || format.height < STREAM_MIN_HEIGHT ||
            format.width > STREAM_MAX_SIDE || format.height > STREAM_MAX_SIDE) {
            error = "a streamed size is from 128x96 to 1920x1920, not \"" + item + "\"";
            return false;
        }
        for (const StreamFormat& earlier : parsed)
            if (earlier == format) {
                error = "\"" + item + "\" is listed twice";
                return false;
            }
        parsed.push_back(format);
        if (parsed.size() > STREAM_FORMATS_MAX) {
            error = "at most 16 formats";
            return false;
        }
        start = end + 1;
    }
    formats = parsed;
    return true;
}

std::string FormatStreamFormats(const std::vector<StreamFormat>& formats) {
    std::string text;
    for (const StreamFormat& format : formats) {
        if (!text.empty())
            text += ",";
        text += StreamKindName(format.kind);
        text += ":" + std::to_string(format.width) + "x" + std::to_string(format.height);
    }
    return text;
}

uint32_t StreamRowBytes(const StreamFormat& format) {
    switch (format.kind) {
    case StreamKind::Yuy2:
        return format.width * 2u;
    case StreamKind::Rgb24:
    case StreamKind::Mjpg:
        return (format.width * 3u + 3u) & ~3u;
    case StreamKind::I420:
        return format.width;
    }
    return 0;
}

uint32_t StreamFrameBytes(const StreamFormat& format) {
    const uint32_t pixels = static_cast<uint32_t>(format.width) * format.height;
    switch (format.kind) {
    case StreamKind::Yuy2:
        return pixels * 2u;
    case StreamKind::I420:
        return pixels * 3u / 2u;
    case StreamKind::Rgb24:
    case StreamKind::Mjpg:
        return StreamRowBytes(format) * format.height;
    }
    return 0;
}

uint16_t StreamBitCount(const StreamFormat& format) {
    switch (format.kind) {
    case StreamKind::Yuy2:
        return 16;
    case StreamKind::I420:
        return 12;
    case StreamKind::Rgb24:
    case StreamKind::Mjpg:
        return 24;
    }
    return 0;
}

uint32_t StreamCompression(const StreamFormat& format) {
    switch (format.kind) {
    case StreamKind::Yuy2:
        return FourCc('Y', 'U', 'Y', '2');
    case StreamKind::I420:
        return FourCc('I', '4', '2', '0');
    case StreamKind::Mjpg:
        return FourCc('M', 'J', 'P', 'G');
    case StreamKind::Rgb24:
        return 0;
    }
    return 0;
}
