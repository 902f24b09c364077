// Positions out of a message's lParam: signed halves, as the system's GET_X_LPARAM and
// GET_Y_LPARAM read them, for points left of and above a window or on a screen left of the
// main one.
#include "framework/MessageParams.h"

#include <gtest/gtest.h>

#include <windows.h>
// Only here, to compare with: its macros clash with our member names elsewhere.
#include <windowsx.h>

namespace {

struct PositionCase {
    int x;
    int y;
};

TEST(MessageParamsTest, ReadsBothHalvesAsSignedCoordinates) {
    const PositionCase cases[] = {
        {0, 0},      {1, 2},        {-1, -1},        {-5, 7},
        {640, -480}, {-1920, 1080}, {32767, -32768}, {-32768, 32767},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const LPARAM lParam = MAKELPARAM(c.x, c.y);
        EXPECT_EQ(XFromLParam(lParam), c.x);
        EXPECT_EQ(YFromLParam(lParam), c.y);
        EXPECT_EQ(XFromLParam(lParam), GET_X_LPARAM(lParam));
        EXPECT_EQ(YFromLParam(lParam), GET_Y_LPARAM(lParam));
        const POINT point = PointFromLParam(lParam);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);
    }
}

} // namespace
