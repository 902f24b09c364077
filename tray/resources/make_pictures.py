#!/usr/bin/env python3
"""Draws the tray program's pictures: the camera icons and the countdown bitmaps.

Run from this folder; it writes camera_present.ico, camera_absent.ico, dormak.ico,
popup_mask.bmp and count1.bmp .. count5.bmp. Everything is drawn here from shapes, so the
pictures are ours and can be changed by editing the shapes.
"""
import math
import struct

# --- a tiny rasteriser: shapes give coverage 0..1 at a point ---------------------------------


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def render(width, height, layers, samples=4):
    """layers: list of (colour, inside(x, y) -> bool); later layers paint over earlier ones."""
    image = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    fx = x + (sx + 0.5) / samples
                    fy = y + (sy + 0.5) / samples
                    colour = None
                    for c, inside in layers:
                        if inside(fx, fy):
                            colour = c
                    colour = colour or (255, 255, 255)
                    for i in range(3):
                        acc[i] += colour[i]
            n = samples * samples
            row.append(tuple(int(round(a / n)) for a in acc))
        image.append(row)
    return image


def palette_of(image, extra=()):
    """A 256-entry palette: the image's colours, reduced to the nearest of a 6x6x6 cube plus
    greys when there are too many."""
    cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    greys = [(v, v, v) for v in range(8, 248, 6)][:40]
    palette = (list(extra) + cube + greys)[:256]
    while len(palette) < 256:
        palette.append((255, 255, 255))
    return palette


def nearest(palette, colour, cache={}):
    key = (id(palette), colour)
    if key not in cache:
        cache[key] = min(range(len(palette)),
                         key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))
    return cache[key]


def dib8(image, palette, height_factor=1, and_mask=None):
    """BITMAPINFOHEADER + 256 colours + 8-bit rows bottom-up (+ AND mask for icons)."""
    height, width = len(image), len(image[0])
    stride = (width + 3) & ~3
    pixels = bytearray()
    for row in reversed(image):
        line = bytes(nearest(palette, c) for c in row)
        pixels += line + bytes(stride - width)
    mask = bytearray()
    if and_mask is not None:
        mstride = ((width + 31) // 32) * 4
        for row in reversed(and_mask):
            bits = bytearray(mstride)
            for x, transparent in enumerate(row):
                if transparent:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, width, height * height_factor, 1, 8, 0,
                         len(pixels) + len(mask), 2835, 2835, 256, 0)
    colours = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in palette)
    return header + colours + bytes(pixels) + bytes(mask)


def write_bmp(path, image, palette):
    dib = dib8(image, palette)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(dib), 0, 0, 14 + 40 + 1024) + dib)


