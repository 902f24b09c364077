// The frames by code, their openings, and the classic, wooden and film strip frames.
#include "tray/effects/SoftwareFramesDrawing.h"

using namespace frames;

namespace {

// Draws the classic, film strip and wooden frames pixel by pixel, and maps the codes 51 to 61 to
// their drawing functions and openings. Each of the three takes its border widths from the small
// helpers here, which SoftwareFrameOpening uses too, so the area painted and the opening reported
// agree. DrawFrame copies the opening and calls the frame's lambda for the pixels outside it. The
// two mouldings then ask Mitre for a side and a depth, while the film strip works from rows and
// columns. These lambdas ignore the source pixel, so their borders are opaque.
int ClassicBand(int width, int height) {
    return Part(Smaller(width, height), 8);
}
int WoodenBand(int width, int height) {
    return Part(Smaller(width, height), 9);
}
int FilmHeight(int width, int height) {
    return Part(Smaller(width, height), 12);
}
int FilmSide(int width, int height) {
    return Part(Smaller(width, height), 2);
}

// The classic moulding's profile from the outside in, in 32 steps: colour stops between which
// it runs straight.
struct Stop {
    // Must rise from each stop to the next and run from 0 to 31: FrameClassic divides by the
    // difference and fills its 32 entries from these ranges alone.
    int nStep;
    uint32_t colour;
};
constexpr Stop CLASSIC_PROFILE[] = {
    {0, 0x5A3E12},  {2, 0x8A6420},  {5, 0xF4D680},  {8, 0xB08A3A},  {10, 0xC89E48},
    {17, 0xC89E48}, {19, 0xB8913E}, {20, 0x6E5018}, {23, 0x7A5A1E}, {24, 0xE8CB7A},
    {27, 0xC9A24A}, {29, 0x9A7630}, {30, 0x3C2A0C}, {31, 0x3C2A0C},
};

// Picks one of four values by side: brightness offsets for both mouldings, and grain seeds in
// FrameWooden.
int Light(Side side, int top, int left, int bottom, int right) {
    switch (side) {
    case Side::Top:
        return top;
    case Side::Left:
        return left;
    case Side::Bottom:
        return bottom;
    case Side::Right:
        return right;
    }
    return 0;
}

} // namespace

void FrameClassic(const EffectPicture& source, const EffectPicture& destination) {
    const int w = source.nWidth, h = source.nHeight;
    const int band = ClassicBand(w, h);
    uint32_t profile[32];
    // Each pair of stops fills both of its ends, so a shared stop is written twice with the same
    // colour. Between stops 2 and 5, step 3 gets a weight of 1 * 256 / 3 = 85 of the second
    // colour.
    for (size_t i = 0; i + 1 < sizeof CLASSIC_PROFILE / sizeof CLASSIC_PROFILE[0]; ++i) {
        const Stop a = CLASSIC_PROFILE[i], b = CLASSIC_PROFILE[i + 1];
        for (int step = a.nStep; step <= b.nStep; ++step)
            profile[step] = Mix(a.colour, b.colour, (step - a.nStep) * 256 / (b.nStep - a.nStep));
    }
    // Beads along the middle of the moulding, a little under a third of the band apart.
    const int pitch = Larger(2, band * 3 / 10);
    // With a smaller side of 500 the band is 40, the pitch 12, the beads' centres at depth 16 and
    // their radius 4.
    const int beadDepth = band * 27 / 64, bead = pitch * 2 / 5;
    DrawFrame(source, destination, SoftwareFrameOpening(51, w, h), [&](int x, int y, uint32_t) {
        const MitrePlace place = Mitre(x, y, w, h);
        const int light = Light(place.side, 16, 6, -24, -12);
        const int along = place.side == Side::Top || place.side == Side::Bottom ? x : y;
        const int u = along % pitch - pitch / 2, v = place.nDepth - beadDepth;
        // A band under 17 pixels gives a radius below 2 and so no beads.
        if (bead >= 2 && u * u + v * v <= bead * bead) {
            // Near the rim on the diagonal u + v exceeds the radius, so the shine is clamped. It
            // is subtracted, so a negative sum brightens.
            const int shine =
                Smaller(28, Larger(-28, (u + v) * 28 / bead)); // lit from the top left
            return Shade(0xE2BC62, light - shine);
        }
        // Pixels outside the opening have a depth below band, which keeps the index within the
        // profile: depth 39 of 40 gives 31.
        return Shade(profile[place.nDepth * 32 / band], light);
    });
}

