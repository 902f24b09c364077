// The frames of the effects menu done in software, drawn by integer maths at any size.
#pragma once

#include "tray/effects/SoftwareEffects.h"

// The first and last frame codes of g_effectTable (tray/ui/TrayTables.h).
constexpr int FIRST_FRAME_CODE = 51;
constexpr int LAST_FRAME_CODE = 61;

// The rectangle of a picture a frame leaves alone: columns nLeft to nRight - 1 of rows nTop to
// nBottom - 1 (empty when nLeft >= nRight or nTop >= nBottom). Every pixel there is the
// source's, the top byte cleared; the frame draws only outside it. Each frame's is given below,
// with s the smaller of the picture's width and height and every width at least one pixel.
struct FrameOpening {
    int nLeft;
    int nTop;
    int nRight;
    int nBottom;
};

// The opening of the frame of this code (51 to 61) in a picture of this size; an empty one
// for a code without a frame.
FrameOpening SoftwareFrameOpening(int nCode, int nWidth, int nHeight);

// The frame whose code (51 to 61) is given, or nullptr for any other code. A frame copies the
// source into the destination and draws itself over the picture's border, outside its opening.
SoftwareEffectFunction FindSoftwareFrame(int nCode);

// The frames one by one, in the menu's order.
// 51: a gilded moulding s * 8 / 100 wide with a row of beads, mitred at the corners, lit from
// the top left: its outermost pixels are CLASSIC_FRAME_RIM on the top (its corners too) and
// CLASSIC_FRAME_RIM_SHADE on the bottom, the left a little lighter and the right darker.
constexpr uint32_t CLASSIC_FRAME_RIM = 0x6A4E22;
constexpr uint32_t CLASSIC_FRAME_RIM_SHADE = 0x422600;
void FrameClassic(const EffectPicture& source, const EffectPicture& destination);
// 52: black film s * 12 / 100 high above and below, with light sprocket holes, and
// s * 2 / 100 wide at the sides; the film is FILM_STRIP_BLACK, the holes FILM_STRIP_HOLE.
constexpr uint32_t FILM_STRIP_BLACK = 0x161412;
constexpr uint32_t FILM_STRIP_HOLE = 0xF2F0E6;
void FrameFilmStrip(const EffectPicture& source, const EffectPicture& destination);
// 53 to 57: a band s * 14 / 100 wide on every side, the picture seen through a tint of the
// frame's colour, an outer edge of solid colour (DECORATION_EDGE of the band, at least one
// pixel), and a row of shapes along each side, one in each corner: red hearts on pink, gold
// stars on night blue, flowers on green, balloons on sky blue, snowflakes on ice blue.
constexpr int DECORATION_EDGE_DIVISOR = 10;
constexpr uint32_t HEARTS_EDGE = 0xC8184A;
constexpr uint32_t STARS_EDGE = 0x0E1638;
constexpr uint32_t FLOWERS_EDGE = 0x3E7A2E;
constexpr uint32_t BALLOONS_EDGE = 0x2A78B8;
constexpr uint32_t SNOWFLAKES_EDGE = 0x1E4E8C;
void FrameHearts(const EffectPicture& source, const EffectPicture& destination);
void FrameStars(const EffectPicture& source, const EffectPicture& destination);
void FrameFlowers(const EffectPicture& source, const EffectPicture& destination);
void FrameBalloons(const EffectPicture& source, const EffectPicture& destination);
void FrameSnowflakes(const EffectPicture& source, const EffectPicture& destination);
// 58: a postcard: an airmail edge of red, white and blue stripes s * 2 / 100 wide, cream card
// to s * 7 / 100, a stamp with perforated edges inside the top right corner and a postmark of
// a ring and wavy lines over its left side; the opening starts below the stamp.
constexpr uint32_t POSTCARD_CARD = 0xF6EFDC;
constexpr uint32_t POSTCARD_RED = 0xC8202E;
constexpr uint32_t POSTCARD_BLUE = 0x24408E;
void FramePostcard(const EffectPicture& source, const EffectPicture& destination);
// 59: an instant photo: white card s * 6 / 100 wide at the top and sides, and a wide bottom,
// the larger of that and h * 18 / 100; a thin grey line where the card meets the picture.
constexpr uint32_t INSTANT_PHOTO_CARD = 0xF5F4EF;
void FrameInstantPhoto(const EffectPicture& source, const EffectPicture& destination);
// 60: a comic panel, a white margin and a black line (s * 3 / 100 in all), with a white speech
// bubble outlined in black and its tail in the top left corner; the opening starts below it.
constexpr uint32_t COMIC_WHITE = 0xFFFFFF;
constexpr uint32_t COMIC_INK = 0x101010;
void FrameComicBubble(const EffectPicture& source, const EffectPicture& destination);
// 61: a wooden moulding s * 9 / 100 wide, mitred, its grain along each side.
void FrameWooden(const EffectPicture& source, const EffectPicture& destination);
