// The painterly effects done in software: Oil Painting, Watercolour and Cartoon.
#include "tray/effects/SoftwareEffects.h"
#include "tray/effects/SoftwareEffectsPixels.h"

#include <vector>

using namespace effect_pixels;

// All three work from sums over square boxes kept row by row, so that a box of any size costs the
// same few additions a pixel.
namespace {

// The sums over the (2 radius + 1) x (2 radius + 1) box of n pixels about each pixel, edge
// pixels repeated outside the picture: channels and grey in lanes, and with SPREAD the grey's
// spread, n times the sum of its squared deviations from its mean (n sum g^2 - (sum g)^2).
// Rows are made in order; the last `keep` rows made stay at hand.
template <bool SPREAD> class BoxSums {
public:
    BoxSums(const EffectPicture& source, int radius, int keep)
        : m_source(source), m_radius(radius), m_width(static_cast<size_t>(source.nWidth)),
          m_count(static_cast<uint32_t>((2 * radius + 1) * (2 * radius + 1))), m_keep(keep),
          m_columnLanes(m_width), m_columnSquares(SPREAD ? m_width : 0),
          m_lanes(static_cast<size_t>(keep) * m_width),
          m_spreads(SPREAD ? static_cast<size_t>(keep) * m_width : 0) {
        for (int i = -radius; i <= radius; ++i)
            AddRow(ClampIndex(i, source.nHeight), true);
        SumAcross(0);
    }

    // Row y's sums; y must not be more than keep - 1 rows before the furthest row asked for.
    const uint64_t* Lanes(int y) {
        Reach(y);
        return &m_lanes[Slot(y)];
    }
    const uint32_t* Spreads(int y) {
        Reach(y);
        return &m_spreads[Slot(y)];
    }

private:
    size_t Slot(int y) const { return static_cast<size_t>(y % m_keep) * m_width; }

    void Reach(int y) {
        while (m_row < y) { // the new row added before the old one is taken away
            AddRow(ClampIndex(m_row + m_radius + 1, m_source.nHeight), true);
            AddRow(ClampIndex(m_row - m_radius, m_source.nHeight), false);
            SumAcross(++m_row);
        }
    }

    // Adds a source row to the column sums, or takes it away.
    void AddRow(int y, bool add) {
        const uint32_t* in = Row(m_source, y);
        for (size_t x = 0; x < m_width; ++x) {
            const uint32_t grey = Grey(in[x]);
            const uint64_t lanes =
                effect_pixels::Lanes(in[x]) | (static_cast<uint64_t>(grey) << 48);
            if (add)
                m_columnLanes[x] += lanes;
            else
                m_columnLanes[x] -= lanes;
            if (SPREAD && add)
                m_columnSquares[x] += grey * grey;
            else if (SPREAD)
                m_columnSquares[x] -= grey * grey;
        }
    }

    // Row y's box sums from the column sums, sliding along the row (adding before taking away
    // keeps every lane from borrowing).
    void SumAcross(int y) {
        const int w = m_source.nWidth, r = m_radius;
        const uint64_t* columnLanes = m_columnLanes.data();
        const uint32_t* columnSquares = m_columnSquares.data();
        uint64_t lanes = 0;
        uint32_t squares = 0;
        for (int i = -r; i <= r; ++i) {
            lanes += columnLanes[ClampIndex(i, w)];
            if (SPREAD)
                squares += columnSquares[ClampIndex(i, w)];
        }
        uint64_t* outLanes = &m_lanes[Slot(y)];
        uint32_t* outSpreads = SPREAD ? &m_spreads[Slot(y)] : nullptr;
        // Columns clamped at the edges, straight through in the middle.
        int x = 0;
        auto step = [&](int in, int out) {
            outLanes[x] = lanes;
            lanes = lanes + columnLanes[in] - columnLanes[out];
            if (SPREAD) {
                const uint32_t grey = Lane(outLanes[x], 48);
                outSpreads[x] = m_count * squares - grey * grey; // never below 0
                squares = squares + columnSquares[in] - columnSquares[out];
            }
        };
        for (; x < w && x - r < 0; ++x)
            step(ClampIndex(x + r + 1, w), 0);
        for (; x + r + 1 < w; ++x)
            step(x + r + 1, x - r);
        for (; x < w; ++x)
            step(w - 1, ClampIndex(x - r, w));
    }

    const EffectPicture& m_source;
    const int m_radius;
    const size_t m_width;
    const uint32_t m_count;
    const int m_keep;
    int m_row = 0;
    std::vector<uint64_t> m_columnLanes;
    std::vector<uint32_t> m_columnSquares;
    std::vector<uint64_t> m_lanes;
    std::vector<uint32_t> m_spreads;
};

// The rounded mean of a box of n pixels, from its lanes.
inline uint32_t BoxMean(uint64_t lanes, uint32_t n) {
    return Pack((Lane(lanes, 32) + n / 2) / n, (Lane(lanes, 16) + n / 2) / n,
                (Lane(lanes, 0) + n / 2) / n);
}

// A channel table: each value to its nearest of `levels` levels spread evenly over 0-255.
struct Levels {
    uint8_t table[256];
    explicit Levels(int levels) {
        for (int c = 0; c < 256; ++c) {
            const int level = (c * (levels - 1) + 127) / 255;
            table[c] = static_cast<uint8_t>((level * 255 + (levels - 1) / 2) / (levels - 1));
        }
    }
    uint32_t operator()(uint32_t p) const {
        return Pack(table[Red(p)], table[Green(p)], table[Blue(p)]);
    }
};

// The greys of the rows above, at and below the one being drawn, edge rows repeated.
class GreyRows {
public:
    explicit GreyRows(const EffectPicture& source)
        : m_source(source), m_grey(3 * static_cast<size_t>(source.nWidth)) {}

