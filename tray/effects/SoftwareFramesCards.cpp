// The frames of card and paper: the postcard, the instant photo, the comic bubble.
#include "tray/effects/SoftwareFramesDrawing.h"

#include <initializer_list>

using namespace frames;

namespace {

// The postcard's parts, from the picture's size.
struct Postcard {
    // Both are measured from the picture's edge, so card includes the stripes: 10 and 35 when the
    // smaller side is 500.
    int stripes, card;                     // the airmail edge and the card around it
    // right and bottom are one past the stamp's last pixel; bottom equals top when there is no
    // stamp.
    int left, top, right, bottom;          // the stamp
    int perforation;                       // the radius of its notches
    int ringX, ringY, ringRadius, ringInk; // the postmark's ring
    int linesLeft, lineGap;                // its wavy lines, left of the ring
    int openingTop;
    // Works inwards from the top right corner: the stamp first, then the ring centred on its left
    // side, then the lines left of that. For 800 by 500 the stamp covers columns 675 to 754 and
    // rows 45 to 140, and the ring has radius 36 about (675, 102).
    Postcard(int w, int h) {
        const int s = Smaller(w, h);
        stripes = Part(s, 2);
        card = Larger(stripes, Part(s, 7));
        const int width = s * 16 / 100, height = width * 6 / 5, margin = s * 2 / 100;
        right = w - card - margin;
        left = right - width;
        top = card + margin;
        // Below a smaller side of 50 the stamp would be under 8 pixels wide. It then gets no rows,
        // and the opening starts right at the card, which leaves the postmark out too.
        bottom = width >= 8 ? top + height : top;
        perforation = Larger(1, width / 22);
        ringX = left;
        ringY = top + height * 6 / 10;
        ringRadius = width * 45 / 100;
        ringInk = Larger(1, width / 28);
        linesLeft = ringX - ringRadius - width * 16 / 10;
        lineGap = ringRadius * 2 / 5;
        // The ring can reach lower than the stamp, and its lowest row is still inked, hence the +
        // 1. In the example this is the larger of 141 and 140, plus 1: 142.
        openingTop = width >= 8 ? Larger(bottom, ringY + ringRadius + ringInk) + 1 : card;
        openingTop = Larger(openingTop, card);
    }
};

constexpr uint32_t POSTMARK_INK = 0x2A3050;

// The stamp's own picture: a sun over a green hill in a blue sky, within a red line.
uint32_t StampPicture(int x, int y, const Postcard& p) {
    const int width = p.right - p.left, height = p.bottom - p.top;
    const int inset = Larger(1, width / 9), line = Larger(1, width / 40);
    const int u = x - p.left - inset, v = y - p.top - inset;
    const int iw = width - 2 * inset, ih = height - 2 * inset;
    if (u < 0 || v < 0 || u >= iw || v >= ih)
        return 0xFCFAF2; // the stamp's paper
    if (u < line || v < line || u >= iw - line || v >= ih - line)
        return POSTCARD_RED;
    // A circle centred below the stamp, of which only the top shows. With ih = 80 its centre is at
    // 136 and its radius 88, so it peaks at row 48. It is tested before sun and sky and so covers
    // them.
    const int64_t hx = u - iw / 2, hy = v - ih * 17 / 10, hill = ih * 11 / 10;
    if (hx * hx + hy * hy <= hill * hill)
        return 0x4E9A3C;
    const int64_t sx = u - iw * 7 / 10, sy = v - ih * 3 / 10, sun = iw / 6 + 1;
    if (sx * sx + sy * sy <= sun * sun)
        return 0xFFC830;
    return Mix(0x5C92D0, 0xBCDCF4, v * 256 / Larger(1, ih));
}

// Goes from the outside in, stripes and then card, and returns at the first match. Further in, the
// stamp sets the colour and the postmark is mixed over the result.
uint32_t PostcardPixel(int x, int y, uint32_t p, const Postcard& card, int w, int h) {
    const int depth = Mitre(x, y, w, h).nDepth;
    if (depth < card.stripes) {
        // Lines of equal x + y make the stripes diagonal, in the order red, cream, blue, cream.
        // Part keeps the divisor at 1 or more.
        switch ((x + y) / card.stripes % 4) {
        case 0:
            return POSTCARD_RED;
        case 2:
            return POSTCARD_BLUE;
        default:
            return POSTCARD_CARD;
        }
    }
    if (depth < card.card)
        return POSTCARD_CARD;
    // Nothing is drawn left of the wavy lines or below the postmark and stamp, so the picture
    // shows there.
    if (y >= card.openingTop || x < card.linesLeft)
        return p;
    uint32_t colour = p;
    bool onStamp = x >= card.left && x < card.right && y >= card.top && y < card.bottom;
    if (onStamp) {
        // Perforated edges: round notches along each side show what lies behind.
        const int r = card.perforation, pitch = 3 * r;
        const int ex = Smaller(x - card.left, card.right - 1 - x);
        const int ey = Smaller(y - card.top, card.bottom - 1 - y);
        if (ex < r || ey < r) {
            const int along = ex < r ? y - card.top : x - card.left;
            // The notch's centre lies one pixel outside the edge, hence the + 1. With r = 3 the
            // pitch is 9 and a runs from -4 to 4; on the outermost row the notch takes a = -2 to
            // 2, leaving 4 pixels of paper between notches.
            const int a = along % pitch - pitch / 2, b = (ex < r ? ex : ey) + 1;
            onStamp = a * a + b * b > r * r;
        }
        if (onStamp)
            colour = StampPicture(x, y, card);
    }
    // The postmark, inked over stamp and picture alike.
    const int64_t dx = x - card.ringX, dy = y - card.ringY;
    // The ink extends to both sides of the radius: 34 to 38 for radius 36 and ink 2. Squares are
    // compared, so no root is needed.
    const int64_t outer = card.ringRadius + card.ringInk, inner = card.ringRadius - card.ringInk;
    const int64_t d = dx * dx + dy * dy;
    if (d <= outer * outer && d >= inner * inner)
        return Mix(colour, POSTMARK_INK, 200);
    // The lines run on to 7/10 of the radius from the centre, ending just inside the ring, whose
    // own pixels have already returned.
    if (x <= card.ringX - card.ringRadius * 7 / 10 &&
        (x >= card.ringX - card.ringRadius || d > outer * outer)) {
        // One wave for each ring radius of length, swinging by a seventh of the radius: 5 pixels
        // up or down for 36.
        const int wave = (Triangle((x - card.linesLeft) * 256 / Larger(1, card.ringRadius)) - 64) *
                         card.ringRadius / (64 * 7);
        for (int line = -2; line <= 1; ++line) {
            // The half gap sets the four lines evenly about the ring's centre: at -21, -7, 7 and
            // 21 for a gap of 14.
            const int centre = card.ringY + line * card.lineGap + card.lineGap / 2 + wave;
            // A line is 3 rows thick for ink 1; above that one row is dropped, giving twice the
            // ink.
            if (y >= centre - card.ringInk && y <= centre + card.ringInk - (card.ringInk > 1))
                return Mix(colour, POSTMARK_INK, 200);
        }
    }
    return colour;
}

int InstantSide(int w, int h) {
    return Part(Smaller(w, h), 6);
}
int InstantBottom(int w, int h) {
    // The smaller side never exceeds h, so the side's width wins only through its minimum of one
    // pixel, at heights of 5 or less.
    return Larger(InstantSide(w, h), h * 18 / 100);
}

// The comic panel's parts: the margin and its line, the bubble (an ellipse) and its tail (a
// triangle from inside the ellipse to its tip).
struct Comic {
    int margin, line, outline;
    int64_t cx, cy, a, b;
    int64_t tail[3][2];  // two points inside the ellipse, then the tip
    int64_t edges[3][3]; // each edge's line: e = ex x + ey y + c, positive inside
    int64_t lengths[3];  // each edge's length, for an outline of even width
    int openingTop;
    // With a smaller side of 500 the margin is 15, the half-axes 120 and 40, the centre (150, 65)
    // and the tail's tip (205, 125), so the opening starts at row 128.
    Comic(int w, int h) {
        const int s = Smaller(w, h);
        margin = Part(s, 3);
        line = Larger(1, s * 12 / 1000);
        outline = Larger(1, s / 200);
        a = s * 24 / 100;
        b = s * 8 / 100;
        cx = margin + s * 3 / 100 + a;
        cy = margin + s * 2 / 100 + b;
        const int64_t points[3][2] = {{cx + a * 4 / 100, cy + b * 6 / 10},
                                      {cx + a * 36 / 100, cy + b * 5 / 10},
                                      {cx + a * 46 / 100, cy + b + s * 4 / 100}};
        for (int i = 0; i < 3; ++i) {
            tail[i][0] = points[i][0];
            tail[i][1] = points[i][1];
        }
        for (int i = 0; i < 3; ++i) {
            const int64_t* p = points[i];
            const int64_t* q = points[(i + 1) % 3];
            const int64_t* other = points[(i + 2) % 3];
            // This expression is zero along the line through p and q, and its sign tells the two
            // sides apart.
            int64_t ex = p[1] - q[1], ey = q[0] - p[0], c = -(ex * p[0] + ey * p[1]);
            // The triangle's third point must be on the positive side, so that InTail can use the
            // same test for all three edges.
            if (ex * other[0] + ey * other[1] + c < 0) {
                ex = -ex;
                ey = -ey;
                c = -c;
            }
            edges[i][0] = ex;
            edges[i][1] = ey;
            edges[i][2] = c;
            lengths[i] = Larger(1, static_cast<int>(SquareRoot(ex * ex + ey * ey)));
        }
        openingTop = b >= 4 ? static_cast<int>(tail[2][1]) + outline + 1 : margin;
        openingTop = Larger(openingTop, margin);
    }
    // Whether the point lies in the tail widened by grow pixels (its side edges only; the edge
    // inside the ellipse needs no outline).
    bool InTail(int64_t x, int64_t y, int64_t grow) const {
        for (int i = 0; i < 3; ++i) {
            // An edge's value is the distance from it times its length, so scaling by the length
            // turns grow into pixels. Edge 0 joins the two points inside the ellipse.
            const int64_t allowed = i == 0 ? 0 : grow * lengths[i];
            if (edges[i][0] * x + edges[i][1] * y + edges[i][2] < -allowed)
                return false;
        }
        return true;
    }
};

uint32_t ComicPixel(int x, int y, uint32_t p, const Comic& comic, int w, int h) {
    const int depth = Mitre(x, y, w, h).nDepth;
    if (depth < comic.margin - comic.line)
        return COMIC_WHITE;
    if (depth < comic.margin)
        return COMIC_INK;
    // With b under 4, a smaller side below 50, the bubble is left out and the opening starts at
    // the margin.
    if (comic.b < 4 || y >= comic.openingTop)
        return p;
    const int64_t dx = x - comic.cx, dy = y - comic.cy;
    // The order matters: both white interiors are settled before any outline, so no black line is
    // drawn across the place where the tail joins the ellipse.
    if (InEllipse(dx, dy, comic.a, comic.b)) {
        // Three dots of speech across its middle.
        const int64_t dot = comic.b / 7 + 1, gap = comic.a / 4;
        for (int64_t at : {-gap, int64_t{0}, gap})
            if ((dx - at) * (dx - at) + dy * dy <= dot * dot)
                return COMIC_INK;
        return COMIC_WHITE;
    }
    if (comic.InTail(x, y, 0))
        return COMIC_WHITE;
    if (InEllipse(dx, dy, comic.a + comic.outline, comic.b + comic.outline) ||
        comic.InTail(x, y, comic.outline))
        return COMIC_INK;
    return p;
}

} // namespace

