// The test pictures' files: BMP headers and rows, TIFF directories and strips.
#include "PictureFileBytes.h"

#include <map>
#include <utility>

namespace {

// Builds BMP and TIFF files in memory from a callback that gives the colour at each x and y, with
// y counted from the top and red in the lowest byte. Numbers go out low byte first through the
// small helpers at the top. A BMP is written front to back, as its offsets are known in advance. A
// TIFF is written strip first and directory last, and the directory's offset is then patched into
// the header. TIFF strips can be packed by the two compressors here, and a strip that the LZW one
// refuses gives an empty file.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The low half goes first: 0x00FF0000 is stored as 00 00 FF 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Overwrites in place and doesn't grow the vector, so the four bytes must already have been
// written.
void Patch32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// TIFF PackBits, one row at a time: runs of three or more equal bytes repeat, the rest is
// copied literally, at most 128 bytes per piece.
void PackBitsRow(const uint8_t* row, size_t length, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < length) {
        size_t run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i])
            ++run;
        // A pair isn't worth a piece of its own: it takes two bytes as a repeat and would break up
        // the literal around it.
        if (run >= 3) {
            // Read as a signed byte this is 1 - run: three equal bytes give 254, or -2. Runs of 3
            // to 128 give 254 down to 129, so 128, which PackBits treats as no operation, never
            // appears.
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t literal = 0;
        while (i + literal < length && literal < 128) {
            const size_t at = i + literal;
            // Stops before the next run of three. The bytes 1 2 5 5 5 become the literal 01 01 02
            // and the repeat FE 05. The test can't succeed on the first byte, where the run was
            // just found shorter than three, so literal is at least 1 below.
            if (at + 2 < length && row[at] == row[at + 1] && row[at] == row[at + 2])
                break;
            ++literal;
        }
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), row + i, row + i + literal);
        i += literal;
    }
}

// TIFF LZW for short data: clear code, codes of 9 bits (the table never reaches 511
// entries), end code; bits packed from the most significant end.
bool Lzw(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
    // Empty input has no first byte to start the prefix with. A refusal leaves the output
    // untouched.
    if (data.empty() || data.size() > 400)
        return false;
    uint32_t accumulator = 0;
    int bits = 0;
    auto emit = [&](uint32_t code) {
        // Old bits may run off the top, as they have already been written; at most 7 are still
        // waiting when a code arrives. The first code, 256, gives the byte 0x80 and leaves one
        // zero bit.
        accumulator = accumulator << 9 | code;
        bits += 9;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(accumulator >> (bits - 8)));
            bits -= 8;
        }
    };
    // Maps a known sequence's code and the byte after it to the code of the longer sequence.
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    // Codes 0 to 255 stand for single bytes, 256 clears and 257 ends, so 258 is the first free
    // one.
    uint32_t next = 258;
    emit(256);
    uint32_t prefix = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
        const auto key = std::make_pair(prefix, data[i]);
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        // The longest known sequence ends here. It is emitted, its extension gets the next code,
        // and matching restarts at the current byte. Four bytes of 7 come out as 256, 7, 258, 7,
        // 257.
        emit(prefix);
        table[key] = next++;
        prefix = data[i];
    }
    emit(prefix);
    emit(257);
    // The remaining bits move to the top of a last byte, with zeros below them.
    if (bits > 0)
        out.push_back(static_cast<uint8_t>(accumulator << (8 - bits)));
    return true;
}

// Looks the colour up without its top byte. A colour outside the palette gives index 0, so callers
// should draw only with palette colours.
uint8_t PaletteIndexOf(uint32_t colour) {
    for (int i = 0; i < 256; ++i)
        if (TiffPaletteColour(static_cast<uint8_t>(i)) == (colour & 0xFFFFFF))
            return static_cast<uint8_t>(i);
    return 0;
}

} // namespace

// Red is the index itself, so the 256 colours are all different. Index 2 has blue 14, green 253
// and red 2, or 0x0EFD02.
uint32_t TiffPaletteColour(uint8_t index) {
    return static_cast<uint32_t>((index * 7) & 0xFF) << 16 |
           static_cast<uint32_t>(255 - index) << 8 | index;
}

