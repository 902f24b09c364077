// snap.dat: the 48-byte header, the payload layouts and the reader.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>

enum : uint16_t {
    SNAP_FORMAT_I420 = 0,  // planar Y, Cb, Cr; first stored row at the top
    SNAP_FORMAT_BGR24 = 1, // packed blue, green, red; first stored row at the bottom
    SNAP_FORMAT_YUY2 = 2,  // packed Y0 Cb Y1 Cr; first stored row at the top
};

#pragma pack(push, 1)
struct SnapHeader {
    uint32_t dwDataSize;
    uint16_t wFormat;
    uint16_t wStoredWidth;
    uint16_t wStoredHeight;
    uint16_t wWidth;
    uint16_t wHeight;
    uint8_t abReserved[34];
};
#pragma pack(pop)
static_assert(sizeof(SnapHeader) == 48, "snap.dat header is 48 bytes");

constexpr uint32_t SNAP_HEADER_SIZE = sizeof(SnapHeader);

enum class SnapReadResult {
    Ok,
    OpenFailed,  // the file cannot be opened
    Invalid,     // too short for its header or payload, or a payload the layout overruns
    OutOfMemory, // the payload buffer cannot be obtained
};

// Fills a header from the first 48 bytes of a file (little-endian whatever the host).
SnapHeader ParseSnapHeader(const uint8_t bytes[SNAP_HEADER_SIZE]);
void SerializeSnapHeader(const SnapHeader& header, uint8_t bytes[SNAP_HEADER_SIZE]);

bool IsKnownSnapFormat(uint16_t format);
const char* SnapFormatName(uint16_t format);

// The payload bytes the decoder reaches for the stored size: one past the highest byte
// offset that the sample addresses give. 0 for an unknown layout or an empty stored frame.
uint64_t SnapPayloadBytesNeeded(const SnapHeader& header);

enum class SnapVerdict {
    Show,    // decodes into a picture
    Blank,   // unknown layout: a black picture of the produced size
    Empty,   // produced size 0: no pixels
    Refuse,  // "Invalidate Image file!"
};

// What a snapshot with this header and this file length gives. The checks are made on the
// header and the length alone, so that nothing is allocated for a file that will be refused.
SnapVerdict JudgeSnapshot(const SnapHeader& header, uint64_t fileLength);

struct SnapFile {
    SnapHeader header{};
    std::unique_ptr<uint8_t[]> payload; // dwDataSize bytes
};

// Reads a snapshot: header, then a payload of exactly dwDataSize bytes read in one go.
SnapReadResult ReadSnapFile(const char* path, SnapFile& file);
// The same from a stream opened for binary reading, positioned at its start.
SnapReadResult ReadSnapStream(FILE* stream, SnapFile& file);

// Length of an open file (64-bit, so files past 2 GiB measure right on the 32-bit build),
// or -1; the stream is left at its start.
int64_t StreamLength(FILE* stream);

// Allocation that reports failure instead of throwing; sizes beyond the address space fail.
std::unique_ptr<uint8_t[]> AllocateBytes(uint64_t count);