FrameOpening PostcardOpening(int nWidth, int nHeight) {
    // Builds the same layout as FramePostcard, so a change to the constructor moves the drawing
    // and its opening together.
    const Postcard card(nWidth, nHeight);
    return Opening(nWidth, nHeight, card.card, card.openingTop, card.card, card.card);
}

FrameOpening InstantPhotoOpening(int nWidth, int nHeight) {
    const int side = InstantSide(nWidth, nHeight);
    return Opening(nWidth, nHeight, side, side, side, InstantBottom(nWidth, nHeight));
}

FrameOpening ComicOpening(int nWidth, int nHeight) {
    const Comic comic(nWidth, nHeight);
    return Opening(nWidth, nHeight, comic.margin, comic.openingTop, comic.margin, comic.margin);
}

void FramePostcard(const EffectPicture& source, const EffectPicture& destination) {
    const int w = source.nWidth, h = source.nHeight;
    const Postcard card(w, h);
    DrawFrame(source, destination, PostcardOpening(w, h),
              [&](int x, int y, uint32_t p) { return PostcardPixel(x, y, p, card, w, h); });
}

void FrameInstantPhoto(const EffectPicture& source, const EffectPicture& destination) {
    const int w = source.nWidth, h = source.nHeight;
    const FrameOpening o = InstantPhotoOpening(w, h);
    const int line = Larger(1, Smaller(w, h) / 300);
    DrawFrame(source, destination, o, [&](int x, int y, uint32_t) {
        // The opening's own pixels never get here, so this rectangle, grown by line, leaves just a
        // thin border around the picture.
        const bool edge = x >= o.nLeft - line && x < o.nRight + line && y >= o.nTop - line &&
                          y < o.nBottom + line;
        return edge ? 0xD4D0C6u : INSTANT_PHOTO_CARD;
    });
}

void FrameComicBubble(const EffectPicture& source, const EffectPicture& destination) {
    const int w = source.nWidth, h = source.nHeight;
    // Worked out once for the whole picture; the lambda holds it by reference, which is enough as
    // DrawFrame finishes every call before it returns.
    const Comic comic(w, h);
    DrawFrame(source, destination, ComicOpening(w, h),
              [&](int x, int y, uint32_t p) { return ComicPixel(x, y, p, comic, w, h); });
}
