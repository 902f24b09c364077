// Reading snap.dat: header layout, the checks made before allocating, what each file yields.
#include "viewer/snapshot/SnapshotFile.h"

#include "support/GuardedBuffer.h"
#include "support/TestFiles.h"
#include "viewer/snapshot/SnapshotDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A round trip: a header is parsed from known bytes, then written to a second buffer and compared
// with the first. Checking the parsed values in between matters, because a parser and a serializer
// that shared the same wrong offset would still agree with each other.
TEST(SnapHeaderTest, FieldsAreLittleEndianAtTheirOffsets) {
    // The 48 bytes lie against an inaccessible page, so that no field is read or written
    // from beyond them.
    for (GuardSide side : {GuardSide::AfterEnd, GuardSide::BeforeStart}) {
        const GuardedBuffer bytes(SNAP_HEADER_SIZE, side);
        ASSERT_TRUE(bytes.Valid());
        // Every byte differs from its neighbours and none wraps, the last being 0xA0 + 47 = 0xCF.
        // A shifted field or a swapped byte order therefore shows in the value: bytes A0 A1 A2 A3
        // give 0xA3A2A1A0 only when read low byte first.
        for (uint32_t i = 0; i < SNAP_HEADER_SIZE; ++i)
            bytes.Data()[i] = static_cast<uint8_t>(0xA0 + i);
        const SnapHeader header = ParseSnapHeader(bytes.Data());
        EXPECT_EQ(header.dwDataSize, 0xA3A2A1A0u);
        EXPECT_EQ(header.wFormat, 0xA5A4u);
        EXPECT_EQ(header.wStoredWidth, 0xA7A6u);
        EXPECT_EQ(header.wStoredHeight, 0xA9A8u);
        EXPECT_EQ(header.wWidth, 0xABAAu);
        EXPECT_EQ(header.wHeight, 0xADACu);
        // The reserved bytes start at offset 14 (0xA0 + 14 = 0xAE), right after wHeight, and index
        // 33 is offset 47, the last byte of the header.
        EXPECT_EQ(header.abReserved[0], 0xAE);
        EXPECT_EQ(header.abReserved[33], 0xA0 + 47);

        const GuardedBuffer again(SNAP_HEADER_SIZE, side);
        ASSERT_TRUE(again.Valid());
        SerializeSnapHeader(header, again.Data());
        // Compares all 48 bytes, so the reserved bytes between the two checked above must survive
        // the round trip as well.
        EXPECT_EQ(again.Bytes(), bytes.Bytes());
    }
}

struct NeedCase {
    uint16_t format;
    uint16_t ws, hs;
    // Bytes from the start of the payload to one past the highest address the layout reads; 0 for
    // a frame with no columns and for a layout that is not known.
    uint64_t needed;
};

void PrintTo(const NeedCase& c, std::ostream* os) {
    *os << SnapFormatName(c.format) << " " << c.ws << "x" << c.hs << ": " << c.needed << " bytes";
}

class PayloadNeedTest : public testing::TestWithParam<NeedCase> {};

