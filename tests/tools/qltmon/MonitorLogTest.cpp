// The debug monitor's log lines.
#include "tools/qltmon/MonitorLog.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Fixes the exact bytes of a monitor line, from the formatter alone up to the file on disk. A null
// text gives an empty one even when its count says 5.
TEST(MonitorLog, LineIsLevelTabTextNewline) {
    EXPECT_EQ(FormatMonitorLine(100, "plug in and play!", 17), "100\tplug in and play!\n");
    EXPECT_EQ(FormatMonitorLine(103, "", 0), "103\t\n");
    EXPECT_EQ(FormatMonitorLine(101, nullptr, 5), "101\t\n");
}

TEST(MonitorLog, KeepsTheCountedBytesAsTheyCame) {
    const char data[] = {'a', '\0', 'b'};
    // The length is spelled out because a plain literal would end at the embedded zero: four bytes
    // of level and tab, three of data and the newline make 8.
    EXPECT_EQ(FormatMonitorLine(100, data, 3), std::string("100\ta\0b\n", 8));
    EXPECT_EQ(FormatMonitorLine(100, "100%", 4), "100\t100%\n");
}

TEST(MonitorLog, AppendsAndFlushesEveryLine) {
    const std::string path = TempPath("monitor.log");
    // Lines left by an earlier run would upset the exact comparisons below.
    std::remove(path.c_str());
    CMonitorLog log;
    ASSERT_TRUE(log.Open(path.c_str()));
    ASSERT_TRUE(log.Append(100, "one", 3));
    // Read while the log is still open: the line must already be in the file.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "100\tone\n");
    ASSERT_TRUE(log.Append(102, "two", 3));
    const std::vector<uint8_t> both = ReadBytes(path);
    EXPECT_EQ(std::string(both.begin(), both.end()), "100\tone\n102\ttwo\n");
    std::remove(path.c_str());
}

} // namespace
