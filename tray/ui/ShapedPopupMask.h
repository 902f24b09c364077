// The popup window's outline from its mask, as rectangles: the window rectangle with every
// pure-black mask pixel toggled out of it, found in one scan of the mask.
#pragma once

#include <cstdint>
#include <vector>

struct RegionRect {
    int32_t left, top, right, bottom; // right and bottom exclusive
};

// mask: maskWidth x maskHeight colours, rows top-down, 0x00RRGGBB (or any order of the three
// bytes: only 0 counts, the alpha byte is ignored). The scan covers columns 0 to width and
// rows 0 to height inclusive, as the pixel-by-pixel exclusive-or does; pixels outside the
// mask change nothing. Rows with the same runs are merged into one taller rectangle.
std::vector<RegionRect> BuildMaskRegion(const uint32_t* mask, int32_t maskWidth, int32_t maskHeight,
                                        int32_t width, int32_t height);
