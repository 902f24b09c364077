// What a simulated device's stream tells other processes about itself: whether it runs, when
// it started and stopped, how many frames it sent, as one stored value and as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The devices that stream: the Velmora camera's capture pin, the plain video device.
enum class StreamSource : uint8_t { Camera, PlainDevice };

struct LiveStreamReport {
    bool running = false;
    uint32_t processId = 0;  // of the process the stream runs in
    uint64_t startedAt = 0;  // UTC, in 100-nanosecond steps since 1601 (a FILETIME); 0: never
    uint64_t stoppedAt = 0;  // the same; 0 while running or never
    uint32_t framesSent = 0; // since it started
};

// A version word, the running flag, the process, both times (two words each, low first) and
// the count, each a little-endian 32-bit word.
constexpr size_t LIVE_STREAM_REPORT_BYTES = 32;
void SerializeLiveStreamReport(const LiveStreamReport& report,
                               uint8_t bytes[LIVE_STREAM_REPORT_BYTES]);
// False (report untouched) for data of another size or version.
bool ParseLiveStreamReport(const uint8_t* bytes, size_t size, LiveStreamReport& report);

// "camera", "plain device".
const char* StreamSourceName(StreamSource source);
// "2027-01-03 12:40:01.250" for a FILETIME count; "-" for 0.
std::string FormatReportTime(uint64_t fileTime);
// The report as "simcam status" prints it, one item a line, each line starting with the
// source's name and "stream": "camera stream running 1", "... started ...", "... stopped ...",
// "... frames 57".
std::string DescribeLiveStreamReport(StreamSource source, const LiveStreamReport& report);
