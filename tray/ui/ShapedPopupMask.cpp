// One pass over the mask: per row, the covered columns as runs, equal runs of
// consecutive rows merged.
#include "ShapedPopupMask.h"

#include <algorithm>

namespace {

bool IsBlack(const uint32_t* mask, int32_t maskWidth, int32_t maskHeight, int32_t x, int32_t y) {
    return x < maskWidth && y < maskHeight &&
           (mask[static_cast<size_t>(y) * maskWidth + x] & 0x00FFFFFFu) == 0;
}

} // namespace

std::vector<RegionRect> BuildMaskRegion(const uint32_t* mask, int32_t maskWidth, int32_t maskHeight,
                                        int32_t width, int32_t height) {
    std::vector<RegionRect> rects;
    if (width < 0 || height < 0)
        return rects;
    const int32_t columns = width + 1; // the scan reaches column `width`
    std::vector<char> covered(static_cast<size_t>(columns));
    std::vector<RegionRect> previousRow, row;
    size_t previousStart = 0; // where the previous row's rectangles begin in `rects`
    for (int32_t y = 0; y <= height; ++y) {
        for (int32_t x = 0; x < columns; ++x) {
            const bool inside = x < width && y < height;
            covered[x] = inside != (mask && IsBlack(mask, maskWidth, maskHeight, x, y));
        }
        row.clear();
        for (int32_t x = 0; x < columns;) {
            if (!covered[x]) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < columns && covered[x])
                ++x;
            row.push_back({start, y, x, y + 1});
        }
        // A row with exactly the runs of the row above extends its rectangles downwards.
        const bool same = !row.empty() && row.size() == previousRow.size() &&
                          std::equal(row.begin(), row.end(), previousRow.begin(),
                                     [](const RegionRect& a, const RegionRect& b) {
                                         return a.left == b.left && a.right == b.right;
                                     });
        if (same) {
            for (size_t i = previousStart; i < rects.size(); ++i)
                rects[i].bottom = y + 1;
        } else {
            previousStart = rects.size();
            rects.insert(rects.end(), row.begin(), row.end());
        }
        previousRow.swap(row);
    }
    return rects;
}