std::vector<uint8_t> BmpBytes(uint32_t width, uint32_t height, int bitsPerPixel, bool topDown,
                              const PixelSource& pixel) {
    const bool alpha = bitsPerPixel == 32;
    const uint32_t headerSize = alpha ? 124 : 40;
    // BMP rows fill whole groups of four bytes: at width 5, 15 + 3 = 18 is rounded down to 16.
    // Four-byte pixels need no padding.
    const uint32_t stride = alpha ? width * 4 : (width * 3 + 3) & ~3u;
    const uint32_t dataOffset = 14 + headerSize;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, dataOffset + stride * height);
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, headerSize);
    Put32(out, width);
    // A negative height marks rows stored from the top.
    Put32(out, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bitsPerPixel));
    Put32(out, alpha ? 3 : 0); // BI_BITFIELDS or BI_RGB
    Put32(out, stride * height);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // These fields must add exactly 84 bytes, the difference between the headers of 124 and 40, or
    // the pixels would not start at dataOffset.
    if (alpha) {
        Put32(out, 0x00FF0000);         // red
        Put32(out, 0x0000FF00);         // green
        Put32(out, 0x000000FF);         // blue
        Put32(out, 0xFF000000);         // alpha
        Put32(out, 0x73524742);         // 'sRGB'
        for (int i = 0; i < 9 + 3; ++i) // end points and gamma
            Put32(out, 0);
        Put32(out, 4); // intent: perceptual
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
    }
    for (uint32_t stored = 0; stored < height; ++stored) {
        // In a bottom-up file of height 3, stored row 0 is y = 2.
        const uint32_t y = topDown ? stored : height - 1 - stored;
        const size_t rowStart = out.size();
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t value = pixel(x, y);
            out.push_back(static_cast<uint8_t>(value >> 16)); // blue
            out.push_back(static_cast<uint8_t>(value >> 8));  // green
            out.push_back(static_cast<uint8_t>(value));       // red
            if (alpha)
                out.push_back(static_cast<uint8_t>(value >> 24));
        }
        out.resize(rowStart + stride, 0);
    }
    return out;
}

std::vector<uint8_t> TiffBytes(uint32_t width, uint32_t height, TiffLayout layout,
                               TiffCompression compression, const PixelSource& pixel) {
    const uint32_t samples = layout == TiffLayout::Rgb ? 3 : 1;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t value = pixel(x, y);
            if (layout == TiffLayout::Rgb) {
                raw.push_back(static_cast<uint8_t>(value));
                raw.push_back(static_cast<uint8_t>(value >> 8));
                raw.push_back(static_cast<uint8_t>(value >> 16));
            } else if (layout == TiffLayout::Grey) {
                raw.push_back(static_cast<uint8_t>(value));
            } else {
                raw.push_back(PaletteIndexOf(value));
            }
        }
    std::vector<uint8_t> strip;
    uint32_t compressionTag = 1;
    switch (compression) {
    case TiffCompression::None:
        strip = raw;
        break;
    case TiffCompression::PackBits:
        compressionTag = 32773;
        // Each row is packed separately, as TIFF requires, so no run crosses from one row into the
        // next.
        for (uint32_t y = 0; y < height; ++y)
            PackBitsRow(raw.data() + static_cast<size_t>(y) * width * samples,
                        static_cast<size_t>(width) * samples, strip);
        break;
    case TiffCompression::Lzw:
        compressionTag = 5;
        if (!Lzw(raw, strip))
            return {};
        break;
    }

    std::vector<uint8_t> out = {'I', 'I', 42, 0};
    Put32(out, 0); // the directory's offset, patched below
    const uint32_t stripOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), strip.begin(), strip.end());
    // TIFF offsets have to be even, so an odd strip gets a filler byte that its recorded size
    // leaves out.
    if (out.size() % 2)
        out.push_back(0);
    const uint32_t bitsOffset = static_cast<uint32_t>(out.size());
    // Three 16-bit values don't fit in an entry's four-byte value field, so RGB refers to them by
    // offset. They are written for the other layouts too, which don't use them.
    for (uint32_t i = 0; i < 3; ++i)
        Put16(out, 8);
    const uint32_t mapOffset = static_cast<uint32_t>(out.size());
    // The map holds all reds, then all greens, then all blues, in 16 bits each. Multiplying by 257
    // stretches 255 to 65535.
    if (layout == TiffLayout::Palette)
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < 256; ++i)
                Put16(out,
                      ((TiffPaletteColour(static_cast<uint8_t>(i)) >> (8 * channel)) & 0xFF) * 257);
    if (out.size() % 2)
        out.push_back(0);
    Patch32(out, 4, static_cast<uint32_t>(out.size()));

    struct Entry {
        // The value field holds the data itself when it fits in four bytes, and otherwise its
        // offset in the file.
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint16_t SHORT = 3, LONG = 4;
    std::vector<Entry> entries = {
        {256, LONG, 1, width},
        {257, LONG, 1, height},
        {258, SHORT, samples, samples == 1 ? 8u : bitsOffset},
        {259, SHORT, 1, compressionTag},
        {262, SHORT, 1,
         layout == TiffLayout::Rgb    ? 2u
         : layout == TiffLayout::Grey ? 1u
                                      : 3u},
        {273, LONG, 1, stripOffset},
        {277, SHORT, 1, samples},
        {278, LONG, 1, height},
        {279, LONG, 1, static_cast<uint32_t>(strip.size())},
        {284, SHORT, 1, 1},
    };
    // Entries must be in ascending tag order, and 320 belongs after 284. The count is 3 * 256
    // values.
    if (layout == TiffLayout::Palette)
        entries.push_back({320, SHORT, 768, mapOffset});
    Put16(out, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        Put16(out, entry.tag);
        Put16(out, entry.type);
        Put32(out, entry.count);
        Put32(out, entry.value); // a single SHORT sits in the first two bytes
    }
    // A zero offset to the next directory ends the list.
    Put32(out, 0);
    return out;
}
