// The diagnostic channel without the platform: level test, formatting, safe cutting.
#include "tray/controller/DebugPrintText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks how a level and a format become a sent text, with a recording function in place of the
// real sender. Dispatch turns its arguments into a va_list and hands DispatchDebugText the
// callbacks RecordText and TestLeadByte, so whatever passes the level test lands in g_sent in
// sending order. The fixture empties g_sent and restores the global g_nDebugLevel around its
// tests. The cutting and formatting tests need neither and call FormatDebugText or SafeTextCut
// directly.
struct Sent {
    int level;
    std::string text;
};
std::vector<Sent> g_sent;

int RecordText(int level, const char* text) {
    g_sent.push_back({level, text});
    return 0;
}

// Shift-JIS-like: 0x81 to 0x9F open a two-byte character.
bool TestLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0x9F;
}

void Dispatch(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    DispatchDebugText(RecordText, TestLeadByte, level, format, args);
    va_end(args);
}

class DebugTextTest : public testing::Test {
protected:
    void SetUp() override {
        g_sent.clear();
        m_nSavedLevel = g_nDebugLevel;
    }
    void TearDown() override { g_nDebugLevel = m_nSavedLevel; }

private:
    int m_nSavedLevel = 0;
};

TEST_F(DebugTextTest, SendsLevelsUpToTheSwitch) {
    // 102 is the highest level let through: 100, 101 and 102 are sent, DBG_DETAIL with 103 is not.
    g_nDebugLevel = 102;
    Dispatch(DBG_EVENT, "plug in and play!");
    Dispatch(DBG_THREAD, "Thread Start");
    Dispatch(DBG_COUNTDOWN, "%d", 5);
    Dispatch(DBG_DETAIL, "Check snap button");
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(g_sent[0].level, 100);
    EXPECT_EQ(g_sent[0].text, "plug in and play!");
    EXPECT_EQ(g_sent[1].level, 101);
    EXPECT_EQ(g_sent[2].level, 102);
    EXPECT_EQ(g_sent[2].text, "5");
}

TEST_F(DebugTextTest, SendsNothingAtZeroOrBelowTheLevels) {
    // 99 lies just below the lowest level, 100. -5 needs a signed comparison: taken as unsigned it
    // would be huge and let every text through.
    for (int level : {0, 99, -5}) {
        g_nDebugLevel = level;
        Dispatch(DBG_EVENT, "plug out or stop");
        Dispatch(DBG_DETAIL, "SetCameraStatus 0x%x", 0x11u);
    }
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(DebugTextTest, FormatsHexadecimalInLowerCaseWithoutLeadingZeros) {
    g_nDebugLevel = 103;
    // 0x1B is binary 11011; without the bit 0x08 it is 10011, or 0x13.
    Dispatch(DBG_DETAIL, "ClearCameraStatus 0x%x", 0x1Bu & ~0x08u);
    Dispatch(DBG_DETAIL, "CDormakDlg, ulCameraStatus = 0x%x", 0xABCu);
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[0].text, "ClearCameraStatus 0x13");
    EXPECT_EQ(g_sent[1].text, "CDormakDlg, ulCameraStatus = 0xabc");
}

TEST_F(DebugTextTest, PassesAPercentSignInAnArgumentUnchanged) {
    g_nDebugLevel = 100;
    // The path is an argument, not the format. Formatted a second time, its %s and %d would ask
    // for arguments that do not exist.
    Dispatch(DBG_EVENT, "%s", "C:\\100%\\run %s %d.exe");
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].text, "C:\\100%\\run %s %d.exe");
}

TEST_F(DebugTextTest, CutsAnOverlongTextAt2047Characters) {
    g_nDebugLevel = 100;
    const std::string text(5000, 'x');
    Dispatch(DBG_EVENT, "%s", text.c_str());
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].text, std::string(2047, 'x'));
}

TEST(DebugTextCut, NeverEndsInHalfACharacter) {
    // 2046 single bytes, then a two-byte character across the limit.
    std::string text(2046, 'a');
    // The pair takes bytes 2046 and 2047, so a limit of 2047 bytes would keep 0x82 without its
    // trail byte. The cut steps back to 2046.
    text += "\x82\xA0";
    text += "tail";
    char buffer[DEBUG_TEXT_BUFFER_BYTES];
    auto format = [&](const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        const size_t length = FormatDebugText(buffer, TestLeadByte, fmt, args);
        va_end(args);
        return length;
    };
    EXPECT_EQ(format("%s", text.c_str()), 2046u);
    EXPECT_EQ(std::strlen(buffer), 2046u);
    // Without a lead-byte test the cut is at the byte limit.
    EXPECT_EQ(SafeTextCut(text.data(), text.size(), 2047, nullptr), 2047u);
}

TEST(DebugTextCut, KeepsWholeCharactersThatFit) {
    const std::string text = "ab\x82\xA0"
                             "cd"; // a, b, one two-byte character, c, d
    // A limit of 3 falls between 0x82 and 0xA0 and goes back to 2; a limit of 4 ends right after
    // the pair and stays.
    EXPECT_EQ(SafeTextCut(text.data(), text.size(), 3, TestLeadByte), 2u);
    EXPECT_EQ(SafeTextCut(text.data(), text.size(), 4, TestLeadByte), 4u);
    EXPECT_EQ(SafeTextCut(text.data(), text.size(), 100, TestLeadByte), text.size());
    // A trail byte that looks like a lead byte does not shift the boundary.
    const std::string pairs = "\x82\x82\x82\x82x";
    // Characters must be counted from the start. With a limit of 4 the last byte kept is 0x82, a
    // trail byte here; judged on its own it would pass for a lead byte and wrongly give 3.
    EXPECT_EQ(SafeTextCut(pairs.data(), pairs.size(), 3, TestLeadByte), 2u);
    EXPECT_EQ(SafeTextCut(pairs.data(), pairs.size(), 4, TestLeadByte), 4u);
}

TEST(DebugTextFormat, ShortTextsComeThroughWhole) {
    char buffer[DEBUG_TEXT_BUFFER_BYTES];
    auto format = [&](const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        const size_t length = FormatDebugText(buffer, TestLeadByte, fmt, args);
        va_end(args);
        return length;
    };
    EXPECT_EQ(format("%s", ""), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(format("%s %d", "PHOVU.EXE", 7), 11u);
    EXPECT_STREQ(buffer, "PHOVU.EXE 7");
    // 2047 is the longest text that is not cut.
    const std::string exact(2047, 'y');
    EXPECT_EQ(format("%s", exact.c_str()), 2047u);
}

} // namespace
