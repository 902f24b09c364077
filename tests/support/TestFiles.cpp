// Helpers for tests that read and write files.
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

// Supplies tests with file names, whole-file reading and writing, snapshot data and repeatable
// noise. TempPath puts the running test's name into the file name, so different tests can use the
// same short name without colliding. SnapshotBytes takes the header's data size from the payload
// it appends, whereas WriteHollowSnapshot makes a file as long as the given header claims. The
// writers return true only if closing the file succeeded too.
std::string TempPath(const std::string& name) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = test ? std::string(test->test_suite_name()) + "_" + test->name() : "test";
    // Parameterised tests have slashes in their names, which would be taken for folders: suite A/B
    // with test C/0 gives A_B_C_0.
    for (char& c : prefix)
        if (c == '/')
            c = '_';
    return testing::TempDir() + prefix + "_" + name;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Empty input skips the write, since its data pointer may be null, and still leaves an empty
    // file behind.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the same empty result as an empty one; FileExists tells a
    // missing file apart.
    if (!file)
        return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

bool FileExists(const std::string& path) {
    // Asked without opening the file: a test that opened it while the program under test
    // deletes it would make that delete fail.
#ifdef _WIN32
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
#endif
}

SnapHeader MakeHeader(uint16_t format, uint16_t storedWidth, uint16_t storedHeight,
                      uint16_t width, uint16_t height, uint32_t dataSize) {
    // Zeroed first, so that any field not set below has a known value.
    SnapHeader header{};
    header.dwDataSize = dataSize;
    header.wFormat = format;
    header.wStoredWidth = storedWidth;
    header.wStoredHeight = storedHeight;
    header.wWidth = width;
    header.wHeight = height;
    return header;
}

std::vector<uint8_t> SnapshotBytes(uint16_t format, uint16_t storedWidth, uint16_t storedHeight,
                                   uint16_t width, uint16_t height,
                                   const std::vector<uint8_t>& payload) {
    // The header takes exactly SNAP_HEADER_SIZE bytes at the front, and the payload follows
    // directly.
    std::vector<uint8_t> bytes(SNAP_HEADER_SIZE);
    SerializeSnapHeader(MakeHeader(format, storedWidth, storedHeight, width, height,
                                   static_cast<uint32_t>(payload.size())),
                        bytes.data());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

bool WriteHollowSnapshot(const std::string& path, const SnapHeader& header) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    uint8_t bytes[SNAP_HEADER_SIZE];
    SerializeSnapHeader(header, bytes);
    bool ok = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    // With a data size of 100, the seek goes to 99 bytes past the header and one zero is written
    // there, so the file ends 100 bytes past it. The offset is 64-bit because a 32-bit data size
    // can exceed what a signed 32-bit offset holds.
    if (ok && header.dwDataSize > 0) {
        // Writing the last byte alone leaves the bytes before it unwritten.
        const int64_t last = SNAP_HEADER_SIZE + static_cast<int64_t>(header.dwDataSize) - 1;
#ifdef _WIN32
        ok = _fseeki64(file, last, SEEK_SET) == 0;
#else
        ok = fseeko(file, last, SEEK_SET) == 0;
#endif
        ok = ok && std::fputc(0, file) == 0;
    }
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    // The added 1 makes seed 0 start from state 1; from state 0 the shifts and xors below would
    // yield nothing but zeros. Equal seeds give equal bytes, so a failing test can be repeated.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state >> 7);
    }
    return bytes;
}
