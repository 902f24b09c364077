// Log lines of the debug monitor.
#include "MonitorLog.h"

// Builds each line in memory and appends it to a file opened in binary mode, so level 2 with "ab"
// is stored as "2", a tab, "ab" and a bare line feed.
std::string FormatMonitorLine(unsigned long level, const char* data, size_t count) {
    std::string line = std::to_string(level);
    line += '\t';
    if (data && count)
        line.append(data, count);
    line += '\n';
    return line;
}

CMonitorLog::~CMonitorLog() {
    if (m_pFile)
        std::fclose(m_pFile);
}

bool CMonitorLog::Open(const char* path) {
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = std::fopen(path, "ab");
    return m_pFile != nullptr;
}

bool CMonitorLog::Append(unsigned long level, const char* data, size_t count) {
    if (!m_pFile)
        return false;
    const std::string line = FormatMonitorLine(level, data, count);
    // The flush runs even after a short write, and either failure makes the result false.
    const bool written = std::fwrite(line.data(), 1, line.size(), m_pFile) == line.size();
    return std::fflush(m_pFile) == 0 && written;
}
