// The standard Huffman tables give the standard's codes, and go into a frame that lacks them
// just before its frame header, leaving frames with tables and other bytes alone.
#include "tray/device/JpegFrameTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks a ready-made Huffman table segment and the function that inserts it into JPEG frames. One
// test unpacks the segment with ReadTables, rebuilds the codes from the length counts and compares
// chosen ones, through CodeOf, with codes written out by hand. The other two build small frames
// byte by byte, pass them to AddStandardHuffmanTables and check its result code and output: one
// takes frames that must gain the segment, the other frames that must produce no output. No
// picture is decoded here, so segment bodies are mostly filler, and the tests share no state.
struct HuffmanTable {
    // High four bits are the class (0 DC, 1 AC), low four the table id: 0x10 is AC table 0.
    uint8_t classAndId;
    std::vector<int> lengths; // per symbol, in the table's order
    std::vector<uint8_t> symbols;
    // Entry i here, in lengths and in symbols describes the same symbol. A code sits in the low
    // bits of its integer, so its leading zeros are known only from its length.
    std::vector<uint32_t> codes;
};

// The segment's tables with their canonical codes (codes of each length counted up from the
// last shorter code, shifted).
std::vector<HuffmanTable> ReadTables(const uint8_t* segment, size_t length) {
    std::vector<HuffmanTable> tables;
    // Skips the two marker bytes and the two length bytes; the tables follow back to back up to
    // the segment's end.
    size_t at = 4;
    while (at < length) {
        HuffmanTable table;
        table.classAndId = segment[at++];
        const uint8_t* counts = segment + at;
        at += 16;
        uint32_t code = 0;
        // With no 1-bit code, one of 2 bits and five of 3 bits, the first code is 00; the count
        // goes on to 1, shifts to 010, and the five run from 010 to 110.
        for (int bits = 1; bits <= 16; ++bits) {
            for (int k = 0; k < counts[bits - 1]; ++k) {
                table.lengths.push_back(bits);
                table.symbols.push_back(segment[at++]);
                table.codes.push_back(code++);
            }
            // Shifts even after a length that has no codes, or the next codes would be too small
            // for their length.
            code <<= 1;
        }
        tables.push_back(table);
    }
    return tables;
}

// The code of a symbol, as the standard's tables print it ("1010").
std::string CodeOf(const HuffmanTable& table, uint8_t symbol) {
    for (size_t i = 0; i < table.symbols.size(); ++i) {
        if (table.symbols[i] != symbol)
            continue;
        std::string bits;
        // Goes from the highest bit down and by the stored length, so code 0 of length 2 comes out
        // as "00", not "0".
        for (int b = table.lengths[i] - 1; b >= 0; --b)
            bits += (table.codes[i] >> b & 1) ? '1' : '0';
        return bits;
    }
    return "";
}

TEST(JpegFrameTables, TheSegmentHoldsTheStandardsFourTablesAndTheirCodes) {
    const uint8_t* s = JPEG_STANDARD_DHT_SEGMENT;
    ASSERT_EQ(0xFF, s[0]);
    ASSERT_EQ(0xC4, s[1]);
    // The length field is big-endian and counts its own two bytes but not the marker, hence the
    // total less 2.
    ASSERT_EQ(JPEG_STANDARD_DHT_BYTES - 2, size_t{s[2]} << 8 | s[3]);
    const std::vector<HuffmanTable> tables = ReadTables(s, JPEG_STANDARD_DHT_BYTES);
    ASSERT_EQ(4u, tables.size());
    const uint8_t ids[] = {0x00, 0x01, 0x10, 0x11};
    // DC tables have categories 0 to 11. AC tables have 16 runs times 10 sizes, plus end of block
    // and the run of sixteen zeros: 162.
    const size_t symbolCounts[] = {12, 12, 162, 162};
    for (size_t t = 0; t < 4; ++t) {
        EXPECT_EQ(ids[t], tables[t].classAndId);
        EXPECT_EQ(symbolCounts[t], tables[t].symbols.size());
        // No code is all ones: a decoder may not see one.
        for (size_t i = 0; i < tables[t].codes.size(); ++i)
            EXPECT_NE((1u << tables[t].lengths[i]) - 1, tables[t].codes[i]);
    }
    // Codes the standard's tables print: DC categories, end of block, the run of sixteen
    // zeros, and a few run/size pairs.
    const struct {
        // Index into tables in the order of ids above, so 2 is AC table 0 (0x10), not a table id.
        size_t table;
        uint8_t symbol;
        const char* code;
    } codes[] = {
        {0, 0, "00"},
        {0, 1, "010"},
        {0, 5, "110"},
        {0, 11, "111111110"},
        {1, 0, "00"},
        {1, 3, "110"},
        {1, 11, "11111111110"},
        {2, 0x00, "1010"},
        {2, 0x01, "00"},
        {2, 0x11, "1100"},
        {2, 0xF0, "11111111001"},
        {2, 0xFA, "1111111111111110"},
        {3, 0x00, "00"},
        {3, 0x01, "01"},
        {3, 0xF0, "1111111010"},
        {3, 0xFA, "1111111111111110"},
    };
    for (const auto& c : codes)
        EXPECT_EQ(c.code, CodeOf(tables[c.table], c.symbol))
            << "table " << c.table << " symbol " << int{c.symbol};
}

