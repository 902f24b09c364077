// The geometric effects done in software: Fisheye, Bulge, Pinch, Swirl and Ripple.
#include "tray/effects/SoftwareEffects.h"
#include "tray/effects/SoftwareEffectsPixels.h"

#include <array>

using namespace effect_pixels;

// Each draws every pixel of the circle about the picture's centre from a source position found
// by a table of integers, and copies the rest of the picture.
namespace {

constexpr int64_t ONE = 1 << 16;           // 1 in Q16
constexpr int64_t PI_Q30 = 3373259426;     // pi in Q30, rounded
constexpr int64_t TWO_PI_Q30 = 2 * PI_Q30; // a whole turn

// The largest integer whose square is at most n.
uint64_t SquareRoot(uint64_t n) {
    uint64_t root = 0;
    uint64_t bit = uint64_t{1} << 62;
    while (bit > n)
        bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// The sine of an angle in Q30 radians, in Q30: the angle brought within +-pi/2, then the Taylor
// series to its 19th power (below Q30's last bit there).
int64_t SineQ30(int64_t angle) {
    angle %= TWO_PI_Q30;
    if (angle > PI_Q30)
        angle -= TWO_PI_Q30;
    else if (angle < -PI_Q30)
        angle += TWO_PI_Q30;
    if (angle > PI_Q30 / 2)
        angle = PI_Q30 - angle;
    else if (angle < -PI_Q30 / 2)
        angle = -PI_Q30 - angle;
    const int64_t square = angle * angle / (int64_t{1} << 30);
    int64_t term = angle;
    int64_t sum = angle;
    for (int n = 2; n < 20; n += 2) {
        term = -(term * square / (int64_t{1} << 30)) / (n * (n + 1));
        sum += term;
    }
    return sum;
}

// Q30 to Q16, rounded half away from zero.
int32_t ToQ16(int64_t q30) {
    return static_cast<int32_t>(q30 >= 0 ? (q30 + (1 << 13)) >> 14 : -((-q30 + (1 << 13)) >> 14));
}

// The table has WARP_STEPS steps of rho squared from 0 to 1, rho being a pixel's distance from
// the centre over the radius. Each step holds the matrix [a -b; b a] (Q16) that turns the
// destination pixel's offset from the centre into its source's offset.
constexpr int WARP_STEPS = 4096;
struct WarpStep {
    int32_t a;
    int32_t b;
};
using WarpTable = std::array<WarpStep, WARP_STEPS>;

// Builds a table from a profile giving the step for rho (Q16, the middle of the step).
template <class Profile> WarpTable BuildTable(Profile profile) {
    WarpTable table{};
    for (int i = 0; i < WARP_STEPS; ++i) {
        const uint64_t rhoSquareQ32 = (static_cast<uint64_t>(2 * i + 1) << 32) / (2 * WARP_STEPS);
        table[i] = profile(static_cast<int64_t>(SquareRoot(rhoSquareQ32)));
    }
    return table;
}

// The step of a radial profile: the source lies at rhoSource (Q16) on the same ray.
WarpStep Radial(int64_t rho, int64_t rhoSource) {
    return WarpStep{static_cast<int32_t>(rhoSource * ONE / rho), 0};
}

const WarpTable& FisheyeTable() {
    static const WarpTable table = BuildTable([](int64_t rho) {
        const int64_t height = static_cast<int64_t>(SquareRoot(ONE * ONE - rho * rho));
        return Radial(rho, (rho + ONE - height) / 2);
    });
    return table;
}

const WarpTable& BulgeTable() {
    static const WarpTable table = BuildTable([](int64_t rho) {
        return WarpStep{static_cast<int32_t>(ONE - (ONE - rho) * (ONE - rho) / (2 * ONE)), 0};
    });
    return table;
}

const WarpTable& PinchTable() {
    static const WarpTable table = BuildTable([](int64_t rho) {
        return WarpStep{static_cast<int32_t>(ONE + (ONE - rho) * (ONE - rho) / (2 * ONE)), 0};
    });
    return table;
}

const WarpTable& SwirlTable() {
    static const WarpTable table = BuildTable([](int64_t rho) {
        const int64_t angle = PI_Q30 * ((ONE - rho) * (ONE - rho) / ONE) / ONE;
        return WarpStep{ToQ16(SineQ30(angle + PI_Q30 / 2)), ToQ16(SineQ30(angle))};
    });
    return table;
}

const WarpTable& RippleTable() {
    static const WarpTable table = BuildTable([](int64_t rho) {
        const int64_t wave = SineQ30(TWO_PI_Q30 * RIPPLE_WAVES * rho / ONE);
        const int64_t shift = (ONE - rho) * wave / (int64_t{1} << 30) / RIPPLE_DEPTH;
        return Radial(rho, rho + shift);
    });
    return table;
}

// A source position in 1/512 pixel, from an offset from the centre in Q16 half pixels rounded
// alike on both sides (so a warp of the mirror image is the mirrored warp), kept inside the
// n pixels.
template <class Offset> Offset SourcePosition(Offset offset, int n) {
    const Offset rounded = offset >= 0 ? (offset + 128) >> 8 : -((-offset + 128) >> 8);
    const Offset position = static_cast<Offset>(n - 1) * 256 + rounded;
    const Offset last = static_cast<Offset>(n - 1) * 512;
    return position < 0 ? 0 : position > last ? last : position;
}

// The source at a position in 1/512 pixel, between its four nearest pixels.
template <class Offset> uint32_t Sample(const EffectPicture& source, Offset x, Offset y) {
    const int x0 = static_cast<int>(x >> 9);
    const int y0 = static_cast<int>(y >> 9);
    const uint32_t fx = static_cast<uint32_t>(x & 511);
    const uint32_t fy = static_cast<uint32_t>(y & 511);
    const int x1 = x0 + 1 < source.nWidth ? x0 + 1 : x0;
    const int y1 = y0 + 1 < source.nHeight ? y0 + 1 : y0;
    const uint32_t* top = Row(source, y0);
    const uint32_t* bottom = Row(source, y1);
    const uint32_t p00 = top[x0], p01 = top[x1], p10 = bottom[x0], p11 = bottom[x1];
    const uint32_t w00 = (512 - fx) * (512 - fy), w01 = fx * (512 - fy), w10 = (512 - fx) * fy,
                   w11 = fx * fy;
    auto channel = [&](uint32_t (*get)(uint32_t)) {
        return (get(p00) * w00 + get(p01) * w01 + get(p10) * w10 + get(p11) * w11 + (1u << 17)) >>
               18;
    };
    return Pack(channel(Red), channel(Green), channel(Blue));
}

// Draws the pixels within the radius (half the smaller side) from their sources, the rest as
// they are. Offsets are in half pixels, so that the centre of any size is whole; they, their
// squares and their products with the table's Q16 steps (below 2^17) fit 32 bits for sides
// below 4096, larger pictures take 64 bits.
template <class Offset, class Square>
void WarpRows(const EffectPicture& source, const EffectPicture& destination,
              const WarpTable& table) {
    const int w = source.nWidth;
    const int h = source.nHeight;
    const Square radius = static_cast<Square>(w < h ? w : h);
    const Square radiusSquare = radius * radius;
    // The step of a squared distance d is d * toStep >> shift, toStep below 2^32.
    int shift = 51; // WARP_STEPS is 2^12
    while ((uint64_t{WARP_STEPS} << shift) / radiusSquare >= (uint64_t{1} << 32))
        --shift;
    const uint32_t toStep = static_cast<uint32_t>((uint64_t{WARP_STEPS} << shift) / radiusSquare);
    for (int y = 0; y < h; ++y) {
        const Offset dy = static_cast<Offset>(2 * y - (h - 1));
        const uint32_t* in = Row(source, y);
        uint32_t* out = RowOut(destination, y);
        for (int x = 0; x < w; ++x) {
            const Offset dx = static_cast<Offset>(2 * x - (w - 1));
            const Square distanceSquare =
                static_cast<Square>(static_cast<Square>(dx * dx) + static_cast<Square>(dy * dy));
            if (distanceSquare >= radiusSquare) {
                out[x] = in[x] & 0xFFFFFFu;
                continue;
            }
            const WarpStep& step = table[(static_cast<uint64_t>(distanceSquare) * toStep) >> shift];
            const Offset ox = dx * step.a - dy * step.b;
            const Offset oy = dx * step.b + dy * step.a;
            out[x] = Sample(source, SourcePosition(ox, w), SourcePosition(oy, h));
        }
    }
}

void Warp(const EffectPicture& source, const EffectPicture& destination, const WarpTable& table) {
    if (source.nWidth < 4096 && source.nHeight < 4096)
        WarpRows<int32_t, uint32_t>(source, destination, table);
    else
        WarpRows<int64_t, uint64_t>(source, destination, table);
}

} // namespace

void EffectFisheye(const EffectPicture& source, const EffectPicture& destination) {
    Warp(source, destination, FisheyeTable());
}

void EffectBulge(const EffectPicture& source, const EffectPicture& destination) {
    Warp(source, destination, BulgeTable());
}

void EffectPinch(const EffectPicture& source, const EffectPicture& destination) {
    Warp(source, destination, PinchTable());
}

void EffectSwirl(const EffectPicture& source, const EffectPicture& destination) {
    Warp(source, destination, SwirlTable());
}

void EffectRipple(const EffectPicture& source, const EffectPicture& destination) {
    Warp(source, destination, RippleTable());
}
