// Drawing the simulated camera's test pattern.
#include "TestPattern.h"

#include <cstdio>

namespace {

constexpr uint32_t BAR_COLOURS[8] = {MakePixel(235, 235, 235), MakePixel(235, 235, 16),
                                     MakePixel(16, 235, 235),  MakePixel(16, 235, 16),
                                     MakePixel(235, 16, 235),  MakePixel(235, 16, 16),
                                     MakePixel(16, 16, 235),   MakePixel(16, 16, 16)};

constexpr uint32_t BAND_COLOUR = MakePixel(48, 48, 48);
constexpr uint32_t TEXT_COLOUR = MakePixel(255, 255, 255);
constexpr uint32_t FRAME_COLOUR = MakePixel(200, 150, 40);

// 5 x 7 glyphs, one byte a row, bit 4 the leftmost column.
struct Glyph {
    char character;
    uint8_t rows[7];
};
// Holds just the characters EffectLabel can produce: the digits, E, F and the dash. A new kind of
// label needs its glyphs added here.
constexpr Glyph GLYPHS[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

const Glyph* FindGlyph(char character) {
    for (const Glyph& glyph : GLYPHS) {
        if (glyph.character == character)
            return &glyph;
    }
    return nullptr;
}

// Right and bottom are exclusive. The rectangle is clipped to the picture first, which also keeps
// `y` within the 16 bits Row takes; one that lies outside draws nothing.
void FillRect(PixelBuffer& picture, int left, int top, int right, int bottom, uint32_t colour) {
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > picture.Width())
        right = picture.Width();
    if (bottom > picture.Height())
        bottom = picture.Height();
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = picture.Row(static_cast<uint16_t>(y));
        for (int x = left; x < right; ++x)
            row[x] = colour;
    }
}

// The label centred in the band, glyph cells 6 x 8 scaled to fill most of its height.
void DrawLabel(PixelBuffer& picture, const std::string& label, int bandTop, int bandBottom) {
    const int bandHeight = bandBottom - bandTop;
    // Five columns and a gap for each character, less the last gap: "E12" takes 3 x 6 - 1 = 17.
    const int columns = static_cast<int>(label.size()) * 6 - 1;
    // In a 640 x 480 picture the band is 160 high, so the height allows 160 x 3 / 4 / 7 = 17. For
    // "E12" the width allows 576 / 17 = 33, so the scale is 17.
    int scale = bandHeight * 3 / 4 / 7;
    const int widthScale = picture.Width() * 9 / 10 / (columns > 0 ? columns : 1);
    if (widthScale < scale)
        scale = widthScale;
    // Very small pictures still get one pixel per dot; FillRect cuts off what does not fit.
    if (scale < 1)
        scale = 1;
    int x = (picture.Width() - columns * scale) / 2;
    const int y = bandTop + (bandHeight - 7 * scale) / 2;
    for (char character : label) {
        const Glyph* glyph = FindGlyph(character);
        for (int row = 0; glyph && row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (glyph->rows[row] & (0x10 >> column))
                    FillRect(picture, x + column * scale, y + row * scale, x + (column + 1) * scale,
                             y + (row + 1) * scale, TEXT_COLOUR);
            }
        }
        // Advances for a character without a glyph too, which leaves a blank cell.
        x += 6 * scale;
    }
}

} // namespace

bool IsFrameCode(uint32_t code) {
    return code >= 51 && code <= 61;
}

std::string EffectLabel(uint32_t effect) {
    // Enough for the longest text, ten digits and the terminator.
    char text[16];
    if (effect == 0)
        return "-";
    // 5 gives "E5", 55 gives "F55", and a code in neither range, such as 30, gives the bare
    // number.
    if (effect >= 1 && effect <= 21)
        std::snprintf(text, sizeof text, "E%u", effect);
    else if (IsFrameCode(effect))
        std::snprintf(text, sizeof text, "F%u", effect);
    else
        std::snprintf(text, sizeof text, "%u", effect);
    return text;
}

uint32_t TestPatternBarColour(int bar) {
    // The mask wraps any index into the table: 8 gives bar 0, and -1 gives bar 7.
    return BAR_COLOURS[bar & 7];
}

// Paints over what is there, so it has to come after the picture's own content. The border goes on
// last and covers the band's edges.
void DrawEffectMarks(PixelBuffer& picture, uint32_t effect) {
    const int width = picture.Width();
    const int height = picture.Height();
    if (width == 0 || height == 0)
        return;
    const int bandTop = height * 2 / 3;
    FillRect(picture, 0, bandTop, width, height, BAND_COLOUR);
    DrawLabel(picture, EffectLabel(effect), bandTop, height);
    if (IsFrameCode(effect)) {
        // A 640 x 480 picture gets 480 / 16 + 1 = 31 pixels; the added 1 keeps a border on
        // pictures under 16 pixels.
        const int border = (width < height ? width : height) / 16 + 1;
        FillRect(picture, 0, 0, width, border, FRAME_COLOUR);
        FillRect(picture, 0, height - border, width, height, FRAME_COLOUR);
        FillRect(picture, 0, 0, border, height, FRAME_COLOUR);
        FillRect(picture, width - border, 0, width, height, FRAME_COLOUR);
    }
}

bool RenderTestPattern(uint16_t width, uint16_t height, uint32_t effect, PixelBuffer& picture) {
    if (!picture.Allocate(width, height))
        return false;
    // An empty picture is a success with nothing to draw; false means that the allocation failed.
    if (width == 0 || height == 0)
        return true;
    const int bandTop = height * 2 / 3;
    // Each bar ends where the next begins, as both edges come from the same formula, so no column
    // is left out when the width is not a multiple of 8: width 100 gives edges 0, 12, 25, 37 and
    // so on up to 100.
    for (int bar = 0; bar < 8; ++bar)
        FillRect(picture, bar * width / 8, 0, (bar + 1) * width / 8, bandTop, BAR_COLOURS[bar]);
    DrawEffectMarks(picture, effect);
    return true;
}
