// The snapshot read ahead during start-up: the document gets from it exactly what its own read
// would give at the moment it opens the file, and nothing when that file is not the one read.
#include "viewer/document/SnapshotReadAhead.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> PatternPayload(size_t size) {
    std::vector<uint8_t> payload(size);
    for (size_t i = 0; i < size; ++i)
        payload[i] = static_cast<uint8_t>(i * 7 + i / 13);
    return payload;
}

struct ReadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    SnapshotLoad load;
};

std::vector<ReadCase> ReadCases() {
    std::vector<uint8_t> truncated =
        SnapshotBytes(SNAP_FORMAT_BGR24, 40, 30, 40, 30, PatternPayload(40 * 30 * 3));
    truncated.resize(truncated.size() - 10);
    std::vector<uint8_t> headerOnly = truncated;
    headerOnly.resize(SNAP_HEADER_SIZE - 1);
    return {
        {"bgr24", SnapshotBytes(SNAP_FORMAT_BGR24, 40, 30, 40, 30, PatternPayload(40 * 30 * 3)),
         SnapshotLoad::Loaded},
        {"i420_scaled",
         SnapshotBytes(SNAP_FORMAT_I420, 32, 24, 80, 60, PatternPayload(32 * 24 * 3 / 2)),
         SnapshotLoad::Loaded},
        // Large enough for the decoder to use threads of its own on the spot; the read ahead
        // decodes it on one.
        {"i420_on_threads",
         SnapshotBytes(SNAP_FORMAT_I420, 160, 120, 800, 600, PatternPayload(160 * 120 * 3 / 2)),
         SnapshotLoad::Loaded},
        {"yuy2_shrunk",
         SnapshotBytes(SNAP_FORMAT_YUY2, 64, 48, 20, 16, PatternPayload(64 * 48 * 2)),
         SnapshotLoad::Loaded},
        // A layout the decoder does not know: a black picture of the produced size.
        {"unknown_layout", SnapshotBytes(7, 16, 16, 24, 12, PatternPayload(16 * 16 * 3)),
         SnapshotLoad::Loaded},
        {"truncated", truncated, SnapshotLoad::Invalid},
        {"shorter_than_its_header", headerOnly, SnapshotLoad::Invalid},
    };
}

class SnapshotReadAheadTest : public testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override {
        m_path = TempPath("ahead.dat");
        ::DeleteFileA(m_path.c_str());
        ::DeleteFileA((m_path + ".old").c_str());
    }
    void TearDown() override {
        ::DeleteFileA(m_path.c_str());
        ::DeleteFileA((m_path + ".old").c_str());
    }
    std::string m_path;
};

bool SamePictures(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.HasPixels() != b.HasPixels())
        return false;
    return !a.HasPixels() ||
           std::memcmp(a.Data(), b.Data(), a.PixelCount() * sizeof(uint32_t)) == 0;
}

