// Mouse and window positions out of a message's lParam, as signed coordinates: a point left
// of or above a window (or on a screen left of the main one) is negative.
#pragma once

#include <windows.h>

// The low word as a signed x coordinate (what GET_X_LPARAM gives; windowsx.h is not included
// because its macros clash with our member names).
inline int XFromLParam(LPARAM lParam) {
    return static_cast<int>(static_cast<short>(LOWORD(lParam)));
}

// The high word as a signed y coordinate (what GET_Y_LPARAM gives).
inline int YFromLParam(LPARAM lParam) {
    return static_cast<int>(static_cast<short>(HIWORD(lParam)));
}

inline POINT PointFromLParam(LPARAM lParam) {
    return {XFromLParam(lParam), YFromLParam(lParam)};
}
