// A stream's report: its stored form and its text.
#include "LiveStreamReport.h"

#include <cstdio>

namespace {

constexpr uint32_t REPORT_VERSION = 1;

void PutWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// Year, month and day of a count of days since 1970-01-01 (the proleptic Gregorian calendar).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

void SerializeLiveStreamReport(const LiveStreamReport& report,
                               uint8_t bytes[LIVE_STREAM_REPORT_BYTES]) {
    PutWord(bytes, REPORT_VERSION);
    PutWord(bytes + 4, report.running ? 1 : 0);
    PutWord(bytes + 8, report.processId);
    PutWord(bytes + 12, static_cast<uint32_t>(report.startedAt));
    PutWord(bytes + 16, static_cast<uint32_t>(report.startedAt >> 32));
    PutWord(bytes + 20, static_cast<uint32_t>(report.stoppedAt));
    PutWord(bytes + 24, static_cast<uint32_t>(report.stoppedAt >> 32));
    PutWord(bytes + 28, report.framesSent);
}

bool ParseLiveStreamReport(const uint8_t* bytes, size_t size, LiveStreamReport& report) {
    if (size != LIVE_STREAM_REPORT_BYTES || GetWord(bytes) != REPORT_VERSION ||
        GetWord(bytes + 4) > 1)
        return false;
    LiveStreamReport read;
    read.running = GetWord(bytes + 4) == 1;
    read.processId = GetWord(bytes + 8);
    read.startedAt = GetWord(bytes + 12) | static_cast<uint64_t>(GetWord(bytes + 16)) << 32;
    read.stoppedAt = GetWord(bytes + 20) | static_cast<uint64_t>(GetWord(bytes + 24)) << 32;
    read.framesSent = GetWord(bytes + 28);
    report = read;
    return true;
}

const char* StreamSourceName(StreamSource source) {
    return source == StreamSource::Camera ? "camera" : "plain device";
}

std::string FormatReportTime(uint64_t fileTime) {
    if (fileTime == 0)
        return "-";
    // 1601-01-01 to 1970-01-01, in 100-nanosecond steps.
    constexpr uint64_t UNIX_EPOCH = 116444736000000000ull;
    constexpr int64_t STEPS_A_DAY = 864000000000ll;
    const int64_t since = static_cast<int64_t>(fileTime - UNIX_EPOCH);
    const int64_t days = (since >= 0 ? since : since - (STEPS_A_DAY - 1)) / STEPS_A_DAY;
    const uint64_t inDay = static_cast<uint64_t>(since - days * STEPS_A_DAY);
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    const uint64_t milliseconds = inDay / 10000;
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02u:%02u:%02u.%03u",
                  static_cast<long long>(year), month, day,
                  static_cast<unsigned>(milliseconds / 3600000),
                  static_cast<unsigned>(milliseconds / 60000 % 60),
                  static_cast<unsigned>(milliseconds / 1000 % 60),
                  static_cast<unsigned>(milliseconds % 1000));
    return text;
}

std::string DescribeLiveStreamReport(StreamSource source, const LiveStreamReport& report) {
    const std::string name = std::string(StreamSourceName(source)) + " stream ";
    return name + "running " + (report.running ? "1" : "0") + "\n" + name + "started " +
           FormatReportTime(report.startedAt) + "\n" + name + "stopped " +
           FormatReportTime(report.stoppedAt) + "\n" + name + "frames " +
           std::to_string(report.framesSent) + "\n";
}
