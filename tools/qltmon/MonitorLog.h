// The debug monitor's log: one line per received text, "level<TAB>text".
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The line for one text of count bytes, as they came (a NUL among them stays a NUL), ended by
// a newline.
std::string FormatMonitorLine(unsigned long level, const char* data, size_t count);

// Appends to the file named at start-up and flushes after every line, so that whoever reads
// the file sees every text the monitor has handled.
class CMonitorLog {
public:
    CMonitorLog() = default;
    ~CMonitorLog();
    CMonitorLog(const CMonitorLog&) = delete;
    CMonitorLog& operator=(const CMonitorLog&) = delete;

    bool Open(const char* path);
    bool IsOpen() const { return m_pFile != nullptr; }
    bool Append(unsigned long level, const char* data, size_t count);

private:
    FILE* m_pFile = nullptr;
};
