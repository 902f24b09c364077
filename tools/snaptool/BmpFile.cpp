// BMP reading and writing without any platform library.
#include "BmpFile.h"

#include "viewer/snapshot/SnapshotFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Writes pictures as 24-bit BMP files and reads 24- and 32-bit ones, building and parsing the
// header byte by byte. ReadBmp loads the whole file into memory and hands it to ReadBmpBytes,
// which checks the header against the byte count before it allocates the picture. Both directions
// convert between the file's blue, green, red byte order and the packed pixels of PixelBuffer.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Stores the low 16 bits, lowest byte first, whatever the host's byte order; Put32 relies on the
// upper half being dropped.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

} // namespace

bool WriteBmp24(const char* path, const PixelBuffer& picture) {
    // A width of 5 needs 15 bytes, padded to 16. The 64-bit arithmetic keeps the size check below
    // from wrapping.
    const uint64_t stride = (3ull * picture.Width() + 3) & ~3ull;
    const uint64_t imageBytes = stride * picture.Height();
    if (54 + imageBytes > 0xFFFFFFFFull)
        return false;
    File file(std::fopen(path, "wb"));
    if (!file)
        return false;
    // Fields not set below stay zero, among them the compression, which means uncompressed.
    uint8_t header[54] = {'B', 'M'};
    Put32(header + 2, static_cast<uint32_t>(54 + imageBytes));
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, picture.Width());
    // A positive height declares the rows bottom-up, which the writing loop must match.
    Put32(header + 22, picture.Height());
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, static_cast<uint32_t>(imageBytes));
    Put32(header + 38, 2835); // 72 dpi
    Put32(header + 42, 2835);
    if (std::fwrite(header, 1, sizeof header, file.get()) != sizeof header)
        return false;
    // Pixels fill only the first 3 * width bytes, so the padding stays zero in each row.
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    // The decrement inside the test lets the unsigned counter reach row 0 and stop without
    // wrapping.
    for (uint32_t r = picture.Height(); r-- > 0;) {
        const uint32_t* pixels = picture.Row(static_cast<uint16_t>(r));
        for (uint32_t x = 0; x < picture.Width(); ++x) {
            row[3 * x] = PixelBlue(pixels[x]);
            row[3 * x + 1] = PixelGreen(pixels[x]);
            row[3 * x + 2] = PixelRed(pixels[x]);
        }
        if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size())
            return false;
    }
    // Buffered data may fail to reach the disk only at this point, so the result counts. Releasing
    // the pointer first prevents a second close.
    return std::fclose(file.release()) == 0;
}

bool ReadBmpBytes(const uint8_t* bytes, size_t size, PixelBuffer& picture, std::string& error) {
    picture.Release();
    if (size < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const uint32_t offset = Get32(bytes + 10);
    const int32_t width = static_cast<int32_t>(Get32(bytes + 18));
    const int32_t rawHeight = static_cast<int32_t>(Get32(bytes + 22));
    const uint32_t bits = Get16(bytes + 28);
    const uint32_t compression = Get32(bytes + 30);
    const bool topDown = rawHeight < 0;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart; the
    // range check then rejects it.
    const int64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
    if ((bits != 24 && bits != 32) || (compression != 0 && !(bits == 32 && compression == 3))) {
        error = "only uncompressed 24- and 32-bit BMP files are read";
        return false;
    }
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        error = "picture size out of range";
        return false;
    }
    const uint32_t bytesPerPixel = bits / 8;
    // At least 4 for a positive width, so the check below can divide by it. Dividing the remaining
    // bytes avoids a product, and testing the offset first keeps the subtraction from wrapping.
    const uint64_t stride = (static_cast<uint64_t>(bytesPerPixel) * width + 3) & ~3ull;
    // The header alone may ask for far more than the file holds: the rows must be there
    // before the picture is allocated.
    if (offset > size || (size - offset) / stride < static_cast<uint64_t>(height)) {
        error = "truncated BMP file";
        return false;
    }
    if (!picture.Allocate(static_cast<uint16_t>(width), static_cast<uint16_t>(height))) {
        error = "fail to allocate resource!";
        return false;
    }
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* row = bytes + offset + static_cast<size_t>(r * stride);
        // In a bottom-up file of height 3, file row 0 lands in picture row 2.
        const uint16_t target = static_cast<uint16_t>(topDown ? r : height - 1 - r);
        uint32_t* pixels = picture.Row(target);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * bytesPerPixel;
            // The fourth byte of a 32-bit pixel is ignored.
            pixels[x] = MakePixel(p[2], p[1], p[0]);
        }
    }
    return true;
}

bool ReadBmp(const char* path, PixelBuffer& picture, std::string& error) {
    File file(std::fopen(path, "rb"));
    if (!file) {
        error = "cannot open the file";
        return false;
    }
    const int64_t length = StreamLength(file.get());
    if (length < 0) {
        error = "cannot read the file";
        return false;
    }
    const std::unique_ptr<uint8_t[]> bytes = AllocateBytes(static_cast<uint64_t>(length));
    if (!bytes) {
        error = "fail to allocate resource!";
        return false;
    }
    const size_t size = static_cast<size_t>(length);
    // A short read is an error, so ReadBmpBytes gets a size that matches the bytes actually
    // filled.
    if (std::fread(bytes.get(), 1, size, file.get()) != size) {
        error = "cannot read the file";
        return false;
    }
    return ReadBmpBytes(bytes.get(), size, picture, error);
}
