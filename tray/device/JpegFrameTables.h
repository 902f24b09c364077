// The standard Huffman tables of JPEG, added to a Motion-JPEG frame that was sent without them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The DHT segment (marker and length included) that holds the four tables a baseline JPEG
// uses when it defines none of its own: DC and AC, luminance (class ids 0) and chrominance
// (ids 1).
extern const uint8_t JPEG_STANDARD_DHT_SEGMENT[];
constexpr size_t JPEG_STANDARD_DHT_BYTES = 420;

enum class JpegTablesResult {
    HasTables,   // the frame defines Huffman tables before its first scan: use it as it is
    Added,       // the frame had none: `out` is the frame with the standard ones
    NotJpeg,     // no start-of-image marker, or segments that run past the frame
    OutOfMemory, // the new frame's bytes cannot be obtained
};

// Looks through the frame's segments up to its first scan. A frame without a DHT segment gets
// the standard one, inserted just before its first frame header (SOF) or, when none comes
// first, its first scan (SOS), where a decoder looks for it. Nothing is thrown.
JpegTablesResult AddStandardHuffmanTables(const uint8_t* frame, uint64_t length,
                                          std::unique_ptr<uint8_t[]>& out, uint64_t& outLength);
