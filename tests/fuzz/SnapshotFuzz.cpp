// Fuzzes a whole snapshot file through reading and decoding. Both decoders run on small
// pictures and must agree bit for bit; the reader's verdict must match the decoder's.
//
// The first reserved header byte steers part of the inputs toward the places where the
// shipped decoder takes its shortcuts, which random bytes would rarely reach:
//   bits 0-1: 1 every payload byte equal, 2 payload bytes only from 0, 16, 128, 235, 255,
//             3 at most two distinct byte values;
//   bits 2-3: 1 the produced size a whole multiple of the stored one (neighbours on stored
//             pixels every so many columns), 2 a whole fraction of it (every pixel on one
//             stored pixel), 3 equal sizes.
// A second reserved byte of 0xA0 to 0xAF forces bands of rows, 1 + its bits 0-2, on the
// vector unit its bit 3 and the third byte pick (SSE2 where the processor lacks it), and
// lets the picture be larger. Threads cost the fuzzer much more than a decode, so only one
// input in sixteen of random bytes goes that way.
#include "viewer/snapshot/SnapshotDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void ShapePayload(unsigned mode, uint8_t* payload, size_t size) {
    static const uint8_t EDGES[] = {0, 16, 128, 235, 255};
    switch (mode) {
    case 1:
        std::memset(payload, payload[0], size);
        break;
    case 2:
        for (size_t i = 0; i < size; ++i)
            payload[i] = EDGES[payload[i] % 5];
        break;
    case 3: {
        const uint8_t a = payload[0], b = size > 1 ? payload[1] : 255;
        for (size_t i = 0; i < size; ++i)
            payload[i] = payload[i] & 1 ? a : b;
        break;
    }
    default:
        break;
    }
}

// A produced size tied to the stored one; 0 where the shape cannot apply.
uint16_t ShapeSide(unsigned mode, uint16_t stored, uint16_t produced) {
    const unsigned factor = 1 + produced % 4;
    switch (mode) {
    case 1:
        return stored * factor <= 0xFFFF ? static_cast<uint16_t>(stored * factor) : 0;
    case 2:
        return static_cast<uint16_t>(stored / factor);
    case 3:
        return stored;
    default:
        return produced;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0; // fmemopen refuses an empty buffer
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream)
        return 0;
    SnapFile file;
    const SnapReadResult result = ReadSnapStream(stream, file);
    std::fclose(stream);
    if (result != SnapReadResult::Ok)
        return 0;

    SnapHeader header = file.header;
    const bool shows = JudgeSnapshot(header, size) == SnapVerdict::Show;
    if (shows != SnapshotDecodable(header))
        std::abort();

    const unsigned mode = header.abReserved[0];
    if (header.dwDataSize > 0)
        ShapePayload(mode & 3, file.payload.get(), header.dwDataSize);
    if ((mode >> 2 & 3) != 0) {
        const uint16_t width = ShapeSide(mode >> 2 & 3, header.wStoredWidth, header.wWidth);
        const uint16_t height = ShapeSide(mode >> 2 & 3, header.wStoredHeight, header.wHeight);
        if (width != 0 && height != 0) {
            header.wWidth = width;
            header.wHeight = height;
        }
    }
    const bool banded = (header.abReserved[1] & 0xF0) == 0xA0;
    const unsigned bands = banded ? 1 + (header.abReserved[1] & 7) : 0;

    // The produced size is independent of the file's: keep the picture small so that the
    // fuzzer spends its time on the header and payload, not on large blends.
    const size_t pixels = static_cast<size_t>(header.wWidth) * header.wHeight;
    if (pixels > (bands != 0 ? 2048u : 1024u))
        return 0;
    std::vector<uint32_t> reference(pixels, 0);
    DecodeSnapshotReference(header, file.payload.get(), reference.data());
    std::vector<uint32_t> fast(pixels, 0);
    DecodeSnapshot(header, file.payload.get(), fast.data());
    if (fast != reference)
        std::abort();
    if (bands == 0)
        return 0;
    static const SnapSimd UNITS[] = {SnapSimd::Sse2, SnapSimd::Ssse3, SnapSimd::Avx2};
    SnapDecodeOptions options;
    options.simd = UNITS[(header.abReserved[1] >> 3 & 1) + header.abReserved[2] % 2];
    if (!SnapSimdAvailable(options.simd))
        options.simd = SnapSimd::Sse2;
    options.threads = bands;
    std::fill(fast.begin(), fast.end(), 0);
    DecodeSnapshotWith(options, header, file.payload.get(), fast.data());
    if (fast != reference)
        std::abort();
    return 0;
}
