// Scroll sizes and positions, kept apart from the window so that they can be checked alone.
#include "ScrollViewGeometry.h"

#include <algorithm>
#include <cstdlib>

ScrollExtent DefaultPageSize(ScrollExtent total) {
    return {total.cx / 10, total.cy / 10};
}

ScrollExtent DefaultLineSize(ScrollExtent page) {
    return {page.cx / 10, page.cy / 10};
}

ScrollBarLayout LayOutScrollBars(ScrollExtent total, ScrollExtent client, ScrollExtent barSize) {
    ScrollBarLayout layout;
    layout.horizontal = total.cx > client.cx;
    layout.vertical = total.cy > client.cy;
    // Twice, since the second bar can force the first.
    for (int pass = 0; pass < 2; ++pass) {
        if (layout.vertical && !layout.horizontal)
            layout.horizontal = total.cx > client.cx - barSize.cx;
        if (layout.horizontal && !layout.vertical)
            layout.vertical = total.cy > client.cy - barSize.cy;
    }
    layout.client = {client.cx - (layout.vertical ? barSize.cx : 0),
                     client.cy - (layout.horizontal ? barSize.cy : 0)};
    layout.client.cx = std::max(layout.client.cx, 0);
    layout.client.cy = std::max(layout.client.cy, 0);
    return layout;
}

int32_t ClampScrollAxis(int32_t position, int32_t total, int32_t client) {
    const int32_t end = std::max(total - client, 0);
    return std::clamp(position, 0, end);
}

int32_t WheelScrollDistance(int32_t delta, uint32_t lines, bool pageScroll, int32_t line,
                            int32_t page) {
    constexpr int32_t WHEEL_NOTCH = 120;
    if (delta == 0)
        return 0;
    int64_t distance;
    if (pageScroll) {
        distance = static_cast<int64_t>(page) * std::abs(delta) / WHEEL_NOTCH;
    } else {
        distance = static_cast<int64_t>(line) * lines * std::abs(delta) / WHEEL_NOTCH;
        distance = std::min<int64_t>(distance, page);
    }
    // At least one unit per notch, so that a tiny range still moves.
    if (distance == 0)
        distance = 1;
    return static_cast<int32_t>(delta > 0 ? -distance : distance);
}

int32_t WheelTravel::Add(int32_t delta, int32_t perNotch) {
    constexpr int64_t WHEEL_NOTCH = 120;
    if ((delta > 0 && m_nRest < 0) || (delta < 0 && m_nRest > 0))
        m_nRest = 0;
    m_nRest += static_cast<int64_t>(delta) * std::max(1, perNotch);
    const int64_t units = m_nRest / WHEEL_NOTCH;
    m_nRest -= units * WHEEL_NOTCH;
    return static_cast<int32_t>(units);
}