    // Rows y - 1, y and y + 1, for y from 0 upwards.
    void MoveTo(int y, const uint8_t* rows[3]) {
        for (int i = 0; i < 3; ++i) {
            const int row = ClampIndex(y - 1 + i, m_source.nHeight);
            uint8_t* grey = &m_grey[static_cast<size_t>(row % 3) * m_source.nWidth];
            if (m_made[row % 3] != row) {
                const uint32_t* in = Row(m_source, row);
                for (int x = 0; x < m_source.nWidth; ++x)
                    grey[x] = static_cast<uint8_t>(Grey(in[x]));
                m_made[row % 3] = row;
            }
            rows[i] = grey;
        }
    }

private:
    const EffectPicture& m_source;
    std::vector<uint8_t> m_grey;
    int m_made[3] = {-1, -1, -1};
};

} // namespace

void EffectOilPainting(const EffectPicture& source, const EffectPicture& destination) {
    const int w = source.nWidth, h = source.nHeight, r = OIL_RADIUS;
    const uint32_t n = (2 * r + 1) * (2 * r + 1);
    BoxSums<true> boxes(source, r, 2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const int below = ClampIndex(y + r, h), above = ClampIndex(y - r, h);
        const uint64_t* lanes[2] = {nullptr, boxes.Lanes(below)};
        const uint32_t* spreads[2] = {nullptr, boxes.Spreads(below)};
        lanes[0] = boxes.Lanes(above);
        spreads[0] = boxes.Spreads(above);
        uint32_t* out = RowOut(destination, y);
        for (int x = 0; x < w; ++x) {
            const int columns[2] = {ClampIndex(x - r, w), ClampIndex(x + r, w)};
            // Chosen without branches: on a camera's noise they would go either way.
            int best = 0;
            uint32_t bestSpread = spreads[0][columns[0]];
            for (int i = 1; i < 4; ++i) {
                const uint32_t spread = spreads[i >> 1][columns[i & 1]];
                const bool less = spread < bestSpread;
                best = less ? i : best;
                bestSpread = less ? spread : bestSpread;
            }
            out[x] = BoxMean(lanes[best >> 1][columns[best & 1]], n);
        }
    }
}

void EffectWatercolour(const EffectPicture& source, const EffectPicture& destination) {
    static const Levels levels(WATERCOLOUR_LEVELS);
    const uint32_t n = (2 * WATERCOLOUR_RADIUS + 1) * (2 * WATERCOLOUR_RADIUS + 1);
    BoxSums<false> boxes(source, WATERCOLOUR_RADIUS, 1);
    for (int y = 0; y < source.nHeight; ++y) {
        const uint64_t* lanes = boxes.Lanes(y);
        uint32_t* out = RowOut(destination, y);
        for (int x = 0; x < source.nWidth; ++x)
            out[x] = levels(BoxMean(lanes[x], n));
    }
}

void EffectCartoon(const EffectPicture& source, const EffectPicture& destination) {
    static const Levels levels(CARTOON_LEVELS);
    const int w = source.nWidth;
    const uint32_t n = (2 * CARTOON_RADIUS + 1) * (2 * CARTOON_RADIUS + 1);
    BoxSums<false> boxes(source, CARTOON_RADIUS, 1);
    GreyRows greyRows(source);
    for (int y = 0; y < source.nHeight; ++y) {
        const uint64_t* lanes = boxes.Lanes(y);
        const uint8_t* g[3];
        greyRows.MoveTo(y, g);
        uint32_t* out = RowOut(destination, y);
        for (int x = 0; x < w; ++x) {
            const int l = ClampIndex(x - 1, w), r = ClampIndex(x + 1, w);
            const int gx = (g[0][r] + 2 * g[1][r] + g[2][r]) - (g[0][l] + 2 * g[1][l] + g[2][l]);
            const int gy = (g[2][l] + 2 * g[2][x] + g[2][r]) - (g[0][l] + 2 * g[0][x] + g[0][r]);
            const int edge = (gx < 0 ? -gx : gx) + (gy < 0 ? -gy : gy);
            out[x] = edge >= CARTOON_EDGE ? 0u : levels(BoxMean(lanes[x], n));
        }
    }
}
