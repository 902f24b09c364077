#!/usr/bin/env python3
"""Draws the viewer's pictures: the toolbar strip (eleven 19 x 19 buttons, 16 colours) and
the two icons (16 colours, from 16 x 16 to 64 x 64). Run it to rewrite the files beside it."""
import os
import struct

# The 16 standard colours; the toolbar's background is silver, which the toolbar maps to
# the system's button face.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
CLEAR = -1


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y0, colour)
            self.put(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.put(x0, y, colour)
            self.put(x1, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r:
                    self.put(x, y, colour)

    def ring(self, cx, cy, r, colour, start=0, end=360):
        """The circle's pixels whose angle (degrees, counter-clockwise from the right,
        y up) lies in [start, end)."""
        import math
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = math.hypot(x - cx, y - cy)
                if abs(d - r) <= 0.5:
                    angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
                    if start <= angle < end or start <= angle + 360 < end:
                        self.put(x, y, colour)

    def stamp(self, rows, x0, y0, colour):
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                if c == '#':
                    self.put(x0 + x, y0 + y, colour)


# The letter F shows which way a picture is turned or mirrored.
LETTER_F = [
    "######",
    "######",
    "##....",
    "##....",
    "#####.",
    "#####.",
    "##....",
    "##....",
    "##....",
]


def turned(rows, quarter_turns_anticlockwise):
    for _ in range(quarter_turns_anticlockwise % 4):
        width = len(rows[0])
        rows = ["".join(row[width - 1 - i] for row in rows) for i in range(width)]
    return rows


def mirrored(rows):
    return [row[::-1] for row in rows]


def flipped(rows):
    return rows[::-1]


def arrow_head(c, x, y, direction, colour):
    """A small filled triangle whose tip is at (x, y)."""
    dx, dy = {'left': (1, 0), 'right': (-1, 0), 'up': (0, 1), 'down': (0, -1)}[direction]
    for step in range(3):
        for spread in range(-step, step + 1):
            if dx:
                c.put(x + dx * step, y + spread, colour)
            else:
                c.put(x + spread, y + dy * step, colour)


def button_save():
    c = Canvas(19, 19, SILVER)
    c.rect(2, 2, 16, 16, NAVY)
    c.rect(5, 2, 13, 8, WHITE)
    c.line(6, 4, 12, 4, GREY)
    c.line(6, 6, 12, 6, GREY)
    c.rect(6, 11, 13, 16, SILVER)
    c.rect(10, 12, 11, 15, NAVY)
    c.put(2, 2, SILVER)
    c.frame(2, 2, 16, 16, BLACK)
    return c


def button_mail():
    c = Canvas(19, 19, SILVER)
    c.rect(1, 4, 17, 15, WHITE)
    c.frame(1, 4, 17, 15, BLACK)
    c.line(1, 4, 9, 11, BLACK)
    c.line(17, 4, 9, 11, BLACK)
    c.line(1, 15, 7, 10, GREY)
    c.line(17, 15, 11, 10, GREY)
    c.rect(13, 6, 15, 8, RED)
    return c


def letter_button(rows, x0, y0):
    c = Canvas(19, 19, SILVER)
    c.stamp(rows, x0, y0, BLACK)
    return c


def button_cancel_rotation():
    # The letter upright again, with the green tick of "as it was".
    c = letter_button(LETTER_F, 2, 2)
    for x, y in [(10, 13), (11, 14), (12, 15), (13, 14), (14, 13), (15, 12), (16, 11), (17, 10)]:
        c.put(x, y, GREEN)
        c.put(x, y + 1, GREEN)
    return c


def button_turn(quarters):
    rows = turned(LETTER_F, quarters)
    c = letter_button(rows, 1 if len(rows[0]) <= 6 else 1, 9 if len(rows) <= 6 else 8)
    # A blue arc in the upper right, its head showing the direction of the turn.
    if quarters == 1:  # anticlockwise
        c.ring(12, 7, 5, BLUE, 0, 180)
        arrow_head(c, 7, 9, 'down', BLUE)
    elif quarters == 2:
        c.ring(12, 7, 5, BLUE, 0, 270)
        arrow_head(c, 12, 12, 'right', BLUE)
    else:  # clockwise
        c.ring(12, 7, 5, BLUE, 0, 180)
        arrow_head(c, 17, 9, 'down', BLUE)
    return c


def button_mirror():
    c = Canvas(19, 19, SILVER)
    c.stamp(LETTER_F, 1, 5, BLACK)
    c.stamp(mirrored(LETTER_F), 12, 5, BLUE)
    for y in range(1, 18, 3):
        c.put(9, y, RED)
        c.put(9, y + 1, RED)
    return c


def button_flip():
    c = Canvas(19, 19, SILVER)
    small = ["######", "######", "##....", "#####.", "##....", "##...."]
    c.stamp(small, 6, 1, BLACK)
    c.stamp(flipped(small), 6, 12, BLUE)
    for x in range(1, 18, 3):
        c.put(x, 9, RED)
        c.put(x + 1, 9, RED)
    return c


DIGIT_ONE = [".#", "##", ".#", ".#", ".#", ".#", ".#"]


def button_actual():
    c = Canvas(19, 19, SILVER)
    c.rect(1, 2, 17, 16, WHITE)
    c.frame(1, 2, 17, 16, BLACK)
    c.stamp(DIGIT_ONE, 4, 6, BLACK)
    c.put(9, 8, BLACK)
    c.put(9, 11, BLACK)
    c.stamp(DIGIT_ONE, 12, 6, BLACK)
    return c


def magnifier(sign):
    c = Canvas(19, 19, SILVER)
    c.disc(7, 7, 6, BLACK)
    c.disc(7, 7, 5, WHITE)
    for i in range(5):
        c.rect(11 + i, 11 + i, 13 + i, 13 + i, OLIVE)
    c.line(12, 14, 15, 17, BLACK)
    c.line(14, 12, 17, 15, BLACK)
    c.line(4, 7, 10, 7, BLACK)
    c.line(4, 6, 10, 6, BLACK)
    if sign == '+':
        c.line(7, 4, 7, 10, BLACK)
        c.line(6, 4, 6, 10, BLACK)
    return c


def toolbar_buttons():
    return [button_save(), button_mail(), button_cancel_rotation(), button_turn(1),
            button_turn(2), button_turn(3), button_mirror(), button_flip(), button_actual(),
            magnifier('+'), magnifier('-')]


def pack_4bpp_rows(canvas, background):
    """Bottom-up rows of 4-bit indices, each padded to four bytes."""
    data = bytearray()
    stride = ((canvas.width * 4 + 31) // 32) * 4
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(canvas.width):
            index = canvas.pixels[y][x]
            if index == CLEAR:
                index = background
            if x % 2 == 0:
                row[x // 2] |= index << 4
            else:
                row[x // 2] |= index
        data += row
    return bytes(data)


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def write_bmp(path, canvas):
    pixels = pack_4bpp_rows(canvas, SILVER)
    header_size = 14 + 40 + 64
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 4, 0, len(pixels),
                       2835, 2835, 16, 0)
    with open(path, "wb") as out:
        out.write(struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size))
        out.write(info + palette_bytes() + pixels)


def icon_image(canvas):
    xor = pack_4bpp_rows(canvas, BLACK)
    mask_stride = ((canvas.width + 31) // 32) * 4
    mask = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(canvas.width):
            if canvas.pixels[y][x] == CLEAR:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height * 2, 1, 4, 0,
                       len(xor) + len(mask), 0, 0, 16, 0)
    return info + palette_bytes() + xor + bytes(mask)


def write_ico(path, canvases):
    images = [icon_image(c) for c in canvases]
    offset = 6 + 16 * len(images)
    with open(path, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, len(images)))
        for canvas, image in zip(canvases, images):
            out.write(struct.pack("<BBBBHHII", canvas.width, canvas.height, 16, 0, 1, 4,
                                  len(image), offset))
            offset += len(image)
        for image in images:
            out.write(image)


def camera_icon(size):
    """The viewer: a camera with a blue lens, and a snapshot sliding out of it."""
    s = size / 32.0
    c = Canvas(size, size, CLEAR)

    def r(v):
        return int(round(v * s))

    c.rect(r(2), r(9), r(27), r(26), GREY)
    c.frame(r(2), r(9), r(27), r(26), BLACK)
    c.rect(r(7), r(5), r(14), r(9), GREY)
    c.frame(r(7), r(5), r(14), r(9), BLACK)
    c.rect(r(20), r(11), r(24), r(13), YELLOW)
    c.disc(r(14), r(17), r(7), BLACK)
    c.disc(r(14), r(17), r(6), NAVY)
    c.disc(r(14), r(17), r(4), BLUE)
    c.disc(r(12), r(15), max(1, r(1.5)), AQUA)
    # The snapshot.
    c.rect(r(19), r(19), r(31), r(31), WHITE)
    c.frame(r(19), r(19), r(31), r(31), BLACK)
    c.rect(r(21), r(21), r(29), r(25), AQUA)
    c.rect(r(21), r(26), r(29), r(29), GREEN)
    c.disc(r(27), r(23), max(0, r(1)), YELLOW)
    return c


def document_icon(size):
    """A snapshot file: a page with a folded corner holding a small landscape."""
    s = size / 32.0
    c = Canvas(size, size, CLEAR)

    def r(v):
        return int(round(v * s))

    c.rect(r(5), r(1), r(26), r(30), WHITE)
    c.frame(r(5), r(1), r(26), r(30), BLACK)
    c.line(r(20), r(1), r(26), r(7), BLACK)
    for y in range(r(1), r(7)):
        for x in range(r(20) + (y - r(1)) + 1, r(27)):
            c.put(x, y, CLEAR)
    c.line(r(20), r(1), r(20), r(7), BLACK)
    c.line(r(20), r(7), r(26), r(7), BLACK)
    c.rect(r(8), r(10), r(23), r(18), AQUA)
    c.rect(r(8), r(19), r(23), r(26), GREEN)
    c.line(r(8), r(19), r(14), r(14), OLIVE)
    c.line(r(14), r(14), r(19), r(19), OLIVE)
    c.disc(r(19), r(12), max(0, r(1.5)), YELLOW)
    c.frame(r(8), r(10), r(23), r(26), BLACK)
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    buttons = toolbar_buttons()
    strip = Canvas(19 * len(buttons), 19, SILVER)
    for i, button in enumerate(buttons):
        for y in range(19):
            for x in range(19):
                strip.pixels[y][19 * i + x] = button.pixels[y][x]
    write_bmp(os.path.join(here, "Toolbar.bmp"), strip)
    # The sizes Windows asks for at 100 %, 125 %, 150 % and 200 %, small and large.
    sizes = (32, 16, 20, 24, 40, 48, 64)
    write_ico(os.path.join(here, "PHOVU.ico"), [camera_icon(size) for size in sizes])
    write_ico(os.path.join(here, "PHOVUDoc.ico"), [document_icon(size) for size in sizes])


if __name__ == "__main__":
    main()
