// Zoom steps of the image view and the arithmetic between picture, view and client points.
#pragma once

#include <cstdint>
#include <string>

enum ZoomMode : int32_t {
    ZOOM_MAGNIFY = 0, // a picture pixel is f x f view units
    ZOOM_REDUCE = 1,  // f x f picture pixels share one view unit
};

constexpr uint16_t ZOOM_FACTOR_LIMIT = 10;
// The factor of a view that has not drawn a picture yet.
constexpr uint16_t ZOOM_FACTOR_UNSET = 99;

struct ZoomState {
    int32_t mode = ZOOM_MAGNIFY;
    uint16_t factor = ZOOM_FACTOR_UNSET;

    bool operator==(const ZoomState& other) const {
        return mode == other.mode && factor == other.factor;
    }
    bool operator!=(const ZoomState& other) const { return !(*this == other); }
};

struct ViewPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ViewPoint& other) const { return x == other.x && y == other.y; }
};

struct ViewSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const ViewSize& other) const { return cx == other.cx && cy == other.cy; }
};

ZoomState ZoomedIn(ZoomState zoom);
ZoomState ZoomedOut(ZoomState zoom);
constexpr ZoomState ZOOM_ACTUAL{ZOOM_MAGNIFY, 1};
// Both 100 % states count as actual size: View Actual leaves them alone.
bool IsActualSize(ZoomState zoom);
// Whether Zoom In (Zoom Out) would leave the zoom as it is: 1000 % (10 %), the ends of the
// steps (its button stays enabled, as every command of the viewer does).
bool AtLargestZoom(ZoomState zoom);
bool AtSmallestZoom(ZoomState zoom);
// The zoom as a user reads it: "200%", "50%", "33%" (for 1/3, rounded to a whole percent).
std::string ZoomPercentText(ZoomState zoom);
// What the zoom label says: the percent, and at the ends of the steps that it is one,
// "1000% (largest)", "10% (smallest)".
std::string ZoomLabelText(ZoomState zoom);

// Signed 32-bit arithmetic, divisions truncating toward zero.
ViewPoint PictureToView(ZoomState zoom, ViewPoint picture);
ViewPoint ViewToPicture(ZoomState zoom, ViewPoint view);

// The scroll range: from (0, 0) to the view point of the last picture pixel, so one picture
// pixel short of the zoomed size.
ViewSize PictureRectSize(ZoomState zoom, uint16_t width, uint16_t height);

// Each axis alone: 0 when the picture fits the client, else no further than the range's end.
// Negative coordinates stay as they are.
ViewPoint ClampScrollPosition(ViewPoint wanted, ViewSize pictureRect, ViewSize client);

// The picture pixels a repaint copies: columns x1 .. xe - 1 and rows y1 .. ye - 1, every
// pixel that covers part of the client and at most one more, never beyond the picture.
struct PicturePart {
    int32_t x1 = 0, y1 = 0, xe = 0, ye = 0;
    bool Empty() const { return xe <= x1 || ye <= y1; }
};
PicturePart VisiblePicturePart(ZoomState zoom, ViewPoint scrollPosition, ViewSize client,
                               uint16_t width, uint16_t height);
