// A minimal PNG encoder: 8-bit RGB, filter 0, stored deflate blocks.
#include "PngFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace {

// Turns a screenshot into the bytes of a PNG file and writes them out. EncodePng first lays out
// the rows as raw bytes, then wraps these in a zlib stream of stored blocks, and finally puts
// header, image data and end marker into chunks. Chunk relies on Put32 for the big-endian fields
// and on Crc32 for the checksum that closes it.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    // Inverting on the way in as well as out lets an earlier result be passed as crc to continue
    // over more data.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so these two are gathered
    // apart from it.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32(body.data(), body.size()));
}

} // namespace

std::vector<uint8_t> EncodePng(const Screenshot& shot) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(shot.height) * (1 + 3 * static_cast<size_t>(shot.width)));
    for (int y = 0; y < shot.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t pixel = shot.At(x, y);
            raw.push_back(static_cast<uint8_t>(pixel >> 16));
            raw.push_back(static_cast<uint8_t>(pixel >> 8));
            raw.push_back(static_cast<uint8_t>(pixel));
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    size_t offset = 0;
    do {
        // A stored block's length has 16 bits, so longer data is split: 70000 raw bytes become
        // blocks of 65535 and 4465, and only the second is marked last.
        const size_t length = std::min<size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        // The length goes low byte first, followed by its complement: 10 is written as 0A 00 F5
        // FF.
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<ptrdiff_t>(offset),
                    raw.begin() + static_cast<ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    // The Adler-32 checksum that ends a zlib stream is taken over the raw bytes, not over the
    // block headers.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    Put32(zlib, b << 16 | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(shot.width));
    Put32(header, static_cast<uint32_t>(shot.height));
    // Eight bits per sample, colour type 2 for RGB, then default compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& path, const Screenshot& shot) {
    if (shot.width <= 0 || shot.height <= 0)
        return false;
    const std::vector<uint8_t> bytes = EncodePng(shot);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failure to flush the last buffered bytes
    // counts as well.
    return std::fclose(file) == 0 && written;
}
