// The scrolling view's arithmetic: default page and line steps, which bars a size needs,
// positions kept inside the range, and the mouse wheel's step.
#pragma once

#include <cstdint>

struct ScrollExtent {
    int32_t cx = 0;
    int32_t cy = 0;
};

// Page: a tenth of the total; line: a tenth of the page.
ScrollExtent DefaultPageSize(ScrollExtent total);
ScrollExtent DefaultLineSize(ScrollExtent page);

struct ScrollBarLayout {
    bool horizontal = false;
    bool vertical = false;
    ScrollExtent client; // what is left of the client once the bars are in
};

// `client` is the client size without either bar; a bar needed on one axis narrows the
// other, which may then need its bar too.
ScrollBarLayout LayOutScrollBars(ScrollExtent total, ScrollExtent client, ScrollExtent barSize);

// 0 .. total - client on each axis (0 when the total fits).
int32_t ClampScrollAxis(int32_t position, int32_t total, int32_t client);

// One wheel notch is `lines` line steps, no more than a page; delta as the wheel reports it
// (positive away from the user, which scrolls toward the start). `pageScroll` is the
// "one page per notch" setting.
int32_t WheelScrollDistance(int32_t delta, uint32_t lines, bool pageScroll, int32_t line,
                            int32_t page);

// A wheel's turns added up, parts of a notch included: a wheel that reports a notch in parts
// (40 at a time) moves, over the three, exactly what one notch does. Each Add gives the whole
// units that the turns come to so far less what earlier ones gave, in the turn's direction
// (positive for a positive delta); a turn the other way starts afresh.
class WheelTravel {
public:
    // `perNotch`: the units of one whole notch (at least 1).
    int32_t Add(int32_t delta, int32_t perNotch);
    void Reset() { m_nRest = 0; }

private:
    int64_t m_nRest = 0; // delta x units per notch not yet given out
};