void FrameWooden(const EffectPicture& source, const EffectPicture& destination) {
    const int w = source.nWidth, h = source.nHeight;
    const int band = WoodenBand(w, h);
    DrawFrame(source, destination, SoftwareFrameOpening(61, w, h), [&](int x, int y, uint32_t) {
        const MitrePlace place = Mitre(x, y, w, h);
        const bool across = place.side == Side::Top || place.side == Side::Bottom;
        // No light here: each side gets its own seed, so the four do not repeat the same grain.
        const int seed = Light(place.side, 0, 37, 91, 173);
        // Depth and length along the side in 256ths of the band: the grain scales with it.
        const int depth = place.nDepth * 256 / band;
        const int along = static_cast<int>(static_cast<int64_t>(across ? x : y) * 256 / band);
        // Rings nearly along the side, slowly wavering: each light early wood fading into a
        // narrow dark late wood, with fine dark lines between.
        const int phase = depth * 3 + (Triangle(along / 6 + seed) - 64) * 3 / 4 +
                          (Triangle(along * 3 / 7 + seed * 3) - 64) / 4;
        // Depth spans 3 * 256, so about three rings cross the band; the two waves shift them by up
        // to 48 and 16. The mask also brings a negative phase into 0-255.
        const int ring = phase & 255;
        // The weight reaches 159 at ring 199, is 160 at 200 and falls to 0 at 255, so one ring
        // joins the next without a seam.
        uint32_t wood =
            Mix(0xB87E4A, 0x6A3A1A, ring < 200 ? ring * 160 / 200 : (255 - ring) * 160 / 55);
        if ((phase * 3 & 63) < 3)
            wood = Shade(wood, -16);
        int shade = Light(place.side, 12, 4, -20, -10);
        if (depth < 14 || depth >= 236)
            shade -= 60; // the outer and inner edges
        else if (depth < 40)
            shade += 22; // the rounded outer lip
        else if (depth >= 206)
            shade -= 26;
        return Shade(wood, shade);
    });
}

void FrameFilmStrip(const EffectPicture& source, const EffectPicture& destination) {
    const int w = source.nWidth, h = source.nHeight;
    const int film = FilmHeight(w, h);
    const int holeHeight = film * 42 / 100, holeWidth = holeHeight * 13 / 10;
    // At least 1, since a tiny film has a hole height of 0 and pitch is a divisor below.
    const int pitch = Larger(1, holeHeight * 26 / 10), corner = holeHeight / 4;
    const int holeTop = (film - holeHeight) / 2;
    // For 800 by 500 the pitch is 65 and a hole 32 wide: 20 / 2 + 33 / 2 = 26 pixels before the
    // first of 12 holes, and 27 after the last.
    const int phase = (w % pitch) / 2 + (pitch - holeWidth) / 2; // the holes centred
    DrawFrame(source, destination, SoftwareFrameOpening(52, w, h), [&](int x, int y, uint32_t) {
        const bool top = y < film, bottom = y >= h - film;
        if (holeHeight < 2 || (!top && !bottom))
            return FILM_STRIP_BLACK;
        // Counted inwards from the nearer edge, so the bottom strip mirrors the top one.
        const int row = (top ? y : h - 1 - y) - holeTop;
        const int column = ((x - phase) % pitch + pitch) % pitch;
        // The last test allows only as many holes as whole pitches fit, so none is cut off at the
        // right edge.
        if (row < 0 || row >= holeHeight || column >= holeWidth || x < phase ||
            (x - phase) / pitch >= w / pitch)
            return FILM_STRIP_BLACK;
        // Rounded corners: the distance to the nearest corner's centre.
        const int cx = column < corner                ? corner - column
                       : column >= holeWidth - corner ? column - (holeWidth - 1 - corner)
                                                      : 0;
        const int cy = row < corner                 ? corner - row
                       : row >= holeHeight - corner ? row - (holeHeight - 1 - corner)
                                                    : 0;
        // Along the straight parts cx or cy is 0 and the other at most corner, so only pixels in
        // the corner squares can fail.
        return cx * cx + cy * cy <= corner * corner ? FILM_STRIP_HOLE : FILM_STRIP_BLACK;
    });
}

FrameOpening SoftwareFrameOpening(int nCode, int nWidth, int nHeight) {
    const int w = nWidth, h = nHeight;
    switch (nCode) {
    case 51: {
        const int band = ClassicBand(w, h);
        return Opening(w, h, band, band, band, band);
    }
    case 52: {
        const int film = FilmHeight(w, h), side = FilmSide(w, h);
        return Opening(w, h, side, film, side, film);
    }
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
        return DecorationOpening(w, h);
    case 58:
        return PostcardOpening(w, h);
    case 59:
        return InstantPhotoOpening(w, h);
    case 60:
        return ComicOpening(w, h);
    case 61: {
        const int band = WoodenBand(w, h);
        return Opening(w, h, band, band, band, band);
    }
    default:
        return FrameOpening{0, 0, 0, 0};
    }
}

namespace {

// By code - 51, in the menu's order.
constexpr SoftwareEffectFunction g_softwareFrames[LAST_FRAME_CODE - FIRST_FRAME_CODE + 1] = {
    FrameClassic,      FrameFilmStrip,   FrameHearts,     FrameStars,
    FrameFlowers,      FrameBalloons,    FrameSnowflakes, FramePostcard,
    FrameInstantPhoto, FrameComicBubble, FrameWooden,
};

} // namespace

SoftwareEffectFunction FindSoftwareFrame(int nCode) {
    if (nCode < FIRST_FRAME_CODE || nCode > LAST_FRAME_CODE)
        return nullptr;
    // Position alone links a code to its frame: entries must stay in code order, and widening the
    // range without adding an entry would return a null pointer here.
    return g_softwareFrames[nCode - FIRST_FRAME_CODE];
}
