#!/usr/bin/env python3
"""Writes the popup tests' masks: 200 x 150, 8 bits, 256 colours, bottom-up.

left_half_black.bmp: columns 0 to 99 pure black except the 0x010101 pixel at (10, 10); the
rest white. Run from this folder.
"""
import struct

W, H = 200, 150


def write_bmp(name, pixel):
    palette = [(0, 0, 0), (255, 255, 255), (1, 1, 1)] + [(128, 128, 128)] * 253
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up
        rows.append(bytes(pixel(x, y) for x in range(W)))  # 200 is a multiple of 4
    pixels = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(pixels), 2835, 2835, 256, 256)
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + len(header) + len(table)
    filehead = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(name, "wb") as f:
        f.write(filehead + header + table + pixels)


write_bmp("left_half_black.bmp", lambda x, y: 2 if (x, y) == (10, 10) else (0 if x < 100 else 1))