// The produced size is 1x1 and the data size 0 in each header, so the result has to come from the
// layout and the stored size alone. For YUY2 at 3x2 the last pixel's group starts at 2 * (3 + 2) =
// 10 and takes 4 bytes, hence 14. For BGR24 at 65535x65535 the need is 12884508675, which a 32-bit
// product would cut off.
TEST_P(PayloadNeedTest, MatchesTheHighestAddressReached) {
    const NeedCase c = GetParam();
    EXPECT_EQ(SnapPayloadBytesNeeded(MakeHeader(c.format, c.ws, c.hs, 1, 1, 0)), c.needed);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PayloadNeedTest,
    testing::Values(
        // Even sizes: the published sizes 1.5 N, 3 N and 2 N.
        NeedCase{SNAP_FORMAT_I420, 640, 480, 640 * 480 * 3 / 2},
        NeedCase{SNAP_FORMAT_BGR24, 640, 480, 640 * 480 * 3},
        NeedCase{SNAP_FORMAT_YUY2, 640, 480, 640 * 480 * 2},
        NeedCase{SNAP_FORMAT_I420, 2, 2, 6}, NeedCase{SNAP_FORMAT_YUY2, 2, 1, 4},
        // Odd sizes: as far as the formulas reach. 3x3 I420: N=9, last Cr at 9+2+1*1+1.
        NeedCase{SNAP_FORMAT_I420, 3, 3, 14}, NeedCase{SNAP_FORMAT_I420, 1, 1, 2},
        NeedCase{SNAP_FORMAT_YUY2, 3, 2, 2 * (3 + 2) + 4}, NeedCase{SNAP_FORMAT_YUY2, 1, 1, 4},
        NeedCase{SNAP_FORMAT_BGR24, 1, 1, 3},
        // Largest frame: no 32-bit overflow.
        NeedCase{SNAP_FORMAT_BGR24, 65535, 65535, 3ull * 65535 * 65535},
        NeedCase{SNAP_FORMAT_I420, 0, 480, 0}, NeedCase{3, 640, 480, 0}));

// A snapshot file of `length` bytes whose header says `header`.
struct VerdictCase {
    // Printed on failure and turned into the test's name, so it must stay distinct from the others
    // even after its punctuation has become underscores.
    const char* what;
    SnapHeader header;
    // Length of the whole file, the 48 header bytes included: a payload of 12 bytes makes 60.
    uint64_t length;
    SnapVerdict verdict;
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.what;
}

class VerdictTest : public testing::TestWithParam<VerdictCase> {};

