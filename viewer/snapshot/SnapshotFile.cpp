// Reading snap.dat and judging its header before anything is allocated.
#include "SnapshotFile.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The low byte comes first: 0x80, 0x02 reads as 0x0280, which is 640.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before shifting; otherwise a top byte of 0x80 or more would be shifted into
// the sign bit of an int.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Write16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Write32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Deleter for the unique_ptr in ReadSnapFile; unique_ptr does not call it for a null pointer, so a
// failed open closes nothing.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

// Measures by seeking to the end and back. A failed position query also yields -1, through length
// itself, so callers need only test for a negative result.
int64_t StreamLength(FILE* file) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    int64_t length = _ftelli64(file);
    if (_fseeki64(file, 0, SEEK_SET) != 0)
        return -1;
#else
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    int64_t length = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0)
        return -1;
#endif
    return length;
}

// The offsets here must stay in step with SerializeSnapHeader; the 34 reserved bytes from offset
// 14 complete the 48.
SnapHeader ParseSnapHeader(const uint8_t bytes[SNAP_HEADER_SIZE]) {
    SnapHeader header;
    header.dwDataSize = Read32(bytes);
    header.wFormat = Read16(bytes + 4);
    header.wStoredWidth = Read16(bytes + 6);
    header.wStoredHeight = Read16(bytes + 8);
    header.wWidth = Read16(bytes + 10);
    header.wHeight = Read16(bytes + 12);
    std::memcpy(header.abReserved, bytes + 14, sizeof header.abReserved);
    return header;
}

// Reserved bytes are written back as they were read, so parsing and serializing a header
// reproduces the same 48 bytes.
void SerializeSnapHeader(const SnapHeader& header, uint8_t bytes[SNAP_HEADER_SIZE]) {
    Write32(bytes, header.dwDataSize);
    Write16(bytes + 4, header.wFormat);
    Write16(bytes + 6, header.wStoredWidth);
    Write16(bytes + 8, header.wStoredHeight);
    Write16(bytes + 10, header.wWidth);
    Write16(bytes + 12, header.wHeight);
    std::memcpy(bytes + 14, header.abReserved, sizeof header.abReserved);
}

bool IsKnownSnapFormat(uint16_t format) {
    return format == SNAP_FORMAT_I420 || format == SNAP_FORMAT_BGR24 || format == SNAP_FORMAT_YUY2;
}

const char* SnapFormatName(uint16_t format) {
    switch (format) {
    case SNAP_FORMAT_I420:
        return "I420";
    case SNAP_FORMAT_BGR24:
        return "BGR24";
    case SNAP_FORMAT_YUY2:
        return "YUY2";
    default:
        return "unknown";
    }
}

// The result is 64-bit because a large frame can need more bytes than dwDataSize can express; such
// a header then fails the size comparison.
uint64_t SnapPayloadBytesNeeded(const SnapHeader& header) {
    const uint64_t ws = header.wStoredWidth;
    const uint64_t hs = header.wStoredHeight;
    if (ws == 0 || hs == 0)
        return 0;
    const uint64_t n = ws * hs;
    switch (header.wFormat) {
    // For a 4 x 4 frame this is 16 + 4 + 1 * 2 + 1 + 1 = 24 bytes.
    case SNAP_FORMAT_I420:
        // The last Cr sample: N + N/4 + ((Hs-1)/2)(Ws/2) + (Ws-1)/2.
        return n + n / 4 + ((hs - 1) / 2) * (ws / 2) + (ws - 1) / 2 + 1;
    case SNAP_FORMAT_BGR24:
        return 3 * n;
    // An odd width still needs its last group whole: a 5 x 1 frame needs 2 * 4 + 4 = 12 bytes, not
    // 10.
    case SNAP_FORMAT_YUY2:
        // The last Cr byte: 2((Hs-1)Ws + 2((Ws-1)/2)) + 3.
        return 2 * ((hs - 1) * ws + 2 * ((ws - 1) / 2)) + 4;
    default:
        return 0;
    }
}

// The order of the checks decides the verdict. The file length comes first, so even an empty or
// unknown-layout snapshot is refused if its payload is cut short. The first test also keeps the
// subtraction from wrapping; extra bytes after the payload are accepted.
SnapVerdict JudgeSnapshot(const SnapHeader& header, uint64_t fileLength) {
    if (fileLength < SNAP_HEADER_SIZE || fileLength - SNAP_HEADER_SIZE < header.dwDataSize)
        return SnapVerdict::Refuse;
    if (header.wWidth == 0 || header.wHeight == 0)
        return SnapVerdict::Empty;
    // Comes before the stored-size checks, so an unknown layout is Blank even when its stored
    // frame is empty.
    if (!IsKnownSnapFormat(header.wFormat))
        return SnapVerdict::Blank;
    // An empty stored frame needs 0 bytes, so the next comparison would let it through.
    if (header.wStoredWidth == 0 || header.wStoredHeight == 0)
        return SnapVerdict::Refuse;
    if (header.dwDataSize < SnapPayloadBytesNeeded(header))
        return SnapVerdict::Refuse;
    return SnapVerdict::Show;
}

std::unique_ptr<uint8_t[]> AllocateBytes(uint64_t count) {
    // Where size_t is 32 bits, the cast below would otherwise cut a larger count down to a small
    // buffer.
    if (count > SIZE_MAX)
        return nullptr;
    // One byte at least, so that an empty payload is still a buffer the caller owns.
    return std::unique_ptr<uint8_t[]>(
        new (std::nothrow) uint8_t[count == 0 ? 1 : static_cast<size_t>(count)]);
}

// The stream is closed on every return path once it has been opened.
SnapReadResult ReadSnapFile(const char* path, SnapFile& file) {
    std::unique_ptr<FILE, FileCloser> stream(std::fopen(path, "rb"));
    if (!stream)
        return SnapReadResult::OpenFailed;
    return ReadSnapStream(stream.get(), file);
}

// StreamLength must run first: it supplies the length to judge and rewinds, so the header read
// starts at byte 0.
SnapReadResult ReadSnapStream(FILE* stream, SnapFile& file) {
    const int64_t length = StreamLength(stream);
    uint8_t headerBytes[SNAP_HEADER_SIZE];
    if (length < 0 || std::fread(headerBytes, 1, SNAP_HEADER_SIZE, stream) != SNAP_HEADER_SIZE)
        return SnapReadResult::Invalid;
    const SnapHeader header = ParseSnapHeader(headerBytes);
    // Only Refuse stops the read; Empty and Blank snapshots still get their payload loaded and
    // return Ok.
    if (JudgeSnapshot(header, static_cast<uint64_t>(length)) == SnapVerdict::Refuse)
        return SnapReadResult::Invalid;

    std::unique_ptr<uint8_t[]> payload = AllocateBytes(header.dwDataSize);
    if (!payload)
        return SnapReadResult::OutOfMemory;
    if (std::fread(payload.get(), 1, header.dwDataSize, stream) != header.dwDataSize)
        return SnapReadResult::Invalid; // shortened since it was measured

    // The caller's file is changed only after the whole payload has arrived, so a failed read
    // leaves its earlier contents in place.
    file.header = header;
    file.payload = std::move(payload);
    return SnapReadResult::Ok;
}
