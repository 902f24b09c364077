// The least client for docked bars, kept apart from the windows so that it can be checked alone.
#include "FrameWndGeometry.h"

#include <algorithm>

DockExtent LeastClientForBars(const std::vector<DockedBarSize>& bars) {
    int32_t widestAcross = 0, acrossHeights = 0;
    int32_t sideWidths = 0, tallestSide = 0;
    for (const DockedBarSize& bar : bars) {
        if (bar.alongTopOrBottom) {
            widestAcross = std::max(widestAcross, bar.cx);
            acrossHeights += std::max(bar.cy, 0);
        } else {
            sideWidths += std::max(bar.cx, 0);
            tallestSide = std::max(tallestSide, bar.cy);
        }
    }
    return {std::max(widestAcross, sideWidths), acrossHeights + tallestSide};
}
