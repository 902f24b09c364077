// The effects of the effects menu done in software, for a camera that cannot apply them itself.
#pragma once

#include <cstddef>
#include <cstdint>

// A picture as the effects take it: nHeight rows of nWidth pixels, row y starting nStride
// pixels after row y - 1 (nStride >= nWidth), each pixel a 32-bit 0x00RRGGBB (the top byte is
// ignored on reading and written as 0). Row 0 is the top row.
struct EffectPicture {
    uint32_t* pPixels;
    int nWidth;
    int nHeight;
    int nStride;
};

// An effect draws the source into the destination, a picture of the same size in a buffer of
// its own (never the source's), reading and writing nothing outside the two pictures. Every
// effect uses integers only, so the same picture gives the same bytes on every build.
using SoftwareEffectFunction = void (*)(const EffectPicture& source,
                                        const EffectPicture& destination);

// The effect whose code (1 to 21, g_effectTable's codes in tray/ui/TrayTables.h) is given, or
// nullptr for a code without an effect, or one whose effect is not available in software yet.
// The frames' codes (51 to 61) are FindSoftwareFrame's (SoftwareFrames.h); ApplySoftwareEffect
// takes both.
SoftwareEffectFunction FindSoftwareEffect(int nCode);

// Whether source and destination fit together: the same size, at least one pixel, strides no
// narrower than a row, distinct buffers. ApplySoftwareEffect checks it first.
bool EffectPicturesFit(const EffectPicture& source, const EffectPicture& destination);

// Applies the effect or the frame of this code (FindSoftwareEffect's or FindSoftwareFrame's);
// false, touching nothing, when there is no such effect in software or the pictures do not fit.
bool ApplySoftwareEffect(int nCode, const EffectPicture& source, const EffectPicture& destination);

// The effects one by one.
void EffectNormal(const EffectPicture& source, const EffectPicture& destination);
// Each channel's value c becomes 255 - c.
void EffectNegative(const EffectPicture& source, const EffectPicture& destination);
// Grey of BT.601 weights: (77 R + 150 G + 29 B + 128) / 256 in every channel.
void EffectBlackAndWhite(const EffectPicture& source, const EffectPicture& destination);
// The sepia tone: R' = (101 R + 197 G + 48 B) / 256, G' = (89 R + 176 G + 43 B) / 256,
// B' = (70 R + 137 G + 34 B) / 256, each at most 255.
void EffectSepia(const EffectPicture& source, const EffectPicture& destination);
// The mirror image, left and right swapped.
void EffectMirror(const EffectPicture& source, const EffectPicture& destination);
// A channel of 128 or more becomes 255 - c; darker ones stay.
void EffectSolarize(const EffectPicture& source, const EffectPicture& destination);
// Four levels a channel: 0, 85, 170, 255 for 0-63, 64-127, 128-191, 192-255.
void EffectPosterize(const EffectPicture& source, const EffectPicture& destination);
// Cells of MOSAIC_CELL x MOSAIC_CELL pixels from the top left (cut at the right and bottom
// edges), each filled with its pixels' rounded mean.
constexpr int MOSAIC_CELL = 8;
void EffectMosaic(const EffectPicture& source, const EffectPicture& destination);
// White less the grey's edge strength: |right - left| + |below - above| of the BT.601 grey
// (edges repeated), the same in every channel.
void EffectSketch(const EffectPicture& source, const EffectPicture& destination);
// Glowing edges on black: 2 (|right - left| + |below - above|) a channel, at most 255.
void EffectNeon(const EffectPicture& source, const EffectPicture& destination);
// The rounded mean of the 3 x 3 neighbourhood, the edge pixels repeated outside the picture.
void EffectBlur(const EffectPicture& source, const EffectPicture& destination);
// 5 c minus the four neighbours above, below, left and right (edges repeated), within 0-255.
void EffectSharpen(const EffectPicture& source, const EffectPicture& destination);
// 128 + the lower right neighbour - the upper left one (edges repeated), within 0-255.
void EffectEmboss(const EffectPicture& source, const EffectPicture& destination);

// The geometric effects. Each draws a pixel within the circle of radius R, half the picture's
// smaller side, about its centre (rho = its distance / R below 1) from the source point
// rho_s R from the centre on the pixel's own ray (Swirl: turned), taken between the four
// nearest pixels (kept inside the picture); the pixels outside the circle are copied.
// Fisheye, a half sphere seen from above: rho_s = (rho + 1 - sqrt(1 - rho^2)) / 2.
void EffectFisheye(const EffectPicture& source, const EffectPicture& destination);
// Bulge, the middle swollen twice its size: rho_s = rho (1 - (1 - rho)^2 / 2).
void EffectBulge(const EffectPicture& source, const EffectPicture& destination);
// Pinch, the middle drawn in to two thirds: rho_s = rho (1 + (1 - rho)^2 / 2).
void EffectPinch(const EffectPicture& source, const EffectPicture& destination);
// Swirl: the source at the same distance, turned by pi (1 - rho)^2 radians (clockwise on the
// screen from the destination, so that the middle looks turned half a turn anticlockwise).
void EffectSwirl(const EffectPicture& source, const EffectPicture& destination);
// Ripple, rings on water: rho_s = rho + (1 - rho) sin(2 pi RIPPLE_WAVES rho) / RIPPLE_DEPTH.
constexpr int RIPPLE_WAVES = 4;
constexpr int RIPPLE_DEPTH = 40;
void EffectRipple(const EffectPicture& source, const EffectPicture& destination);

// The painterly effects.
// Oil Painting, a Kuwahara filter: of the four (2 OIL_RADIUS + 1)-square boxes that have the
// pixel at a corner (their centres OIL_RADIUS left or right and up or down, kept inside the
// picture; edge pixels repeated), the rounded mean colour of the one whose grey varies least
// (the first of upper left, upper right, lower left, lower right when they tie).
constexpr int OIL_RADIUS = 2;
void EffectOilPainting(const EffectPicture& source, const EffectPicture& destination);
// Watercolour: the rounded mean of the (2 WATERCOLOUR_RADIUS + 1)-square box about the pixel
// (edges repeated), each channel then the nearest of WATERCOLOUR_LEVELS levels 255 k / 7.
constexpr int WATERCOLOUR_RADIUS = 2;
constexpr int WATERCOLOUR_LEVELS = 8;
void EffectWatercolour(const EffectPicture& source, const EffectPicture& destination);
// Cartoon: black where the Sobel strength |gx| + |gy| of the grey reaches CARTOON_EDGE (a step
// of 48 between flat areas), elsewhere the rounded mean of the (2 CARTOON_RADIUS + 1)-square
// box about the pixel with each channel the nearest of the CARTOON_LEVELS levels 0, 51, 102,
// 153, 204, 255 (edges repeated).
constexpr int CARTOON_EDGE = 192;
constexpr int CARTOON_RADIUS = 2;
constexpr int CARTOON_LEVELS = 6;
void EffectCartoon(const EffectPicture& source, const EffectPicture& destination);