// Segments of a frame: a marker code and its body (nothing for the markers that stand alone).
std::vector<uint8_t> Frame(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& parts,
                           const std::vector<uint8_t>& scan = {0x12, 0xFF, 0x00, 0x34}) {
    std::vector<uint8_t> bytes = {0xFF, 0xD8};
    for (const auto& part : parts) {
        bytes.push_back(0xFF);
        bytes.push_back(part.first);
        if (part.first == 0x01 || (part.first >= 0xD0 && part.first <= 0xD7))
            continue;
        // The length includes its own two bytes: a body of 65 bytes is written as 67, 0x00 0x43.
        const size_t length = part.second.size() + 2;
        bytes.push_back(static_cast<uint8_t>(length >> 8));
        bytes.push_back(static_cast<uint8_t>(length));
        bytes.insert(bytes.end(), part.second.begin(), part.second.end());
    }
    // The scan bytes follow the last part directly, so a scan header has to be the last one given.
    // The default's 0xFF 0x00 is a stuffed data byte, not a marker.
    bytes.insert(bytes.end(), scan.begin(), scan.end());
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    return bytes;
}

// Searches raw bytes without walking segments, so a body holding the same pair would match first.
// In a run of 0xFF it finds the last one; with no match it gives the size.
size_t OffsetOfMarker(const std::vector<uint8_t>& bytes, uint8_t marker) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker)
            return i;
    return bytes.size();
}

// The frame with a fill byte (another 0xFF) before the marker.
std::vector<uint8_t> WithFill(std::vector<uint8_t> bytes, uint8_t marker) {
    bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(OffsetOfMarker(bytes, marker)), 0xFF);
    return bytes;
}

