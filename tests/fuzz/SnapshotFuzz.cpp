// Fuzzes a whole snapshot file through reading and decoding. Both decoders run on small
// pictures and must agree bit for bit; the reader's verdict must match the decoder's.
#include "viewer/snapshot/SnapshotDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

    const SnapHeader& header = file.header;
    const bool shows = JudgeSnapshot(header, size) == SnapVerdict::Show;
    if (shows != SnapshotDecodable(header))
        std::abort();

    // The produced size is independent of the file's: keep the picture small so that the
    // fuzzer spends its time on the header and payload, not on large blends.
    const size_t pixels = static_cast<size_t>(header.wWidth) * header.wHeight;
    if (pixels > 1024)
        return 0;
    std::vector<uint32_t> fast(pixels, 0);
    DecodeSnapshot(header, file.payload.get(), fast.data());
    std::vector<uint32_t> reference(pixels, 0);
    DecodeSnapshotReference(header, file.payload.get(), reference.data());
    if (fast != reference)
        std::abort();
    return 0;
}
