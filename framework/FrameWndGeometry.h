// The room a frame's docked control bars take in its client, as the frame lays them out.
#pragma once

#include <cstdint>
#include <vector>

struct DockedBarSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool alongTopOrBottom = true; // else along the left or right side
};

struct DockExtent {
    int32_t cx = 0;
    int32_t cy = 0;
};

// The smallest client that shows every bar whole. Bars along the top and bottom span the
// whole width, one below another; bars along the left and right stand side by side in the
// height those leave.
DockExtent LeastClientForBars(const std::vector<DockedBarSize>& bars);