// No file is involved: the verdict rests on the header and a length given as a number. The cases
// also fix the order of the checks. An empty picture is accepted with less payload than its layout
// needs, but is still refused when the file is shorter than its data size says (48 + 12 = 60
// against 50). The huge data size must be added in more than 32 bits, since 48 + 0xFFFFFFFF would
// wrap to 47 and seem to fit into 60.
TEST_P(VerdictTest, JudgesFromHeaderAndLength) {
    const VerdictCase& c = GetParam();
    EXPECT_EQ(JudgeSnapshot(c.header, c.length), c.verdict) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, VerdictTest,
    testing::Values(
        VerdictCase{"whole I420", MakeHeader(SNAP_FORMAT_I420, 4, 2, 8, 4, 12), 60, SnapVerdict::Show},
        VerdictCase{"trailing bytes", MakeHeader(SNAP_FORMAT_I420, 4, 2, 8, 4, 12), 99, SnapVerdict::Show},
        VerdictCase{"header cut short", MakeHeader(SNAP_FORMAT_I420, 4, 2, 8, 4, 0), 47, SnapVerdict::Refuse},
        VerdictCase{"payload cut short", MakeHeader(SNAP_FORMAT_I420, 4, 2, 8, 4, 12), 59, SnapVerdict::Refuse},
        VerdictCase{"huge size, short file", MakeHeader(SNAP_FORMAT_I420, 4, 2, 8, 4, 0xFFFFFFFFu), 60, SnapVerdict::Refuse},
        VerdictCase{"payload below layout", MakeHeader(SNAP_FORMAT_BGR24, 4, 2, 8, 4, 23), 71, SnapVerdict::Refuse},
        VerdictCase{"stored width 0", MakeHeader(SNAP_FORMAT_YUY2, 0, 2, 8, 4, 16), 64, SnapVerdict::Refuse},
        VerdictCase{"stored height 0", MakeHeader(SNAP_FORMAT_YUY2, 2, 0, 8, 4, 16), 64, SnapVerdict::Refuse},
        VerdictCase{"odd I420 that holds its bytes", MakeHeader(SNAP_FORMAT_I420, 3, 3, 5, 5, 14), 62, SnapVerdict::Show},
        VerdictCase{"odd I420 one byte short", MakeHeader(SNAP_FORMAT_I420, 3, 3, 5, 5, 13), 61, SnapVerdict::Refuse},
        VerdictCase{"unknown layout, no payload", MakeHeader(3, 640, 480, 8, 4, 0), 48, SnapVerdict::Blank},
        VerdictCase{"empty picture, payload short", MakeHeader(SNAP_FORMAT_I420, 640, 480, 0, 4, 0), 48, SnapVerdict::Empty},
        VerdictCase{"empty picture, stored 0", MakeHeader(SNAP_FORMAT_I420, 0, 0, 4, 0, 0), 48, SnapVerdict::Empty},
        VerdictCase{"empty picture, file short", MakeHeader(SNAP_FORMAT_I420, 4, 2, 0, 0, 12), 50, SnapVerdict::Refuse}),
    [](const testing::TestParamInfo<VerdictCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "huge
        // size, short file" becomes "huge_size__short_file".
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// No test here writes absent.dat. A file that cannot be opened has a result of its own, apart from
// Invalid for one that was opened and refused.
TEST(ReadSnapFileTest, MissingFileFailsToOpen) {
    SnapFile file;
    EXPECT_EQ(ReadSnapFile(TempPath("absent.dat").c_str(), file), SnapReadResult::OpenFailed);
}

TEST(ReadSnapFileTest, ReadsHeaderAndExactlyThePayload) {
    // 24 bytes, just what BGR24 needs for a stored frame of 4x2; the produced size of 5x3 plays no
    // part in it.
    const std::vector<uint8_t> payload = NoiseBytes(4 * 2 * 3, 7);
    std::vector<uint8_t> bytes = SnapshotBytes(SNAP_FORMAT_BGR24, 4, 2, 5, 3, payload);
    for (int i = 14; i < 48; ++i) // reserved bytes carry no meaning
        bytes[i] = 0xEE;
    bytes.push_back(0x55); // past dwDataSize: not read
    const std::string path = TempPath("snap.dat");
    ASSERT_TRUE(WriteBytes(path, bytes));

    SnapFile file;
    ASSERT_EQ(ReadSnapFile(path.c_str(), file), SnapReadResult::Ok);
    EXPECT_EQ(file.header.wFormat, SNAP_FORMAT_BGR24);
    EXPECT_EQ(file.header.wStoredWidth, 4);
    EXPECT_EQ(file.header.wStoredHeight, 2);
    EXPECT_EQ(file.header.wWidth, 5);
    EXPECT_EQ(file.header.wHeight, 3);
    EXPECT_EQ(file.header.dwDataSize, payload.size());
    // Both the pointer and the size come from the checks above: the ASSERT on Ok stops the test
    // before a missing payload could be read here.
    EXPECT_EQ(0, std::memcmp(file.payload.get(), payload.data(), payload.size()));
    EXPECT_EQ(file.header.abReserved[0], 0xEE);
}

TEST(ReadSnapFileTest, RefusedFilesAreInvalid) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // A whole file is 48 + 32 = 80 bytes. Dropping the last one leaves the header still claiming
    // 32 payload bytes where 31 remain.
    std::vector<uint8_t> cut = SnapshotBytes(SNAP_FORMAT_YUY2, 4, 4, 4, 4, NoiseBytes(32, 1));
    cut.pop_back();
    std::vector<uint8_t> huge = SnapshotBytes(SNAP_FORMAT_I420, 2, 2, 2, 2, NoiseBytes(6, 1));
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF; // dwDataSize 4 GiB - 1 on a 54-byte file
    // Each case breaks a different rule. The last one has a data size that agrees with its file,
    // so only the layout's need of 24 bytes against the 23 present can refuse it.
    const Case cases[] = {
        {"empty", {}},
        {"header only in part", std::vector<uint8_t>(47, 0)},
        {"payload cut", cut},
        {"huge payload size", huge},
        {"short for layout", SnapshotBytes(SNAP_FORMAT_I420, 4, 4, 4, 4, NoiseBytes(23, 1))},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath(std::string(c.name) + ".dat");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        SnapFile file;
        EXPECT_EQ(ReadSnapFile(path.c_str(), file), SnapReadResult::Invalid) << c.name;
        // A refused file must leave no payload behind, so that a caller cannot decode bytes that
        // failed the checks.
        EXPECT_FALSE(file.payload) << c.name;
    }
}

TEST(ReadSnapFileTest, UnknownLayoutAndEmptyPictureAreRead) {
    const std::string path = TempPath("odd.dat");
    ASSERT_TRUE(WriteBytes(path, SnapshotBytes(3, 640, 480, 16, 8, {})));
    SnapFile file;
    EXPECT_EQ(ReadSnapFile(path.c_str(), file), SnapReadResult::Ok);
    EXPECT_EQ(file.header.dwDataSize, 0u);

    // The same SnapFile is read into again, so the second header has to replace the first. Two
    // payload bytes are enough although I420 at 640x480 needs 460800, because an empty picture has
    // nothing to decode.
    ASSERT_TRUE(WriteBytes(path, SnapshotBytes(SNAP_FORMAT_I420, 640, 480, 0, 0, {1, 2})));
    EXPECT_EQ(ReadSnapFile(path.c_str(), file), SnapReadResult::Ok);
    EXPECT_EQ(file.header.dwDataSize, 2u);
}

// Decodes what the reader handed over from a copy of exactly dwDataSize bytes that ends at an
// inaccessible page, with the shipped and the step-by-step decoder; both must agree.
void ExpectDecodableWithinThePayload(const SnapFile& file) {
    const SnapHeader& header = file.header;
    // The copy is what makes an overrun visible: past the reader's own allocation there may be
    // readable memory, while here the first byte beyond dwDataSize faults.
    const GuardedBuffer payload(
        std::vector<uint8_t>(file.payload.get(), file.payload.get() + header.dwDataSize));
    const size_t count = static_cast<size_t>(header.wWidth) * header.wHeight;
    const GuardedBuffer fast(count * sizeof(uint32_t));
    const GuardedBuffer slow(count * sizeof(uint32_t));
    // A failed ASSERT returns from this helper only; the calling test goes on with its next case.
    ASSERT_TRUE(payload.Valid() && fast.Valid() && slow.Valid());
    DecodeSnapshot(header, payload.Data(), fast.As<uint32_t>());
    DecodeSnapshotReference(header, payload.Data(), slow.As<uint32_t>());
    EXPECT_EQ(fast.Bytes(), slow.Bytes());
}

// Every cut of a file of each layout, and headers that lie about the payload: the reader
// refuses the file, or hands over a payload that the decoders read to its last byte and not
// one byte further.
TEST(ReadSnapFileTest, TruncatedAndLyingFilesNeverLeadPastThePayload) {
    const SnapHeader layouts[] = {
        MakeHeader(SNAP_FORMAT_I420, 5, 3, 11, 7, 0),
        MakeHeader(SNAP_FORMAT_BGR24, 3, 2, 7, 5, 0),
        MakeHeader(SNAP_FORMAT_YUY2, 4, 3, 9, 2, 0),
    };
    const std::string path = TempPath("cut.dat");
    for (const SnapHeader& layout : layouts) {
        SCOPED_TRACE(SnapFormatName(layout.wFormat));
        // The layouts carry a data size of 0, which does not matter here, since the need follows
        // from format and stored size. BGR24 at 3x2 needs 18 bytes, so its whole file has 66.
        const size_t needed = static_cast<size_t>(SnapPayloadBytesNeeded(layout));
        const std::vector<uint8_t> whole =
            SnapshotBytes(layout.wFormat, layout.wStoredWidth, layout.wStoredHeight, layout.wWidth,
                          layout.wHeight, NoiseBytes(needed, layout.wFormat));
        // Lengths below 48 cut the header and the later ones cut the payload; the last pass writes
        // the complete file, the only length that may be accepted.
        for (size_t length = 0; length <= whole.size(); ++length) {
            SCOPED_TRACE(testing::Message() << length << " bytes");
            ASSERT_TRUE(
                WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + length)));
            // A new SnapFile for each length, so that the payload check below sees the outcome of
            // this read and not of an earlier one.
            SnapFile file;
            const SnapReadResult result = ReadSnapFile(path.c_str(), file);
            if (length < whole.size()) {
                EXPECT_EQ(result, SnapReadResult::Invalid);
                EXPECT_FALSE(file.payload);
            } else {
                ASSERT_EQ(result, SnapReadResult::Ok);
                ExpectDecodableWithinThePayload(file);
            }
        }

        struct Lie {
            const char* name;
            int64_t dataSizeChange; // added to dwDataSize
            int64_t fileChange;     // bytes added to (or cut from) the payload in the file
            uint16_t storedWidthChange;
            SnapReadResult result;
        };
        // The first lie shrinks data size and file together, so the two agree and only the
        // layout's need exposes it. The two accepted cases carry surplus bytes, either counted in
        // the data size or lying beyond it.
        const Lie lies[] = {
            {"payload one byte short of the layout", -1, -1, 0, SnapReadResult::Invalid},
            {"data size past the file", 1, 0, 0, SnapReadResult::Invalid},
            {"data size far past the file", 0x7FFFFFFF, 0, 0, SnapReadResult::Invalid},
            {"wider stored frame than the payload holds", 0, 0, 2, SnapReadResult::Invalid},
            {"more payload than the layout needs", 5, 5, 0, SnapReadResult::Ok},
            {"more file than the data size", 0, 9, 0, SnapReadResult::Ok},
        };
        for (const Lie& lie : lies) {
            SCOPED_TRACE(lie.name);
            std::vector<uint8_t> bytes = SnapshotBytes(
                layout.wFormat, static_cast<uint16_t>(layout.wStoredWidth + lie.storedWidthChange),
                layout.wStoredHeight, layout.wWidth, layout.wHeight,
                NoiseBytes(static_cast<size_t>(static_cast<int64_t>(needed) + lie.fileChange), 3));
            // SnapshotBytes records the size of the payload it is given, so the false data size
            // has to be patched in afterwards, through the header's own parser and serializer.
            SnapHeader header = ParseSnapHeader(bytes.data());
            // The change may be negative, and the narrowing to 32 bits still gives the intended
            // size: 18 - 1 is stored as 17. The far case stores 18 + 0x7FFFFFFF, which is beyond
            // the signed 32-bit range and would turn negative in a signed comparison.
            header.dwDataSize = static_cast<uint32_t>(needed + lie.dataSizeChange);
            SerializeSnapHeader(header, bytes.data());
            ASSERT_TRUE(WriteBytes(path, bytes));
            SnapFile file;
            ASSERT_EQ(ReadSnapFile(path.c_str(), file), lie.result);
            if (lie.result == SnapReadResult::Ok)
                ExpectDecodableWithinThePayload(file);
            else
                EXPECT_FALSE(file.payload);
        }
    }
}

// The first size fits a 32-bit size_t but lies 16 bytes below 4 GiB, more than such a process can
// get in one block. The second does not fit and would become 0 if narrowed, so it must be turned
// down before the conversion. With 64-bit addresses either request might succeed, hence the skip.
TEST(AllocateBytesTest, SizesPastTheAddressSpaceFail) {
    if (sizeof(size_t) > 4)
        GTEST_SKIP() << "only a 32-bit address space runs out for a 32-bit size";
    EXPECT_FALSE(AllocateBytes(0xFFFFFFF0u));
    EXPECT_FALSE(AllocateBytes(0x100000000ull));
}

} // namespace
