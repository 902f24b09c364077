// Zoom transitions and point conversions of the image view.
#include "PHOVUViewGeometry.h"

#include <algorithm>

// Steps the zoom and does the integer arithmetic that links picture pixels, view units and the
// scroll range. The zoom functions take a state and return a new one, so the caller stores the
// result and applies it. A repaint turns the scroll position and client size into picture pixels
// through ViewToPicture, while the scroll range comes from PictureToView. Divisions truncate, so a
// reduced point converted there and back can land on an earlier pixel.
ZoomState ZoomedIn(ZoomState zoom) {
    if (zoom.mode == ZOOM_MAGNIFY)
        return {ZOOM_MAGNIFY,
                std::min<uint16_t>(static_cast<uint16_t>(zoom.factor + 1), ZOOM_FACTOR_LIMIT)};
    if (zoom.factor >= 2)
        return {ZOOM_REDUCE, static_cast<uint16_t>(zoom.factor - 1)};
    // Reduction by 1 is already 100 %, so the next step is 200 % and not the other 100 % state.
    return {ZOOM_MAGNIFY, 2};
}

ZoomState ZoomedOut(ZoomState zoom) {
    if (zoom.mode == ZOOM_MAGNIFY) {
        if (zoom.factor >= 2)
            return {ZOOM_MAGNIFY, static_cast<uint16_t>(zoom.factor - 1)};
        // From 100 % straight to 50 %: reduction by 1 would look the same and waste a step.
        return {ZOOM_REDUCE, 2};
    }
    return {ZOOM_REDUCE,
            std::min<uint16_t>(static_cast<uint16_t>(zoom.factor + 1), ZOOM_FACTOR_LIMIT)};
}

bool IsActualSize(ZoomState zoom) {
    return zoom.factor == 1;
}

bool AtLargestZoom(ZoomState zoom) {
    return ZoomedIn(zoom) == zoom;
}

bool AtSmallestZoom(ZoomState zoom) {
    return ZoomedOut(zoom) == zoom;
}

std::string ZoomPercentText(ZoomState zoom) {
    const uint32_t f = zoom.factor == 0 ? 1 : zoom.factor;
    // Adding half the divisor rounds to the nearest percent: 1/8 gives 208 / 16 = 13.
    const uint32_t percent = zoom.mode == ZOOM_MAGNIFY ? 100 * f : (200 + f) / (2 * f);
    return std::to_string(percent) + "%";
}

std::string ZoomLabelText(ZoomState zoom) {
    if (AtLargestZoom(zoom))
        return ZoomPercentText(zoom) + " (largest)";
    if (AtSmallestZoom(zoom))
        return ZoomPercentText(zoom) + " (smallest)";
    return ZoomPercentText(zoom);
}

namespace {

// A factor of 0 cannot arise from the transitions; it is kept from dividing by zero.
int32_t Factor(ZoomState zoom) {
    return zoom.factor == 0 ? 1 : zoom.factor;
}

} // namespace

ViewPoint PictureToView(ZoomState zoom, ViewPoint picture) {
    const int32_t f = Factor(zoom);
    if (zoom.mode == ZOOM_MAGNIFY)
        return {picture.x * f, picture.y * f};
    return {picture.x / f, picture.y / f};
}

ViewPoint ViewToPicture(ZoomState zoom, ViewPoint view) {
    const int32_t f = Factor(zoom);
    if (zoom.mode == ZOOM_MAGNIFY)
        return {view.x / f, view.y / f};
    return {view.x * f, view.y * f};
}

ViewSize PictureRectSize(ZoomState zoom, uint16_t width, uint16_t height) {
    const ViewPoint corner =
        PictureToView(zoom, {static_cast<int32_t>(width) - 1, static_cast<int32_t>(height) - 1});
    return {corner.x, corner.y};
}

namespace {

int32_t ClampAxis(int32_t wanted, int32_t range, int32_t client) {
    // Past this test the limit is positive: a range of 198 in a client of 150 scrolls to 48 at
    // most.
    if (range <= client)
        return 0;
    return std::min(wanted, range - client);
}

} // namespace

ViewPoint ClampScrollPosition(ViewPoint wanted, ViewSize pictureRect, ViewSize client) {
    return {ClampAxis(wanted.x, pictureRect.cx, client.cx),
            ClampAxis(wanted.y, pictureRect.cy, client.cy)};
}

PicturePart VisiblePicturePart(ZoomState zoom, ViewPoint scrollPosition, ViewSize client,
                               uint16_t width, uint16_t height) {
    const ViewPoint topLeft = ViewToPicture(zoom, scrollPosition);
    const ViewPoint bottomRight =
        ViewToPicture(zoom, {scrollPosition.x + client.cx, scrollPosition.y + client.cy});
    PicturePart part;
    part.x1 = topLeft.x;
    part.y1 = topLeft.y;
    // The end is exclusive, hence the + 1: at 200 % a client 101 wide ends in pixel 50, so xe is
    // 51 unless the picture ends sooner.
    part.xe = std::min<int32_t>(bottomRight.x + 1, width);
    part.ye = std::min<int32_t>(bottomRight.y + 1, height);
    return part;
}