TEST_P(SnapshotReadAheadTest, GivesWhatAReadOnTheSpotGives) {
    const ReadCase& c = GetParam();
    ASSERT_TRUE(WriteBytes(m_path, c.bytes));
    PixelBuffer onTheSpot;
    ASSERT_EQ(ReadSnapshotPicture(m_path.c_str(), onTheSpot), c.load);

    CSnapshotReadAhead ahead;
    ASSERT_TRUE(ahead.Start(m_path.c_str()));
    SnapshotLoad load = SnapshotLoad::NoMemory;
    PixelBuffer picture;
    ASSERT_TRUE(CSnapshotReadAhead::Take(m_path.c_str(), load, picture));
    EXPECT_EQ(load, c.load);
    EXPECT_TRUE(SamePictures(picture, onTheSpot));
    if (c.load == SnapshotLoad::Loaded) {
        EXPECT_TRUE(picture.HasPixels());
    } else {
        EXPECT_FALSE(picture.HasPixels());
    }
    // The read let go of the file: it can be deleted and written again at once.
    EXPECT_TRUE(::DeleteFileA(m_path.c_str()));
    EXPECT_TRUE(WriteBytes(m_path, c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Snapshots, SnapshotReadAheadTest, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             return std::string(info.param.name);
                         });

using SnapshotReadAheadTakeTest = SnapshotReadAheadTest;

TEST_F(SnapshotReadAheadTakeTest, TakenOnceAndOnlyForItsPath) {
    ASSERT_TRUE(WriteBytes(m_path, ReadCases()[0].bytes));
    CSnapshotReadAhead ahead;
    ASSERT_TRUE(ahead.Start(m_path.c_str()));
    // A second read ahead while the first is not taken does not begin.
    CSnapshotReadAhead second;
    EXPECT_FALSE(second.Start(m_path.c_str()));
    SnapshotLoad load = SnapshotLoad::NoMemory;
    PixelBuffer picture;
    EXPECT_FALSE(CSnapshotReadAhead::Take((m_path + ".old").c_str(), load, picture));
    EXPECT_FALSE(picture.HasPixels());
    ASSERT_TRUE(CSnapshotReadAhead::Take(m_path.c_str(), load, picture));
    EXPECT_EQ(load, SnapshotLoad::Loaded);
    PixelBuffer again;
    EXPECT_FALSE(CSnapshotReadAhead::Take(m_path.c_str(), load, again));
    EXPECT_FALSE(again.HasPixels());
}

// Moved away while held and replaced by another snapshot: the document must read the new one.
TEST_F(SnapshotReadAheadTakeTest, AFileReplacedSinceTheReadIsNotTaken) {
    const std::vector<uint8_t> first = ReadCases()[0].bytes;
    const std::vector<uint8_t> second =
        SnapshotBytes(SNAP_FORMAT_BGR24, 40, 30, 40, 30, std::vector<uint8_t>(40 * 30 * 3, 0x33));
    ASSERT_TRUE(WriteBytes(m_path, first));
    CSnapshotReadAhead ahead;
    ASSERT_TRUE(ahead.Start(m_path.c_str()));
    // Once the read holds the file, nothing may open it for writing.
    bool held = false;
    for (int attempt = 0; attempt < 500 && !held; ++attempt) {
        HANDLE writer = ::CreateFileA(m_path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        held = writer == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION;
        if (writer != INVALID_HANDLE_VALUE)
            ::CloseHandle(writer);
        if (!held)
            ::Sleep(10);
    }
    ASSERT_TRUE(held);
    ASSERT_TRUE(::MoveFileExA(m_path.c_str(), (m_path + ".old").c_str(), 0));
    ASSERT_TRUE(WriteBytes(m_path, second));

    SnapshotLoad load = SnapshotLoad::NoMemory;
    PixelBuffer picture;
    EXPECT_FALSE(CSnapshotReadAhead::Take(m_path.c_str(), load, picture));
    EXPECT_FALSE(picture.HasPixels());
    PixelBuffer expected;
    ASSERT_EQ(ReadSnapshotPicture(m_path.c_str(), expected), SnapshotLoad::Loaded);
    EXPECT_EQ(expected.At(0, 0), 0x333333u);
}

// A snapshot that its writer still has open is left to start-up's wait for the writer.
TEST_F(SnapshotReadAheadTakeTest, ASnapshotItsWriterHoldsIsNotReadAhead) {
    const std::vector<uint8_t> bytes = ReadCases()[0].bytes;
    HANDLE writer = ::CreateFileA(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(writer, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CSnapshotReadAhead ahead;
    ASSERT_TRUE(ahead.Start(m_path.c_str()));
    SnapshotLoad load = SnapshotLoad::NoMemory;
    PixelBuffer picture;
    EXPECT_FALSE(CSnapshotReadAhead::Take(m_path.c_str(), load, picture));
    EXPECT_FALSE(picture.HasPixels());
    ::CloseHandle(writer);
}

// Without a snapshot there is nothing to take, and start-up's own probe decides.
TEST_F(SnapshotReadAheadTakeTest, AMissingSnapshotGivesNothing) {
    CSnapshotReadAhead ahead;
    ASSERT_TRUE(ahead.Start(m_path.c_str()));
    SnapshotLoad load = SnapshotLoad::NoMemory;
    PixelBuffer picture;
    EXPECT_FALSE(CSnapshotReadAhead::Take(m_path.c_str(), load, picture));
    EXPECT_EQ(load, SnapshotLoad::NoMemory);
}

} // namespace