def write_ico(path, images):
    """images: list of (image, transparent-mask)."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for image, transparent in images:
        palette = palette_of(image)
        blob = dib8(image, palette, height_factor=2, and_mask=transparent)
        size = len(image)
        entries.append(struct.pack('<BBBBHHII', size, size, 0, 0, 1, 8, len(blob), offset))
        offset += len(blob)
        blobs.append(blob)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)) + b''.join(entries) + b''.join(blobs))


# --- the camera icon ------------------------------------------------------------------------


def camera(size, present, with_tray=False):
    s = size / 32.0
    body = (40, 110, 200) if present else (150, 150, 150)
    lens_ring = (230, 230, 235)
    lens = (20, 60, 120) if present else (90, 90, 90)
    layers = [
        (body, lambda x, y: 3 * s <= x <= 29 * s and 9 * s <= y <= 26 * s and
         not (x < 4.5 * s and y < 10.5 * s) and not (x > 27.5 * s and y < 10.5 * s)),
        (body, lambda x, y: 10 * s <= x <= 19 * s and 5 * s <= y <= 10 * s),
        ((250, 210, 60), lambda x, y: 23 * s <= x <= 27 * s and 11 * s <= y <= 13.5 * s),
        (lens_ring, lambda x, y: math.hypot(x - 16 * s, y - 17.5 * s) <= 7 * s),
        (lens, lambda x, y: math.hypot(x - 16 * s, y - 17.5 * s) <= 5 * s),
        ((200, 230, 255), lambda x, y: math.hypot(x - 14.3 * s, y - 15.8 * s) <= 1.6 * s),
    ]
    if present:
        layers.append(((40, 180, 70), lambda x, y: math.hypot(x - 26 * s, y - 26 * s) <= 5 * s))
        layers.append(((255, 255, 255), lambda x, y: seg_dist(x, y, 23.5 * s, 26 * s, 25.5 * s, 28 * s) <= 0.9 * s
                       or seg_dist(x, y, 25.5 * s, 28 * s, 28.8 * s, 23.8 * s) <= 0.9 * s))
    else:
        layers.append(((220, 30, 30), lambda x, y: seg_dist(x, y, 6 * s, 6 * s, 26 * s, 28 * s) <= 1.8 * s
                       or seg_dist(x, y, 26 * s, 6 * s, 6 * s, 28 * s) <= 1.8 * s))
    image = render(size, size, layers)
    # Transparent where no shape paints.
    transparent = []
    for y in range(size):
        row = []
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            row.append(not any(inside(cx, cy) for _, inside in layers))
        transparent.append(row)
    for y in range(size):
        for x in range(size):
            if transparent[y][x]:
                image[y][x] = (0, 0, 0)
    return image, transparent


# --- the countdown pictures -----------------------------------------------------------------

# Seven segments of a digit in a 0..1 box: (x0, y0, x1, y1) stroke ends.
SEGMENTS = {
    'a': (0.15, 0.0, 0.85, 0.0), 'b': (1.0, 0.08, 1.0, 0.46), 'c': (1.0, 0.54, 1.0, 0.92),
    'd': (0.15, 1.0, 0.85, 1.0), 'e': (0.0, 0.54, 0.0, 0.92), 'f': (0.0, 0.08, 0.0, 0.46),
    'g': (0.15, 0.5, 0.85, 0.5),
}
DIGITS = {1: 'bc', 2: 'abged', 3: 'abgcd', 4: 'fgbc', 5: 'afgcd'}


def countdown(n):
    w, h = 200, 150
    left, top, dw, dh, thick = 72, 28, 56, 94, 8.5

    def digit(x, y, dx=0, dy=0):
        for name in DIGITS[n]:
            x0, y0, x1, y1 = SEGMENTS[name]
            if seg_dist(x - dx, y - dy, left + x0 * dw, top + y0 * dh, left + x1 * dw,
                        top + y1 * dh) <= thick:
                return True
        return False

    layers = [
        ((255, 248, 225), lambda x, y: True),
        ((245, 150, 40), lambda x, y: math.hypot(x - 100, y - 75) <= 70),
        ((255, 190, 90), lambda x, y: math.hypot(x - 100, y - 75) <= 62),
        ((170, 80, 10), lambda x, y: digit(x, y, 3, 3)),
        ((255, 255, 255), lambda x, y: digit(x, y)),
    ]
    return render(w, h, layers, samples=3)


# Each icon is drawn at the sizes Windows asks for at 100 %, 125 %, 150 % and 200 %: the small
# icon of the notification area (16, 20, 24, 32) and the large one (32, 40, 48, 64).
ICON_SIZES = (32, 16, 20, 24, 40, 48, 64)


def main():
    write_ico('camera_present.ico', [camera(size, True) for size in ICON_SIZES])
    write_ico('camera_absent.ico', [camera(size, False) for size in ICON_SIZES])
    write_ico('dormak.ico', [camera(size, True) for size in ICON_SIZES])
    # The mask holds no pure black, so the popup is a full rectangle.
    mask = [[(255, 255, 255)] * 200 for _ in range(150)]
    write_bmp('popup_mask.bmp', mask, palette_of(mask, extra=[(255, 255, 255)]))
    for n in range(1, 6):
        image = countdown(n)
        write_bmp('count%d.bmp' % n, image, palette_of(image))


if __name__ == '__main__':
    main()
