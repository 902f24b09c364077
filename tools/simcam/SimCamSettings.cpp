// Parsing and describing the simulated camera's settings.
#include "SimCamSettings.h"

#include "tray/device/CameraContract.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Carries the camera's settings between their struct, a fixed record of nine 32-bit words, and the
// texts that are typed or shown. The parsers check everything first and write their results last,
// so a refused input leaves the caller's values as they were. Still sizes pass through
// ParseSensorSize too, which puts the resolution names under the same limits as a typed sensor
// size.
bool ParseSide(const char* begin, const char* end, uint16_t& side) {
    // Five characters at most keep the value within 99999, so the sum below cannot overflow; an
    // empty side, as in "x480", ends here.
    if (begin == end || end - begin > 5)
        return false;
    uint32_t value = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(*p - '0');
    }
    // The upper limit also makes the narrowing to 16 bits lossless.
    if (value == 0 || value > SIMCAM_MAX_SENSOR_SIDE)
        return false;
    side = static_cast<uint16_t>(value);
    return true;
}

} // namespace

namespace {

// Stored as the first word; ParseSimCamSettings refuses a record with any other value, so raise it
// when the order or meaning of the words changes.
constexpr uint32_t SETTINGS_VERSION = 1;

// Shifting puts the lowest byte first whatever the machine's byte order: 640 (0x280) becomes 80 02
// 00 00.
void PutWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t GetWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

void SerializeSimCamSettings(const SimCamSettings& settings, uint8_t bytes[SIMCAM_SETTINGS_BYTES]) {
    // The position in this array is the format: ParseSimCamSettings reads the same indices back. A
    // still index of -1 is stored as 0xFFFFFFFF.
    const uint32_t words[9] = {SETTINGS_VERSION,
                               settings.capability,
                               settings.sensorWidth,
                               settings.sensorHeight,
                               settings.layout,
                               settings.plugged ? 1u : 0u,
                               settings.buttonPending ? 1u : 0u,
                               settings.effect,
                               static_cast<uint32_t>(settings.stillIndex)};
    for (int i = 0; i < 9; ++i)
        PutWord(bytes + 4 * i, words[i]);
}

bool ParseSimCamSettings(const uint8_t* bytes, size_t size, SimCamSettings& settings) {
    // The size is tested before the version word is read, so a short buffer is not read past its
    // end.
    if (!bytes || size != SIMCAM_SETTINGS_BYTES || GetWord(bytes) != SETTINGS_VERSION)
        return false;
    uint32_t words[9];
    for (int i = 0; i < 9; ++i)
        words[i] = GetWord(bytes + 4 * i);
    const int32_t stillIndex = static_cast<int32_t>(words[8]);
    // All ranges are tested before the first assignment. Capability and effect may hold any value,
    // and odd sides pass here, though BuildStillFile refuses them.
    if (words[2] == 0 || words[2] > SIMCAM_MAX_SENSOR_SIDE || words[3] == 0 ||
        words[3] > SIMCAM_MAX_SENSOR_SIDE || words[4] > 2 || stillIndex < -1 ||
        stillIndex >= STILL_RESOLUTION_COUNT)
        return false;
    settings.capability = words[1];
    settings.sensorWidth = static_cast<uint16_t>(words[2]);
    settings.sensorHeight = static_cast<uint16_t>(words[3]);
    settings.layout = static_cast<uint16_t>(words[4]);
    settings.plugged = words[5] != 0;
    settings.buttonPending = words[6] != 0;
    settings.effect = words[7];
    settings.stillIndex = stillIndex;
    return true;
}

bool ParseSensorSize(const std::string& text, uint16_t& width, uint16_t& height,
                     std::string& error) {
    const size_t cross = text.find_first_of("xX");
    uint16_t w = 0;
    uint16_t h = 0;
    // The missing separator is tested first, since the pointers are computed from its position. A
    // second one, as in "640x480x2", falls into the height and fails there as a non-digit.
    if (cross == std::string::npos || !ParseSide(text.data(), text.data() + cross, w) ||
        !ParseSide(text.data() + cross + 1, text.data() + text.size(), h)) {
        error = "sensor size must be WxH with sides from 1 to 4096";
        return false;
    }
    if (w % 2 != 0 || h % 2 != 0) {
        error = "sensor sides must be even";
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool ParseLayoutName(const std::string& text, uint16_t& layout) {
    static const uint16_t layouts[] = {SNAP_FORMAT_I420, SNAP_FORMAT_BGR24, SNAP_FORMAT_YUY2};
    // Comparing with LayoutName keeps the accepted and printed spellings the same; case matters,
    // so "I420" is refused.
    for (uint16_t candidate : layouts) {
        if (text == LayoutName(candidate)) {
            layout = candidate;
            return true;
        }
    }
    return false;
}

const char* LayoutName(uint16_t layout) {
    switch (layout) {
    case SNAP_FORMAT_I420:
        return "i420";
    case SNAP_FORMAT_BGR24:
        return "bgr24";
    case SNAP_FORMAT_YUY2:
        return "yuy2";
    default:
        return "unknown";
    }
}

bool ParseNumber(const std::string& text, uint32_t& value) {
    // strtoull would accept a sign and wrap "-1" round to a huge value.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    char* end = nullptr;
    // Base 0 takes the radix from the prefix: "0x10" gives 16, and a leading zero means octal, so
    // "010" gives 8. A number too large for 64 bits comes back as the maximum and fails the range
    // test below.
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    if (!end || *end != '\0' || parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool StillResolutionSize(int32_t index, uint16_t& width, uint16_t& height) {
    if (index < 0 || index >= STILL_RESOLUTION_COUNT)
        return false;
    // The resolution names of the driver contract are the one table of sizes: "WxH".
    std::string unused;
    return ParseSensorSize(g_resolutionNames[index], width, height, unused);
}

void StillProducedSize(const SimCamSettings& settings, uint16_t& width, uint16_t& height) {
    // With no index received yet (-1) the lookup fails and the sensor's size is used; index 0
    // gives 160x120 whatever the sensor.
    if (!StillResolutionSize(settings.stillIndex, width, height)) {
        width = settings.sensorWidth;
        height = settings.sensorHeight;
    }
}

std::string DescribeSimCam(const SimCamSettings& settings, uint32_t cameraStatus,
                           const char* lineEnd) {
    char line[96];
    std::string text;
    auto add = [&](const char* item) {
        text += item;
        text += lineEnd;
    };
    std::snprintf(line, sizeof line, "CameraStatus 0x%x", cameraStatus);
    add(line);
    std::snprintf(line, sizeof line, "capability %u", settings.capability);
    add(line);
    std::snprintf(line, sizeof line, "sensor %ux%u", settings.sensorWidth, settings.sensorHeight);
    add(line);
    std::snprintf(line, sizeof line, "layout %s", LayoutName(settings.layout));
    add(line);
    std::snprintf(line, sizeof line, "plugged %d", settings.plugged ? 1 : 0);
    add(line);
    std::snprintf(line, sizeof line, "button pending %d", settings.buttonPending ? 1 : 0);
    add(line);
    std::snprintf(line, sizeof line, "effect %u", settings.effect);
    add(line);
    if (settings.stillIndex < 0)
        std::snprintf(line, sizeof line, "still index none");
    else
        std::snprintf(line, sizeof line, "still index %d", settings.stillIndex);
    add(line);
    return text;
}
