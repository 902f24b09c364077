// The frames of shapes: hearts, stars, flowers, balloons and snowflakes along a tinted band.
#include "tray/effects/SoftwareFramesDrawing.h"

#include <initializer_list>
#include <vector>

using namespace frames;

namespace {

constexpr uint32_t NO_SHAPE = 0xFF000000u;

// Coordinates are in half pixels from a shape's centre (so that a centre between two pixels is
// exact), y growing downwards; r is the shape's radius in the same unit.

// The heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0 in units of 1/256, y upwards, moved so that
// the heart's height is centred; scale (256ths) makes it smaller.
bool InHeart(int dx, int dy, int r, int scale) {
    const int64_t k = 256;
    const int unit = r * 256; // 32-bit divisions: dx and dy are at most a few hundred
    const int64_t u = dx * 294 * scale / unit;
    const int64_t v = -dy * 294 * scale / unit + 31;
    const int64_t q = u * u + v * v - k * k;
    return q * q * q <= u * u * v * v * v * k;
}

uint32_t Heart(int dx, int dy, int r, int index) {
    if (!InHeart(dx, dy, r, 256))
        return NO_SHAPE;
    if (!InHeart(dx, dy, r, 300))
        return 0x9C0E30;                             // the outline
    if (InHeart(dx + r / 3, dy + r / 3, r, 256 * 4)) // a gloss on the left lobe
        return 0xFF9AB4;
    return index % 3 == 1 ? 0xF0507A : 0xE0244E;
}

// The directions of a five-pointed star's points, the first straight up, times 4096.
constexpr int STAR_POINTS[5][2] = {
    {0, -4096}, {3895, -1266}, {2408, 3314}, {-2408, 3314}, {-3895, -1266}};

// A filled pentagram is where at most one of its five lines has the point on its far side; each
// line lies at R cos 72 degrees from the centre, across one point's direction.
bool InStar(int dx, int dy, int radius) {
    const int limit = radius * 1266;
    int outside = 0;
    for (const auto& point : STAR_POINTS)
        outside += point[0] * dx + point[1] * dy > limit;
    return outside <= 1;
}

uint32_t Star(int dx, int dy, int r, int index) {
    const int radius = index % 2 == 1 ? r * 8 / 10 : r * 11 / 10;
    if (!InStar(dx, dy, radius))
        return NO_SHAPE;
    if (!InStar(dx, dy, radius * 3 / 4))
        return 0xE89A18; // the rim
    return index % 2 == 1 ? 0xFFF2A8 : 0xFFD63C;
}

uint32_t Flower(int dx, int dy, int r, int index) {
    static constexpr uint32_t PETALS[4] = {0xFF8CB8, 0xFFFFFF, 0xC4A0FF, 0xFF9C64};
    const int x = dx, y = index % 2 == 1 ? -dy : dy; // every other flower turned
    const int heart = r * 30 / 100;
    if (x * x + y * y <= heart * heart)
        return x * x + y * y <= heart * heart * 9 / 16 ? 0xFFD23A : 0xE89020;
    const int petal = r * 44 / 100, reach = r * 56 / 100;
    for (const auto& point : STAR_POINTS) {
        const int px = x - point[0] * reach / 4096, py = y - point[1] * reach / 4096;
        const int d = px * px + py * py;
        if (d <= petal * petal)
            return d * 100 <= petal * petal * 62 ? PETALS[index % 4]
                                                 : Shade(PETALS[index % 4], -48);
    }
    return NO_SHAPE;
}

uint32_t Balloon(int dx, int dy, int r, int index) {
    static constexpr uint32_t COLOURS[6] = {0xE8323C, 0xFFC42A, 0x3A86E8,
                                            0x34B058, 0xFF8A2A, 0x9A4FD0};
    const uint32_t colour = COLOURS[index % 6];
    const int64_t x = dx, y = dy + r * 25 / 100, a = r * 58 / 100, b = r * 72 / 100;
    if ((dx < 0 ? -dx : dx) > a)
        return NO_SHAPE; // neither balloon nor string so far out
    if (InEllipse(x, y, a, b)) {
        if (InEllipse(x + a * 42 / 100, y + b * 50 / 100, a / 6 + 1, b / 4 + 1))
            return Mix(colour, 0xFFFFFF, 170); // the shine
        return InEllipse(x, y, a * 88 / 100, b * 90 / 100) ? colour : Shade(colour, -56);
    }
    const int64_t knot = b - r * 4 / 100, knotEnd = b + r * 10 / 100;
    if (y >= knot && y <= knotEnd && (x < 0 ? -x : x) * 10 <= (y - knot) * 6 + r * 4 / 10)
        return Shade(colour, -40);
    if (y > knotEnd && y <= r * 2) {
        const int along = static_cast<int>(y - knotEnd) * 256 / (r / 2 + 1);
        const int64_t wave = (Triangle(along) - 64) * r / (64 * 12);
        const int64_t off = x - wave;
        if ((off < 0 ? -off : off) <= (r / 24 > 1 ? r / 24 : 1))
            return 0x505050; // the string
    }
    return NO_SHAPE;
}

// The three axes of a snowflake, at 0, 60 and 120 degrees, times 4096.
constexpr int FLAKE_AXES[3][2] = {{4096, 0}, {2048, 3547}, {-2048, 3547}};

uint32_t Snowflake(int dx, int dy, int r, int index) {
    const int radius = index % 2 == 1 ? r * 8 / 10 : r * 11 / 10;
    const int thick = radius / 16 > 2 ? radius / 16 : 2;
    if (dx * dx + dy * dy > radius * radius)
        return NO_SHAPE;
    int inHexagon = 0;
    for (const auto& axis : FLAKE_AXES) {
        int along = (axis[0] * dx + axis[1] * dy) / 4096;
        int across = (axis[0] * dy - axis[1] * dx) / 4096;
        along = along < 0 ? -along : along;
        across = across < 0 ? -across : across;
        inHexagon += across <= radius * 18 / 100;
        if (across <= thick)
            return 0xFFFFFF; // the arm
        // Two pairs of branches leaving the arm at 60 degrees, outwards.
        for (const int start : {radius * 40 / 100, radius * 66 / 100}) {
            const int length = start == radius * 40 / 100 ? radius * 34 / 100 : radius * 24 / 100;
            const int t = along - start;
            if (t < 0 || across > length * 87 / 100)
                continue;
            const int distance = (t * 3547 - across * 2048) / 4096;
            if ((distance < 0 ? -distance : distance) <= thick)
                return 0xFFFFFF;
        }
    }
    return inHexagon == 3 ? 0xE8F4FF : NO_SHAPE;
}

using ShapeFunction = uint32_t (*)(int dx, int dy, int r, int index);

// Cells of shapes along a length: for each position its cell (-1 for none) and the cell's
// centre, doubled. With corners, a cell of one band at each end (the corner's square) and cells
// of at least 1.5 bands between; without, only those; a stretch too short for one has none.
struct Cells {
    std::vector<int> index;
    std::vector<int> centre;
    int count = 0;
    Cells(int length, int band, bool corners)
        : index(static_cast<size_t>(length > 0 ? length : 0), -1), centre(index.size()) {
        if (corners && length >= 2 * band) {
            Fill(0, band, 1);
            Fill(band, length - band, (length - 2 * band) / Larger(1, band * 3 / 2));
            Fill(length - band, length, 1);
        } else if (corners || length >= band) {
            Fill(0, length, Larger(1, length / Larger(1, band * 3 / 2)));
        }
    }
    void Fill(int from, int to, int cells) {
        for (int cell = 0; cell < cells; ++cell) {
            const int start =
                from + static_cast<int>(static_cast<int64_t>(cell) * (to - from) / cells);
            const int end =
                from + static_cast<int>(static_cast<int64_t>(cell + 1) * (to - from) / cells);
            for (int i = start; i < end; ++i) {
                index[static_cast<size_t>(i)] = count;
                centre[static_cast<size_t>(i)] = start + end;
            }
            ++count;
        }
    }
};

void DrawDecoration(const EffectPicture& source, const EffectPicture& destination,
                    ShapeFunction shape, uint32_t edgeColour, uint32_t tint) {
    const int w = source.nWidth, h = source.nHeight;
    const int band = Part(Smaller(w, h), 14);
    const int edge = Larger(1, band / DECORATION_EDGE_DIVISOR);
    const int r = Larger(1, band * 4 / 5);       // the shapes' radius, in half pixels
    const Cells across(w, band, true);           // the top and bottom rows, corners included
    const Cells down(h - 2 * band, band, false); // the sides', between them
    const int reach = r * r * 144 / 100;
    const int sideCells = down.count, topCells = across.count;
    DrawFrame(source, destination, DecorationOpening(w, h), [&](int x, int y, uint32_t p) {
        if (Mitre(x, y, w, h).nDepth < edge)
            return edgeColour;
        int dx, dy, index;
        if (y < band || y >= h - band) {
            const bool top = y < band;
            dx = 2 * x + 1 - across.centre[static_cast<size_t>(x)];
            dy = top ? 2 * y + 1 - band : 2 * y + 1 - (2 * h - band);
            index = across.index[static_cast<size_t>(x)];
            index += index < 0 ? 0 : top ? 0 : topCells + sideCells;
        } else {
            const size_t i = static_cast<size_t>(y - band);
            const bool left = x < band;
            dx = left ? 2 * x + 1 - band : 2 * x + 1 - (2 * w - band);
            dy = 2 * (y - band) + 1 - down.centre[i];
            index = down.index[i];
            index += index < 0 ? 0 : topCells + (left ? 1 : 0);
        }
        // Every shape but a balloon's string lies within 1.2 r of its centre.
        if (index < 0 || dx > r * 2 || -dx > r * 2 || dy > r * 2 || -dy > r * 2 ||
            (dx * dx + dy * dy > reach && shape != Balloon))
            return Tint(p, tint);
        const uint32_t colour = shape(dx, dy, r, index);
        return colour == NO_SHAPE ? Tint(p, tint) : colour;
    });
}

} // namespace

FrameOpening DecorationOpening(int nWidth, int nHeight) {
    const int band = Part(Smaller(nWidth, nHeight), 14);
    return Opening(nWidth, nHeight, band, band, band, band);
}

void FrameHearts(const EffectPicture& source, const EffectPicture& destination) {
    DrawDecoration(source, destination, Heart, HEARTS_EDGE, 0xFFB4CA);
}

void FrameStars(const EffectPicture& source, const EffectPicture& destination) {
    DrawDecoration(source, destination, Star, STARS_EDGE, 0x1A2656);
}

void FrameFlowers(const EffectPicture& source, const EffectPicture& destination) {
    DrawDecoration(source, destination, Flower, FLOWERS_EDGE, 0x78C060);
}

void FrameBalloons(const EffectPicture& source, const EffectPicture& destination) {
    DrawDecoration(source, destination, Balloon, BALLOONS_EDGE, 0xA4D8F8);
}

void FrameSnowflakes(const EffectPicture& source, const EffectPicture& destination) {
    DrawDecoration(source, destination, Snowflake, SNOWFLAKES_EDGE, 0x3A78C0);
}
