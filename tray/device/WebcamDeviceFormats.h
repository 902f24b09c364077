// A webcam's formats as the tray program sees them, and the snapshot sizes it offers from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The frame layouts a capture pin may offer (its media subtype), as far as a snapshot cares.
enum class WebcamSubtype {
    Yuy2,  // packed Y0 U Y1 V
    Rgb24, // packed blue, green, red
    Rgb32, // packed blue, green, red, unused
    I420,  // planes Y, U, V (chroma halved both ways)
    Yv12,  // planes Y, V, U
    Nv12,  // plane Y, then one plane of U V pairs
    Mjpg,  // each frame a JPEG picture
    Other, // anything else: not taken
};

// One format of a capture pin. nStride is the distance in bytes from one row of the frame
// (of the luma plane, for the planar layouts) to the next; 0 stands for the layout's own:
// rows padded to four bytes for RGB (a bitmap's rows), none for the others. bBottomUp says
// the frame's first row is the bottom of the picture: RGB with a positive bitmap height (the
// YUV layouts are top-down whatever the sign of theirs).
struct WebcamFormat {
    WebcamSubtype subtype = WebcamSubtype::Other;
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    bool bBottomUp = false;
    uint32_t nStride = 0;
};

// The layout's usual name ("YUY2", "RGB24", "MJPG", ...; "other" for Other), for diagnostics.
const char* WebcamSubtypeName(WebcamSubtype subtype);

// The stride a frame of this format has: nStride, or the layout's own when it is 0 (0 for
// MJPG and Other, whose frames have no rows).
uint64_t WebcamFrameStride(const WebcamFormat& format);

// True when a frame of this format can become a snapshot file: a size of 1 to 65535 each
// way (the file's sizes are 16-bit), an even width for YUY2, an even width and height for the
// planar layouts, a stride that holds a row, and a subtype other than Other.
bool WebcamFormatUsable(const WebcamFormat& format);

// The order of preference among the formats of one size, best first (lower is better).
int WebcamSubtypeRank(WebcamSubtype subtype);

// The snapshot submenu has one command id per entry; this many exist.
constexpr size_t WEBCAM_MENU_ENTRIES_MAX = 14;

// One entry of the snapshot submenu: its text and the format (an index into the camera's
// list) a snapshot at this size is taken in.
struct WebcamMenuEntry {
    std::string strName; // "WxH"
    size_t nFormatIndex;
};

// The text of a size, "WxH", as the resolution names are written.
std::string WebcamSizeName(uint32_t width, uint32_t height);

// The snapshot submenu for a camera's formats: one entry per size among the usable formats,
// ordered by pixel count and then by width, each in the best format of its size (the first
// listed among equals). A camera with more sizes than there are command ids loses its
// smallest: the largest sizes, the camera's own, are the ones a still picture is taken for.
std::vector<WebcamMenuEntry> ListWebcamMenuEntries(const std::vector<WebcamFormat>& formats);
