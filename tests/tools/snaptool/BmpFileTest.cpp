// The BMP reader over whole, cut and lying files, each held in a buffer that lies against an
// inaccessible page, so that a read past the file faults under Wine too.
#include "tools/snaptool/BmpFile.h"

#include "support/GuardedBuffer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The pixel of a small test picture at column x of row y (row 0 at the top).
uint32_t Colour(int x, int y) {
    return MakePixel(static_cast<uint8_t>(40 * x + 1), static_cast<uint8_t>(70 * y + 2),
                     static_cast<uint8_t>(x * y + 3));
}

// An uncompressed BMP file of Colour, rows padded to four bytes; 32-bit files with
// bitfields carry their three masks between the header and the rows.
std::vector<uint8_t> BmpBytes(int width, int height, int bits, bool topDown,
                              bool bitfields = false) {
    const uint32_t bytesPerPixel = bits / 8;
    const uint32_t stride = (bytesPerPixel * width + 3) & ~3u;
    const uint32_t offset = 54 + (bitfields ? 12 : 0);
    std::vector<uint8_t> bytes(offset + stride * height, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
    Put32(bytes, 10, offset);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<uint32_t>(width));
    Put32(bytes, 22, static_cast<uint32_t>(topDown ? -height : height));
    bytes[26] = 1;
    bytes[28] = static_cast<uint8_t>(bits);
    Put32(bytes, 30, bitfields ? 3 : 0);
    Put32(bytes, 34, stride * height);
    if (bitfields) {
        Put32(bytes, 54, 0x00FF0000);
        Put32(bytes, 58, 0x0000FF00);
        Put32(bytes, 62, 0x000000FF);
    }
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        uint8_t* out = &bytes[offset + row * stride];
        for (int x = 0; x < width; ++x, out += bytesPerPixel) {
            out[0] = PixelBlue(Colour(x, y));
            out[1] = PixelGreen(Colour(x, y));
            out[2] = PixelRed(Colour(x, y));
            if (bytesPerPixel == 4)
                out[3] = 0x80;
        }
    }
    return bytes;
}

struct Outcome {
    bool read = false;
    std::string error;
    PixelBuffer picture;
};

// The reader over a copy of the file that ends at (or starts after) an inaccessible page.
Outcome ReadGuarded(const std::vector<uint8_t>& bytes, GuardSide side) {
    Outcome outcome;
    const GuardedBuffer file(bytes, side);
    if (!file.Valid()) {
        ADD_FAILURE() << "no guarded pages";
        return outcome;
    }
    outcome.read = ReadBmpBytes(file.Data(), file.Size(), outcome.picture, outcome.error);
    return outcome;
}

struct Shape {
    const char* name;
    int width, height, bits;
    bool topDown, bitfields;
};

const Shape kShapes[] = {
    {"24-bit bottom-up, padded rows", 5, 3, 24, false, false},
    {"24-bit top-down, one column", 1, 4, 24, true, false},
    {"24-bit rows without padding", 4, 2, 24, false, false},
    {"32-bit top-down", 3, 2, 32, true, false},
    {"32-bit bitfields", 2, 3, 32, false, true},
};

TEST(BmpFileTest, WholeFilesAreReadAndEveryCutIsRefusedWithinTheFile) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::vector<uint8_t> bytes =
            BmpBytes(shape.width, shape.height, shape.bits, shape.topDown, shape.bitfields);
        for (GuardSide side : {GuardSide::AfterEnd, GuardSide::BeforeStart}) {
            const Outcome whole = ReadGuarded(bytes, side);
            ASSERT_TRUE(whole.read) << whole.error;
            ASSERT_EQ(whole.picture.Width(), shape.width);
            ASSERT_EQ(whole.picture.Height(), shape.height);
            for (int y = 0; y < shape.height; ++y)
                for (int x = 0; x < shape.width; ++x)
                    EXPECT_EQ(whole.picture.At(x, y), Colour(x, y)) << x << ", " << y;
        }
        for (size_t length = 0; length < bytes.size(); ++length) {
            const Outcome cut = ReadGuarded(
                std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), GuardSide::AfterEnd);
            EXPECT_FALSE(cut.read) << length << " bytes";
            EXPECT_EQ(cut.error, length < 54 ? "not a BMP file" : "truncated BMP file")
                << length << " bytes";
            EXPECT_FALSE(cut.picture.HasPixels()) << length << " bytes";
        }
    }
}

TEST(BmpFileTest, LyingHeadersAreRefusedBeforeAnythingIsAllocated) {
    const char* truncated = "truncated BMP file";
    const char* unsupported = "only uncompressed 24- and 32-bit BMP files are read";
    const char* outOfRange = "picture size out of range";
    struct Lie {
        const char* name;
        size_t field; // offset of the 32-bit field that lies
        uint32_t value;
        const char* error;
    };
    const uint32_t fileSize = static_cast<uint32_t>(BmpBytes(5, 3, 24, false).size());
    const Lie lies[] = {
        // Far larger than the file holds: refused from the file's length, not by a failed
        // allocation of the picture.
        {"65535 columns in a small file", 18, 65535, truncated},
        {"65535 rows in a small file", 22, 65535, truncated},
        {"65535 rows top-down in a small file", 22, static_cast<uint32_t>(-65535), truncated},
        {"rows after the end of the file", 10, fileSize + 1, truncated},
        {"rows start two bytes before the end", 10, fileSize - 2, truncated},
        {"rows 4 GiB past the start", 10, 0xFFFFFFFF, truncated},
        {"zero width", 18, 0, outOfRange},
        {"negative width", 18, static_cast<uint32_t>(-5), outOfRange},
        {"height of -2^31", 22, 0x80000000, outOfRange},
        {"16 bits per pixel", 28, 16, unsupported},
        {"run-length compression", 30, 1, unsupported},
        {"no signature", 0, 'X', "not a BMP file"},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.name);
        std::vector<uint8_t> bytes = BmpBytes(5, 3, 24, false);
        if (lie.field == 28) // a 16-bit field
            bytes[28] = static_cast<uint8_t>(lie.value);
        else if (lie.field == 0)
            bytes[0] = static_cast<uint8_t>(lie.value);
        else
            Put32(bytes, lie.field, lie.value);
        for (GuardSide side : {GuardSide::AfterEnd, GuardSide::BeforeStart}) {
            const Outcome outcome = ReadGuarded(bytes, side);
            EXPECT_FALSE(outcome.read);
            EXPECT_EQ(outcome.error, lie.error);
            EXPECT_FALSE(outcome.picture.HasPixels());
        }
        // The file reader says the same.
        const std::string path = TempPath("lie.bmp");
        ASSERT_TRUE(WriteBytes(path, bytes));
        PixelBuffer picture;
        std::string error;
        EXPECT_FALSE(ReadBmp(path.c_str(), picture, error));
        EXPECT_EQ(error, lie.error);
    }

    // 65535 x 65535 pixels asked of a 99-byte file: a picture that the 32-bit build cannot
    // allocate and that a 64-bit build would allocate, 17 GB, only to find no rows.
    std::vector<uint8_t> bytes = BmpBytes(5, 3, 24, false);
    Put32(bytes, 18, 65535);
    Put32(bytes, 22, 65535);
    const std::string path = TempPath("huge.bmp");
    ASSERT_TRUE(WriteBytes(path, bytes));
    PixelBuffer picture;
    std::string error;
    EXPECT_FALSE(ReadBmp(path.c_str(), picture, error));
    EXPECT_EQ(error, truncated);
    EXPECT_EQ(ReadGuarded(bytes, GuardSide::AfterEnd).error, truncated);
}

} // namespace