TEST(JpegFrameTables, AFrameWithoutTablesGetsThemBeforeItsFrameHeader) {
    const std::vector<uint8_t> app0 = {'A', 'V', 'I', '1', 0, 0, 0, 0};
    // No body in these cases contains 0xFF, which keeps OffsetOfMarker on the real markers.
    const std::vector<uint8_t> dqt(65, 3), sof(15, 1), sos(10, 2);
    // Both 0xC0 and 0xC1 count as frame headers, and the 0xDD segment after one does not move the
    // insertion point. Without a header the tables go before the scan's 0xDA.
    const struct {
        const char* what;
        std::vector<uint8_t> frame;
        uint8_t before; // the marker the tables must precede
    } cases[] = {
        {"Motion-JPEG (AVI1)", Frame({{0xE0, app0}, {0xDB, dqt}, {0xC0, sof}, {0xDA, sos}}), 0xC0},
        {"tables after the frame header",
         Frame({{0xDB, dqt}, {0xC1, sof}, {0xDD, {0, 8}}, {0xDA, sos}}), 0xC1},
        {"no frame header before the scan", Frame({{0xE0, app0}, {0xDA, sos}}), 0xDA},
        {"fill bytes and a comment before the header",
         WithFill(Frame({{0xFE, {'h', 'i'}}, {0xC0, sof}, {0xDA, sos}}), 0xC0), 0xC0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> frame = c.frame;
        std::unique_ptr<uint8_t[]> out;
        uint64_t outLength = 0;
        ASSERT_EQ(JpegTablesResult::Added,
                  AddStandardHuffmanTables(frame.data(), frame.size(), out, outLength));
        // Has to hold before the comparisons below, whose iterators reach into result by this
        // length.
        ASSERT_EQ(frame.size() + JPEG_STANDARD_DHT_BYTES, outLength);
        const std::vector<uint8_t> result(out.get(), out.get() + outLength);
        // In the fill case the comment segment ends at offset 7, the fill byte is at 8 and the
        // marker's own 0xFF at 9. OffsetOfMarker gives 9, and the tables are expected at 8, ahead
        // of the fill byte.
        const size_t at = OffsetOfMarker(frame, c.before);
        // The fill byte case: the marker's 0xFF run begins one earlier.
        const size_t insert = at > 0 && frame[at - 1] == 0xFF ? at - 1 : at;
        // The three comparisons cover the whole result: the bytes before the insertion, the
        // segment, and the untouched rest.
        EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + insert),
                  std::vector<uint8_t>(result.begin(), result.begin() + insert));
        EXPECT_EQ(std::vector<uint8_t>(JPEG_STANDARD_DHT_SEGMENT,
                                       JPEG_STANDARD_DHT_SEGMENT + JPEG_STANDARD_DHT_BYTES),
                  std::vector<uint8_t>(result.begin() + insert,
                                       result.begin() + insert + JPEG_STANDARD_DHT_BYTES));
        EXPECT_EQ(
            std::vector<uint8_t>(frame.begin() + insert, frame.end()),
            std::vector<uint8_t>(result.begin() + insert + JPEG_STANDARD_DHT_BYTES, result.end()));
    }
}

// The 0xC4 body is mere filler, so the marker alone makes a frame count as having tables, even
// after the frame header.
TEST(JpegFrameTables, FramesWithTablesOrNotJpegAreLeftAlone) {
    const std::vector<uint8_t> dqt(65, 3), sof(15, 1), sos(10, 2), dht(30, 0);
    // The overrunning segment claims 0x0100 = 256 bytes where three remain; the short one claims
    // 1, below the minimum of 2.
    const struct {
        const char* what;
        std::vector<uint8_t> frame;
        JpegTablesResult result;
    } cases[] = {
        {"tables before the header", Frame({{0xDB, dqt}, {0xC4, dht}, {0xC0, sof}, {0xDA, sos}}),
         JpegTablesResult::HasTables},
        {"tables after the header", Frame({{0xDB, dqt}, {0xC0, sof}, {0xC4, dht}, {0xDA, sos}}),
         JpegTablesResult::HasTables},
        {"no start of image", {0x00, 0xD8, 0xFF, 0xC0, 0x00, 0x02}, JpegTablesResult::NotJpeg},
        {"empty", {}, JpegTablesResult::NotJpeg},
        {"a segment running past the end",
         {0xFF, 0xD8, 0xFF, 0xDB, 0x01, 0x00, 0x03},
         JpegTablesResult::NotJpeg},
        {"a length shorter than its own two bytes",
         {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x01, 0xFF, 0xDA},
         JpegTablesResult::NotJpeg},
        {"end of image before any scan", {0xFF, 0xD8, 0xFF, 0xD9}, JpegTablesResult::NotJpeg},
        {"bytes where a marker belongs",
         {0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xDA},
         JpegTablesResult::NotJpeg},
    };
    for (const auto& c : cases) {
        std::unique_ptr<uint8_t[]> out;
        // Starts at 1 so that the check for 0 shows the function resets the length when it adds
        // nothing.
        uint64_t outLength = 1;
        EXPECT_EQ(c.result,
                  AddStandardHuffmanTables(c.frame.data(), c.frame.size(), out, outLength))
            << c.what;
        EXPECT_FALSE(out) << c.what;
        EXPECT_EQ(0u, outLength) << c.what;
    }
}

} // namespace
