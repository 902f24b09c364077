// The path for pictures whose every pixel sits on one stored pixel: blends from byte tables.
#include "SnapshotBands.h"
#include "SnapshotDecoderPlans.h"

namespace snapdecoder {

// Every output pixel on one stored pixel (equal sizes, whole-number reductions): all four
// neighbours are one sample, weighted alike everywhere, so the blend of a sample depends on
// its byte alone. Per byte a, the table holds the reference's blend of four samples a with
// the weights of pixel (0, 0), and the colour terms of that blend.
bool DecodeOnStoredPixels(const SnapDecodeOptions& options, const SnapHeader& header,
                          const uint8_t* payload, uint32_t* picture, const AxisPlan& columns,
                          const AxisPlan& rows) {
    const uint32_t width = header.wWidth;
    const uint32_t height = header.wHeight;
    const double rx = static_cast<double>(header.wStoredWidth) / static_cast<double>(header.wWidth);
    const double ry =
        static_cast<double>(header.wStoredHeight) / static_cast<double>(header.wHeight);
    const SnapNeighbours nb =
        SampleNeighbours(0, 0, rx, ry, header.wStoredWidth, header.wStoredHeight);
    double blend[256];
    for (int a = 0; a < 256; ++a) {
        double weighted = 0;
        double weights = 0;
        for (int k = 0; k < 4; ++k) {
            weighted += nb.w[k] * static_cast<double>(a);
            weights += nb.w[k];
        }
        blend[a] = weighted / weights;
    }
    const bool ycbcr = header.wFormat != SNAP_FORMAT_BGR24;
    uint32_t byteOf[256];
    double luma[256], crRed[256], cbGreen[256], crGreen[256], cbBlue[256];
    for (int a = 0; a < 256; ++a) {
        byteOf[a] = static_cast<uint32_t>(static_cast<int32_t>(blend[a])) & 0xFF;
        const double chroma = blend[a] - SNAP_CHROMA_OFFSET;
        luma[a] = SNAP_LUMA_GAIN * (blend[a] - SNAP_LUMA_OFFSET);
        crRed[a] = SNAP_CR_TO_RED * chroma;
        cbGreen[a] = SNAP_CB_TO_GREEN * chroma;
        crGreen[a] = SNAP_CR_TO_GREEN * chroma;
        cbBlue[a] = SNAP_CB_TO_BLUE * chroma;
    }
    const std::unique_ptr<uint32_t[]> lumaColumn = NewArray<uint32_t>(width);
    const std::unique_ptr<uint32_t[]> chromaColumn = NewArray<uint32_t>(width);
    if (!lumaColumn || !chromaColumn)
        return false;
    for (uint32_t x = 0; x < width; ++x) {
        lumaColumn[x] = LumaOffset(header, columns.n0[x]);
        chromaColumn[x] = ChromaOffset(header, columns.n0[x]);
    }
    auto clamp = [](double c) {
        return c > SNAP_CLAMP_HIGH ? SNAP_CLAMP_HIGH : c < SNAP_CLAMP_LOW ? SNAP_CLAMP_LOW : c;
    };
    RunBands(BandsFor(options, static_cast<uint64_t>(width) * height, height), height,
             [&](unsigned, size_t first, size_t end) {
                 for (size_t y = first; y < end; ++y) {
                     const uint8_t* c0 = ChannelRow(header, payload, 0, rows.n0[y]);
                     const uint8_t* c1 = ChannelRow(header, payload, 1, rows.n0[y]);
                     const uint8_t* c2 = ChannelRow(header, payload, 2, rows.n0[y]);
                     const size_t outRow = ycbcr ? y : height - 1 - y;
                     uint32_t* out = picture + outRow * width;
                     if (!ycbcr) {
                         for (uint32_t x = 0; x < width; ++x) {
                             const uint32_t at = lumaColumn[x];
                             out[x] = byteOf[c0[at]] << 16 | byteOf[c1[at]] << 8 | byteOf[c2[at]];
                         }
                         continue;
                     }
                     for (uint32_t x = 0; x < width; ++x) {
                         const double t = luma[c0[lumaColumn[x]]];
                         const uint8_t cb = c1[chromaColumn[x]];
                         const uint8_t cr = c2[chromaColumn[x]];
                         out[x] =
                             PackPixel(clamp(t + crRed[cr]), clamp(t - cbGreen[cb] - crGreen[cr]),
                                       clamp(t + cbBlue[cb]));
                     }
                 }
             });
    return true;
}

} // namespace snapdecoder
